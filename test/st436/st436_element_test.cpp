// ST 436 elements: parsing the line count and lines of an ANC or VBI frame, and building them.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/common/ByteArray.h"
#include "src/st436/ST436Element.h"
#include "test/support/common/failure_capture.h"

using namespace kiv;

namespace {

typedef std::vector<uint8_t> Bytes;

// A line header: line 9, wrapping type 1, sample coding 4, sample count 3, then the array
// header.
Bytes LineHeader(uint32_t array_count, uint32_t item_length) {
  // The line number and sample count take two bytes each, the array count and item length four,
  // all big-endian; with the two one-byte fields that makes the 14-byte header that the offsets
  // and messages below rely on.
  return {0x00,
          0x09,
          0x01,
          0x04,
          0x00,
          0x03,
          (uint8_t)(array_count >> 24),
          (uint8_t)(array_count >> 16),
          (uint8_t)(array_count >> 8),
          (uint8_t)array_count,
          (uint8_t)(item_length >> 24),
          (uint8_t)(item_length >> 16),
          (uint8_t)(item_length >> 8),
          (uint8_t)item_length};
}

// The count is written as given and not taken from lines, so a test can announce lines that do not
// follow: Element(1, {}) is just 00 01.
Bytes Element(uint16_t count, const std::vector<Bytes> &lines) {
  Bytes bytes = {(uint8_t)(count >> 8), (uint8_t)count};
  for (const Bytes &line : lines) bytes.insert(bytes.end(), line.begin(), line.end());
  return bytes;
}

// With an item length of 1 the array count equals the payload's byte count. Nothing is padded
// here, so a payload of 3 bytes gives a line of 17.
Bytes Line(const Bytes &payload) {
  Bytes bytes = LineHeader((uint32_t)payload.size(), 1);
  bytes.resize(bytes.size() + payload.size());
  std::copy(payload.begin(), payload.end(), bytes.end() - payload.size());
  return bytes;
}

TEST(ST436ElementTest, ParsesLinesWithTheirPayloads) {
  Bytes data = Element(2, {Line({0x61, 0x01, 0x05, 0x00}), LineHeader(0, 7)});
  data.push_back(0xff);  // bytes after the last counted line are ignored
  ST436Element element(false);
  element.Parse(data.data(), data.size());
  ASSERT_EQ(element.lines.size(), 2u);
  const ST436Line &line = element.lines[0];
  EXPECT_EQ(line.line_number, 9);
  EXPECT_EQ(line.wrapping_type, 1);
  EXPECT_EQ(line.payload_sample_coding, 4);
  EXPECT_EQ(line.payload_sample_count, 3);
  EXPECT_EQ(line.payload_size, 4u);
  // The payload pointer points into the parsed buffer, past the 2 count bytes and the 14 header
  // bytes, so the buffer must outlive the use of the line.
  EXPECT_EQ(line.payload_data, data.data() + 2 + 14);
  EXPECT_FALSE(line.is_vbi);
  // a count of 0 takes no payload, whatever the item length
  EXPECT_EQ(element.lines[1].payload_size, 0u);
  EXPECT_EQ(element.lines[1].payload_data, nullptr);
}

TEST(ST436ElementTest, SizeZeroAndCountZeroGiveNoLines) {
  ST436Element element(true);
  // A line left from before shows that Parse drops old lines even when it is given no bytes.
  element.lines.push_back(ST436Line(true));
  Bytes count_zero = {0x00, 0x00};
  // Size 0 is accepted as an element without lines, whereas a single byte fails, as the first case
  // of Failures shows.
  element.Parse(count_zero.data(), 0);
  EXPECT_TRUE(element.lines.empty());
  element.Parse(count_zero.data(), count_zero.size());
  EXPECT_TRUE(element.lines.empty());
}

TEST(ST436ElementTest, Failures) {
  struct Case {
    const char *name;
    Bytes data;
    std::string message;
    size_t lines_kept;
  } cases[] = {
      {"one byte", {0x00}, "ST 436 element data size 1 is too small", 0},
      {"count 1 without a line", Element(1, {}), "ST 436 line size 0 is insufficient to contain the header 14", 0},
      {"item length 2", Element(1, {LineHeader(2, 2)}), "Invalid ST 436 line payload byte array item length 2\n", 0},
      {"count one past the bytes left", Element(1, {LineHeader(4, 1), Bytes{1, 2, 3}}),
       "ST 436 line payload byte array size 4 exceeds available size 3\n", 0},
      {"second line short", Element(2, {Line({1, 2, 3, 4}), Bytes(13, 0)}),
       "ST 436 line size 13 is insufficient to contain the header 14", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ST436Element element(false);
    // The whole text is compared, so the newline that ends the two byte array messages is part of
    // what is expected.
    EXPECT_EQ(kiv_test::failure_of([&] { element.Parse(c.data.data(), c.data.size()); }), c.message);
    // Lines parsed before the fault stay in the element: in the last case the first line is
    // complete and kept, then 13 bytes remain where a header needs 14.
    EXPECT_EQ(element.lines.size(), c.lines_kept);
    // the check of a frame before it is written says the same, without logging or throwing
    std::string fault;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ST436Element::Check(c.data.data(), c.data.size(), false, &fault));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(fault, c.message);
  }
}

TEST(ST436ElementTest, CheckPassesWhatParses) {
  // The first element has no bytes at all, so its data pointer may be null; Check must accept that
  // with size 0.
  const Bytes elements[] = {
      {},
      {0x00, 0x00},
      Element(2, {Line({0x61, 0x01, 0x05, 0x00}), LineHeader(0, 7), Bytes{0xff}}),
      Element(1, {Line({1, 2, 3})}),
  };
  for (const Bytes &data : elements) {
    // The preset text shows that Check leaves the fault string alone when it succeeds.
    std::string fault = "untouched";
    EXPECT_TRUE(ST436Element::Check(data.data(), data.size(), true, &fault));
    EXPECT_EQ(fault, "untouched");
  }
}

// The limit itself is allowed: 3 items with 3 bytes left parse, while 4 items with 3 bytes left
// fail above.
TEST(ST436ElementTest, CountEqualToTheBytesLeftParses) {
  Bytes data = Element(1, {Line({1, 2, 3})});
  ST436Element element(false);
  element.Parse(data.data(), data.size());
  ASSERT_EQ(element.lines.size(), 1u);
  EXPECT_EQ(element.lines[0].payload_size, 3u);
}

TEST(ST436ElementTest, BuildsLinesPaddedToFourBytes) {
  const uint8_t payload[5] = {0x61, 0x02, 0x03, 0x04, 0x05};
  ST436Element element(false);
  ST436Line line(false);
  line.line_number = 9;
  line.wrapping_type = 1;
  line.payload_sample_coding = 4;
  line.payload_sample_count = 3;
  line.payload_data = payload;
  line.payload_size = sizeof(payload);
  element.lines.push_back(line);
  element.lines.push_back(ST436Line(false));  // an empty payload: the header only, count 0

  ByteArray buffer;
  element.Construct(&buffer);
  // The 5 payload bytes become 8 with three zeros, and the array count says 8. The empty line
  // still carries an item length of 1, the last of its 14 bytes.
  Bytes expected = Element(2, {LineHeader(8, 1), Bytes{0x61, 0x02, 0x03, 0x04, 0x05, 0, 0, 0},
                               Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}});
  ASSERT_EQ(buffer.GetSize(), 2u + 22u + 14u);
  EXPECT_EQ(Bytes(buffer.GetBytes(), buffer.GetBytes() + buffer.GetSize()), expected);

  ST436Element parsed(false);
  parsed.Parse(buffer.GetBytes(), buffer.GetSize());
  ASSERT_EQ(parsed.lines.size(), 2u);
  // The padding is counted as payload, so reading back gives 8 bytes and the built size of 5 is
  // not recovered.
  EXPECT_EQ(parsed.lines[0].payload_size, 8u);
}

TEST(ST436ElementTest, MoreThan65535LinesCannotBeBuilt) {
  ST436Element element(true);
  // One line more than the two-byte count can hold; cut to 16 bits, 65536 would be written as 0.
  element.lines.assign(65536, ST436Line(true));
  ByteArray buffer;
  EXPECT_EQ(kiv_test::failure_of([&] { element.Construct(&buffer); }),
            "Number of ST 436 lines 65536 exceeds maximum 65535");
}

}  // namespace
