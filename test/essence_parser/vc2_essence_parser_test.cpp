/*
 * Checks how a VC-2 stream is read: its variable-length numbers, its sequence headers, the split
 * into frames and the facts reported for each frame. Most streams are put together from Unit
 * values, a parse code with its payload, so the expected frame sizes are sums of unit sizes. The
 * split is driven in blocks of chosen length, while single calls on a parser show its answers to
 * broken data. The last part has ffmpeg encode short streams and compares the split with a
 * separate walk along the parse offsets. Where one parser handles several frames, ResetFrameParse
 * has to come before each further one.
 */
#include <gtest/gtest.h>

#include "test/support/essence_parser/vc2_stream_support.h"
#include "src/common/BitBuffer.h"
#include "src/common/ByteArray.h"
#include "src/essence_parser/VC2EssenceParser.h"

using namespace kiv;
using namespace coded_stream_test;
using essence_test::failure_text;
using essence_test::LogCapture;

namespace {

typedef std::vector<uint8_t> Bytes;

// Runs the units as one byte stream through a new parser and returns the size of each frame found.
// read_block_size sets how much data arrives at a time; the sizes must not depend on it.
std::vector<uint32_t> split(const std::vector<Unit> &units, uint32_t read_block_size = 8192) {
  return frame_sizes(split_frames(new VC2EssenceParser(), stream(units), read_block_size));
}

}  // namespace

TEST(VC2EssenceParserTest, BitReader) {
  // 0 is "1", 1 is "001", 4 is "00011", then a byte-aligned literal
  const uint8_t bytes[] = {0x91, 0x80, 0x12, 0x34};
  // 0x91 0x80 is 1001 0001 1000 0000 in bits: 1, then 001, then 00011. The seven bits left in the
  // second byte are skipped, because the literal starts at a whole byte, and 0x12 0x34 is read
  // high byte first.
  VC2GetBitBuffer buffer(bytes, sizeof(bytes));
  EXPECT_EQ(0u, buffer.GetUInt());
  EXPECT_EQ(1u, buffer.GetUInt());
  EXPECT_EQ(4u, buffer.GetUInt());
  EXPECT_EQ(0x1234u, buffer.GetUIntLit(2));
  // The literal used up the last byte, so even one more bit is past the end.
  EXPECT_THROW(buffer.GetBit(), BitReadError);

  // A value v is coded as v + 1 with its top bit implied. UINT64_MAX - 1 therefore becomes 64 one
  // bits, 63 of them written as data, and is the largest value that can be read back.
  Bytes largest = VC2Writer().UInt(UINT64_MAX - 1).Get();
  VC2GetBitBuffer large(largest.data(), (uint32_t)largest.size());
  EXPECT_EQ(UINT64_MAX - 1, large.GetUInt());
  // One more data bit does not fit 64 bits
  Bytes too_large = VC2Writer().UInt(UINT64_MAX).Get();
  VC2GetBitBuffer overflow(too_large.data(), (uint32_t)too_large.size());
  EXPECT_THROW(overflow.GetUInt(), InvalidData);
}

TEST(VC2EssenceParserTest, BaseVideoFormatDefaults) {
  // The fields from width on are what the base video format and the coding mode must lead to.
  // Coding mode 1 codes fields, so luma_height is half the frame height: 1080 gives 540. Colour
  // difference format 0 keeps the luma size, 1 halves the width and 2 halves both, so 640x480
  // gives 320x240.
  struct Case {
    uint64_t base_video_format;
    uint64_t picture_coding_mode;
    uint64_t width;
    uint64_t height;
    uint8_t color_diff_format;
    uint8_t source_sampling;
    uint8_t top_field_first;
    mxfRational rate;
    uint64_t luma_height;
    uint64_t color_diff_width;
    uint64_t color_diff_height;
    uint8_t luma_depth;
  } cases[] = {
      {12, 0, 1920, 1080, 1, 1, 1, {25, 1}, 1080, 960, 1080, 10},
      {12, 1, 1920, 1080, 1, 1, 1, {25, 1}, 540, 960, 540, 10},
      {0, 0, 640, 480, 2, 0, 0, {24000, 1001}, 480, 320, 240, 8},
      {7, 1, 720, 480, 1, 1, 0, {30000, 1001}, 240, 360, 240, 10},
      {16, 0, 4096, 2160, 0, 0, 1, {24, 1}, 2160, 4096, 2160, 12},
      {22, 0, 720, 486, 1, 1, 0, {30000, 1001}, 486, 360, 486, 10},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "base video format " << c.base_video_format);
    Bytes bytes = sequence_header(c.base_video_format, c.picture_coding_mode);
    VC2EssenceParser::SequenceHeader header;
    // A successful parse returns the number of bytes it used, here the whole header.
    EXPECT_EQ((int)bytes.size(), VC2EssenceParser::ParseSequenceHeader(bytes.data(), (uint32_t)bytes.size(), &header));
    EXPECT_EQ(2, header.major_version);
    EXPECT_EQ(3, header.profile);
    EXPECT_EQ(c.base_video_format, header.base_video_format);
    EXPECT_EQ(c.width, header.frame_width);
    EXPECT_EQ(c.height, header.frame_height);
    EXPECT_EQ(c.color_diff_format, header.color_diff_format_index);
    EXPECT_EQ(c.source_sampling, header.source_sampling);
    EXPECT_EQ(c.top_field_first, header.top_field_first);
    EXPECT_EQ(c.rate.numerator, header.frame_rate_numer);
    EXPECT_EQ(c.rate.denominator, header.frame_rate_denom);
    EXPECT_EQ(c.picture_coding_mode, header.picture_coding_mode);
    EXPECT_EQ(c.width, header.luma_width);
    EXPECT_EQ(c.luma_height, header.luma_height);
    EXPECT_EQ(c.color_diff_width, header.color_diff_width);
    EXPECT_EQ(c.color_diff_height, header.color_diff_height);
    EXPECT_EQ(c.luma_depth, header.luma_depth);
    EXPECT_EQ(c.luma_depth, header.color_diff_depth);

    // One byte short
    EXPECT_EQ(-1, VC2EssenceParser::ParseSequenceHeader(bytes.data(), (uint32_t)bytes.size() - 1, &header));
  }
}

TEST(VC2EssenceParserTest, CustomSourceParameters) {
  VC2Writer writer;
  // Version, profile and level take four numbers, then comes base video format 9, which supplies
  // whatever is not replaced below. Each group that follows is a flag and, if the flag is true,
  // its values. Nothing in the bits names a group, so the order is fixed.
  writer.UInt(1).UInt(0).UInt(0).UInt(0).UInt(9);
  writer.Bool(true).UInt(1000).UInt(500);                                       // dimensions
  writer.Bool(true).UInt(0);                                                    // 4:4:4
  writer.Bool(true).UInt(1);                                                    // interlaced
  // Index 0 says that a numerator and a denominator follow. Another index, like the 4 of the pixel
  // aspect ratio below, picks a table entry and has no further values.
  writer.Bool(true).UInt(0).UInt(50).UInt(2);                                   // frame rate 50/2
  writer.Bool(true).UInt(4);                                                    // pixel aspect 40/33
  writer.Bool(true).UInt(990).UInt(490).UInt(5).UInt(4);                        // clean area
  writer.Bool(true).UInt(2);                                                    // 8-bit video range
  // Index 0 opens a custom set with a flag for each of three parts: primaries 2, no matrix, so
  // color_matrix is 0, and transfer function 3.
  writer.Bool(true).UInt(0).Bool(true).UInt(2).Bool(false).Bool(true).UInt(3);  // colour
  // The header ends with the picture coding mode. 0 codes whole frames, although the source is
  // marked as interlaced.
  writer.UInt(0);
  Bytes bytes = writer.Get();

  VC2EssenceParser::SequenceHeader header;
  ASSERT_EQ((int)bytes.size(), VC2EssenceParser::ParseSequenceHeader(bytes.data(), (uint32_t)bytes.size(), &header));
  EXPECT_EQ(1000u, header.frame_width);
  EXPECT_EQ(500u, header.frame_height);
  EXPECT_EQ(0, header.color_diff_format_index);
  EXPECT_EQ(1, header.source_sampling);
  EXPECT_EQ(1, header.top_field_first);  // only ever from the base video format
  EXPECT_EQ(50, header.frame_rate_numer);
  EXPECT_EQ(2, header.frame_rate_denom);
  EXPECT_EQ(40u, header.pixel_aspect_ratio_numer);
  EXPECT_EQ(33u, header.pixel_aspect_ratio_denom);
  EXPECT_EQ(990u, header.clean_width);
  EXPECT_EQ(490u, header.clean_height);
  EXPECT_EQ(5u, header.left_offset);
  EXPECT_EQ(4u, header.top_offset);
  // These four values come from signal range index 2. An excursion of 219 means 220 levels, which
  // need 8 bits, hence the luma_depth of 8 below.
  EXPECT_EQ(16u, header.luma_offset);
  EXPECT_EQ(219u, header.luma_excursion);
  EXPECT_EQ(128u, header.color_diff_offset);
  EXPECT_EQ(224u, header.color_diff_excursion);
  EXPECT_EQ(2, header.color_primaries);
  EXPECT_EQ(0, header.color_matrix);
  EXPECT_EQ(3, header.transfer_function);
  EXPECT_EQ(1000u, header.color_diff_width);
  EXPECT_EQ(8, header.luma_depth);

  VC2EssenceParser parser;
  parser.SetSequenceHeader(&header);
  // The header keeps the rate as coded, 50/2, while GetFrameRate gives it in lowest terms.
  EXPECT_EQ(25, parser.GetFrameRate().numerator);
  EXPECT_EQ(1, parser.GetFrameRate().denominator);
}

TEST(VC2EssenceParserTest, InvalidSequenceHeaders) {
  // warning is the log text to look for, or null where just the return value is checked.
  struct Case {
    const char *name;
    Bytes bytes;
    const char *warning;
  };
  // Builds a header on base format 1 with one of the eight optional groups present. flag_index
  // counts them in stream order: dimensions, colour difference format, source sampling, frame
  // rate, pixel aspect ratio, clean area, signal range, colour spec. So custom(3, {12}) sets the
  // fourth flag and writes 12 after it. The closing 0 is the coding mode, which leaves the given
  // value as the one thing wrong.
  auto custom = [](int flag_index, std::initializer_list<uint64_t> values) {
    VC2Writer writer;
    writer.UInt(1).UInt(0).UInt(0).UInt(0).UInt(1);
    for (int i = 0; i < 8; i++) {
      writer.Bool(i == flag_index);
      if (i == flag_index)
        for (uint64_t value : values) writer.UInt(value);
    }
    return writer.UInt(0).Get();
  };
  Case cases[] = {
      {"base video format 23", sequence_header(23, 0), "Unknown base video format index 23\n"},
      {"picture coding mode 2", sequence_header(1, 2), "Unknown picture coding mode 2\n"},
      {"colour difference format 3", custom(1, {3}), "Unknown color diff format index 3\n"},
      {"source sampling 2", custom(2, {2}), "Unknown source sampling index 2\n"},
      {"frame rate index 12", custom(3, {12}), "Unknown frame rate index 12\n"},
      {"pixel aspect ratio index 7", custom(4, {7}), "Unknown pixel aspect ratio index 7\n"},
      {"signal range index 5", custom(6, {5}), "Unknown signal range index 5\n"},
      {"colour spec index 5", custom(7, {5}), "Unknown color spec index 5\n"},
      {"major version above 255", VC2Writer().UInt(256).UInt(0).UInt(0).UInt(0).UInt(1).Get(), nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    VC2EssenceParser::SequenceHeader header;
    // 0 reports values that cannot be right, as opposed to the -1 for a header cut short.
    EXPECT_EQ(0, VC2EssenceParser::ParseSequenceHeader(c.bytes.data(), (uint32_t)c.bytes.size(), &header));
    if (c.warning) {
      EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, c.warning));
    }
  }

  // Custom colour primaries beyond the table
  VC2Writer writer;
  writer.UInt(1).UInt(0).UInt(0).UInt(0).UInt(1);
  for (int i = 0; i < 7; i++) writer.Bool(false);
  // After seven absent groups, colour spec index 0 opens a custom set: primaries and matrix are
  // left out and the transfer function gets index 4. The custom header in CustomSourceParameters
  // has 3 there, which is accepted.
  writer.Bool(true).UInt(0).Bool(false).Bool(false).Bool(true).UInt(4);
  Bytes bytes = writer.UInt(0).Get();
  LogCapture log;
  VC2EssenceParser::SequenceHeader header;
  EXPECT_EQ(0, VC2EssenceParser::ParseSequenceHeader(bytes.data(), (uint32_t)bytes.size(), &header));
  EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Unknown transfer function index 4\n"));

  // A frame rate beyond int32 ends the parse
  LogCapture errors;
  // Index 0 brings its own numerator, 0x80000000 or 2147483648, one more than int32 can hold.
  // Unlike the cases above, this surfaces as a failure with a message and not as a return value of
  // 0.
  Bytes large_rate = custom(3, {0, 0x80000000ULL, 1});
  EXPECT_EQ("VC-2 frame rate 2147483648/1 is too large for int32", failure_text([&] {
              VC2EssenceParser::ParseSequenceHeader(large_rate.data(), (uint32_t)large_rate.size(), &header);
            }));
}

TEST(VC2EssenceParserTest, FramesOfPictures) {
  Unit sequence = {SEQUENCE_HEADER, sequence_header(12, 0)};
  Unit fields = {SEQUENCE_HEADER, sequence_header(12, 1)};
  Unit eos = {END_OF_SEQUENCE, {}};
  Unit p0 = {HQ_PICTURE, picture(0)};
  Unit p1 = {HQ_PICTURE, picture(1)};
  Unit p2 = {HQ_PICTURE, picture(2)};
  // One size p stands for each picture unit, so the sums below need picture(0) to picture(3) to be
  // equally long.
  uint32_t s = unit_size(sequence), f = unit_size(fields), p = unit_size(p0);

  // Each frame starts at its sequence header
  EXPECT_EQ((std::vector<uint32_t>{s + p, s + p}), split({sequence, p0, sequence, p1}));
  // Pictures without sequence headers between them; an end of sequence stays with its frame
  EXPECT_EQ((std::vector<uint32_t>{s + p, p, p + 13}), split({sequence, p0, p1, p2, eos}));
  // Two field pictures per frame; the third starts the next frame
  EXPECT_EQ((std::vector<uint32_t>{f + 2 * p, 2 * p}), split({fields, p0, p1, p2, {HQ_PICTURE, picture(3)}}));
  // A sequence header unit longer than its header: the next unit is where its offset says
  Unit padded = {SEQUENCE_HEADER, concat({sequence_header(12, 0), Bytes(5, 0)})};
  EXPECT_EQ((std::vector<uint32_t>{s + 5 + p, s + 5 + p}), split({padded, p0, padded, p1}));
  // The same split however the data arrives
  EXPECT_EQ((std::vector<uint32_t>{f + 2 * p, 2 * p + 13}),
            split({fields, p0, p1, p2, {HQ_PICTURE, picture(3)}, eos}, 7));
}

TEST(VC2EssenceParserTest, OtherUnitsJoinTheFrameTheyWereFirstSeenIn) {
  Unit sequence = {SEQUENCE_HEADER, sequence_header(12, 0)};
  Unit padding = {PADDING, Bytes(20, 0)};
  Unit auxiliary = {AUXILIARY_DATA, Bytes(10, 1)};
  Unit p0 = {HQ_PICTURE, picture(0)};
  Unit p1 = {HQ_PICTURE, picture(1)};
  uint32_t s = unit_size(sequence), pad = unit_size(padding), aux = unit_size(auxiliary), p = unit_size(p0);

  // Padding first met before the picture starts the next frame; auxiliary data first met
  // after a picture stays with the frame before it
  EXPECT_EQ((std::vector<uint32_t>{s + pad + p + aux, pad + p + aux}),
            split({sequence, padding, p0, auxiliary, padding, p1, auxiliary}));
}

TEST(VC2EssenceParserTest, NextUnitFoundBySearch) {
  Unit sequence = {SEQUENCE_HEADER, sequence_header(12, 0)};
  Unit p0 = {HQ_PICTURE, picture(0), true};
  // A prefix inside the picture data whose previous offset does not point back is not a unit
  Bytes fake = {0x42, 0x42, 0x43, 0x44, HQ_PICTURE, 0, 0, 0, 0, 0, 0, 0, 7};
  p0.payload.insert(p0.payload.begin() + 20, fake.begin(), fake.end());
  Unit p1 = {HQ_PICTURE, picture(1), true};
  // Measured after the insertion, so p includes the 13 extra bytes. p1 has none, which is why its
  // size is taken separately.
  uint32_t s = unit_size(sequence), p = unit_size(p0);

  EXPECT_EQ((std::vector<uint32_t>{s + p, unit_size(p1)}), split({sequence, p0, p1}, 5));
}

TEST(VC2EssenceParserTest, InvalidStreams) {
  Unit sequence = {SEQUENCE_HEADER, sequence_header(12, 1)};
  Unit p0 = {HQ_PICTURE, picture(0)};
  {
    // A field pair cut short by an end of sequence
    LogCapture log;
    Bytes bytes = stream({sequence, p0, {END_OF_SEQUENCE, {}}});
    VC2EssenceParser parser;
    parser.ResetParseFrameSize();
    // Coding mode 1 needs two field pictures for a frame, but the sequence ends after one. The
    // result 0 says that the data cannot make a valid frame.
    EXPECT_EQ(0u, parser.ParseFrameSize(bytes.data(), (uint32_t)bytes.size()));
    EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Missing Picture data unit(s)\n"));
  }
  {
    LogCapture log;
    Bytes bytes = stream({sequence, p0});
    // The prefix is 0x42424344, so replacing its first byte with 'X', 0x58, gives the value named
    // in the warning below.
    bytes[0] = 'X';
    VC2EssenceParser parser;
    EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameStart(bytes.data(), (uint32_t)bytes.size()));
    EXPECT_EQ(0u, parser.ParseFrameSize(bytes.data(), (uint32_t)bytes.size()));
    EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Invalid Parse Info prefix 0x58424344\n"));
    EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Failed to parse Parse Info\n"));
  }
  {
    LogCapture log;
    Bytes bytes = stream({{SEQUENCE_HEADER, sequence_header(30, 0)}, p0});
    VC2EssenceParser parser;
    // 30 is past 22, the highest base video format accepted in the tests above, so the header is
    // rejected and the frame with it.
    EXPECT_EQ(0u, parser.ParseFrameSize(bytes.data(), (uint32_t)bytes.size()));
    EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Failed to parse Sequence Header\n"));
  }
  {
    // A broken chain with no unit pointing back within the search range
    Unit lost = {HQ_PICTURE, picture(0), true};
    Bytes bytes = stream({{SEQUENCE_HEADER, sequence_header(12, 0)}, lost});
    VC2EssenceParser parser;
    // This is not the 0 of invalid data: the bytes run out before the end of the picture unit is
    // known, so the frame size stays open.
    EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameSize(bytes.data(), (uint32_t)bytes.size()));
  }
}

TEST(VC2EssenceParserTest, FrameInfo) {
  Unit sequence = {SEQUENCE_HEADER, sequence_header(12, 1)};
  // The two field pictures get different numbers and wavelet filters, so mixing up the first and
  // second picture header would show.
  Bytes bytes = stream({sequence, {HQ_PICTURE, picture(6, 0)}, {HQ_PICTURE, picture(7, 4)}, {PADDING, Bytes(4, 0)}});

  // Without an earlier ParseFrameSize the frame is split first
  VC2EssenceParser parser;
  parser.ParseFrameInfo(bytes.data(), (uint32_t)bytes.size());
  EXPECT_TRUE(parser.HaveSequenceHeader());
  EXPECT_EQ(2u, parser.GetPictureCount());
  EXPECT_EQ(6u, parser.GetPictureHeader()->picture_number);
  EXPECT_EQ(0, parser.GetPictureHeader()->wavelet_index);
  ASSERT_NE(nullptr, parser.GetPictureHeader2());
  EXPECT_EQ(7u, parser.GetPictureHeader2()->picture_number);
  EXPECT_EQ(4, parser.GetPictureHeader2()->wavelet_index);
  // The parse infos are kept in stream order: sequence header, two pictures, padding.
  ASSERT_EQ(4u, parser.GetParseInfos().size());
  EXPECT_EQ(PADDING, parser.GetParseInfos()[3].parse_code);
  EXPECT_EQ(1920u, parser.GetSequenceHeader()->frame_width);
  EXPECT_EQ(540u, parser.GetSequenceHeader()->luma_height);

  // A frame with a single picture and no sequence header keeps the sequence header it knows
  Unit single_sequence = {SEQUENCE_HEADER, sequence_header(12, 0)};
  Bytes first = stream({single_sequence, {HQ_PICTURE, picture(1)}});
  Bytes second = stream({{HQ_PICTURE, picture(2)}, {END_OF_SEQUENCE, {}}});
  // Clears what was found for the previous frame. Without it the next ParseFrameInfo would start
  // from old results; the last sequence header is kept, as the second frame shows.
  parser.ResetFrameParse();
  parser.ParseFrameInfo(first.data(), (uint32_t)first.size());
  parser.ResetFrameParse();
  parser.ParseFrameInfo(second.data(), (uint32_t)second.size());
  // HaveSequenceHeader speaks of the current frame, while GetSequenceHeader still returns the last
  // one read. Its coding mode 0 comes from first, not from the field stream parsed before it.
  EXPECT_FALSE(parser.HaveSequenceHeader());
  EXPECT_EQ(1u, parser.GetPictureCount());
  EXPECT_EQ(nullptr, parser.GetPictureHeader2());
  EXPECT_EQ(0, parser.GetSequenceHeader()->picture_coding_mode);

  // A frame that holds more than the frame it starts with
  {
    LogCapture log;
    // Two whole frames in one buffer: the parser takes the first, and the surplus is a warning,
    // not a failure.
    Bytes two = concat({first, first});
    parser.ResetFrameParse();
    parser.ParseFrameInfo(two.data(), (uint32_t)two.size());
    EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "VC-2 frame size " + std::to_string(two.size()) + " is larger than size " +
                                            std::to_string(first.size()) + " determined by parsing\n"));
  }

  // The last two rows differ in the unit after the sequence header. An end of sequence before any
  // picture already makes the frame invalid, whereas padding leaves the lack of pictures to be
  // found later, with another message.
  struct Case {
    const char *name;
    Bytes bytes;
    const char *message;
  } cases[] = {
      {"wavelet filter 7", stream({single_sequence, {HQ_PICTURE, picture(1, 7)}}), "Invalid Picture Header data"},
      {"picture header cut", stream({single_sequence, {HQ_PICTURE, {0, 0, 0}}}),
       "Insufficient data for Picture Header"},
      {"no picture", stream({single_sequence, {END_OF_SEQUENCE, {}}}), "Invalid VC-2 frame"},
      {"no picture, no end", stream({single_sequence, {PADDING, {}}}), "No Picture data units in VC-2 frame"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    // The parser is shared by the cases, so each one has to drop the state that the failed parse
    // before it left.
    parser.ResetFrameParse();
    EXPECT_EQ(c.message, failure_text([&] { parser.ParseFrameInfo(c.bytes.data(), (uint32_t)c.bytes.size()); }));
  }
}

namespace {

// One ffmpeg encoding and what the parser must report for it. name serves both as the file name
// and as the test name, so it may hold just letters, digits and underscores.
struct EncodedStream {
  const char *name;
  const char *options;
  uint64_t width;
  uint64_t height;
  mxfRational rate;
  uint8_t color_diff_format;
  uint8_t depth;
  uint8_t wavelet_index;
  int base_video_format;  // -1: the encoder's choice
};

class VC2EncodedStreamTest : public testing::TestWithParam<EncodedStream> {};

// The data units of a stream by their next parse offsets, grouped from one sequence header
// to the next
std::vector<uint32_t> sequence_sizes(const Bytes &bytes) {
  std::vector<uint32_t> sizes;
  uint32_t pos = 0;
  uint32_t start = 0;
  // Stops once fewer than 13 bytes are left, so the reads of bytes 4 to 8 below stay inside the
  // data.
  while (pos + VC2_PARSE_INFO_SIZE <= bytes.size()) {
    // Bytes 5 to 8 hold the distance to the next unit, high byte first: 00 00 01 02 is 258. The
    // cast keeps a high byte of 0x80 or more from shifting into the sign bit of an int.
    uint32_t next = ((uint32_t)bytes[pos + 5] << 24) | (bytes[pos + 6] << 16) | (bytes[pos + 7] << 8) | bytes[pos + 8];
    // pos > start keeps the sequence header at the very start from adding a group of size 0.
    if (bytes[pos + 4] == SEQUENCE_HEADER && pos > start) {
      sizes.push_back(pos - start);
      start = pos;
    }
    // An end of sequence unit can carry the offset 0. Stepping over its parse info leads to the
    // next sequence; without this pos would stand still and the loop never end.
    if (next == 0) next = VC2_PARSE_INFO_SIZE;
    pos += next;
  }
  // No sequence header follows the last group, so it is closed by the end of the data.
  sizes.push_back((uint32_t)bytes.size() - start);
  return sizes;
}

}  // namespace

// Progressive streams of ffmpeg's encoder: each frame a sequence of its own
TEST_P(VC2EncodedStreamTest, SplitAndDecoded) {
  KIV_REQUIRE_TOOL("ffmpeg");
  const EncodedStream &param = GetParam();
  std::string path = kiv_test::TempPath(std::string(param.name) + ".vc2");
  ASSERT_TRUE(run_ffmpeg("-f lavfi -i testsrc=size=" + std::to_string(param.width) + "x" +
                         std::to_string(param.height) + ":rate=" + std::to_string(param.rate.numerator) + "/" +
                         std::to_string(param.rate.denominator) + " -frames:v 3 -c:v vc2 -b:v 1M " + param.options +
                         " -f dirac '" + path + "'"));
  Bytes bytes = read_file(path);

  // Blocks of 1000 bytes need not line up with units or frames, so the split has to carry partial
  // data from one read to the next.
  std::vector<Bytes> frames = split_frames(new VC2EssenceParser(), bytes, 1000);
  EXPECT_EQ(sequence_sizes(bytes), frame_sizes(frames));
  EXPECT_EQ(3u, frames.size());
  // Joined again, the frames must equal the input, so no byte is lost, repeated or moved between
  // them.
  EXPECT_EQ(bytes, concat(frames));

  // One parser takes the frames in turn, so results left over from an earlier frame would show up
  // here.
  VC2EssenceParser parser;
  for (size_t i = 0; i < frames.size(); i++) {
    SCOPED_TRACE(testing::Message() << "frame " << i);
    parser.ResetFrameParse();
    parser.ParseFrameInfo(frames[i].data(), (uint32_t)frames[i].size());
    EXPECT_TRUE(parser.HaveSequenceHeader());
    EXPECT_EQ(1u, parser.GetPictureCount());
    EXPECT_EQ(i, parser.GetPictureHeader()->picture_number);
    EXPECT_EQ(param.wavelet_index, parser.GetPictureHeader()->wavelet_index);
    EXPECT_EQ(END_OF_SEQUENCE, parser.GetParseInfos().back().parse_code);

    const VC2EssenceParser::SequenceHeader *header = parser.GetSequenceHeader();
    // With -1 the encoder picks the base format, so its index is not compared; the checks below
    // hold for the resulting parameters either way.
    if (param.base_video_format >= 0) {
      EXPECT_EQ(param.base_video_format, header->base_video_format);
    }
    EXPECT_EQ(param.width, header->frame_width);
    EXPECT_EQ(param.height, header->frame_height);
    EXPECT_EQ(param.color_diff_format, header->color_diff_format_index);
    EXPECT_EQ(0, header->source_sampling);
    EXPECT_EQ(0, header->picture_coding_mode);
    EXPECT_EQ(param.depth, header->luma_depth);
    EXPECT_EQ(param.depth, header->color_diff_depth);
    EXPECT_EQ(param.rate.numerator, parser.GetFrameRate().numerator);
    EXPECT_EQ(param.rate.denominator, parser.GetFrameRate().denominator);
  }
}

// The three rows cover the colour difference formats 4:2:0 and 4:2:2, depths of 8 and 10 bits and
// three wavelet filters: 5_3 is index 1, haar is 4, and no option gives 0. The last row has the
// size and rate of base video format 4, 352x288 at 25/2, so its index is checked as well.
INSTANTIATE_TEST_SUITE_P(
    Streams, VC2EncodedStreamTest,
    testing::Values(
        EncodedStream{"Custom420", "-pix_fmt yuv420p", 176, 144, {25, 1}, 2, 8, 0, -1},
        EncodedStream{"Custom422Ten", "-pix_fmt yuv422p10le -wavelet_type 5_3", 320, 240, {30000, 1001}, 1, 10, 1, -1},
        EncodedStream{"BaseFormatCIF", "-pix_fmt yuv420p -wavelet_type haar", 352, 288, {25, 2}, 2, 8, 4, 4}),
    [](const testing::TestParamInfo<EncodedStream> &info) { return std::string(info.param.name); });
