/*
 * Moves bit fields in and out of byte buffers through cursors that count their position in bits.
 * On the reading side the typed GetBits overloads pass through the unsigned or signed template to
 * GetBitsInt, which tests the bound before the static GetBits does the shifting. On the writing
 * side every PutBits ends in the uint64_t one, which reserves bytes, merges the bits in and only
 * then counts them. The whole-byte calls need the position to be on a byte boundary.
 */
#include "src/common/BitBuffer.h"

#include <cstring>

#include "src/common/KIVException.h"

using namespace kiv;

// The data is borrowed, not copied, so it must outlive the reader.
GetBitBuffer::GetBitBuffer(const uint8_t *data, uint32_t size)
    : mData(data), mSize(size), mPos(0), mBitSize((uint64_t)size * 8), mBitPos(0) {}

uint32_t GetBitBuffer::GetRemSize() const { return mPos < mSize ? mSize - mPos : 0; }

// Clamped to 0 because SetBitPos takes positions past the end, where the subtraction would wrap.
uint64_t GetBitBuffer::GetRemBitSize() const { return mBitPos < mBitSize ? mBitSize - mBitPos : 0; }

// Hands out a pointer into the data and may give fewer bytes than asked for: a request for 10 with
// 4 left gives 4, and at the end null and 0.
void GetBitBuffer::GetBytes(uint32_t request_size, const uint8_t **data, uint32_t *size) {
  KIV_ASSERT(!(mBitPos & 0x07));
  uint32_t rem_size = GetRemSize();
  if (rem_size == 0) {
    *data = nullptr;
    *size = 0;
    return;
  }
  *data = &mData[mPos];
  *size = request_size < rem_size ? request_size : rem_size;
  mPos += *size;
  mBitPos += (uint64_t)(*size) * 8;
}

bool GetBitBuffer::GetUInt8(uint8_t *value) {
  KIV_ASSERT(!(mBitPos & 0x07));
  if (GetRemSize() == 0) return false;
  *value = mData[mPos];
  mPos++;
  mBitPos += 8;
  return true;
}

bool GetBitBuffer::GetBitsInt(uint8_t num_bits, uint64_t *value) {
  // Fields wider than the value type cannot be returned, and the bound is tested in 64 bits so
  // that no position near the end of a large buffer wraps past it.
  if (num_bits > 64 || num_bits > GetRemBitSize()) return false;
  GetBits(mData, &mPos, &mBitPos, num_bits, value);
  return true;
}

bool GetBitBuffer::GetSignedBitsInt(uint8_t num_bits, int64_t *value) {
  uint64_t u;
  if (!GetBitsInt(num_bits, &u)) return false;
  // Extends the sign: 4 bits 1101 are read as 13, bit 3 is set, and ones from bit 4 up make it -3.
  // Widths 0 and 64 are left out because a shift by -1 or by 64 is undefined.
  if (num_bits > 0 && num_bits < 64 && (u & (UINT64_C(1) << (num_bits - 1)))) u |= UINT64_MAX << num_bits;
  *value = (int64_t)u;
  return true;
}

template <typename T>
bool GetBitBuffer::GetUnsignedBits(uint8_t num_bits, T *value) {
  KIV_ASSERT(num_bits <= sizeof(*value) * 8);
  uint64_t u;
  if (!GetBitsInt(num_bits, &u)) return false;
  *value = (T)u;
  return true;
}

template <typename T>
bool GetBitBuffer::GetSignedBits(uint8_t num_bits, T *value) {
  KIV_ASSERT(num_bits <= sizeof(*value) * 8);
  int64_t s;
  if (!GetSignedBitsInt(num_bits, &s)) return false;
  *value = (T)s;
  return true;
}

bool GetBitBuffer::GetBits(uint8_t num_bits, uint8_t *value) { return GetUnsignedBits(num_bits, value); }
bool GetBitBuffer::GetBits(uint8_t num_bits, uint16_t *value) { return GetUnsignedBits(num_bits, value); }
bool GetBitBuffer::GetBits(uint8_t num_bits, uint32_t *value) { return GetUnsignedBits(num_bits, value); }
bool GetBitBuffer::GetBits(uint8_t num_bits, uint64_t *value) { return GetUnsignedBits(num_bits, value); }
bool GetBitBuffer::GetBits(uint8_t num_bits, int8_t *value) { return GetSignedBits(num_bits, value); }
bool GetBitBuffer::GetBits(uint8_t num_bits, int16_t *value) { return GetSignedBits(num_bits, value); }
bool GetBitBuffer::GetBits(uint8_t num_bits, int32_t *value) { return GetSignedBits(num_bits, value); }
bool GetBitBuffer::GetBits(uint8_t num_bits, int64_t *value) { return GetSignedBits(num_bits, value); }

// Each turn takes what it can from the current byte. For 5 bits at bit 6, the first takes the low
// 2 bits of byte 0 and the second the top 3 of byte 1, leaving *bit_pos at 11 and *pos at 1, the
// byte that holds the next bit.
void GetBitBuffer::GetBits(const uint8_t *data, uint32_t *pos, uint64_t *bit_pos, uint8_t num_bits, uint64_t *value) {
  uint64_t bp = *bit_pos;
  uint64_t result = 0;
  unsigned remaining = num_bits;
  // Whole-byte steps where possible; a 64-bit field that starts mid-byte spans 9 bytes.
  while (remaining > 0) {
    unsigned avail = 8 - (unsigned)(bp & 7);
    unsigned take = remaining < avail ? remaining : avail;
    unsigned bits = (data[bp >> 3] >> (avail - take)) & ((1u << take) - 1);
    result = (result << take) | bits;
    remaining -= take;
    bp += take;
  }
  *value = result;
  *bit_pos = bp;
  *pos = (uint32_t)(bp >> 3);
}

void GetBitBuffer::SetPos(uint32_t pos) {
  mPos = pos;
  mBitPos = (uint64_t)pos * 8;
}

void GetBitBuffer::SetBitPos(uint64_t bit_pos) {
  mBitPos = bit_pos;
  // A position past the 32-bit byte range still leaves nothing to read.
  mPos = (bit_pos >> 3) > UINT32_MAX ? UINT32_MAX : (uint32_t)(bit_pos >> 3);
}

PutBitBuffer::PutBitBuffer(ByteArray *buffer)
    : mBuffer(buffer), mRWBytes(nullptr), mRWBytesSize(0), mRWBytesPos(0), mBitSize((uint64_t)buffer->GetSize() * 8) {}

PutBitBuffer::PutBitBuffer(uint8_t *bytes, uint32_t size)
    : mBuffer(nullptr), mRWBytes(bytes), mRWBytesSize(size), mRWBytesPos(0), mBitSize(0) {}

uint32_t PutBitBuffer::GetSize() const { return mBuffer ? mBuffer->GetSize() : mRWBytesPos; }

void PutBitBuffer::PutBytes(const uint8_t *data, uint32_t size) {
  KIV_ASSERT(!(mBitSize & 0x07));
  if (mBuffer) {
    mBuffer->Append(data, size);
  } else {
    // Compared by subtraction, since position plus size could wrap in 32 bits.
    KIV_CHECK(size <= mRWBytesSize && mRWBytesPos <= mRWBytesSize - size);
    if (size > 0) memcpy(&mRWBytes[mRWBytesPos], data, size);
    mRWBytesPos += size;
  }
  mBitSize += (uint64_t)size * 8;
}

void PutBitBuffer::PutUInt8(uint8_t value) {
  KIV_ASSERT(!(mBitSize & 0x07));
  PutBytes(&value, 1);
}

// The last count bytes in use, count being 0 or 1 more than the bytes written so far.
uint8_t *PutBitBuffer::GetLastBytes(uint32_t count) const {
  if (mBuffer) return mBuffer->GetBytes() + mBuffer->GetSize() - count;
  return mRWBytes + mRWBytesPos - count;
}

void PutBitBuffer::PutBits(uint8_t num_bits, uint64_t value) {
  KIV_ASSERT(num_bits <= 64);
  unsigned used = (unsigned)(mBitSize & 7);
  // With 6 bits used, 5 more span (5 + 6 + 7) / 8 = 2 bytes, of which 1 is new because the partly
  // filled byte is already counted.
  uint32_t spanned = (num_bits + used + 7) / 8;
  uint32_t new_bytes = used > 0 ? spanned - 1 : spanned;

  Grow(new_bytes);
  // Spare array bytes may hold old data, so they are cleared to leave the unwritten tail bits 0. A
  // fixed buffer keeps its bytes, so that rewriting a field spares its neighbours.
  if (mBuffer && new_bytes > 0) memset(GetBytesAvailable(), 0, new_bytes);

  if (num_bits > 0) {
    uint8_t *bytes = GetLastBytes(used > 0 ? 1 : 0);
    unsigned bit = used;
    unsigned remaining = num_bits;
    while (remaining > 0) {
      unsigned avail = 8 - bit;
      unsigned take = remaining < avail ? remaining : avail;
      unsigned shift = avail - take;
      unsigned mask = ((1u << take) - 1) << shift;
      unsigned bits = (unsigned)(value >> (remaining - take)) & ((1u << take) - 1);
      *bytes = (uint8_t)((*bytes & ~mask) | (bits << shift));
      remaining -= take;
      bit += take;
      if (bit == 8) {
        bit = 0;
        bytes++;
      }
    }
  }

  IncrementSize(new_bytes);
  mBitSize += num_bits;
}

void PutBitBuffer::PutBits(uint8_t num_bits, int64_t value) {
  // Width 0 takes this path too, as the sign bit shift below would be by -1.
  if (value >= 0 || num_bits == 0) {
    PutBits(num_bits, (uint64_t)value);
    return;
  }
  uint64_t sign_bit = UINT64_C(1) << (num_bits - 1);
  // For -3 in 4 bits this is 1000 | 101 = 1101.
  PutBits(num_bits, sign_bit | ((uint64_t)value & (sign_bit - 1)));
}

void PutBitBuffer::SetBitPos(uint64_t bit_pos) {
  KIV_ASSERT(mRWBytes);
  KIV_CHECK(bit_pos <= (uint64_t)mRWBytesSize * 8);
  mBitSize = bit_pos;
  // Rounds up so that a partly filled byte counts as written: bit 11 gives 2, and the next PutBits
  // carries on in byte 1.
  mRWBytesPos = (uint32_t)((bit_pos + 7) / 8);
}

void PutBitBuffer::Grow(uint32_t min_size) {
  if (mBuffer)
    mBuffer->Grow(min_size);
  else
    KIV_CHECK(min_size <= mRWBytesSize && mRWBytesPos <= mRWBytesSize - min_size);
}

uint8_t *PutBitBuffer::GetBytesAvailable() const {
  if (mBuffer) return mBuffer->GetBytesAvailable();
  return mRWBytes + mRWBytesPos;
}

void PutBitBuffer::IncrementSize(uint32_t inc) {
  if (mBuffer)
    mBuffer->IncrementSize(inc);
  else {
    KIV_CHECK(inc <= mRWBytesSize && mRWBytesPos <= mRWBytesSize - inc);
    mRWBytesPos += inc;
  }
}
