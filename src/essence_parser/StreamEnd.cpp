/*
 * Compares a buffer with a static block of zeros, up to 4096 bytes at a time; an empty buffer
 * passes.
 */
#include "src/essence_parser/StreamEnd.h"

#include <cstring>

using namespace kiv;

bool kiv::is_zero_bytes(const uint8_t *data, uint64_t size) {
  static const uint8_t ZEROS[4096] = {0};
  while (size > 0) {
    uint64_t n = size < sizeof(ZEROS) ? size : sizeof(ZEROS);
    if (memcmp(data, ZEROS, (size_t)n) != 0) return false;
    data += n;
    size -= n;
  }
  return true;
}
