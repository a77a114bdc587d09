#ifndef KIV_BYTE_BUFFER_H_
#define KIV_BYTE_BUFFER_H_

#include <cstdint>
#include <exception>
#include <vector>

namespace kiv {

// Thrown by the byte-level parsers when the data ends too early; required_size is the total
// number of bytes needed, 0 when unknown.
class InsufficientBytes : public std::exception {
 public:
  InsufficientBytes() : required_size(0) {}
  explicit InsufficientBytes(uint32_t required_size_in) : required_size(required_size_in) {}

  uint32_t required_size;
};

// Reads integers in a chosen byte order; never logs, throws InsufficientBytes at the end.
class ByteBuffer {
 public:
  ByteBuffer(const uint8_t *data, uint32_t size, bool big_endian);

  uint8_t GetUInt8();
  uint16_t GetUInt16();
  uint32_t GetUInt32();
  uint64_t GetUInt64();

  // A copy of the next size bytes; the position does not move.
  std::vector<uint8_t> GetBytes(uint32_t size);

  void Skip(uint32_t size);
  void SetPos(uint32_t pos);

  uint32_t GetPos() const { return mPos; }
  uint32_t GetSize() const { return mSize; }

 private:
  void CheckAvailable(uint32_t size) const;
  uint64_t GetUInt(unsigned num_bytes);

  const uint8_t *mData;
  uint32_t mSize;
  uint32_t mPos;
  bool mBigEndian;
};

// Confines reading to one length-delimited segment and moves past all of it when it ends.
class ByteBufferLengthContext {
 public:
  ByteBufferLengthContext(ByteBuffer &buffer, uint64_t length);
  ~ByteBufferLengthContext();

  ByteBufferLengthContext(const ByteBufferLengthContext &) = delete;
  ByteBufferLengthContext &operator=(const ByteBufferLengthContext &) = delete;

 private:
  ByteBuffer &mBuffer;
  uint32_t mEndPos;
};

}  // namespace kiv

// Thrown by the byte-level parsers for data that cannot be a valid frame.
class InvalidData : public std::exception {};

#endif
