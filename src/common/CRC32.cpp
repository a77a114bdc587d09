/*
 * Computes CRC-32 over data that arrives in pieces of any size. The state passes from crc32_init
 * through the updates to crc32_final, which complements it in place, and the result can then be
 * printed as text. Because the state carries over, the way the input is split does not change the
 * result.
 */
#include "src/common/CRC32.h"

#include "src/common/HexText.h"

namespace kiv {

namespace {

// Slice-by-16: row k maps a byte to its CRC contribution k bytes further on, so 16 input bytes
// cost 16 independent look-ups instead of a serial chain. Row 0 is the usual byte-wise table.
constexpr int CRC32_SLICES = 16;

struct CRC32Tables {
  uint32_t row[CRC32_SLICES][256];
};

constexpr CRC32Tables make_crc32_tables() {
  CRC32Tables tables{};
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; bit++) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    tables.row[0][i] = c;
  }
  for (int k = 1; k < CRC32_SLICES; k++) {
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t prev = tables.row[k - 1][i];
      // Moves the previous row's value on by one zero byte.
      tables.row[k][i] = (prev >> 8) ^ tables.row[0][prev & 0xff];
    }
  }
  return tables;
}

constexpr CRC32Tables CRC32_TABLES = make_crc32_tables();
constexpr const uint32_t (&CRC32_TABLE)[256] = CRC32_TABLES.row[0];

// Assembling by shifts works for unaligned data and on hosts of either byte order.
inline uint32_t load_le32(const uint8_t *p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

}  // namespace

void crc32_init(uint32_t *state) { *state = 0xFFFFFFFFu; }

void crc32_update(uint32_t *state, const uint8_t *data, size_t size) {
  const uint32_t(*t)[256] = CRC32_TABLES.row;
  uint32_t crc = *state;
  while (size >= 16) {
    // The running CRC is 32 bits wide, so it mixes into the first four bytes only.
    uint32_t w0 = load_le32(data) ^ crc;
    uint32_t w1 = load_le32(data + 4);
    uint32_t w2 = load_le32(data + 8);
    uint32_t w3 = load_le32(data + 12);
    // The row is the number of block bytes that follow: byte 0 has 15 after it and uses t[15],
    // byte 15 uses t[0].
    crc = t[15][w0 & 0xff] ^ t[14][(w0 >> 8) & 0xff] ^ t[13][(w0 >> 16) & 0xff] ^ t[12][w0 >> 24] ^ t[11][w1 & 0xff] ^
          t[10][(w1 >> 8) & 0xff] ^ t[9][(w1 >> 16) & 0xff] ^ t[8][w1 >> 24] ^ t[7][w2 & 0xff] ^
          t[6][(w2 >> 8) & 0xff] ^ t[5][(w2 >> 16) & 0xff] ^ t[4][w2 >> 24] ^ t[3][w3 & 0xff] ^ t[2][(w3 >> 8) & 0xff] ^
          t[1][(w3 >> 16) & 0xff] ^ t[0][w3 >> 24];
    data += 16;
    size -= 16;
  }
  while (size--) crc = (crc >> 8) ^ CRC32_TABLE[(crc ^ *data++) & 0xff];
  *state = crc;
}

void crc32_final(uint32_t *state) { *state = ~*state; }

std::string crc32_digest_str(uint32_t crc) {
  uint8_t bytes[4] = {(uint8_t)(crc >> 24), (uint8_t)(crc >> 16), (uint8_t)(crc >> 8), (uint8_t)crc};
  return hex_digest_str(bytes, sizeof(bytes));
}

}  // namespace kiv
