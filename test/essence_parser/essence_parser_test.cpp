/*
 * Checks the parts that the essence parsers share: the ParsedFrameSize value, the default
 * operations of the EssenceParser base class, and the helpers get_bits and find_start_code_prefix.
 * ParsedFrameSize holds either a frame size or a pair of field sizes and may be unknown, null or
 * complete; the base class's two-step operations pass it in and out. Two small parser stubs show
 * what the base class does with a result and what it does when an operation is not overridden.
 * Failed checks are compared by their exact text, so changing a checked expression in the library
 * means changing it here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/essence_parser/EssenceParser.h"
#include "test/support/essence_parser/essence_test_support.h"

using namespace kiv;
using namespace essence_test;

namespace {

// Reports a fixed result from the frame size operation, so that the base class's
// two-step operations can be seen to pass it on.
class FixedSizeParser : public EssenceParser {
 public:
  explicit FixedSizeParser(uint32_t result) : mResult(result) {}
  uint32_t ParseFrameStart(const uint8_t *, uint32_t) override { return 0; }
  void ResetParseFrameSize() override {}
  uint32_t ParseFrameSize(const uint8_t *, uint32_t) override { return mResult; }
  // Keeps the size it was told and never touches the data, so a test may pass a size larger than
  // its buffer.
  void ParseFrameInfo(const uint8_t *, uint32_t data_size) override { mInfoSize = data_size; }
  uint32_t mResult;
  uint32_t mInfoSize = 0;
};

// Leaves ParseFrameSize and ParseFrameInfo to the base class, whose versions fail with an
// assertion when called.
class StartOnlyParser : public EssenceParser {
 public:
  uint32_t ParseFrameStart(const uint8_t *, uint32_t) override { return 0; }
  void ResetParseFrameSize() override {}
};

}  // namespace

using ParsedFrameSizeTest = QuietLogTest;

// The one-argument constructor sorts its value into three states: 0 is null, 0xFFFFFFFF is unknown
// and anything else, such as 1234, is complete. All three count as a frame, unlike a default
// object, which is unknown and not yet a frame.
TEST_F(ParsedFrameSizeTest, States) {
  ParsedFrameSize def;
  EXPECT_TRUE(def.IsUnknown());
  EXPECT_FALSE(def.IsNull());
  EXPECT_FALSE(def.IsComplete());
  EXPECT_FALSE(def.IsFrame());
  EXPECT_EQ(0u, def.GetSize());

  ParsedFrameSize null_frame(0u);
  EXPECT_TRUE(null_frame.IsNull());
  EXPECT_TRUE(null_frame.IsFrame());
  EXPECT_FALSE(null_frame.IsUnknown());

  ParsedFrameSize unknown_frame(0xFFFFFFFFu);
  EXPECT_TRUE(unknown_frame.IsUnknown());
  EXPECT_TRUE(unknown_frame.IsFrame());
  EXPECT_EQ(0u, unknown_frame.GetSize());
  // The unknown marker must not leak out as a size: the getters give 0 instead of 0xFFFFFFFF.
  EXPECT_EQ(std::make_pair(0u, 0u), unknown_frame.GetFieldSizes());

  // A frame's size sits in the first place of GetFieldSizes and is seen by the FieldOrFrame
  // getters, but the pure first-field getters deny it: HaveFirstField is false and
  // GetFirstFieldSize is 0.
  ParsedFrameSize frame(1234u);
  EXPECT_TRUE(frame.IsComplete());
  EXPECT_TRUE(frame.HaveFirstFieldOrFrame());
  EXPECT_FALSE(frame.HaveFirstField());
  EXPECT_EQ(1234u, frame.GetSize());
  EXPECT_EQ(1234u, frame.GetFirstFieldOrFrameSize());
  EXPECT_EQ(std::make_pair(1234u, 0u), frame.GetFieldSizes());
  EXPECT_EQ(0u, frame.GetFirstFieldSize());

  ParsedFrameSize fields(std::make_pair(1000u, 500u));
  EXPECT_TRUE(fields.IsFields());
  EXPECT_TRUE(fields.IsComplete());
  EXPECT_EQ(1500u, fields.GetSize());
  EXPECT_EQ(1000u, fields.GetFirstFieldOrFrameSize());
  EXPECT_EQ(std::make_pair(1000u, 500u), fields.GetFieldSizes());
  // Reset forgets the sizes but keeps the kind, so the object is still a pair of fields.
  fields.Reset();
  EXPECT_TRUE(fields.IsUnknown());
  EXPECT_TRUE(fields.IsFields());
}

// CompleteSize takes the size of the whole frame, not of the missing part. With a first field of
// 1000, a total of 1500 makes the second field 500.
TEST_F(ParsedFrameSizeTest, CompleteSize) {
  ParsedFrameSize half;
  half.SetFirstFieldSize(1000);
  EXPECT_TRUE(half.IsUnknown());
  EXPECT_TRUE(half.HaveFirstField());
  EXPECT_EQ(0u, half.GetSize());
  EXPECT_EQ(std::make_pair(0u, 0u), half.GetFieldSizes());
  ParsedFrameSize copy = half;
  // A total equal to the first field would leave an empty second field, so it is refused and the
  // state stays unknown.
  EXPECT_FALSE(copy.CompleteSize(1000));
  EXPECT_TRUE(copy.IsUnknown());
  EXPECT_TRUE(half.CompleteSize(1500));
  EXPECT_EQ(500u, half.GetSecondFieldSize());
  EXPECT_EQ(1500u, half.GetSize());
  // A size that is already complete is not replaced.
  EXPECT_FALSE(half.CompleteSize(3000));

  // With no field known the total becomes a frame size; a total of 0 is refused.
  ParsedFrameSize nothing;
  EXPECT_FALSE(nothing.CompleteSize(0));
  EXPECT_TRUE(nothing.CompleteSize(700));
  EXPECT_TRUE(nothing.IsFrame());
  EXPECT_EQ(700u, nothing.GetSize());
  EXPECT_FALSE(nothing.CompleteSize(800));

  ParsedFrameSize unknown_frame(0xFFFFFFFFu);
  EXPECT_TRUE(unknown_frame.CompleteSize(10));
  EXPECT_EQ(10u, unknown_frame.GetSize());

  // Null is a result of its own, not a gap to be filled, so it cannot be completed.
  ParsedFrameSize null_frame(0u);
  EXPECT_FALSE(null_frame.CompleteSize(10));
  EXPECT_TRUE(null_frame.IsNull());
}

TEST_F(ParsedFrameSizeTest, Checks) {
  // The two fields add up to 0xFFFFFFFE, the largest size allowed. One byte more gives 0xFFFFFFFF,
  // the unknown marker; building that pair is accepted and only GetSize fails.
  ParsedFrameSize max_fields(std::make_pair(0x80000000u, 0x7FFFFFFEu));
  EXPECT_EQ(0xFFFFFFFEu, max_fields.GetSize());
  ParsedFrameSize over(std::make_pair(0x80000000u, 0x7FFFFFFFu));
  EXPECT_EQ("'size < UINT32_MAX && size != ESSENCE_PARSER_NULL_OFFSET' check failed",
            failure_text([&] { over.GetSize(); }));

  // A second field needs a known first one, and both 0 and 0xFFFFFFFF count as not having it. A
  // plain frame size of 100 has no first field either.
  EXPECT_EQ("'HaveFirstField()' check failed", failure_text([] { ParsedFrameSize p(std::make_pair(0u, 500u)); }));
  EXPECT_EQ("'HaveFirstField()' check failed",
            failure_text([] { ParsedFrameSize p(std::make_pair(0xFFFFFFFFu, 500u)); }));
  EXPECT_EQ("'HaveFirstField()' check failed", failure_text([] {
              ParsedFrameSize p(100u);
              p.SetSecondFieldSize(5);
            }));
  // Once the second field is set, the first one can no longer be changed.
  EXPECT_EQ("'!HaveSecondField()' check failed", failure_text([] {
              ParsedFrameSize p(std::make_pair(1u, 2u));
              p.SetFirstFieldSize(3);
            }));
}

using EssenceParserTest = QuietLogTest;

// ParseFrameSize2 wraps whatever ParseFrameSize returns into a frame-kind ParsedFrameSize, so 0
// becomes null and 0xFFFFFFFF unknown, both with a size of 0.
TEST_F(EssenceParserTest, BaseOperationsPassOn) {
  const uint8_t data[4] = {0};
  for (uint32_t result : {0u, 0xFFFFFFFFu, 4321u}) {
    FixedSizeParser parser(result);
    ParsedFrameSize size = parser.ParseFrameSize2(data, sizeof(data));
    EXPECT_TRUE(size.IsFrame());
    EXPECT_EQ(result == 0, size.IsNull());
    EXPECT_EQ(result == 0xFFFFFFFF, size.IsUnknown());
    EXPECT_EQ(result == 4321 ? 4321u : 0u, size.GetSize());
  }
  FixedSizeParser parser(0);
  ParsedFrameSize fields(std::make_pair(10u, 20u));
  // ParseFrameInfo gets the total, 10 + 20 = 30, while the returned value keeps the split into
  // fields.
  ParsedFrameSize out = parser.ParseFrameInfo2(data, fields);
  EXPECT_EQ(30u, parser.mInfoSize);
  EXPECT_TRUE(out.IsFields());
  EXPECT_EQ(std::make_pair(10u, 20u), out.GetFieldSizes());

  StartOnlyParser base;
  EXPECT_EQ("'false' assertion failed", failure_text([&] { base.ParseFrameSize(data, 4); }));
  EXPECT_EQ("'false' assertion failed", failure_text([&] { base.ParseFrameInfo(data, 4); }));
}

// Bits count from the top of the first byte: skipping 4 bits of 0xABCD leaves 0xBCD. In the wrap
// case below, 0xFFFFFFF8 + 8 is 0 in 32 bits, which would pass the size check and read far outside
// the data.
TEST_F(EssenceParserTest, GetBits) {
  const uint8_t two[2] = {0xAB, 0xCD};
  EXPECT_EQ(0xBCDu, get_bits(two, 2, 4, 12));
  EXPECT_EQ(0xAu, get_bits(two, 2, 0, 4));
  EXPECT_EQ(0x3u, get_bits(two, 2, 5, 3));
  // Reading no bits right at the end of the data is allowed and gives 0.
  EXPECT_EQ(0u, get_bits(two, 2, 16, 0));
  // 4 + 12 bits reach into a second byte, but the data size given is 1.
  EXPECT_EQ("'(bit_offset + num_bits + 7) / 8 <= data_size' check failed",
            failure_text([&] { get_bits(two, 1, 4, 12); }));
  // An offset near the top of the range must not wrap past the size check
  EXPECT_EQ("'(bit_offset + num_bits + 7) / 8 <= data_size' check failed",
            failure_text([&] { get_bits(two, 2, 0xFFFFFFF8u, 8); }));
  EXPECT_EQ("'num_bits <= 32' assertion failed", failure_text([&] { get_bits(two, 2, 0, 33); }));

  const uint8_t five[5] = {0x12, 0x34, 0x56, 0x78, 0x9A};
  EXPECT_EQ(0x12345678u, get_bits(five, 5, 0, 32));
  // 32 bits from an offset that is not a multiple of 8 touch all five bytes, more than a 32-bit
  // accumulator can hold.
  EXPECT_EQ(0x23456789u, get_bits(five, 5, 4, 32));
  EXPECT_EQ(0x3456789Au, get_bits(five, 5, 9, 31));
  EXPECT_EQ(0x91A2B3C4u, get_bits(five, 5, 3, 32));
}

TEST_F(EssenceParserTest, FindStartCodePrefix) {
  typedef std::vector<uint8_t> Bytes;
  struct Case {
    const char *name;
    Bytes data;
    uint32_t offset;
    uint32_t found;
    // The place to search from once more data has arrived: the last two bytes may begin a prefix,
    // so it is the size less 2, but never before the offset. Five bytes give 3, while offset 5
    // into three bytes stays 5.
    uint32_t resume;  // when not found
  } cases[] = {
      {"at the start", {0x00, 0x00, 0x01, 0xB3}, 0, 0, 0},
      {"after other bytes", {0x12, 0x00, 0x00, 0x00, 0x01, 0x09}, 0, 2, 0},
      {"a 01 without two zeros is passed", {0x01, 0x00, 0x01, 0x00, 0x00, 0x01}, 0, 3, 0},
      {"from an offset", {0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0xB3}, 1, 3, 0},
      {"inside the value byte of the one before", {0x00, 0x00, 0x01, 0x00, 0x00, 0x01}, 1, 3, 0},
      {"none: the last two bytes are tested again", {0x00, 0x00, 0x02, 0x00, 0x00}, 0, ESSENCE_PARSER_NULL_OFFSET, 3},
      {"none in too little data", {0x00, 0x00}, 0, ESSENCE_PARSER_NULL_OFFSET, 0},
      {"none after the offset", {0x00, 0x00, 0x01, 0x00}, 1, ESSENCE_PARSER_NULL_OFFSET, 2},
      {"offset beyond the data", {0x00, 0x00, 0x01}, 5, ESSENCE_PARSER_NULL_OFFSET, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A marker value shows that resume is left untouched when a prefix is found.
    uint32_t resume = 0xdead;
    EXPECT_EQ(c.found, find_start_code_prefix(c.data.data(), (uint32_t)c.data.size(), c.offset, &resume));
    EXPECT_EQ(c.found == ESSENCE_PARSER_NULL_OFFSET ? c.resume : 0xdeadu, resume);
    // The resume argument may be left out.
    EXPECT_EQ(c.found, find_start_code_prefix(c.data.data(), (uint32_t)c.data.size(), c.offset));
  }

  // Long runs without a 01 byte, and a prefix at the very end
  Bytes big(100000, 0x00);
  big[big.size() - 1] = 0x01;
  EXPECT_EQ(big.size() - 3, find_start_code_prefix(big.data(), (uint32_t)big.size(), 0));

  // Every offset into bytes dense in 00 and 01, and a prefix at every place among near misses
  // (a 01 after a single 00), against a plain byte by byte search: whatever stretch of the data
  // is tested at once, the first prefix at or after the offset is found
  auto reference = [](const Bytes &data, uint32_t offset) {
    // The bound also covers data shorter than a prefix and offsets beyond the end, for which the
    // loop does not run.
    for (uint32_t i = offset; i + 3 <= data.size(); i++)
      if (data[i] == 0x00 && data[i + 1] == 0x00 && data[i + 2] == 0x01) return i;
    return ESSENCE_PARSER_NULL_OFFSET;
  };
  Bytes dense(300);
  // The fixed seed gives the same bytes on every run, so a failure can be repeated. Half of the
  // values of r give 00, a quarter 01 and the rest 0x86 or 0x87.
  uint32_t state = 12345;
  for (uint8_t &b : dense) {
    state = state * 1103515245 + 12345;
    uint32_t r = (state >> 16) % 8;
    b = r < 4 ? 0x00 : (r < 6 ? 0x01 : (uint8_t)(0x80 + r));
  }
  // The offset runs up to and including the size, so the last ones have too few bytes left for a
  // prefix.
  for (uint32_t offset = 0; offset <= dense.size(); offset++)
    ASSERT_EQ(reference(dense, offset), find_start_code_prefix(dense.data(), (uint32_t)dense.size(), offset)) << offset;
  for (uint32_t at = 0; at + 3 <= 70; at++) {
    Bytes misses(70);
    // Alternating 00 and 01 never has two zeros in a row, so the planted prefix is the only one.
    // At an odd place it follows another 00, which makes a run of three zeros.
    for (size_t i = 0; i < misses.size(); i++) misses[i] = i % 2 ? 0x01 : 0x00;
    misses[at] = 0x00;
    misses[at + 1] = 0x00;
    misses[at + 2] = 0x01;
    for (uint32_t offset : {0u, 1u, 2u, at}) {
      // Past the planted prefix there is nothing left to find.
      if (offset > at) continue;
      ASSERT_EQ(reference(misses, offset), find_start_code_prefix(misses.data(), (uint32_t)misses.size(), offset))
          << at << " " << offset;
    }
  }
}
