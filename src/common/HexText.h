#ifndef KIV_HEX_TEXT_H_
#define KIV_HEX_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace kiv {

// The bytes in order as lowercase hexadecimal digits, two per byte.
std::string hex_digest_str(const uint8_t *bytes, size_t size);

}  // namespace kiv

#endif
