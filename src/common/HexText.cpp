/*
 * Writes each byte's high half before its low half, so bytes 0f a0 become "0fa0".
 */
#include "src/common/HexText.h"

namespace kiv {

std::string hex_digest_str(const uint8_t *bytes, size_t size) {
  static const char DIGITS[] = "0123456789abcdef";
  std::string text(size * 2, '0');
  for (size_t i = 0; i < size; i++) {
    text[2 * i] = DIGITS[bytes[i] >> 4];
    text[2 * i + 1] = DIGITS[bytes[i] & 0x0f];
  }
  return text;
}

}  // namespace kiv
