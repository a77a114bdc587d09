#ifndef KIV_CDATA_BUFFER_H_
#define KIV_CDATA_BUFFER_H_

#include <cstdint>

namespace kiv {

// One piece of a frame; an array of them stands for the pieces joined in array order.
struct CDataBuffer {
  const uint8_t *data;
  uint32_t size;
};

uint32_t dba_get_total_size(const CDataBuffer *data_array, uint32_t array_size);
void dba_copy_data(uint8_t *dest, uint32_t dest_size, const CDataBuffer *data_array, uint32_t array_size);

}  // namespace kiv

#endif
