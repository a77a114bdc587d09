#ifndef KIV_SHA1_H_
#define KIV_SHA1_H_

#include <cstdint>
#include <cstdio>
#include <string>

namespace kiv {

// SHA-1 (FIPS 180-1).
struct SHA1Context {
  uint32_t state[5];
  uint32_t bits[2];  // message length in bits: low, high
  uint8_t buffer[64];
};

void sha1_init(SHA1Context *context);
void sha1_update(SHA1Context *context, const uint8_t *data, uint32_t size);
// Writes the digest and zero-fills the context.
void sha1_final(uint8_t digest[20], SHA1Context *context);

std::string sha1_digest_str(const uint8_t *digest);

// Digest text of the file from its current position to its end; empty on failure (logged).
// Defined with the other whole-file readers in Checksum.cpp.
std::string sha1_calc_file(FILE *file);
std::string sha1_calc_file(const std::string &filename);

}  // namespace kiv

#endif
