/*
 * Forwards stream calls to the wrapped klvobj::File, which must outlive this object; Seek alone
 * turns exceptions into a result, so those from the other calls reach the caller.
 */
#include "src/common/KIVMXFIO.h"

#include "objects/File.h"
#include "objects/MXFException.h"

namespace kiv {

KIVMXFIO::KIVMXFIO(klvobj::File *mxf_file) : mMXFFile(mxf_file) {}

uint32_t KIVMXFIO::Read(uint8_t *data, uint32_t size) { return mMXFFile->read(data, size); }

uint32_t KIVMXFIO::Write(const uint8_t *data, uint32_t size) { return mMXFFile->write(data, size); }

bool KIVMXFIO::Seek(int64_t offset, int whence) {
  try {
    mMXFFile->seek(offset, whence);
  } catch (...) {
    return false;
  }
  return true;
}

int64_t KIVMXFIO::Tell() { return mMXFFile->tell(); }

int64_t KIVMXFIO::Size() { return mMXFFile->size(); }

}  // namespace kiv
