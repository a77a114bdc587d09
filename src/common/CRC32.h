#ifndef KIV_CRC32_H_
#define KIV_CRC32_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace kiv {

// The standard reflected CRC-32 (polynomial 0xEDB88320, initial value all ones, final complement).
void crc32_init(uint32_t *state);
void crc32_update(uint32_t *state, const uint8_t *data, size_t size);
void crc32_final(uint32_t *state);

// 8 lowercase hexadecimal digits, most significant first.
std::string crc32_digest_str(uint32_t crc);

// Digest text of the file from its current position to its end; empty on failure (logged).
// Defined with the other whole-file readers in Checksum.cpp.
std::string crc32_calc_file(FILE *file);
std::string crc32_calc_file(const std::string &filename);

}  // namespace kiv

#endif
