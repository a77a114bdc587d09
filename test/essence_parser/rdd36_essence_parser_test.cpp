/*
 * Checks how an RDD-36 stream is cut into frames and how a frame's header is read. Most inputs are
 * built in memory from a FrameHeader whose fields a test changes before turning it into bytes, so
 * one altered field accounts for the result. Failures are compared as text. The last test runs the
 * same parser over streams encoded by ffmpeg, first splitting them into frames and then parsing
 * each frame's header.
 */
#include <gtest/gtest.h>

#include <vector>

#include "src/essence_parser/RDD36EssenceParser.h"
#include "test/support/essence_parser/essence_test_support.h"
#include "test/support/essence_parser/rdd36_frame_support.h"
#include "test/support/essence_parser/raw_fixture_support.h"

using namespace kiv;
using namespace essence_test;
using namespace raw_fixture;
using namespace rdd36_frame_test;

namespace {

// A new parser for each call keeps one case's values out of the next. The result is the failure
// message, so an input that parses without error can't match an expected message.
std::string info_failure(const std::vector<uint8_t> &data) {
  RDD36EssenceParser parser;
  return failure_text([&] { parser.ParseFrameInfo(data.data(), (uint32_t)data.size()); });
}

}  // namespace

using RDD36EssenceParserTest = QuietLogTest;

TEST_F(RDD36EssenceParserTest, FrameStartAndSize) {
  RDD36EssenceParser parser;
  FrameHeader h;
  h.frame_size = 400000;
  std::vector<uint8_t> data = rdd36_frame(h, 8192);

  // Size field and identifier take 4 bytes each, so with 7 bytes neither question can be answered
  // yet and both calls return the null offset.
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameSize(data.data(), 7));
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameStart(data.data(), 7));
  EXPECT_EQ(0u, parser.ParseFrameStart(data.data(), 8));
  EXPECT_EQ(400000u, parser.ParseFrameSize(data.data(), (uint32_t)data.size()));
  // The null offset is reserved as a result, so it is refused as a data length. The buffer holds
  // only 8192 bytes, so the refusal has to come before the parser relies on that length.
  EXPECT_NE("", failure_text([&] { parser.ParseFrameSize(data.data(), ESSENCE_PARSER_NULL_OFFSET); }));
  EXPECT_NE("", failure_text([&] { parser.ParseFrameStart(data.data(), ESSENCE_PARSER_NULL_OFFSET); }));

  // Byte 7 is the last of the identifier. With enough data but a wrong identifier the two results
  // differ: the start search finds nothing, while the size is 0, meaning no frame, and not the
  // null offset, which would ask for more data.
  data[7] = 'g';
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameStart(data.data(), (uint32_t)data.size()));
  EXPECT_EQ(0u, parser.ParseFrameSize(data.data(), (uint32_t)data.size()));

  // Sizes that cannot hold the frame header, and the largest one, which would read as "not
  // known yet", are no frame
  struct Case {
    // The smallest size accepted is 28: 8 bytes of size field and identifier plus a 20-byte frame
    // header. 27 is one byte short and gives 0.
    uint32_t frame_size;
    uint32_t result;
  } cases[] = {{0, 0}, {8, 0}, {27, 0}, {28, 28}, {0xFFFFFFFE, 0xFFFFFFFE}, {0xFFFFFFFF, 0}};
  for (const Case &c : cases) {
    h.frame_size = c.frame_size;
    // 64 bytes are enough even for a claimed size of 0xFFFFFFFE, because the size is taken from
    // the field without waiting for the whole frame.
    data = rdd36_frame(h, 64);
    EXPECT_EQ(c.result, parser.ParseFrameSize(data.data(), (uint32_t)data.size())) << c.frame_size;
  }
}

TEST_F(RDD36EssenceParserTest, FrameInfo) {
  FrameHeader h;
  h.interlace_mode = 2;
  std::vector<uint8_t> data = rdd36_frame(h);
  RDD36EssenceParser parser;
  parser.ParseFrameInfo(data.data(), (uint32_t)data.size());
  EXPECT_EQ(25, parser.GetFrameRate().numerator);
  EXPECT_EQ(1, parser.GetFrameRate().denominator);
  EXPECT_EQ(1920, parser.GetHorizontalSize());
  EXPECT_EQ(1080, parser.GetVerticalSize());
  EXPECT_EQ(2, parser.GetChromaFormat());
  EXPECT_EQ(2, parser.GetInterlaceMode());
  EXPECT_EQ(3, parser.GetAspectRatioInformation());
  EXPECT_EQ(1, parser.GetColorPrimaries());
  EXPECT_EQ(14, parser.GetTransferCharacteristic());
  EXPECT_EQ(9, parser.GetMatrixCoefficients());
  EXPECT_EQ(0, parser.GetAlphaChannelType());

  struct RateCase {
    uint8_t code;
    int32_t num, den;
  } rates[] = {{0, 0, 1},          {1, 24000, 1001}, {7, 60000, 1001}, {9, 100, 1},
               {10, 120000, 1001}, {11, 120, 1},     {13, 0, 1}};
  // The parser is reused, so each parse must replace the rate left by the one before. Codes 0 and
  // 13 give 0/1, which keeps the denominator usable when there is no rate.
  for (const RateCase &r : rates) {
    h.frame_rate_code = r.code;
    data = rdd36_frame(h);
    parser.ParseFrameInfo(data.data(), (uint32_t)data.size());
    EXPECT_EQ(r.num, parser.GetFrameRate().numerator) << (int)r.code;
    EXPECT_EQ(r.den, parser.GetFrameRate().denominator) << (int)r.code;
  }

  // 4:4:4 may carry alpha; a frame larger than its size field is fine
  h = FrameHeader();
  h.chroma_format = 3;
  h.alpha = 2;
  h.version = 1;
  data = rdd36_frame(h, h.frame_size + 10);
  parser.ParseFrameInfo(data.data(), (uint32_t)data.size());
  EXPECT_EQ(3, parser.GetChromaFormat());
  EXPECT_EQ(2, parser.GetAlphaChannelType());

  // A failed parse starts from the defaults and keeps what it read before the error
  h.interlace_mode = 3;
  // The parser still holds alpha type 2 from the parse above. Interlace mode 3 stops this one
  // after the width was read but before the frame rate and alpha, so these show their defaults and
  // not the old values.
  data = rdd36_frame(h);
  EXPECT_NE("", failure_text([&] { parser.ParseFrameInfo(data.data(), (uint32_t)data.size()); }));
  EXPECT_EQ(1920, parser.GetHorizontalSize());
  EXPECT_EQ(0, parser.GetAlphaChannelType());
  EXPECT_EQ(0, parser.GetFrameRate().numerator);
}

TEST_F(RDD36EssenceParserTest, FrameInfoFailures) {
  struct Case {
    const char *what;
    void (*change)(FrameHeader *h);
    // 0 leaves the length to the frame builder and does not mean an empty buffer. With 150 the
    // 200-byte frame is cut short; with 6 the data ends inside the identifier, so the bit reader
    // fails before the frame size is compared.
    uint32_t data_size;
    const char *message;
  } cases[] = {
      {"version", [](FrameHeader *h) { h->version = 2; }, 0, "Unsupported RDD-36 bitstream version 2"},
      {"width", [](FrameHeader *h) { h->width = 0; }, 0, "RDD-36 horizontal size is 0"},
      {"height", [](FrameHeader *h) { h->height = 0; }, 0, "RDD-36 vertical size is 0"},
      {"chroma", [](FrameHeader *h) { h->chroma_format = 1; }, 0, "Unsupported RDD-36 chroma format 1"},
      {"interlace", [](FrameHeader *h) { h->interlace_mode = 3; }, 0, "Unsupported RDD-36 interlace mode 3"},
      {"alpha", [](FrameHeader *h) { h->alpha = 1; }, 0,
       "Non-zero alpha channel type 1 combined with 4:2:2 profile is not supported"},
      {"truncated", [](FrameHeader *) {}, 150, "RDD-36 frame size 200 exceeds the data size 150"},
      {"short header", [](FrameHeader *h) { h->header_size = 19; }, 0,
       "Invalid RDD-36 frame header size 19 in a frame of 200 bytes"},
      {"header past frame", [](FrameHeader *h) { h->header_size = 193; }, 0,
       "Invalid RDD-36 frame header size 193 in a frame of 200 bytes"},
      {"frame start only", [](FrameHeader *) {}, 6, "'GetBits(num_bits, &value)' check failed"},
  };
  for (const Case &c : cases) {
    FrameHeader h;
    c.change(&h);
    // The exact message matters, as it shows which check refused the frame. A header size of 193
    // fails because 8 + 193 = 201 passes the 200-byte frame, while 19 is below the 20-byte
    // minimum.
    EXPECT_EQ(c.message, info_failure(rdd36_frame(h, c.data_size))) << c.what;
  }
  FrameHeader h;
  std::vector<uint8_t> data = rdd36_frame(h);
  data[4] = 'a';
  EXPECT_EQ("'frame_identifier == RDD36_FRAME_ID' check failed", info_failure(data));
}

// Small pictures: the header values do not depend on the size, and the encoder is slow.
TEST_F(RDD36EssenceParserTest, FFmpegStreams) {
  KIV_REQUIRE_TOOL("ffmpeg");
  struct Case {
    const char *name;
    const char *source;
    const char *options;
    uint16_t width, height;
    // These follow from the options: top field first gives interlace mode 1, bottom first 2,
    // progressive 0; 16-bit alpha gives 2 and 8-bit 1. Primaries are 1 only where the options tag
    // the stream as bt709, otherwise 2, unspecified.
    uint8_t chroma_format, interlace_mode, alpha, primaries;
  } cases[] = {
      {"proxy", "testsrc=size=640x360:rate=25",
       "-vf setparams=color_primaries=bt709:color_trc=bt709:colorspace=bt709 -c:v prores_ks -profile:v proxy "
       "-pix_fmt yuv422p10le",
       640, 360, 2, 0, 0, 1},
      {"lt", "testsrc=size=320x240:rate=50", "-c:v prores_ks -profile:v lt -pix_fmt yuv422p10le", 320, 240, 2, 0, 0, 2},
      {"standard_tff", "testsrc=size=720x576:rate=25",
       "-c:v prores_ks -profile:v standard -flags +ildct -top 1 -pix_fmt yuv422p10le", 720, 576, 2, 1, 0, 2},
      {"hq_bff", "testsrc=size=720x480:rate=30000/1001",
       "-c:v prores_ks -profile:v hq -flags +ildct -top 0 -pix_fmt yuv422p10le", 720, 480, 2, 2, 0, 2},
      {"4444_alpha16", "testsrc=size=320x240:rate=25", "-c:v prores_ks -profile:v 4444 -pix_fmt yuva444p10le", 320, 240,
       3, 0, 2, 2},
      {"4444_alpha8", "testsrc=size=320x240:rate=25",
       "-c:v prores_ks -profile:v 4444 -alpha_bits 8 -pix_fmt yuva444p10le", 320, 240, 3, 0, 1, 2},
      {"4444xq", "testsrc=size=640x360:rate=25", "-c:v prores_ks -profile:v 4444xq -pix_fmt yuv444p10le", 640, 360, 3,
       0, 0, 2},
      {"other_encoder", "testsrc=size=720x576:rate=25", "-c:v prores -profile:v 0 -pix_fmt yuv422p10le", 720, 576, 2, 0,
       0, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    RawFixture fixture;
    ASSERT_TRUE(make_raw_fixture(std::string(c.name) + ".rdd36", c.source, 3, c.options, &fixture));
    std::vector<std::vector<uint8_t>> frames = read_frames(fixture.path, new RDD36EssenceParser());
    // Frame sizes must equal the encoder's packet sizes, so a wrong split shows up here and not
    // just as odd header values below.
    EXPECT_EQ(fixture.packet_sizes, frame_sizes(frames));
    for (const auto &frame : frames) {
      // A new parser per frame, so a value missed in one frame can't be hidden by the frame before
      // it.
      RDD36EssenceParser parser;
      parser.ParseFrameInfo(frame.data(), (uint32_t)frame.size());
      EXPECT_EQ(c.width, parser.GetHorizontalSize());
      EXPECT_EQ(c.height, parser.GetVerticalSize());
      EXPECT_EQ(c.chroma_format, parser.GetChromaFormat());
      EXPECT_EQ(c.interlace_mode, parser.GetInterlaceMode());
      EXPECT_EQ(c.alpha, parser.GetAlphaChannelType());
      EXPECT_EQ(c.primaries, parser.GetColorPrimaries());
    }
  }
}
