/*
 * Builds VC-3 headers byte by byte and checks where the parser finds a frame, how large it says
 * the frame is and what it reads from the header. A test changes a few fields of a default
 * 1080-line header, turns it into bytes and passes them to a parser. Rejections are mostly
 * compared by the text of the failed check, so the order in which the parser makes its checks
 * matters as well. The last test sends ffmpeg encodes through the same calls, which holds the
 * hand-made layout against real streams.
 */
#include <gtest/gtest.h>

#include <vector>

#include "src/essence_parser/VC3EssenceParser.h"
#include "test/support/essence_parser/essence_test_support.h"
#include "test/support/essence_parser/raw_fixture_support.h"

using namespace kiv;
using namespace essence_test;
using namespace raw_fixture;

namespace {

// The defaults make a header that the parser accepts, so a test sets just the fields it is about.
// Assigning FrameHeader() again drops all earlier changes.
struct FrameHeader {
  uint32_t header_size = 640;
  uint8_t version = 1;
  // 1 is a progressive picture, 2 the field that starts an interlaced frame and 3 a field that
  // does not start one; 0 and 4 are rejected.
  uint8_t picture_kind = 1;
  // Lines of the coded picture: for a field this is half the frame height, 540 for 1080.
  uint16_t lines = 1080;
  uint16_t width = 1920;
  // Code of the sample depth: 1 is read as 8 bits and 2 as 10 bits; 3 is refused.
  uint8_t sbd = 1;
  uint32_t compression_id = 1237;
  uint32_t mb_rows = 68;
  uint32_t rows_value = 0;  // 0: the value that belongs to mb_rows
};

// Most significant byte first: 640 is stored as 00 00 02 80.
void put32(uint8_t *data, uint32_t value) {
  data[0] = (uint8_t)(value >> 24);
  data[1] = (uint8_t)(value >> 16);
  data[2] = (uint8_t)(value >> 8);
  data[3] = (uint8_t)value;
}

// The size argument is the length of the buffer, while h.header_size is only a number written into
// it, so the two can disagree on purpose. Bytes not set here stay zero. The size must be at least
// 366, as the last write goes to offset 365.
std::vector<uint8_t> vc3_frame(const FrameHeader &h, uint32_t size = VC3_MIN_HEADER_SIZE) {
  std::vector<uint8_t> data(size, 0);
  put32(&data[0], h.header_size);
  data[4] = h.version;
  data[5] = h.picture_kind;
  data[24] = (uint8_t)(h.lines >> 8);
  data[25] = (uint8_t)h.lines;
  data[26] = (uint8_t)(h.width >> 8);
  data[27] = (uint8_t)h.width;
  // The code sits in the top three bits of the byte: 1 gives 0x20 and 2 gives 0x40.
  data[33] = (uint8_t)(h.sbd << 5);
  put32(&data[40], h.compression_id);
  // 68 rows give 4 * 68 + 4 = 276. A nonzero rows_value replaces the derived number, which lets a
  // case store 280 for the same 68 rows.
  put32(&data[360], h.rows_value ? h.rows_value : 4 * h.mb_rows + 4);
  data[364] = (uint8_t)(h.mb_rows >> 8);
  data[365] = (uint8_t)h.mb_rows;
  return data;
}

// Uses a new parser for each call, so nothing is carried over from an earlier header. The result
// is empty when the header is accepted.
std::string info_failure(const std::vector<uint8_t> &data) {
  VC3EssenceParser parser;
  return failure_text([&] { parser.ParseFrameInfo(data.data(), (uint32_t)data.size()); });
}

}  // namespace

using VC3EssenceParserTest = QuietLogTest;

// The row count at 364 and the value at 360 follow the picture height: 1080p, 1080i fields
// and 720p headers of versions 1 and 2 are all 640 bytes, version 3 headers at least as long
// as their row table needs.
TEST_F(VC3EssenceParserTest, HeaderTest) {
  // For version 3, 135 rows of 4 bytes after the first 368 bytes need 908, so 907 is one byte
  // short. 45 rows would need only 548, but 640 stays the lower limit, which is why 639 fails even
  // with 10 rows.
  struct Case {
    const char *what;
    uint32_t header_size;
    uint8_t version, picture_kind;
    uint32_t mb_rows, rows_value;
    bool accepted;
  } cases[] = {
      {"1080p", 640, 1, 1, 68, 0, true},
      {"720p", 640, 1, 1, 45, 0, true},
      {"1080i field", 640, 2, 2, 34, 0, true},
      {"too many rows", 640, 2, 1, 69, 0, false},
      {"wrong size", 641, 1, 1, 68, 0, false},
      {"value not the rows'", 640, 1, 1, 68, 280, false},
      {"v3 720p", 640, 3, 1, 45, 0, true},
      {"v3 2160p", 908, 3, 1, 135, 0, true},
      {"v3 2160p short", 907, 3, 1, 135, 0, false},
      {"v3 below 640", 639, 3, 1, 10, 0, false},
      {"version 0", 640, 0, 1, 68, 0, false},
      {"version 4", 640, 4, 1, 68, 0, false},
      {"kind 0", 640, 1, 0, 68, 0, false},
      {"kind 4", 640, 1, 4, 68, 0, false},
  };
  VC3EssenceParser parser;
  for (const Case &c : cases) {
    // Lines, width and compression id keep their defaults, so the outcome depends on the header
    // size, version, kind and row values alone.
    FrameHeader h;
    h.header_size = c.header_size;
    h.version = c.version;
    h.picture_kind = c.picture_kind;
    h.mb_rows = c.mb_rows;
    h.rows_value = c.rows_value;
    std::vector<uint8_t> data = vc3_frame(h);
    // A search reports a bad header as "not found", because other bytes may precede a frame.
    EXPECT_EQ(c.accepted ? 0u : ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameStart(data.data(), (uint32_t)data.size()))
        << c.what;
    // ParseFrameSize expects a header at the first byte, so the same bad data fails a check here.
    // An accepted header gives no failure, although the buffer holds less than the whole frame.
    EXPECT_EQ(c.accepted ? "" : "'vc3_is_header(data, data_size)' check failed",
              failure_text([&] { parser.ParseFrameSize(data.data(), (uint32_t)data.size()); }))
        << c.what;
  }
}

TEST_F(VC3EssenceParserTest, FrameStart) {
  VC3EssenceParser parser;
  FrameHeader h;
  // 100 bytes of other data come first, so the search has to move on and return offset 100.
  std::vector<uint8_t> data = pattern_bytes(100, 7);
  append(&data, vc3_frame(h));
  EXPECT_EQ(100u, parser.ParseFrameStart(data.data(), (uint32_t)data.size()));
  // One byte less leaves 639 bytes of the header, too few for a match.
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameStart(data.data(), (uint32_t)data.size() - 1));

  // A second field does not start a frame
  h.picture_kind = 3;
  // The field of kind 3 comes first and must be skipped; the one of kind 2 behind it starts at
  // 640.
  data = vc3_frame(h);
  h.picture_kind = 2;
  append(&data, vc3_frame(h));
  EXPECT_EQ(640u, parser.ParseFrameStart(data.data(), (uint32_t)data.size()));
  // Limited to the first 640 bytes, the search sees only the kind 3 field and finds nothing.
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameStart(data.data(), 640));

  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameStart(data.data(), 0));
  // The reserved offset value is refused as a size. The buffer holds just 1280 bytes, so the check
  // has to come before any search through that length.
  EXPECT_NE("", failure_text([&] { parser.ParseFrameStart(data.data(), ESSENCE_PARSER_NULL_OFFSET); }));
}

TEST_F(VC3EssenceParserTest, FrameSize) {
  VC3EssenceParser parser;
  FrameHeader h;
  h.compression_id = 1242;
  h.version = 2;
  h.picture_kind = 2;
  h.lines = 540;
  h.mb_rows = 34;
  // The buffer has the full length of the frame, so that the calls below can stop one byte short
  // of it or exactly at its end.
  std::vector<uint8_t> data = vc3_frame(h, 606208);
  // The null offset means that more data is needed: first the header is incomplete, then the frame
  // lacks its last byte.
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameSize(data.data(), 639));
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameSize(data.data(), 606207));
  EXPECT_EQ(606208u, parser.ParseFrameSize(data.data(), 606208));

  // An id without parameters gives 0, which a caller must tell apart from the null offset for too
  // little data.
  h.compression_id = 1236;
  data = vc3_frame(h);
  EXPECT_EQ(0u, parser.ParseFrameSize(data.data(), (uint32_t)data.size()));

  // Resolution-independent: the size of the whole picture, both fields of an interlaced one
  h = FrameHeader();
  h.version = 3;
  h.compression_id = 1274;
  h.header_size = 908;
  h.mb_rows = 135;
  h.lines = 2160;
  h.width = 3840;
  data = vc3_frame(h, 749568);
  EXPECT_EQ(749568u, parser.ParseFrameSize(data.data(), (uint32_t)data.size()));
  // A field of 1080 lines belongs to a 2160-line frame, so the size is the same as for the
  // progressive picture.
  h.picture_kind = 2;
  h.lines = 1080;
  data = vc3_frame(h, 749568);
  EXPECT_EQ(749568u, parser.ParseFrameSize(data.data(), (uint32_t)data.size()));

  EXPECT_NE("", failure_text([&] { parser.ParseFrameSize(data.data(), ESSENCE_PARSER_NULL_OFFSET); }));
}

TEST_F(VC3EssenceParserTest, ResolutionIndependentFrameSize) {
  const CompressionParameters *lb = get_vc3_compression_parameters(1274);
  const CompressionParameters *hqx = get_vc3_compression_parameters(1271);
  const CompressionParameters *c444 = get_vc3_compression_parameters(1270);
  // The pointers are dereferenced below, so a missing entry has to end the test here.
  ASSERT_TRUE(lb && hqx && c444);
  // An unknown id gives a null pointer, not a default entry.
  EXPECT_EQ(nullptr, get_vc3_compression_parameters(1236));

  // The expected sizes are whole multiples of 4096: 749568 is 183 * 4096. The 16x16 picture below
  // still takes two such units.
  EXPECT_EQ(749568u, get_hr_frame_size(*lb, 3840, 2160));
  EXPECT_EQ(3641344u, get_hr_frame_size(*hqx, 3840, 2160));
  EXPECT_EQ(8192u, get_hr_frame_size(*lb, 16, 16));
  // Beyond 32 bits in the product, and beyond 32 bits in the size
  EXPECT_EQ(3772833792u, get_hr_frame_size(*c444, 65535, 65535));
  // Twice the height asks for about 7545667584 bytes, more than a uint32_t holds. The check must
  // therefore see the size before it is narrowed, or a wrapped value could pass as a valid one.
  EXPECT_EQ("'size < ESSENCE_PARSER_NULL_OFFSET' check failed",
            failure_text([&] { get_hr_frame_size(*c444, 65535, 131070); }));

  EXPECT_EQ("'w > 0 && h > 0' check failed", failure_text([&] { get_hr_frame_size(*lb, 0, 1080); }));
  // Id 1237 has a fixed frame size in its parameters, so the calculation from width and height
  // refuses it.
  EXPECT_EQ("'cp.frame_size == VARIABLE' check failed",
            failure_text([&] { get_hr_frame_size(*get_vc3_compression_parameters(1237), 1920, 1080); }));
}

TEST_F(VC3EssenceParserTest, FrameInfo) {
  // Before anything is parsed, the id and the frame size read as 0.
  VC3EssenceParser fresh;
  EXPECT_EQ(0u, fresh.GetCompressionId());
  EXPECT_EQ(0u, fresh.GetFrameSize());

  // The lines column is what the header stores and the height column what the parser must report:
  // 540 lines of kind 2 become 1080, while 720 lines of kind 1 stay 720.
  struct Case {
    const char *what;
    uint32_t compression_id;
    uint8_t version, picture_kind, sbd;
    uint16_t width, lines;
    uint32_t header_size, mb_rows;
    bool progressive;
    uint16_t height;
    uint8_t bit_depth;
    uint32_t frame_size;
  } cases[] = {
      {"1237", 1237, 1, 1, 1, 1920, 1080, 640, 68, true, 1080, 8, 606208},
      {"1235 10 bit", 1235, 1, 1, 2, 1920, 1080, 640, 68, true, 1080, 10, 917504},
      {"1244 field", 1244, 2, 2, 1, 1440, 540, 640, 34, false, 1080, 8, 606208},
      {"1258", 1258, 1, 1, 1, 960, 720, 640, 45, true, 720, 8, 212992},
      {"LB 2160p", 1274, 3, 1, 1, 3840, 2160, 908, 135, true, 2160, 8, 749568},
      {"HQX 1080i", 1271, 3, 2, 2, 1920, 540, 640, 34, false, 1080, 10, 917504},
  };
  for (const Case &c : cases) {
    FrameHeader h;
    h.compression_id = c.compression_id;
    h.version = c.version;
    h.picture_kind = c.picture_kind;
    h.sbd = c.sbd;
    h.width = c.width;
    h.lines = c.lines;
    h.header_size = c.header_size;
    h.mb_rows = c.mb_rows;
    // Only the header is supplied. The frame size has to come from the id and, for variable sizes,
    // from the picture dimensions, not from the amount of data.
    std::vector<uint8_t> data = vc3_frame(h, c.header_size);
    // A new parser for each case, so that a value left from the previous header cannot satisfy a
    // check.
    VC3EssenceParser parser;
    parser.ParseFrameInfo(data.data(), (uint32_t)data.size());
    EXPECT_EQ(c.compression_id, parser.GetCompressionId()) << c.what;
    EXPECT_EQ(c.progressive, parser.IsProgressive()) << c.what;
    EXPECT_EQ(c.width, parser.GetFrameWidth()) << c.what;
    EXPECT_EQ(c.height, parser.GetFrameHeight()) << c.what;
    EXPECT_EQ(c.bit_depth, parser.GetBitDepth()) << c.what;
    EXPECT_EQ(c.frame_size, parser.GetFrameSize()) << c.what;
  }
}

TEST_F(VC3EssenceParserTest, FrameInfoFailures) {
  FrameHeader h;
  // The stored header size is still 640; the buffer is one byte short, and that is checked first.
  EXPECT_EQ("'data_size >= VC3_MIN_HEADER_SIZE' check failed", info_failure(vc3_frame(h, 639)));
  h.sbd = 3;
  EXPECT_EQ("'sbd_bits == 2 || sbd_bits == 1' check failed", info_failure(vc3_frame(h)));
  // Code 2 is valid and means 10 bits, but id 1237 allows no more than 8.
  h.sbd = 2;
  EXPECT_EQ("'mBitDepth >= 8 && mBitDepth <= cp.bit_depth' check failed", info_failure(vc3_frame(h)));
  h = FrameHeader();
  h.compression_id = 1244;
  h.width = 1440;
  // 1440 is the width that belongs to id 1244. This passing call shows that the failure after it
  // comes from the width alone.
  EXPECT_EQ("", info_failure(vc3_frame(h)));
  h.width = 1920;
  EXPECT_EQ("'cp.frame_width == VARIABLE || mFrameWidth == cp.frame_width' check failed", info_failure(vc3_frame(h)));
  h.compression_id = 1236;
  EXPECT_EQ("'param_index < KIV_ARRAY_SIZE(COMPRESSION_PARAMETERS)' check failed", info_failure(vc3_frame(h)));
  // The unknown id 1236 is still set, so the expected text also shows that the header is checked
  // before the id is looked up.
  h.header_size = 700;
  EXPECT_EQ("'vc3_is_header(data, data_size)' check failed", info_failure(vc3_frame(h)));

  // Twice the lines of a field must fit the 16-bit height
  h = FrameHeader();
  h.version = 3;
  h.compression_id = 1274;
  h.picture_kind = 2;
  // 2 * 40000 is 80000, above 65535. Cut to 16 bits it would read as a plausible 14464, so the sum
  // has to be checked in a wider type.
  h.lines = 40000;
  EXPECT_EQ("'frame_height <= UINT16_MAX' check failed", info_failure(vc3_frame(h)));
}

// ffmpeg's DNxHD and DNxHR: every frame found, with the frame size of its compression id.
// One frame only of the 2160p picture: its encode is the slow one.
TEST_F(VC3EssenceParserTest, FFmpegStreams) {
  KIV_REQUIRE_TOOL("ffmpeg");
  struct Case {
    const char *name;
    const char *source;
    int num_frames;
    const char *options;
    uint32_t compression_id;
    bool progressive;
    uint16_t width, height;
    uint8_t bit_depth;
    uint32_t frame_size;
  } cases[] = {
      {"1235", "testsrc=size=1920x1080:rate=25", 2, "-b:v 185M -pix_fmt yuv422p10le", 1235, true, 1920, 1080, 10,
       917504},
      {"1237", "testsrc=size=1920x1080:rate=25", 2, "-b:v 120M -pix_fmt yuv422p", 1237, true, 1920, 1080, 8, 606208},
      {"1238", "testsrc=size=1920x1080:rate=25", 2, "-b:v 185M -pix_fmt yuv422p", 1238, true, 1920, 1080, 8, 917504},
      {"1241", "testsrc=size=1920x1080:rate=25", 2, "-b:v 185M -pix_fmt yuv422p10le -flags +ildct", 1241, false, 1920,
       1080, 10, 917504},
      {"1242", "testsrc=size=1920x1080:rate=25", 2, "-b:v 120M -pix_fmt yuv422p -flags +ildct", 1242, false, 1920, 1080,
       8, 606208},
      {"1243", "testsrc=size=1920x1080:rate=25", 2, "-b:v 185M -pix_fmt yuv422p -flags +ildct", 1243, false, 1920, 1080,
       8, 917504},
      {"1244", "testsrc=size=1440x1080:rate=25", 2, "-b:v 120M -pix_fmt yuv422p -flags +ildct", 1244, false, 1440, 1080,
       8, 606208},
      {"1250", "testsrc=size=1280x720:rate=50", 2, "-b:v 180M -pix_fmt yuv422p10le", 1250, true, 1280, 720, 10, 458752},
      {"1251", "testsrc=size=1280x720:rate=50", 2, "-b:v 180M -pix_fmt yuv422p", 1251, true, 1280, 720, 8, 458752},
      {"1252", "testsrc=size=1280x720:rate=50", 2, "-b:v 60M -pix_fmt yuv422p", 1252, true, 1280, 720, 8, 303104},
      {"1253", "testsrc=size=1920x1080:rate=25", 2, "-b:v 36M -pix_fmt yuv422p", 1253, true, 1920, 1080, 8, 188416},
      {"1258", "testsrc=size=960x720:rate=50", 2, "-b:v 60M -pix_fmt yuv422p", 1258, true, 960, 720, 8, 212992},
      {"1259", "testsrc=size=1440x1080:rate=25", 2, "-b:v 63M -pix_fmt yuv422p", 1259, true, 1440, 1080, 8, 417792},
      {"hr_444", "testsrc=size=1920x1080:rate=25", 2, "-profile:v dnxhr_444 -pix_fmt yuv444p10le", 1270, true, 1920,
       1080, 10, 1835008},
      {"hr_hqx", "testsrc=size=2048x1080:rate=25", 2, "-profile:v dnxhr_hqx -pix_fmt yuv422p10le", 1271, true, 2048,
       1080, 10, 978944},
      {"hr_hq", "testsrc=size=1920x1080:rate=25", 2, "-profile:v dnxhr_hq -pix_fmt yuv422p", 1272, true, 1920, 1080, 8,
       917504},
      {"hr_sq", "testsrc=size=2048x1556:rate=25", 2, "-profile:v dnxhr_sq -pix_fmt yuv422p", 1273, true, 2048, 1556, 8,
       933888},
      {"hr_lb_2160p", "testsrc=size=3840x2160:rate=25", 1, "-profile:v dnxhr_lb -pix_fmt yuv422p", 1274, true, 3840,
       2160, 8, 749568},
      {"hr_lb_720p", "testsrc=size=1280x720:rate=25", 2, "-profile:v dnxhr_lb -pix_fmt yuv422p", 1274, true, 1280, 720,
       8, 81920},
  };
  for (const Case &c : cases) {
    // Names the case in every failure below, as these checks add no text of their own.
    SCOPED_TRACE(c.name);
    RawFixture fixture;
    ASSERT_TRUE(make_raw_fixture(std::string(c.name) + ".vc3", c.source, c.num_frames,
                                 std::string("-c:v dnxhd ") + c.options, &fixture));
    std::vector<std::vector<uint8_t>> frames = read_frames(fixture.path, new VC3EssenceParser());
    // Compares the whole list of sizes, so a frame that was split, joined or missed shows up
    // before single fields are looked at.
    EXPECT_EQ(fixture.packet_sizes, frame_sizes(frames));
    for (const auto &frame : frames) {
      VC3EssenceParser parser;
      parser.ParseFrameInfo(frame.data(), (uint32_t)frame.size());
      EXPECT_EQ(c.compression_id, parser.GetCompressionId());
      EXPECT_EQ(c.progressive, parser.IsProgressive());
      EXPECT_EQ(c.width, parser.GetFrameWidth());
      EXPECT_EQ(c.height, parser.GetFrameHeight());
      EXPECT_EQ(c.bit_depth, parser.GetBitDepth());
      EXPECT_EQ(c.frame_size, parser.GetFrameSize());
      // The size derived from the header must equal the real length of the frame; for an
      // interlaced one that length covers both fields.
      EXPECT_EQ(c.frame_size, (uint32_t)frame.size());
    }

    // A search from inside a frame passes over the second field of an interlaced one
    if (!c.progressive && !frames.empty()) {
      std::vector<uint8_t> bytes = kiv_test::ReadFileBytes(fixture.path);
      VC3EssenceParser parser;
      // The first frame starts at byte 0 and the search at byte 1, so the second frame lies
      // frame_size - 1 bytes ahead: 606207 for id 1242. A smaller result would mean that the
      // search stopped at the second field. This needs at least two frames in the file.
      EXPECT_EQ(c.frame_size - 1, parser.ParseFrameStart(bytes.data() + 1, (uint32_t)bytes.size() - 1));
    }
  }
}
