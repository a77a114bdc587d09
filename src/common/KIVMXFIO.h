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
  ~KIVMXFIO() override {}

  using KIVIO::Read;
  using KIVIO::Write;

  uint32_t Read(uint8_t *data, uint32_t size) override;
  uint32_t Write(const uint8_t *data, uint32_t size) override;
  // False when the file refuses the seek (its exception is not passed on).
  bool Seek(int64_t offset, int whence) override;
  int64_t Tell() override;
  int64_t Size() override;

 private:
  klvobj::File *mMXFFile;
};

}  // namespace kiv

#endif
