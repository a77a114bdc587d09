#ifndef KIV_KIV_IO_H_
#define KIV_KIV_IO_H_

#include <cstdint>
#include <cstdio>

namespace kiv {

// The byte-stream interface. A stream class that does not support an operation leaves the
// base version, which asserts. The copies are made in blocks on top of the buffer operations.
class KIVIO {
 public:
  virtual ~KIVIO() {}

  virtual uint32_t Read(uint8_t *data, uint32_t size);
  // Copies this stream into the file or stream.
  virtual void Read(FILE *file);
  virtual void Read(KIVIO *dest);

  virtual uint32_t Write(const uint8_t *data, uint32_t size);
  // Copies the file or stream into this stream.
  virtual void Write(FILE *file);
  virtual void Write(KIVIO *src);

  virtual bool Seek(int64_t offset, int whence);
  virtual int64_t Tell();
  virtual int64_t Size();
  // Hands bytes held back to the device; false, after logging, when they could not be written.
  virtual bool Flush() { return true; }
};

}  // namespace kiv

#endif
