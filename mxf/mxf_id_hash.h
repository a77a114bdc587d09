#ifndef MXF_ID_HASH_H_
#define MXF_ID_HASH_H_

/* Hashing of 16-byte identifiers for the library's own indexes (C++ only, not installed). */

#include <stdint.h>
#include <string.h>

#include <cstddef>

namespace mxf_index {

/* Keys and UUIDs share long prefixes (06 0e 2b 34 ...), so both halves are mixed. */
template <typename T>
struct IdHash {
  /* noexcept, so that the hash tables do not store each node's hash: a header metadata's index
     holds a node per set */
  size_t operator()(const T &id) const noexcept {
    static_assert(sizeof(T) == 16, "16-byte identifiers only");
    uint64_t a, b;
    memcpy(&a, &id, 8);
    memcpy(&b, reinterpret_cast<const uint8_t *>(&id) + 8, 8);
    uint64_t h = a * 0x9e3779b97f4a7c15ULL;
    h ^= b + 0x632be59bd9b4e019ULL + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 29;
    return (size_t)h;
  }
};

template <typename T>
struct IdEqual {
  bool operator()(const T &x, const T &y) const { return memcmp(&x, &y, sizeof(T)) == 0; }
};

}  // namespace mxf_index

#endif
