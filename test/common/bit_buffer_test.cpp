/*
 * Checks reading and writing of bit fields that ignore byte boundaries, highest bit first. The
 * reader tests run over literal bytes and compare values, positions and remaining sizes; the
 * writer tests cover a buffer that grows a ByteArray and one bound to a fixed block of caller
 * memory. Each buffer carries its bit position from call to call, so the order of the calls in a
 * test decides which bits the next one touches. Failing calls go through failure_of, which turns
 * the failure into text to compare.
 */
#include "src/common/BitBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "src/common/KIVException.h"
#include "test/support/common/failure_capture.h"

using namespace kiv;

namespace {

using kiv_test::failure_of;

// Takes GetSize() bytes, not the allocated size, so spare room in the array never enters a
// comparison.
std::vector<uint8_t> bytes_of(const ByteArray &a) {
  return std::vector<uint8_t>(a.GetBytes(), a.GetBytes() + a.GetSize());
}

TEST(GetBitBufferTest, FieldsAcrossByteBoundaries) {
  const uint8_t a5[] = {0xA5};
  GetBitBuffer buf(a5, 1);
  uint8_t u8 = 0xEE;
  // 0xA5 is 101 00101 in binary, so the 3-bit and the 5-bit field both read as 5.
  ASSERT_TRUE(buf.GetBits(3, &u8));
  EXPECT_EQ(u8, 5);
  ASSERT_TRUE(buf.GetBits(5, &u8));
  EXPECT_EQ(u8, 5);
  // A marker value, to show that a failed read leaves the output untouched.
  u8 = 0xEE;
  EXPECT_FALSE(buf.GetBits(1, &u8));
  EXPECT_EQ(u8, 0xEE);
  EXPECT_EQ(buf.GetBitPos(), 8u);

  const uint8_t data[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11};
  GetBitBuffer b9(data, 9);
  uint8_t nibble;
  ASSERT_TRUE(b9.GetBits(4, &nibble));
  uint64_t u64;
  ASSERT_TRUE(b9.GetBits(64, &u64));  // spans all 9 bytes
  EXPECT_EQ(u64, UINT64_C(0x23456789ABCDEF01));
  // 4 + 64 = 68 of 72 bits are consumed. GetPos rounds down to byte 8, and that partly read byte
  // still counts as remaining.
  EXPECT_EQ(b9.GetRemBitSize(), 4u);
  EXPECT_EQ(b9.GetPos(), 8u);
  EXPECT_EQ(b9.GetRemSize(), 1u);

  GetBitBuffer mixed(data, 9);
  uint16_t u16;
  uint32_t u32;
  ASSERT_TRUE(mixed.GetBits(12, &u16));
  EXPECT_EQ(u16, 0x123);
  ASSERT_TRUE(mixed.GetBits(20, &u32));
  EXPECT_EQ(u32, 0x45678u);
  // A zero-width read succeeds, stores 0 and does not move the position.
  ASSERT_TRUE(mixed.GetBits(0, &u32));
  EXPECT_EQ(u32, 0u);
  EXPECT_EQ(mixed.GetBitPos(), 32u);

  // Too few bits left: false and the position stays.
  GetBitBuffer end(data, 2);
  ASSERT_TRUE(end.GetBits(9, &u16));
  EXPECT_FALSE(end.GetBits(8, &u8));
  EXPECT_EQ(end.GetBitPos(), 9u);
  // The failed read consumed nothing, so the last 7 bits are still there: 0x34 without its top
  // bit, which is 0.
  ASSERT_TRUE(end.GetBits(7, &u8));
  EXPECT_EQ(u8, 0x34);
}

TEST(GetBitBufferTest, SignedFields) {
  const uint8_t f0[] = {0xF0}, s70[] = {0x70};
  int8_t s8;
  GetBitBuffer a(f0, 1);
  // A signed target takes the field's top bit as its sign: 1111 gives -1, while 0111 below gives
  // 7.
  ASSERT_TRUE(a.GetBits(4, &s8));
  EXPECT_EQ(s8, -1);
  GetBitBuffer b(s70, 1);
  ASSERT_TRUE(b.GetBits(4, &s8));
  EXPECT_EQ(s8, 7);

  const uint8_t ff[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80};
  GetBitBuffer c(ff, 9);
  int64_t s64;
  ASSERT_TRUE(c.GetBits(64, &s64));
  EXPECT_EQ(s64, -1);
  int16_t s16;
  // Starts at the last 0xFF, so the bytes are FF 80: nine ones, then seven zeros.
  GetBitBuffer d(ff + 7, 2);
  ASSERT_TRUE(d.GetBits(9, &s16));  // 1 1111 1111
  EXPECT_EQ(s16, -1);
  int32_t s32;
  ASSERT_TRUE(d.GetBits(7, &s32));  // 000 0000
  EXPECT_EQ(s32, 0);
}

TEST(GetBitBufferTest, BytesAndPositions) {
  const uint8_t data[] = {1, 2, 3, 4, 5};
  GetBitBuffer buf(data, 5);
  const uint8_t *got;
  uint32_t size;
  buf.GetBytes(2, &got, &size);
  EXPECT_EQ(got, data);
  EXPECT_EQ(size, 2u);
  uint8_t u8;
  ASSERT_TRUE(buf.GetUInt8(&u8));
  EXPECT_EQ(u8, 3);
  // Asking for more than is left yields the 2 remaining bytes, and the pointer refers into the
  // source data; with nothing left it is null with size 0.
  buf.GetBytes(10, &got, &size);
  EXPECT_EQ(got, data + 3);
  EXPECT_EQ(size, 2u);
  buf.GetBytes(1, &got, &size);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(buf.GetUInt8(&u8));

  // Bit 3 is inside a byte, which the byte-wise calls reject. GetBits accepts it, but not a width
  // above that of its target.
  buf.SetBitPos(3);
  EXPECT_EQ(failure_of([&] { buf.GetUInt8(&u8); }), "'!(mBitPos & 0x07)' assertion failed");
  EXPECT_EQ(failure_of([&] { buf.GetBytes(1, &got, &size); }), "'!(mBitPos & 0x07)' assertion failed");
  EXPECT_EQ(failure_of([&] { buf.GetBits(9, &u8); }), "'num_bits <= sizeof(*value) * 8' assertion failed");

  buf.SetPos(4);
  EXPECT_EQ(buf.GetBitPos(), 32u);
  ASSERT_TRUE(buf.GetUInt8(&u8));
  EXPECT_EQ(u8, 5);

  // Positions beyond the end, however large, leave nothing to read and never wrap.
  buf.SetPos(100);
  EXPECT_EQ(buf.GetRemSize(), 0u);
  EXPECT_FALSE(buf.GetBits(1, &u8));
  // Adding 8 to this position would wrap round to 4, which a plain end-of-data comparison would
  // accept.
  buf.SetBitPos(UINT64_MAX - 3);
  EXPECT_EQ(buf.GetRemBitSize(), 0u);
  EXPECT_EQ(buf.GetRemSize(), 0u);
  EXPECT_FALSE(buf.GetBits(8, &u8));
  // Unlike the position above, this one is a multiple of 8, so GetBytes gets past its alignment
  // assertion.
  buf.SetBitPos(UINT64_MAX - 7);
  buf.GetBytes(1, &got, &size);
  EXPECT_EQ(size, 0u);
}

TEST(PutBitBufferTest, GrowingMode) {
  ByteArray array;
  PutBitBuffer put(&array);
  put.PutBits(3, (uint8_t)5);
  put.PutBits(5, (uint8_t)5);
  EXPECT_EQ(bytes_of(array), (std::vector<uint8_t>{0xA5}));

  put.PutBits(4, (uint8_t)0);
  put.PutBits(4, (int8_t)-1);
  EXPECT_EQ(bytes_of(array), (std::vector<uint8_t>{0xA5, 0x0F}));

  // Leaves the position at bit 19, where byte-wise writes are refused; the size checked below
  // shows that they added nothing.
  put.PutBits(3, (uint32_t)1);
  EXPECT_EQ(failure_of([&] { put.PutBytes((const uint8_t *)"x", 1); }), "'!(mBitSize & 0x07)' assertion failed");
  EXPECT_EQ(failure_of([&] { put.PutUInt8(1); }), "'!(mBitSize & 0x07)' assertion failed");
  put.PutBits(64, UINT64_C(0xFEDCBA9876543210));  // 64 bits after 3: spans 9 bytes
  // 3 + 64 + 5 = 72 bits, so the position is byte-aligned again, as PutUInt8 and PutBytes below
  // need.
  put.PutBits(5, (uint16_t)0x1F);
  EXPECT_EQ(put.GetBitSize(), 16u + 72);
  EXPECT_EQ(put.GetSize(), 11u);
  GetBitBuffer check(array.GetBytes(), array.GetSize());
  uint16_t head;
  uint8_t small;
  uint64_t big;
  ASSERT_TRUE(check.GetBits(16, &head));
  ASSERT_TRUE(check.GetBits(3, &small));
  EXPECT_EQ(small, 1);
  ASSERT_TRUE(check.GetBits(64, &big));
  EXPECT_EQ(big, UINT64_C(0xFEDCBA9876543210));
  ASSERT_TRUE(check.GetBits(5, &small));
  EXPECT_EQ(small, 0x1F);

  put.PutUInt8(0x42);
  put.PutBytes((const uint8_t *)"ab", 2);
  EXPECT_EQ(array.GetSize(), 14u);
  EXPECT_EQ(array.GetBytes()[11], 0x42);

  // Only the low num_bits bits are written; negative values in two's complement of that width.
  ByteArray b2;
  PutBitBuffer p2(&b2);
  p2.PutBits(4, (uint32_t)0xFFF3);
  // -2 in 12 bits is 0xFFE; after the nibble 3 this gives 3F FE.
  p2.PutBits(12, (int16_t)-2);
  EXPECT_EQ(bytes_of(b2), (std::vector<uint8_t>{0x3F, 0xFE}));
  p2.PutBits(64, (int64_t)-1);
  EXPECT_EQ(b2.GetSize(), 10u);
  EXPECT_EQ(b2.GetBytes()[9], 0xFF);

  // Writing continues after bytes the array already holds.
  ByteArray pre;
  pre.Append((const uint8_t *)"\x01\x02", 2);
  PutBitBuffer p3(&pre);
  p3.PutBits(1, (uint8_t)1);
  EXPECT_EQ(bytes_of(pre), (std::vector<uint8_t>{0x01, 0x02, 0x80}));
}

TEST(PutBitBufferTest, FixedMode) {
  uint8_t bytes[3] = {0xFF, 0xFF, 0xFF};
  PutBitBuffer put(bytes, 3);
  put.PutBits(4, (uint8_t)0);
  EXPECT_EQ(put.GetSize(), 1u);
  EXPECT_EQ(bytes[0], 0x0F);  // the bits after the value keep the caller's content
  put.PutBits(12, (uint16_t)0xABC);
  EXPECT_EQ(bytes[0], 0x0A);
  EXPECT_EQ(bytes[1], 0xBC);
  EXPECT_EQ(put.GetSize(), 2u);

  // Rewrite earlier bits.
  put.SetBitPos(4);
  // The size follows the current position, not the furthest write, so moving back to bit 4 shrinks
  // it from 2 to 1.
  EXPECT_EQ(put.GetSize(), 1u);
  put.PutBits(4, (uint8_t)0x5);
  EXPECT_EQ(bytes[0], 0x05);
  EXPECT_EQ(bytes[1], 0xBC);

  put.SetBitPos(16);
  put.PutUInt8(0x77);
  EXPECT_EQ(bytes[2], 0x77);
  // All 24 bits are used, so even a single bit would need a fourth byte.
  std::string full = failure_of([&] { put.PutBits(1, (uint8_t)1); });
  EXPECT_EQ(full, "'min_size <= mRWBytesSize && mRWBytesPos <= mRWBytesSize - min_size' check failed");
  EXPECT_NE(failure_of([&] { put.PutBytes(bytes, 1); }), "(no exception)");
  // 24, the end of the buffer, is the highest position allowed.
  EXPECT_EQ(failure_of([&] { put.SetBitPos(25); }), "'bit_pos <= (uint64_t)mRWBytesSize * 8' check failed");

  ByteArray array;
  PutBitBuffer growing(&array);
  // Only a buffer over fixed memory can be repositioned; a growing one refuses even position 0.
  EXPECT_EQ(failure_of([&] { growing.SetBitPos(0); }), "'mRWBytes' assertion failed");
}

}  // namespace
