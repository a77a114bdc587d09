#ifndef KIV_WRITER_HELPER_CONSTANT_SIZE_SAMPLES_H_
#define KIV_WRITER_HELPER_CONSTANT_SIZE_SAMPLES_H_

#include <cstdint>

namespace klvobj {
class File;
}  // namespace klvobj

namespace kiv {

// Writes num_samples samples of sample_size bytes each from the start of data, which holds size
// bytes (bytes after the samples are not written), and returns the bytes written. The failures
// keep the texts of the checks the clip-wrapped tracks made on their own members.
uint32_t write_constant_size_samples(klvobj::File *file, const uint8_t *data, uint32_t size, uint32_t num_samples,
                                     uint32_t sample_size);

}  // namespace kiv

#endif
