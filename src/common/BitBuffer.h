#ifndef KIV_BIT_BUFFER_H_
#define KIV_BIT_BUFFER_H_

#include <cstdint>

#include "src/common/ByteArray.h"

namespace kiv {

// Reads bit fields, most significant bit first. Running out gives false (or a short count),
// never an exception.
class GetBitBuffer {
 public:
  GetBitBuffer(const uint8_t *data, uint32_t size);

  uint32_t GetSize() const { return mSize; }
  uint32_t GetRemSize() const;
  uint64_t GetBitSize() const { return mBitSize; }
  uint64_t GetRemBitSize() const;
  uint32_t GetPos() const { return mPos; }
  uint64_t GetBitPos() const { return mBitPos; }

  void GetBytes(uint32_t request_size, const uint8_t **data, uint32_t *size);
  bool GetUInt8(uint8_t *value);

  bool GetBits(uint8_t num_bits, uint8_t *value);
  bool GetBits(uint8_t num_bits, uint16_t *value);
  bool GetBits(uint8_t num_bits, uint32_t *value);
  bool GetBits(uint8_t num_bits, uint64_t *value);
  bool GetBits(uint8_t num_bits, int8_t *value);
  bool GetBits(uint8_t num_bits, int16_t *value);
  bool GetBits(uint8_t num_bits, int32_t *value);
  bool GetBits(uint8_t num_bits, int64_t *value);

  // Unchecked: reads num_bits (up to 64) at *bit_pos and advances *bit_pos and *pos.
  static void GetBits(const uint8_t *data, uint32_t *pos, uint64_t *bit_pos, uint8_t num_bits, uint64_t *value);

  void SetPos(uint32_t pos);
  void SetBitPos(uint64_t bit_pos);

 private:
  bool GetBitsInt(uint8_t num_bits, uint64_t *value);
  bool GetSignedBitsInt(uint8_t num_bits, int64_t *value);
  template <typename T>
  bool GetUnsignedBits(uint8_t num_bits, T *value);
  template <typename T>
  bool GetSignedBits(uint8_t num_bits, T *value);

  const uint8_t *mData;
  uint32_t mSize;
  uint32_t mPos;
  uint64_t mBitSize;
  uint64_t mBitPos;
};

// Writes bit fields, most significant bit first, into a growing ByteArray or a fixed buffer.
class PutBitBuffer {
 public:
  explicit PutBitBuffer(ByteArray *buffer);
  PutBitBuffer(uint8_t *bytes, uint32_t size);

  uint32_t GetSize() const;
  uint64_t GetBitSize() const { return mBitSize; }

  void PutBytes(const uint8_t *data, uint32_t size);
  void PutUInt8(uint8_t value);

  void PutBits(uint8_t num_bits, uint8_t value) { PutBits(num_bits, (uint64_t)value); }
  void PutBits(uint8_t num_bits, uint16_t value) { PutBits(num_bits, (uint64_t)value); }
  void PutBits(uint8_t num_bits, uint32_t value) { PutBits(num_bits, (uint64_t)value); }
  void PutBits(uint8_t num_bits, uint64_t value);
  void PutBits(uint8_t num_bits, int8_t value) { PutBits(num_bits, (int64_t)value); }
  void PutBits(uint8_t num_bits, int16_t value) { PutBits(num_bits, (int64_t)value); }
  void PutBits(uint8_t num_bits, int32_t value) { PutBits(num_bits, (int64_t)value); }
  void PutBits(uint8_t num_bits, int64_t value);

  // Fixed-buffer mode only: moves the write position back (or on) to rewrite bits.
  void SetBitPos(uint64_t bit_pos);

  void Grow(uint32_t min_size);
  uint8_t *GetBytesAvailable() const;
  void IncrementSize(uint32_t inc);

 private:
  uint8_t *GetLastBytes(uint32_t count) const;

  ByteArray *mBuffer;
  uint8_t *mRWBytes;
  uint32_t mRWBytesSize;
  uint32_t mRWBytesPos;
  uint64_t mBitSize;
};

}  // namespace kiv

#endif
