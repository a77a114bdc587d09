#ifndef KIV_MD5_H_
#define KIV_MD5_H_

#include <cstdint>
#include <cstdio>
#include <string>

namespace kiv {

// MD5 (RFC 1321).
struct MD5Context {
  uint32_t state[4];
  uint32_t bits[2];  // message length in bits: low, high
  uint8_t buffer[64];
};

void md5_init(MD5Context *context);
void md5_update(MD5Context *context, const uint8_t *data, uint32_t size);
// Writes the digest and zero-fills the context.
void md5_final(uint8_t digest[16], MD5Context *context);

std::string md5_digest_str(const uint8_t *digest);

// Digest text of the file from its current position to its end; empty on failure (logged).
// Defined with the other whole-file readers in Checksum.cpp.
std::string md5_calc_file(FILE *file);
std::string md5_calc_file(const std::string &filename);

}  // namespace kiv

#endif
