#ifndef KIV_KIV_MXF_IO_H_
#define KIV_KIV_MXF_IO_H_

#include "src/common/KIVIO.h"

namespace klvobj {
class File;
}

namespace kiv {

// A byte stream over an object-layer MXF file, which it does not own. Writers copy WAVE chunk
// and other stream data into generic stream partitions through it.
class KIVMXFIO : public KIVIO {
 public:
  explicit KIVMXFIO(klvobj::File *mxf_file);
  virtual ~KIVMXFIO() {}

  using KIVIO::Read;
  using KIVIO::Write;

  virtual uint32_t Read(uint8_t *data, uint32_t size);
  virtual uint32_t Write(const uint8_t *data, uint32_t size);
  // False when the file refuses the seek (its exception is not passed on).
  virtual bool Seek(int64_t offset, int whence);
  virtual int64_t Tell();
  virtual int64_t Size();

 private:
  klvobj::File *mMXFFile;
};

}  // namespace kiv

#endif
