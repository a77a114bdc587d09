/*
 * Measures and joins the pieces of a scattered frame.
 */
#include "src/common/CDataBuffer.h"

#include <cstring>

#include "src/common/KIVException.h"

using namespace kiv;

uint32_t kiv::dba_get_total_size(const CDataBuffer *data_array, uint32_t array_size) {
  uint64_t total_size = 0;
  for (uint32_t i = 0; i < array_size; i++) total_size += data_array[i].size;
  // The 64-bit sum lets this check see an overflow: two pieces of 0x80000000 bytes total
  // 0x100000000.
  KIV_CHECK(total_size <= UINT32_MAX);
  return (uint32_t)total_size;
}

void kiv::dba_copy_data(uint8_t *dest, uint32_t dest_size, const CDataBuffer *data_array, uint32_t array_size) {
  uint64_t total_size = 0;
  for (uint32_t i = 0; i < array_size; i++) {
    KIV_CHECK(total_size + data_array[i].size <= dest_size);
    // An empty piece may have a null pointer, which memcpy must not be given.
    if (data_array[i].size > 0) memcpy(&dest[total_size], data_array[i].data, data_array[i].size);
    total_size += data_array[i].size;
  }
}
