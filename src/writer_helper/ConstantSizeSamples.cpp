#include "src/writer_helper/ConstantSizeSamples.h"

#include "objects/File.h"
#include "src/common/KIVException.h"

namespace kiv {

uint32_t write_constant_size_samples(klvobj::File *file, const uint8_t *data, uint32_t size, uint32_t num_samples,
                                     uint32_t sample_size) {
  if (sample_size == 0) KIV_THROW("'%s' check failed", "mSampleSize > 0");
  KIV_CHECK(size > 0 && num_samples > 0);
  // in 64 bits: a count whose byte size wraps in 32 bits would pass and write too little
  if (size < (uint64_t)num_samples * sample_size)
    KIV_THROW("'%s' check failed", "size >= (uint64_t)num_samples * mSampleSize");

  uint32_t write_size = num_samples * sample_size;
  if (file->write(data, write_size) != write_size)
    KIV_THROW("'%s' check failed", "mMXFFile->write(data, write_size) == write_size");
  return write_size;
}

}  // namespace kiv
