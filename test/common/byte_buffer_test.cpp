/*
 * Checks that ByteBuffer decodes integers in either byte order, refuses to go beyond its end, and
 * moves past a segment when its ByteBufferLengthContext goes out of scope. The tests walk a buffer
 * over local data with reads, Skip and SetPos, so later expectations depend on the position left
 * by earlier lines. Refused calls run through insufficient_size, which turns the exception into a
 * number, and the position is then read again to show that it has not moved.
 */
#include "src/common/ByteBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

using namespace kiv;

namespace {

// Returns 12345 when nothing is thrown, so a missing exception also fails the caller's comparison
// with 0.
uint32_t insufficient_size(const std::function<void()> &f) {
  try {
    f();
  } catch (const InsufficientBytes &ex) {
    return ex.required_size;
  }
  ADD_FAILURE() << "no InsufficientBytes";
  return 12345;
}

TEST(ByteBufferTest, ByteOrders) {
  const uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
  ByteBuffer le(data, 2, false), be(data, 2, true);
  EXPECT_EQ(le.GetUInt16(), 0x0201);
  EXPECT_EQ(be.GetUInt16(), 0x0102);

  // Reads of 1, 2, 4 and 8 bytes use up the 15 bytes exactly, and the wider ones start at odd
  // offsets.
  ByteBuffer big(data, sizeof(data), true);
  EXPECT_EQ(big.GetUInt8(), 0x01);
  EXPECT_EQ(big.GetUInt16(), 0x0203);
  EXPECT_EQ(big.GetUInt32(), 0x04050607u);
  EXPECT_EQ(big.GetUInt64(), UINT64_C(0x08090A0B0C0D0E0F));
  EXPECT_EQ(big.GetPos(), 15u);

  ByteBuffer little(data, sizeof(data), false);
  EXPECT_EQ(little.GetUInt8(), 0x01);
  EXPECT_EQ(little.GetUInt16(), 0x0302);
  EXPECT_EQ(little.GetUInt32(), 0x07060504u);
  EXPECT_EQ(little.GetUInt64(), UINT64_C(0x0F0E0D0C0B0A0908));
}

TEST(ByteBufferTest, InsufficientBytesAtTheEnd) {
  const uint8_t data[] = {1, 2, 3};
  ByteBuffer buf(data, 3, true);
  EXPECT_EQ(insufficient_size([&] { buf.GetUInt32(); }), 0u);
  EXPECT_EQ(buf.GetPos(), 0u);
  buf.Skip(2);
  EXPECT_EQ(insufficient_size([&] { buf.GetUInt16(); }), 0u);
  EXPECT_EQ(buf.GetPos(), 2u);
  EXPECT_EQ(buf.GetUInt8(), 3);
  EXPECT_EQ(insufficient_size([&] { buf.GetUInt8(); }), 0u);
  EXPECT_EQ(insufficient_size([&] { buf.GetUInt64(); }), 0u);
  EXPECT_EQ(insufficient_size([&] { buf.Skip(1); }), 0u);
  // From position 3, a 32-bit sum with UINT32_MAX would wrap to 2 and look valid.
  EXPECT_EQ(insufficient_size([&] { buf.Skip(UINT32_MAX); }), 0u);
  // Position 3, just after the last byte, is allowed; 4 is not.
  buf.SetPos(3);
  EXPECT_EQ(insufficient_size([&] { buf.SetPos(4); }), 0u);
  EXPECT_EQ(buf.GetPos(), 3u);

  buf.SetPos(1);
  EXPECT_EQ(buf.GetBytes(2), (std::vector<uint8_t>{2, 3}));
  EXPECT_EQ(buf.GetPos(), 1u);  // GetBytes does not move on
  EXPECT_EQ(insufficient_size([&] { buf.GetBytes(3); }), 0u);
  EXPECT_EQ(insufficient_size([&] { buf.GetBytes(UINT32_MAX); }), 0u);

  InsufficientBytes carried(77);
  EXPECT_EQ(carried.required_size, 77u);
  const std::exception &base = carried;
  (void)base;
}

TEST(ByteBufferTest, LengthContext) {
  std::vector<uint8_t> data(20, 0);
  ByteBuffer buf(data.data(), 20, true);
  buf.Skip(3);
  {
    // The segment runs from 3 to 13. The read stops at 7, and the end of the scope moves the
    // position on to 13.
    ByteBufferLengthContext segment(buf, 10);
    buf.GetUInt32();
  }
  EXPECT_EQ(buf.GetPos(), 13u);

  // Leaving a segment by exception still moves past it.
  try {
    ByteBufferLengthContext segment(buf, 7);
    buf.GetUInt8();
    throw InvalidData();
  } catch (const InvalidData &) {
  }
  EXPECT_EQ(buf.GetPos(), 20u);

  buf.SetPos(5);
  // Position 5 leaves 15 bytes, so 16 is one too many.
  EXPECT_EQ(insufficient_size([&] { ByteBufferLengthContext segment(buf, 16); }), 0u);
  // Lengths that would wrap a 32-bit end position are refused too.
  EXPECT_EQ(insufficient_size([&] { ByteBufferLengthContext segment(buf, UINT32_MAX); }), 0u);
  // Cut to 32 bits, this length would become 0 and seem to fit.
  EXPECT_EQ(insufficient_size([&] { ByteBufferLengthContext segment(buf, UINT64_C(1) << 32); }), 0u);
  EXPECT_EQ(buf.GetPos(), 5u);
}

}  // namespace
