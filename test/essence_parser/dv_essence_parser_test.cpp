/*
 * Checks that DVEssenceParser recognises a DV frame from its first DIF sequence and derives the
 * frame size, kind, field rate and aspect ratio from it. The synthetic tests build that sequence
 * with dif_sequence and vary its id and VAUX bytes. ParseFrameSize has three outcomes here: a
 * size, 0 for data that starts no supported frame, and ESSENCE_PARSER_NULL_OFFSET for too little
 * data, while ParseFrameInfo fails a check in the last two cases. The final test cuts encoded
 * streams into frames with the parser and reads the header values back from each frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "src/essence_parser/DVEssenceParser.h"
#include "test/support/essence_parser/essence_test_support.h"
#include "test/support/essence_parser/raw_fixture_support.h"

using namespace kiv;
using namespace essence_test;
using namespace raw_fixture;

namespace {

// The first DIF sequence of a frame with the block ids that a camera writes.
std::vector<uint8_t> dif_sequence(uint8_t vaux_source, uint8_t apt = 0, uint8_t vaux_control = 0xc8) {
  // Bytes not set below stay 0xff. In byte 6 that would leave the top bit, the transmitting flag,
  // set and the sequence would be refused.
  std::vector<uint8_t> data(DV_DIF_SEQUENCE_SIZE, 0xff);
  // The top three bits of a block's first byte give its type: 0x1f is 0 (header), 0x3f is 1
  // (subcode), 0x56 is 2 (VAUX), 0x76 is 3 (audio) and 0x96 is 4 (video). Blocks are 80 bytes
  // long, so offsets 80, 240, 480 and 1200 are blocks 1, 3, 6 and 15.
  data[0] = 0x1f;
  // Bits 0x08 and 0x04 tell the channel: 0x07 is the first, 0x0f the second and 0x03 the third.
  // The high four bits hold the sequence number, here 0.
  data[1] = 0x07;
  // apt fills the low three bits, so it ranges from 0 to 7; the bits above are already set.
  data[4] = 0xf8 | apt;
  data[6] = 0x78;
  data[80] = 0x3f;
  data[240] = 0x56;
  data[480] = 0x76;
  data[1200] = 0x96;
  // Both VAUX values lie in block 5, which starts at byte 400: 451 is 400 + 51 and 455 is 400 +
  // 55.
  data[451] = vaux_source;
  data[455] = vaux_control;
  return data;
}

}  // namespace

using DVEssenceParserTest = QuietLogTest;

// Bit 0x20 of vaux_source selects 50 Hz and the low five bits the kind: 0x34 is 0x20 | 0x14 and
// gives 576000, while 0x14 alone gives 480000. One sequence is enough to learn the size of the
// whole frame.
TEST_F(DVEssenceParserTest, FrameSizeFromSystemAndSType) {
  struct Case {
    uint8_t vaux_source;
    uint32_t size;
  } cases[] = {
      {0x20, 144000}, {0x00, 120000},  // DV25
      {0x24, 288000}, {0x04, 240000},  // DV50
      {0x34, 576000}, {0x14, 480000},  // DV100 1080i
      {0x38, 288000}, {0x18, 240000},  // DV100 720p
      {0x22, 0},      {0x1f, 0},       // not supported
  };
  DVEssenceParser parser;
  for (const Case &c : cases) {
    std::vector<uint8_t> data = dif_sequence(c.vaux_source);
    EXPECT_EQ(c.size, parser.ParseFrameSize(data.data(), (uint32_t)data.size())) << (int)c.vaux_source;
  }

  std::vector<uint8_t> data = dif_sequence(0x20);
  // One byte short of a sequence asks for more data, which a caller must tell apart from the 0 of
  // a refused frame.
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameSize(data.data(), DV_DIF_SEQUENCE_SIZE - 1));
  // A single byte is enough here: the start is reported as 0 without a look at whether a DIF
  // header is there.
  EXPECT_EQ(0u, parser.ParseFrameStart(data.data(), 1));
  EXPECT_NE("", failure_text([&] { parser.ParseFrameStart(data.data(), ESSENCE_PARSER_NULL_OFFSET); }));
}

TEST_F(DVEssenceParserTest, BlockTestsRefuseOtherSequences) {
  struct Case {
    uint32_t offset;
    uint8_t value;
  } cases[] = {
      {0, 0x20},     // not a header block
      {80, 0x5f},    // block 1 not subcode
      {240, 0x36},   // block 3 not VAUX
      {480, 0x96},   // block 6 not audio
      {1200, 0x76},  // block 15 not video
      {6, 0xf8},     // transmitting flag set
      {1, 0x0f},     // second channel
      {1, 0x03},     // no first-sequence bits
  };
  DVEssenceParser parser;
  for (const Case &c : cases) {
    // Every row starts from a fresh accepted sequence, so the one changed byte is the sole cause
    // of the 0.
    std::vector<uint8_t> data = dif_sequence(0x20);
    data[c.offset] = c.value;
    EXPECT_EQ(0u, parser.ParseFrameSize(data.data(), (uint32_t)data.size())) << c.offset;
  }
  // The sequence number in the high bits is not looked at
  std::vector<uint8_t> data = dif_sequence(0x20);
  data[1] = 0xf7;
  EXPECT_EQ(144000u, parser.ParseFrameSize(data.data(), (uint32_t)data.size()));

  // The third channel starts every second DV100 720p frame, and no frame of other kinds
  data[1] = 0x03;
  EXPECT_EQ(0u, parser.ParseFrameSize(data.data(), (uint32_t)data.size()));
  data = dif_sequence(0x38);
  // The same byte 1 that was refused for 0x20 is accepted for 0x38, so the channel test depends on
  // the kind read from byte 451.
  data[1] = 0x03;
  EXPECT_EQ(288000u, parser.ParseFrameSize(data.data(), (uint32_t)data.size()));
  // 0x0b is the third channel's 0x03 with the channel bit 0x08 added; that cannot start a frame
  // even for 720p.
  data[1] = 0x0b;
  EXPECT_EQ(0u, parser.ParseFrameSize(data.data(), (uint32_t)data.size()));
}

TEST_F(DVEssenceParserTest, FrameInfo) {
  // Before anything is parsed the getters still give defined values, with 0/1 as the unknown
  // aspect ratio so that the denominator is not zero.
  DVEssenceParser fresh;
  EXPECT_EQ(DVEssenceParser::UNKNOWN_DV, fresh.GetEssenceType());
  EXPECT_FALSE(fresh.Is50Hz());
  EXPECT_EQ(0u, fresh.GetFrameSize());
  EXPECT_EQ(0, fresh.GetAspectRatio().numerator);
  EXPECT_EQ(1, fresh.GetAspectRatio().denominator);

  // A non-zero apt turns DV25 from IEC_DV25 into DVBASED_DV25. The low three bits of vaux_control
  // give the aspect ratio: 0xc8 (0) is 4:3 and 0xca (2) is 16:9, while 0xc9 (1) and 0xcf (7) leave
  // it unknown as 0/1.
  struct Case {
    uint8_t vaux_source, apt, vaux_control;
    DVEssenceParser::DVEssenceType type;
    bool is_50hz;
    uint32_t size;
    int aspect_num, aspect_den;
  } cases[] = {
      {0x20, 0, 0xc8, DVEssenceParser::IEC_DV25, true, 144000, 4, 3},
      {0x00, 1, 0xca, DVEssenceParser::DVBASED_DV25, false, 120000, 16, 9},
      {0x20, 3, 0xc9, DVEssenceParser::DVBASED_DV25, true, 144000, 0, 1},
      {0x04, 1, 0xcf, DVEssenceParser::DV50, false, 240000, 0, 1},
      {0x34, 1, 0xca, DVEssenceParser::DV100_1080I, true, 576000, 16, 9},
      {0x38, 1, 0xca, DVEssenceParser::DV100_720P, true, 288000, 16, 9},
  };
  for (const Case &c : cases) {
    DVEssenceParser parser;
    std::vector<uint8_t> data = dif_sequence(c.vaux_source, c.apt, c.vaux_control);
    parser.ParseFrameInfo(data.data(), (uint32_t)data.size());
    EXPECT_EQ(c.type, parser.GetEssenceType()) << (int)c.vaux_source;
    EXPECT_EQ(c.is_50hz, parser.Is50Hz());
    EXPECT_EQ(c.size, parser.GetFrameSize());
    EXPECT_EQ(c.aspect_num, parser.GetAspectRatio().numerator);
    EXPECT_EQ(c.aspect_den, parser.GetAspectRatio().denominator);
  }

  DVEssenceParser parser;
  // An unsupported kind fails a check in ParseFrameInfo, where ParseFrameSize returns 0. The
  // compared text is the check's own expression, so rewording the check breaks this test.
  std::vector<uint8_t> data = dif_sequence(0x21);
  EXPECT_EQ("'false' check failed", failure_text([&] { parser.ParseFrameInfo(data.data(), (uint32_t)data.size()); }));
  EXPECT_EQ("'data_size >= DV_DIF_SEQUENCE_SIZE' check failed",
            failure_text([&] { parser.ParseFrameInfo(data.data(), DV_DIF_SEQUENCE_SIZE - 1); }));
}

// Real DV from ffmpeg: every frame found with the size and header values of its kind.
TEST_F(DVEssenceParserTest, FFmpegStreams) {
  KIV_REQUIRE_TOOL("ffmpeg");
  // The encoder picks the DV kind from picture size, rate and pixel format. The two 4:3 PAL DV25
  // rows differ only in pixel format, and so in type but not in size.
  struct Case {
    const char *name;
    const char *source;
    const char *options;
    DVEssenceParser::DVEssenceType type;
    bool is_50hz;
    uint32_t size;
    int aspect_num, aspect_den;
  } cases[] = {
      {"pal_dv25", "testsrc=size=720x576:rate=25", "-pix_fmt yuv420p", DVEssenceParser::IEC_DV25, true, 144000, 4, 3},
      {"pal_dv25_wide", "testsrc=size=720x576:rate=25", "-pix_fmt yuv420p -aspect 16:9", DVEssenceParser::IEC_DV25,
       true, 144000, 16, 9},
      {"pal_dv25_411", "testsrc=size=720x576:rate=25", "-pix_fmt yuv411p", DVEssenceParser::DVBASED_DV25, true, 144000,
       4, 3},
      {"ntsc_dv25", "testsrc=size=720x480:rate=30000/1001", "-pix_fmt yuv411p", DVEssenceParser::DVBASED_DV25, false,
       120000, 4, 3},
      {"pal_dv50", "testsrc=size=720x576:rate=25", "-pix_fmt yuv422p", DVEssenceParser::DV50, true, 288000, 4, 3},
      {"ntsc_dv50", "testsrc=size=720x480:rate=30000/1001", "-pix_fmt yuv422p", DVEssenceParser::DV50, false, 240000, 4,
       3},
      {"dv100_1080i50", "testsrc=size=1440x1080:rate=25", "-pix_fmt yuv422p", DVEssenceParser::DV100_1080I, true,
       576000, 16, 9},
      {"dv100_1080i60", "testsrc=size=1280x1080:rate=30000/1001", "-pix_fmt yuv422p", DVEssenceParser::DV100_1080I,
       false, 480000, 16, 9},
      {"dv100_720p50", "testsrc=size=960x720:rate=50", "-pix_fmt yuv422p", DVEssenceParser::DV100_720P, true, 288000,
       16, 9},
      {"dv100_720p60", "testsrc=size=960x720:rate=60000/1001", "-pix_fmt yuv422p", DVEssenceParser::DV100_720P, false,
       240000, 16, 9},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    RawFixture fixture;
    ASSERT_TRUE(
        make_raw_fixture(std::string(c.name) + ".dv", c.source, 3, std::string("-c:v dvvideo ") + c.options, &fixture));
    std::vector<std::vector<uint8_t>> frames = read_frames(fixture.path, new DVEssenceParser());
    // Comparing the whole lists catches a missing, extra or wrongly cut frame, not only a wrong
    // size.
    EXPECT_EQ(fixture.packet_sizes, frame_sizes(frames));
    for (const auto &frame : frames) {
      // A new parser for each frame makes the values come from that frame's own bytes, with
      // nothing left over from the one before.
      DVEssenceParser parser;
      parser.ParseFrameInfo(frame.data(), (uint32_t)frame.size());
      EXPECT_EQ(c.type, parser.GetEssenceType());
      EXPECT_EQ(c.is_50hz, parser.Is50Hz());
      EXPECT_EQ(c.size, parser.GetFrameSize());
      EXPECT_EQ(c.size, (uint32_t)frame.size());
      EXPECT_EQ(c.aspect_num, parser.GetAspectRatio().numerator);
      EXPECT_EQ(c.aspect_den, parser.GetAspectRatio().denominator);
    }
  }
}
