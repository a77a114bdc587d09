#ifndef KIV_BLOCK_HASH_H_
#define KIV_BLOCK_HASH_H_

#include <cstdint>
#include <cstring>

namespace kiv {

// The 64-byte block buffering and padding that MD5 and SHA-1 share. `transform(data, n)` processes
// n whole blocks; `bits` is the message length in bits (low, high) and `buffer` the partial block.
template <typename Transform>
void block_hash_update(uint32_t bits[2], uint8_t buffer[64], const uint8_t *data, uint32_t size, Transform transform) {
  if (size == 0) return;
  uint32_t used = (bits[0] >> 3) & 0x3f;
  uint32_t low = bits[0] + (size << 3);
  if (low < bits[0]) bits[1]++;
  bits[0] = low;
  bits[1] += size >> 29;

  if (used) {
    uint32_t fill = 64 - used;
    if (size < fill) {
      memcpy(buffer + used, data, size);
      return;
    }
    memcpy(buffer + used, data, fill);
    transform(buffer, 1);
    data += fill;
    size -= fill;
  }
  if (size >= 64) {
    // Whole blocks straight from the caller's data, without copying.
    transform(data, size / 64);
    data += size & ~(uint32_t)63;
    size &= 63;
  }
  if (size) memcpy(buffer, data, size);
}

// Pads with 0x80 and zeros to 56 bytes modulo 64 and appends the 8-byte bit length, which the
// caller has encoded in the algorithm's byte order before any padding changed the count.
template <typename Transform>
void block_hash_pad(uint32_t bits[2], uint8_t buffer[64], const uint8_t length[8], Transform transform) {
  static const uint8_t PADDING[64] = {0x80};
  uint32_t used = (bits[0] >> 3) & 0x3f;
  block_hash_update(bits, buffer, PADDING, used < 56 ? 56 - used : 120 - used, transform);
  block_hash_update(bits, buffer, length, 8, transform);
}

}  // namespace kiv

#endif
