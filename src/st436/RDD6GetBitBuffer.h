#ifndef KIV_RDD6_GET_BIT_BUFFER_H_
#define KIV_RDD6_GET_BIT_BUFFER_H_

#include <cstdint>

namespace kiv {

// Reads two byte spans, A then B, as one stream: bit fields most significant bit first, bytes
// and byte runs, with reads that cross from A into B. An RDD 6 frame arrives split over two ANC
// packets, and this is how it is read as one. The bytes are not copied and must outlive the
// buffer. Running out gives false (or a short count), never an exception.
class RDD6GetBitBuffer {
 public:
  RDD6GetBitBuffer(const uint8_t *data_a, uint32_t size_a, const uint8_t *data_b, uint32_t size_b);

  // Unread whole bytes; a byte of which only some bits were read still counts.
  uint32_t GetRemSize() const;
  uint64_t GetRemBitSize() const;

  // Up to request_size bytes, those of A first; a null pointer for a piece of 0 bytes.
  void GetBytes(uint32_t request_size, const uint8_t **data_a, uint32_t *size_a, const uint8_t **data_b,
                uint32_t *size_b);
  bool GetUInt8(uint8_t *value);

  // 1 to 64 bits; the signed forms sign-extend from the field's top bit. Too few bits left:
  // false, nothing read and the value unchanged.
  bool GetBits(uint8_t num_bits, uint8_t *value);
  bool GetBits(uint8_t num_bits, uint16_t *value);
  bool GetBits(uint8_t num_bits, uint32_t *value);
  bool GetBits(uint8_t num_bits, uint64_t *value);
  bool GetBits(uint8_t num_bits, int8_t *value);
  bool GetBits(uint8_t num_bits, int16_t *value);
  bool GetBits(uint8_t num_bits, int32_t *value);
  bool GetBits(uint8_t num_bits, int64_t *value);

  // A position inside A puts B at its start; a later one puts A at its end. A position past
  // both spans leaves nothing to read.
  void SetBitPos(uint64_t bit_pos);

  // Unchecked, over one span: the caller guarantees that the bits are there. Received bytes are
  // read through a buffer object instead, which tests the bounds.
  static void GetBits(const uint8_t *data, uint32_t *pos, uint64_t *bit_pos, uint8_t num_bits, uint64_t *value);

 private:
  template <typename T>
  bool GetTypedBits(uint8_t num_bits, T *value);

  const uint8_t *mDataA;
  uint32_t mSizeA;
  uint32_t mPosA;
  uint64_t mBitSizeA;
  uint64_t mBitPosA;
  const uint8_t *mDataB;
  uint32_t mSizeB;
  uint32_t mPosB;
  uint64_t mBitSizeB;
  uint64_t mBitPosB;
};

}  // namespace kiv

#endif
