/*
 * Reads bit fields and byte runs from two separate spans, A then B, as if they were one stream.
 * The cases cover fields that cross the join, sign extension, empty spans, short reads and
 * repositioning. A failed bit read returns false and changes neither the output nor the position.
 */
#include "src/st436/RDD6GetBitBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "src/common/BitBuffer.h"
#include "test/support/common/failure_capture.h"

using namespace kiv;

namespace {

using kiv_test::failure_of;

TEST(RDD6GetBitBufferTest, FieldAcrossTheTwoSpans) {
  // The 16-bit field takes 0xCF from A and 0xFC from B, leaving 0x3F as the one unread byte.
  const uint8_t a[] = {0xCF}, b[] = {0xFC, 0x3F};
  RDD6GetBitBuffer buffer(a, 1, b, 2);
  uint16_t sync = 0;
  ASSERT_TRUE(buffer.GetBits(16, &sync));
  EXPECT_EQ(sync, 0xCFFC);
  EXPECT_EQ(buffer.GetRemSize(), 1u);
  uint8_t byte = 0;
  ASSERT_TRUE(buffer.GetUInt8(&byte));
  EXPECT_EQ(byte, 0x3F);
  EXPECT_FALSE(buffer.GetUInt8(&byte));
}

// Every split of one stream into A and B reads the same fields as the one-span reader does.
TEST(RDD6GetBitBufferTest, EverySplitReadsLikeOneSpan) {
  const std::vector<uint8_t> stream = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11, 0x22, 0x33, 0x44};
  // The widths add up to 92 of the 96 bits, so each read succeeds at every split, including 0 and
  // 12, where one span is empty.
  const uint8_t widths[] = {3, 64, 5, 12, 1, 7};  // a 64-bit field 3 bits into a byte spans 9 bytes
  for (uint32_t split = 0; split <= stream.size(); split++) {
    SCOPED_TRACE(split);
    RDD6GetBitBuffer two(stream.data(), split, stream.data() + split, (uint32_t)stream.size() - split);
    GetBitBuffer one(stream.data(), (uint32_t)stream.size());
    for (uint8_t width : widths) {
      // Different starting values, so a read that leaves its output untouched cannot pass as
      // equal.
      uint64_t expected = 0, actual = 1;
      ASSERT_TRUE(one.GetBits(width, &expected));
      ASSERT_TRUE(two.GetBits(width, &actual));
      EXPECT_EQ(actual, expected) << "width " << (int)width;
      EXPECT_EQ(two.GetRemBitSize(), one.GetRemBitSize());
    }
  }
}

TEST(RDD6GetBitBufferTest, SignedFields) {
  // Twelve bits are read and the top one is the sign: 0x800 becomes -2048, 0x7FF is 2047 and 0xFFF
  // is -1, also when the field crosses the join or lies wholly in B.
  struct Case {
    std::vector<uint8_t> a, b;
    int16_t expected;
  } cases[] = {
      {{0x80, 0x00}, {}, -2048},
      {{0x7F, 0xF0}, {}, 2047},
      {{0x80}, {0x00}, -2048},
      {{}, {0xFF, 0xF0}, -1},
  };
  for (const Case &c : cases) {
    RDD6GetBitBuffer buffer(c.a.data(), (uint32_t)c.a.size(), c.b.data(), (uint32_t)c.b.size());
    int16_t value = 0;
    ASSERT_TRUE(buffer.GetBits(12, &value));
    EXPECT_EQ(value, c.expected);
  }

  const uint8_t ff[] = {0xFF, 0xFF, 0xFF, 0xFF}, ff2[] = {0xFF, 0xFF, 0xFF, 0xFF};
  // A full 64-bit signed field, half from each span, has no spare bits left to sign-extend.
  RDD6GetBitBuffer wide(ff, 4, ff2, 4);
  int64_t s64 = 0;
  ASSERT_TRUE(wide.GetBits(64, &s64));
  EXPECT_EQ(s64, -1);
}

TEST(RDD6GetBitBufferTest, ByteRunsComeInAPieceFromEachSpan) {
  const uint8_t a[] = {1, 2, 3, 4}, b[] = {5, 6, 7};
  RDD6GetBitBuffer buffer(a, 4, b, 3);
  const uint8_t *data_a, *data_b;
  uint32_t size_a, size_b;
  // Asking for 10 bytes when 7 remain is not a failure: the sizes are cut to what is there. The
  // pointers refer to the spans themselves, so the bytes are not copied and the spans must stay
  // alive.
  buffer.GetBytes(10, &data_a, &size_a, &data_b, &size_b);
  EXPECT_EQ(data_a, a);
  EXPECT_EQ(size_a, 4u);
  EXPECT_EQ(data_b, b);
  EXPECT_EQ(size_b, 3u);
  EXPECT_EQ(buffer.GetRemSize(), 0u);
  EXPECT_EQ(buffer.GetRemBitSize(), 0u);

  RDD6GetBitBuffer inside_b(a, 4, b, 3);
  // Takes all of A and the first byte of B, so the next call has no piece from A and starts at b +
  // 1.
  inside_b.GetBytes(5, &data_a, &size_a, &data_b, &size_b);
  inside_b.GetBytes(1, &data_a, &size_a, &data_b, &size_b);
  EXPECT_EQ(data_a, nullptr);
  EXPECT_EQ(size_a, 0u);
  EXPECT_EQ(data_b, b + 1);
  EXPECT_EQ(size_b, 1u);
}

TEST(RDD6GetBitBufferTest, EmptySpansFailEveryRead) {
  const uint8_t byte = 0xAB;
  RDD6GetBitBuffer empties[] = {
      RDD6GetBitBuffer(nullptr, 0, nullptr, 0), RDD6GetBitBuffer(&byte, 0, &byte, 0),
      RDD6GetBitBuffer(nullptr, 5, nullptr, 7),  // no bytes behind the sizes: nothing to read
  };
  for (RDD6GetBitBuffer &buffer : empties) {
    EXPECT_EQ(buffer.GetRemSize(), 0u);
    EXPECT_EQ(buffer.GetRemBitSize(), 0u);
    // Preset to a recognizable value, to show that failed reads leave it alone.
    uint8_t u8 = 0x11;
    EXPECT_FALSE(buffer.GetUInt8(&u8));
    EXPECT_FALSE(buffer.GetBits(1, &u8));
    EXPECT_EQ(u8, 0x11);
    uint64_t u64 = 7;
    int32_t s32 = 7;
    EXPECT_FALSE(buffer.GetBits(64, &u64));
    EXPECT_FALSE(buffer.GetBits(3, &s32));
    EXPECT_EQ(u64, 7u);
    EXPECT_EQ(s32, 7);
    // Unlike the bit reads, GetBytes does overwrite its outputs: the stale pointers become null
    // and the sizes 0.
    const uint8_t *data_a = &byte, *data_b = &byte;
    uint32_t size_a = 1, size_b = 1;
    buffer.GetBytes(4, &data_a, &size_a, &data_b, &size_b);
    EXPECT_EQ(data_a, nullptr);
    EXPECT_EQ(data_b, nullptr);
    EXPECT_EQ(size_a + size_b, 0u);
  }
}

TEST(RDD6GetBitBufferTest, TooFewBitsReadNothing) {
  const uint8_t a[] = {0xA5}, b[] = {0x5A};
  RDD6GetBitBuffer buffer(a, 1, b, 1);
  uint16_t value = 0;
  ASSERT_TRUE(buffer.GetBits(4, &value));
  // Only 12 bits are left. The refused read consumes none of them, so the next one still gets all
  // 12, 0x55A.
  EXPECT_FALSE(buffer.GetBits(13, &value));
  EXPECT_EQ(value, 0xA);
  ASSERT_TRUE(buffer.GetBits(12, &value));
  EXPECT_EQ(value, 0x55A);
}

TEST(RDD6GetBitBufferTest, SetBitPosAndByteAlignment) {
  const uint8_t a[] = {0x01, 0x02}, b[] = {0x03, 0x04};
  RDD6GetBitBuffer buffer(a, 2, b, 2);
  buffer.SetBitPos(16);  // the end of A: B at its start
  uint8_t byte = 0;
  ASSERT_TRUE(buffer.GetUInt8(&byte));
  EXPECT_EQ(byte, 0x03);
  EXPECT_EQ(buffer.GetRemSize(), 1u);

  // Moving back into A also rewinds B, so after this byte both bytes of B are unread again.
  buffer.SetBitPos(8);
  ASSERT_TRUE(buffer.GetUInt8(&byte));
  EXPECT_EQ(byte, 0x02);
  EXPECT_EQ(buffer.GetRemSize(), 2u);

  // Past the 32 bits available, so the position stops at the end.
  buffer.SetBitPos(100);
  EXPECT_EQ(buffer.GetRemBitSize(), 0u);

  // A partly read byte still counts, and byte reads need a byte boundary.
  buffer.SetBitPos(3);
  // 29 bits are left, which rounds up to 4 bytes.
  EXPECT_EQ(buffer.GetRemSize(), 4u);
  EXPECT_EQ(failure_of([&] { buffer.GetUInt8(&byte); }),
            "'!((mBitPosA & 0x07) || (mBitPosB & 0x07))' assertion failed");
}

}  // namespace
