#ifndef KIV_TEST_CHECKSUM_TEST_DATA_H_
#define KIV_TEST_CHECKSUM_TEST_DATA_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "src/common/Checksum.h"

namespace kiv_test {

// Reproducible bytes from a linear congruential generator.
inline std::vector<uint8_t> pseudo_random_bytes(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  uint32_t x = seed;
  for (uint8_t &b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = (uint8_t)(x >> 24);
  }
  return bytes;
}

// The digest text of the bytes in one update.
inline std::string digest_of(kiv::ChecksumType type, const void *data, size_t size) {
  kiv::Checksum checksum(type);
  checksum.Update(static_cast<const uint8_t *>(data), (uint32_t)size);
  checksum.Final();
  return checksum.GetDigestString();
}

}  // namespace kiv_test

#endif
