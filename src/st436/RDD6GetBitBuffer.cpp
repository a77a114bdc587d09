/*
 * Reads bytes and bit fields from two separate memory blocks as if the second followed the first
 * directly. Each block has a byte position and a bit position that move together, and the second
 * block is read only once the first is used up. Byte reads need both bit positions on a byte
 * boundary, while bit reads may start anywhere and may cross from one block to the other. The data
 * is not copied, so the blocks must outlive the reader.
 */
#include "src/st436/RDD6GetBitBuffer.h"

#include <type_traits>

#include "src/common/BitBuffer.h"
#include "src/common/KIVException.h"

using namespace kiv;

RDD6GetBitBuffer::RDD6GetBitBuffer(const uint8_t *data_a, uint32_t size_a, const uint8_t *data_b, uint32_t size_b)
    : mDataA(data_a),
      mSizeA(data_a ? size_a : 0),
      mPosA(0),
      mBitSizeA((uint64_t)mSizeA * 8),
      mBitPosA(0),
      mDataB(data_b),
      mSizeB(data_b ? size_b : 0),
      mPosB(0),
      mBitSizeB((uint64_t)mSizeB * 8),
      mBitPosB(0) {
  // Keeps the sum of both sizes within 32 bits, so GetRemSize cannot overflow.
  KIV_ASSERT((uint64_t)size_a + (uint64_t)size_b < UINT32_MAX);
}

// A partly read byte still counts: after SetBitPos(22) in 4 bytes this gives 2, while
// GetRemBitSize gives 10.
uint32_t RDD6GetBitBuffer::GetRemSize() const { return (mSizeA - mPosA) + (mSizeB - mPosB); }

uint64_t RDD6GetBitBuffer::GetRemBitSize() const { return (mBitSizeA - mBitPosA) + (mBitSizeB - mBitPosB); }

// Returns pointers into the blocks. With 3 bytes left in the first, a request for 5 gives 3 and up
// to 2 from the second. Too little data is no error: the two sizes then add up to less than the
// request, and a size of 0 comes with a null pointer.
void RDD6GetBitBuffer::GetBytes(uint32_t request_size, const uint8_t **data_a, uint32_t *size_a, const uint8_t **data_b,
                                uint32_t *size_b) {
  KIV_ASSERT(!((mBitPosA & 0x07) || (mBitPosB & 0x07)));

  uint32_t rem_a = mSizeA - mPosA;
  *size_a = request_size < rem_a ? request_size : rem_a;
  *data_a = *size_a > 0 ? &mDataA[mPosA] : nullptr;
  mPosA += *size_a;
  mBitPosA = (uint64_t)mPosA * 8;

  uint32_t rest = request_size - *size_a;
  uint32_t rem_b = mSizeB - mPosB;
  *size_b = rest < rem_b ? rest : rem_b;
  *data_b = *size_b > 0 ? &mDataB[mPosB] : nullptr;
  mPosB += *size_b;
  mBitPosB = (uint64_t)mPosB * 8;
}

bool RDD6GetBitBuffer::GetUInt8(uint8_t *value) {
  KIV_ASSERT(!((mBitPosA & 0x07) || (mBitPosB & 0x07)));
  if (mPosA < mSizeA) {
    *value = mDataA[mPosA++];
    mBitPosA += 8;
  } else if (mPosB < mSizeB) {
    *value = mDataB[mPosB++];
    mBitPosB += 8;
  } else {
    return false;
  }
  return true;
}

// Too few bits return false with the value and positions unchanged. With 6 bits left in the first
// block, a 10-bit request takes those 6, shifts them up by 4 and adds 4 bits from the second.
// Signed types extend the top bit read: 12 bits of 0x800 become -2048.
template <typename T>
bool RDD6GetBitBuffer::GetTypedBits(uint8_t num_bits, T *value) {
  KIV_ASSERT(num_bits <= sizeof(*value) * 8);
  if (num_bits > GetRemBitSize()) return false;

  uint64_t num_bits_a = mBitSizeA - mBitPosA;
  if (num_bits_a > num_bits) num_bits_a = num_bits;
  uint64_t num_bits_b = num_bits - num_bits_a;

  uint64_t result = 0;
  if (num_bits_a > 0) {
    GetBits(mDataA, &mPosA, &mBitPosA, (uint8_t)num_bits_a, &result);
    if (num_bits_b > 0) result <<= num_bits_b;
  }
  if (num_bits_b > 0) {
    KIV_ASSERT(num_bits_b <= mBitSizeB - mBitPosB);
    uint64_t low;
    GetBits(mDataB, &mPosB, &mBitPosB, (uint8_t)num_bits_b, &low);
    result |= low;
  }

  // Two's complement of num_bits bits for the signed types.
  if (std::is_signed<T>::value && num_bits > 0 && num_bits < 64 && (result & (UINT64_C(1) << (num_bits - 1))))
    result |= UINT64_MAX << num_bits;
  *value = (T)result;
  return true;
}

// The value's type sets the widest field allowed and whether the sign is extended.
bool RDD6GetBitBuffer::GetBits(uint8_t num_bits, uint8_t *value) { return GetTypedBits(num_bits, value); }
bool RDD6GetBitBuffer::GetBits(uint8_t num_bits, uint16_t *value) { return GetTypedBits(num_bits, value); }
bool RDD6GetBitBuffer::GetBits(uint8_t num_bits, uint32_t *value) { return GetTypedBits(num_bits, value); }
bool RDD6GetBitBuffer::GetBits(uint8_t num_bits, uint64_t *value) { return GetTypedBits(num_bits, value); }
bool RDD6GetBitBuffer::GetBits(uint8_t num_bits, int8_t *value) { return GetTypedBits(num_bits, value); }
bool RDD6GetBitBuffer::GetBits(uint8_t num_bits, int16_t *value) { return GetTypedBits(num_bits, value); }
bool RDD6GetBitBuffer::GetBits(uint8_t num_bits, int32_t *value) { return GetTypedBits(num_bits, value); }
bool RDD6GetBitBuffer::GetBits(uint8_t num_bits, int64_t *value) { return GetTypedBits(num_bits, value); }

// A position past the end stops at the end. With blocks of 2 and 1 bytes, bit 20 is bit 4 of the
// second, and bit 30 leaves nothing to read.
void RDD6GetBitBuffer::SetBitPos(uint64_t bit_pos) {
  if (bit_pos < mBitSizeA) {
    mBitPosA = bit_pos;
    mBitPosB = 0;
  } else {
    mBitPosA = mBitSizeA;
    mBitPosB = bit_pos - mBitSizeA;
    if (mBitPosB > mBitSizeB) mBitPosB = mBitSizeB;
  }
  // The byte positions must follow, since the byte reads index with them.
  mPosA = (uint32_t)(mBitPosA >> 3);
  mPosB = (uint32_t)(mBitPosB >> 3);
}

void RDD6GetBitBuffer::GetBits(const uint8_t *data, uint32_t *pos, uint64_t *bit_pos, uint8_t num_bits,
                               uint64_t *value) {
  GetBitBuffer::GetBits(data, pos, bit_pos, num_bits, value);
}
