#ifndef KIV_ESSENCE_SOURCE_H_
#define KIV_ESSENCE_SOURCE_H_

#include <cstdint>
#include <string>

namespace kiv {

// The byte stream under a raw essence reader or a KLV essence source.
class EssenceSource {
 public:
  virtual ~EssenceSource() {}

  // Reads up to size bytes; fewer means the end of the data or an error (see HaveError).
  virtual uint32_t Read(uint8_t *data, uint32_t size) = 0;
  // Back to the start of the stream.
  virtual bool SeekStart() = 0;
  // Forward by offset bytes.
  virtual bool Skip(int64_t offset) = 0;

  // The last operation failed with a system error.
  virtual bool HaveError() const = 0;
  virtual int GetErrno() const = 0;
  virtual std::string GetStrError() const = 0;
};

}  // namespace kiv

#endif
