#include <gtest/gtest.h>

#include <vector>

#include "src/essence_parser/MJPEGEssenceParser.h"
#include "test/support/essence_parser/essence_test_support.h"
#include "test/support/essence_parser/raw_fixture_support.h"

using namespace kiv;
using namespace essence_test;
using namespace raw_fixture;

namespace {

// One JPEG image: SOI, an application segment, a scan header, entropy data with stuffing and
// a restart marker, EOI.
std::vector<uint8_t> jpeg_image(uint8_t fill) {
  return {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 'J',  'F',  'I',  'F',  0x00, 0xff, 0xd9,
          0xff, 0xd8, 0x01, 0x02, 0x03, 0x04, 0x05, 0xff, 0xda, 0x00, 0x04, 0x01, 0x02,
          fill, 0xff, 0x00, fill, 0xff, 0xd3, fill, 0xff, 0x01, fill, 0xff, 0xd9};
}

// Calls the size operation over ever longer prefixes of the frame until it decides.
uint32_t parse_growing(MJPEGEssenceParser *parser, const std::vector<uint8_t> &data, uint32_t step) {
  parser->ResetParseFrameSize();
  for (uint32_t size = step;; size += step) {
    if (size > data.size()) size = (uint32_t)data.size();
    uint32_t result = parser->ParseFrameSize(data.data(), size);
    if (result != ESSENCE_PARSER_NULL_OFFSET || size == data.size()) return result;
  }
}

}  // namespace

using MJPEGEssenceParserTest = QuietLogTest;

TEST_F(MJPEGEssenceParserTest, FieldsAndMarkers) {
  std::vector<uint8_t> field1 = jpeg_image(0x11);
  std::vector<uint8_t> field2 = jpeg_image(0x22);
  std::vector<uint8_t> frame = field1;
  append(&frame, field2);
  append(&frame, jpeg_image(0x33));  // the next frame

  // The markers inside the application segment, FF 00, FF D3 and FF 01 end nothing
  MJPEGEssenceParser two_fields(false);
  MJPEGEssenceParser one_field(true);
  for (uint32_t step : {1u, 7u, (uint32_t)frame.size()}) {
    EXPECT_EQ(field1.size() + field2.size(), parse_growing(&two_fields, frame, step)) << step;
    EXPECT_EQ(field1.size(), parse_growing(&one_field, frame, step)) << step;
  }

  // Fill bytes before EOI
  std::vector<uint8_t> filled = {0xff, 0xd8, 0x12, 0xff, 0xff, 0xff, 0xd9};
  one_field.ResetParseFrameSize();
  EXPECT_EQ(filled.size(), one_field.ParseFrameSize(filled.data(), (uint32_t)filled.size()));

  // Not a frame start
  std::vector<uint8_t> junk = {0x00, 0xff, 0xd8, 0xff, 0xd9};
  one_field.ResetParseFrameSize();
  EXPECT_EQ(0u, one_field.ParseFrameSize(junk.data(), (uint32_t)junk.size()));
  EXPECT_EQ(0u, one_field.ParseFrameStart(junk.data(), (uint32_t)junk.size()));
  EXPECT_NE("", failure_text([&] { one_field.ParseFrameStart(junk.data(), ESSENCE_PARSER_NULL_OFFSET); }));
}

TEST_F(MJPEGEssenceParserTest, ScanResumesWhereItStopped) {
  std::vector<uint8_t> frame = {0xff, 0xd8};
  append(&frame, std::vector<uint8_t>(400, 0x5a));
  frame.push_back(0xff);
  frame.push_back(0xd9);

  MJPEGEssenceParser parser(true);
  parser.ResetParseFrameSize();
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameSize(frame.data(), 100));
  // Bytes already scanned are not read again: wiping them changes nothing
  std::vector<uint8_t> wiped = frame;
  std::fill(wiped.begin(), wiped.begin() + 100, 0x00);
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameSize(wiped.data(), 200));
  EXPECT_EQ(frame.size(), parser.ParseFrameSize(wiped.data(), (uint32_t)wiped.size()));
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameSize(wiped.data(), 0));
}

// A segment length below 2 (it counts its own two bytes) would otherwise wrap the count of
// bytes to pass over.
TEST_F(MJPEGEssenceParserTest, InvalidSegmentLengthIsNoFrame) {
  MJPEGEssenceParser parser(true);
  for (uint8_t length : {0, 1}) {
    std::vector<uint8_t> data = {0xff, 0xd8, 0xff, 0xe1, 0x00, length, 0x12, 0xff, 0xd9};
    parser.ResetParseFrameSize();
    EXPECT_EQ(0u, parser.ParseFrameSize(data.data(), (uint32_t)data.size())) << (int)length;
  }
  // An empty segment is fine, and the parser starts afresh after the refusal
  std::vector<uint8_t> data = {0xff, 0xd8, 0xff, 0xe1, 0x00, 0x02, 0x12, 0xff, 0xd9};
  parser.ResetParseFrameSize();
  EXPECT_EQ(data.size(), parser.ParseFrameSize(data.data(), (uint32_t)data.size()));
}

// ffmpeg's JPEG images of separated fields: two images per frame, or one per frame when the
// parser is made for single-field resolutions.
TEST_F(MJPEGEssenceParserTest, FFmpegFieldImages) {
  KIV_REQUIRE_TOOL("ffmpeg");
  RawFixture fixture;
  ASSERT_TRUE(make_raw_fixture("fields.mjpeg", "testsrc=size=720x576:rate=25", 6,
                               "-vf separatefields -c:v mjpeg -q:v 3", &fixture));

  std::vector<uint32_t> pair_sizes;
  for (size_t i = 0; i + 1 < fixture.packet_sizes.size(); i += 2)
    pair_sizes.push_back(fixture.packet_sizes[i] + fixture.packet_sizes[i + 1]);

  std::vector<std::vector<uint8_t>> frames = read_frames(fixture.path, new MJPEGEssenceParser(false));
  EXPECT_EQ(pair_sizes, frame_sizes(frames));
  frames = read_frames(fixture.path, new MJPEGEssenceParser(true));
  EXPECT_EQ(fixture.packet_sizes, frame_sizes(frames));
  for (const auto &frame : frames) {
    ASSERT_GE(frame.size(), 4u);
    EXPECT_EQ(0xff, frame[0]);
    EXPECT_EQ(0xd8, frame[1]);
    EXPECT_EQ(0xff, frame[frame.size() - 2]);
    EXPECT_EQ(0xd9, frame[frame.size() - 1]);
  }
}
