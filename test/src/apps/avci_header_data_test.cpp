/*
 * Checks how a 512-byte AVC-Intra header is found for an essence type and frame rate, either built
 * in or read from files the user names. parse_avci_header turns the option text into entries
 * appended to a list, and the have and read functions search that list for a matching format. An
 * entry covers several formats by reading consecutive 512-byte blocks from its offset. The
 * built-in header is checked on its own and then serves as the base for the stop bit comparison,
 * which sorts the differences between two headers into a missing stop bit or something else.
 */
#include "src/apps/AVCIHeaderData.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "src/common/RateAndPosition.h"
#include "src/common/Utils.h"
#include "test/support/common/failure_capture.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;

namespace {

// Two separate lists with their own numbering: 36 formats that a file can supply and 8 with
// built-in data. The last valid index and the one after it are both tried, and going past the end
// is an assertion, not a null result.
TEST(AVCIHeaderDataTest, Formats) {
  EXPECT_EQ(get_num_avci_header_formats(), 36u);
  EXPECT_STREQ(get_avci_header_format_string(0), "AVC-Intra 100 1080i50");
  EXPECT_STREQ(get_avci_header_format_string(35), "AVC-Intra 200 1080p59.94");
  EXPECT_EQ(kiv_test::failure_of([] { get_avci_header_format_string(36); }),
            "'index < get_num_avci_header_formats()' assertion failed");
  EXPECT_EQ(get_num_ps_avci_header_formats(), 8u);
  EXPECT_STREQ(get_ps_avci_header_format_string(7), "AVC-Intra 50 720p50");
  EXPECT_EQ(kiv_test::failure_of([] { get_ps_avci_header_format_string(8); }),
            "'index < get_num_ps_avci_header_formats()' assertion failed");
}

TEST(AVCIHeaderDataTest, BuiltinHeader) {
  // Built-in data depends on type and rate together: AVCI_100_1080i has it at 25 but not at 29.97.
  EXPECT_FALSE(have_ps_avci_header_data(AVCI_100_1080i, FRAME_RATE_2997));
  EXPECT_FALSE(have_ps_avci_header_data(AVCI_200_1080i, FRAME_RATE_25));
  ASSERT_TRUE(have_ps_avci_header_data(AVCI_100_1080i, FRAME_RATE_25));

  // Filled with 0xee beforehand, so the zeros expected further down prove that the call wrote all
  // 512 bytes and not just the parameter sets.
  vector<unsigned char> header(512, 0xee);
  ASSERT_TRUE(get_ps_avci_header_data(AVCI_100_1080i, FRAME_RATE_25, header.data(), header.size()));
  const vector<unsigned char> start = {0x00, 0x00, 0x00, 0x01, 0x09, 0x10, 0x00, 0x00, 0x00, 0x01, 0x67, 0x7a};
  EXPECT_EQ(vector<unsigned char>(header.begin(), header.begin() + 12), start);
  // The sequence parameter set ends at byte 93 with its last non-zero byte 0x20.
  const vector<unsigned char> sps_end = {0x00, 0x00, 0x03, 0x01, 0x94, 0x20};
  EXPECT_EQ(vector<unsigned char>(header.begin() + 88, header.begin() + 94), sps_end);
  const vector<unsigned char> pps = {0x00, 0x00, 0x00, 0x01, 0x68, 0xce, 0x33, 0x48, 0xd0};
  EXPECT_EQ(vector<unsigned char>(header.begin() + 256, header.begin() + 265), pps);
  // The gaps are padding: 94 to 255 between the two parameter sets, and 265 to 511 after the
  // second.
  for (size_t i = 94; i < 256; i++) ASSERT_EQ(header[i], 0) << i;
  for (size_t i = 265; i < 512; i++) ASSERT_EQ(header[i], 0) << i;

  // One byte short of a full header is refused by assertion.
  EXPECT_EQ(kiv_test::failure_of([&] { get_ps_avci_header_data(AVCI_100_1080i, FRAME_RATE_25, header.data(), 511); }),
            "'buffer_size >= 512' assertion failed");
}

// Empty items and blanks in the format list are passed over, so "0,,1" gives two formats. One bad
// item refuses the whole option: in "0,36" the 0 is valid but 36 is past the last index, 35. The
// offset must be a whole non-negative number, with nothing after it.
TEST(AVCIHeaderDataTest, ParseOption) {
  struct Case {
    const char *formats;
    const char *offset;
    size_t num_formats;  // 0: refused
  } cases[] = {
      {"all", "0", 36}, {"0,2", "1024", 2}, {"0,,1", "0", 2}, {" 3 , 4 ", "0", 2}, {"0,36", "0", 0},
      {"-1", "0", 0},   {"1x", "0", 0},     {"0", "12k", 0},  {"0", "", 0},        {"0", "-512", 0},
  };
  for (const Case &c : cases) {
    vector<AVCIHeaderInput> inputs;
    EXPECT_EQ(parse_avci_header(c.formats, "h.bin", c.offset, &inputs), c.num_formats > 0) << c.formats;
    // One option makes one entry however many formats it lists, and a refused option adds nothing.
    EXPECT_EQ(inputs.size(), c.num_formats > 0 ? 1u : 0u) << c.formats;
    if (!inputs.empty()) {
      EXPECT_EQ(inputs[0].formats.size(), c.num_formats) << c.formats;
    }
  }
}

TEST(AVCIHeaderDataTest, ReadFromFiles) {
  string dir = kiv_test::TempDir();
  string path = dir + "/h.bin";
  vector<unsigned char> bytes(2048);
  // The block number goes into the high four bits, so the four blocks begin with 0x00, 0x10, 0x20
  // and 0x30, and a read from the wrong block cannot compare equal.
  for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (unsigned char)(i / 512 * 16 + i % 7);
  kiv_test::WriteFileBytes(path, bytes);
  string other = dir + "/other.bin";
  kiv_test::WriteFileBytes(other, vector<unsigned char>(512, 0x55));

  vector<AVCIHeaderInput> inputs;
  ASSERT_TRUE(parse_avci_header("0,2", path.c_str(), "1024", &inputs));
  // Also supplies format 2, from another file. The entries are searched in order, so the first one
  // must win and none of the 0x55 bytes may appear.
  ASSERT_TRUE(parse_avci_header("2", other.c_str(), "0", &inputs));
  EXPECT_TRUE(have_avci_header_data(AVCI_100_1080p, FRAME_RATE_25, inputs));
  EXPECT_FALSE(have_avci_header_data(AVCI_100_1080p, FRAME_RATE_50, inputs));

  // Format 2 is the second of the first entry: offset 1024 + 512.
  vector<unsigned char> header(512);
  ASSERT_TRUE(read_avci_header_data(AVCI_100_1080p, FRAME_RATE_25, inputs, header.data(), header.size()));
  EXPECT_EQ(header, vector<unsigned char>(bytes.begin() + 1536, bytes.end()));

  // Failures: each logs its reason and gives no header.
  const string missing = dir + "/missing.bin";
  struct Case {
    string filename;
    const char *offset;
    // The offset 1537 leaves 511 bytes of the 2048, one too few. The largest 64-bit offset parses
    // but cannot be reached, and a directory can be opened but not read.
    string message;
  } cases[] = {
      {missing, "0", "Failed to open AVC-Intra header data input file '" + missing + "': " + kiv_strerror(ENOENT)},
      {path, "1537",
       "Failed to read 512 bytes from AVC-Intra header data input file '" + path + "' at offset 1537: end of file"},
      {path, "9223372036854775807", "Failed to seek to offset"},
      {dir, "0",
       "Failed to read 512 bytes from AVC-Intra header data input file '" + dir + "' at offset 0: read error"},
  };
  for (const Case &c : cases) {
    vector<AVCIHeaderInput> bad;
    // Parsing succeeds even for the missing file, because the file is not opened until the header
    // is read.
    ASSERT_TRUE(parse_avci_header("0", c.filename.c_str(), c.offset, &bad));
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(read_avci_header_data(AVCI_100_1080i, FRAME_RATE_25, bad, header.data(), header.size()));
    // Both streams are joined, so the check does not depend on which of them the log writes to.
    string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find(c.message), string::npos) << out;
  }
}

TEST(AVCIHeaderDataTest, StopBitComparison) {
  // The built-in header has zeros after its sequence parameter set up to the picture parameter
  // set's start code at 256.
  vector<unsigned char> base(512, 0);
  ASSERT_TRUE(get_ps_avci_header_data(AVCI_100_1080i, FRAME_RATE_25, base.data(), base.size()));
  // Gives a changed copy and leaves base alone. A second position of 0 means that there is no
  // second change.
  auto with = [&](size_t pos, unsigned char value, size_t pos2 = 0, unsigned char value2 = 0) {
    vector<unsigned char> header = base;
    header[pos] = value;
    if (pos2) header[pos2] = value2;
    return header;
  };
  // A missing stop bit is one single bit, set in the second header and clear in the first, within
  // the zeros that lead up to the next start code. Position 94 with 0x80 qualifies, while 0x81
  // there changes two bits. At 257 the change falls inside the start code and leaves one zero
  // before its 01.
  struct Case {
    vector<unsigned char> first;
    vector<unsigned char> second;
    bool missing_stop_bit;
    bool other_difference;
  } cases[] = {
      {base, base, false, false},
      {base, with(94, 0x80), true, false},
      {base, with(200, 0x01), true, false},
      {with(94, 0x80), base, false, true},            // the bit is set in the first
      {base, with(94, 0x81), false, true},            // two bits
      {base, with(94, 0x80, 95, 0x80), false, true},  // two bytes
      {base, with(257, 0x80), false, true},           // a single zero before the 01
      {base, with(300, 0x80), false, true},           // no parameter set follows
      {base, with(10, 0x7b), false, true},            // a bit that is set in the first: 0x7a to 0x7b
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
    // Both start as true, so a case that expects false shows that the call set the result itself.
    bool missing = true, other = true;
    check_avid_avci_stop_bit(cases[i].first.data(), cases[i].second.data(), 512, &missing, &other);
    EXPECT_EQ(missing, cases[i].missing_stop_bit) << i;
    EXPECT_EQ(other, cases[i].other_difference) << i;
  }
  bool missing, other;
  // Sizes below a full header are refused by assertion before any comparison.
  EXPECT_EQ(kiv_test::failure_of([&] { check_avid_avci_stop_bit(base.data(), base.data(), 500, &missing, &other); }),
            "'size >= 512' assertion failed");
}

}  // namespace
