/*
 * Decodes unsigned integers from a byte array that is referenced, not copied, so the array must
 * outlive the buffer. Integer reads and skips check the remaining bytes before moving mPos, so one
 * that throws leaves the position unchanged. The length context works out its end position once,
 * and its destructor moves there wherever reading stopped.
 */
#include "src/common/ByteBuffer.h"

using namespace kiv;

ByteBuffer::ByteBuffer(const uint8_t *data, uint32_t size, bool big_endian)
    : mData(data), mSize(size), mPos(0), mBigEndian(big_endian) {}

// mPos never passes mSize, so the subtraction cannot wrap.
void ByteBuffer::CheckAvailable(uint32_t size) const {
  if (size > mSize - mPos) throw InsufficientBytes();
}

uint64_t ByteBuffer::GetUInt(unsigned num_bytes) {
  CheckAvailable(num_bytes);
  const uint8_t *bytes = &mData[mPos];
  uint64_t value = 0;
  // Bytes 01 02 give 0x0102 here; the little-endian loop starts from the last byte and gives
  // 0x0201.
  if (mBigEndian) {
    for (unsigned i = 0; i < num_bytes; i++) value = (value << 8) | bytes[i];
  } else {
    for (unsigned i = num_bytes; i > 0; i--) value = (value << 8) | bytes[i - 1];
  }
  mPos += num_bytes;
  return value;
}

uint8_t ByteBuffer::GetUInt8() { return (uint8_t)GetUInt(1); }

uint16_t ByteBuffer::GetUInt16() { return (uint16_t)GetUInt(2); }

uint32_t ByteBuffer::GetUInt32() { return (uint32_t)GetUInt(4); }

uint64_t ByteBuffer::GetUInt64() { return GetUInt(8); }

std::vector<uint8_t> ByteBuffer::GetBytes(uint32_t size) {
  // Checking first makes an oversized request throw before any memory is allocated for it.
  CheckAvailable(size);
  return std::vector<uint8_t>(mData + mPos, mData + mPos + size);
}

void ByteBuffer::Skip(uint32_t size) {
  CheckAvailable(size);
  mPos += size;
}

void ByteBuffer::SetPos(uint32_t pos) {
  // A position equal to the size is valid and means the end.
  if (pos > mSize) throw InsufficientBytes();
  mPos = pos;
}

ByteBufferLengthContext::ByteBufferLengthContext(ByteBuffer &buffer, uint64_t length) : mBuffer(buffer), mEndPos(0) {
  // In 64 bits: a length read from a file may be anything.
  uint64_t end_pos = (uint64_t)buffer.GetPos() + length;
  if (end_pos > buffer.GetSize()) throw InsufficientBytes();
  mEndPos = (uint32_t)end_pos;
}

ByteBufferLengthContext::~ByteBufferLengthContext() {
  // The end was checked against the buffer's size, so this cannot throw.
  mBuffer.SetPos(mEndPos);
}
