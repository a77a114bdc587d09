/*
 * Turns the raw bytes of a NAL unit into payload bits, integers and Exp-Golomb values. The
 * fixed-length and Exp-Golomb readers all come down to GetRBSPBits, which steps over emulation
 * prevention bytes so that the others need not know of them. The position lives in the base class
 * and is stored back only after a full read, and the composite readers put it back before they
 * throw. SkipRBSPBytes differs: when data runs short it leaves the position at the end.
 */
#include "src/essence_parser/AVCGetBitBuffer.h"

#include "src/common/KIVException.h"
#include "src/common/Logging.h"

using namespace kiv;

AVCGetBitBuffer::AVCGetBitBuffer(const uint8_t *data, uint32_t size) : GetBitBuffer(data, size), mBytes(data) {}

bool AVCGetBitBuffer::IsEmulationPreventionByte(uint32_t pos) const {
  // An emulation prevention byte is never 0x00 itself, so the two zeros before it are always
  // payload and no state from earlier bytes is needed.
  return pos >= 2 && mBytes[pos] == 0x03 && mBytes[pos - 1] == 0x00 && mBytes[pos - 2] == 0x00;
}

void AVCGetBitBuffer::GetRBSPBits(uint8_t num_bits, uint64_t *value) {
  if (num_bits > 64) throw BitReadError();

  uint64_t bit_pos = GetBitPos();
  uint64_t bit_size = GetBitSize();
  uint64_t result = 0;
  unsigned remaining = num_bits;
  while (remaining > 0) {
    // Throwing here leaves the stored position and *value untouched, since the loop works on local
    // copies.
    if (bit_pos >= bit_size) throw BitReadError();
    uint32_t byte_pos = (uint32_t)(bit_pos >> 3);
    unsigned used = (unsigned)(bit_pos & 7);
    // Only a byte boundary needs the test, since a position inside a byte means that byte was
    // already taken as payload. Reading 24 bits of 00 00 03 01 gives 0x000001 and ends at raw bit
    // 32.
    if (used == 0 && IsEmulationPreventionByte(byte_pos)) {
      bit_pos += 8;
      continue;
    }
    unsigned avail = 8 - used;
    unsigned take = remaining < avail ? remaining : avail;
    result = (result << take) | ((mBytes[byte_pos] >> (avail - take)) & ((1u << take) - 1));
    remaining -= take;
    bit_pos += take;
  }
  SetBitPos(bit_pos);
  *value = result;
}

void AVCGetBitBuffer::GetU(uint8_t num_bits, uint8_t *value) {
  if (num_bits > 8) throw BitReadError();
  uint64_t u;
  GetRBSPBits(num_bits, &u);
  *value = (uint8_t)u;
}

void AVCGetBitBuffer::GetU(uint8_t num_bits, bool *value) {
  uint64_t u;
  GetRBSPBits(num_bits, &u);
  *value = u != 0;
}

void AVCGetBitBuffer::GetII(uint8_t num_bits, int64_t *value) {
  uint64_t u;
  GetRBSPBits(num_bits, &u);
  // Sign extension: the 4 bits 1110 are 14, and setting all bits from bit 4 up makes it -2. Widths
  // 0 and 64 are kept out because the shifts would be out of range.
  if (num_bits > 0 && num_bits < 64 && (u & (UINT64_C(1) << (num_bits - 1)))) u |= UINT64_MAX << num_bits;
  *value = (int64_t)u;
}

void AVCGetBitBuffer::GetUE(uint64_t *value) {
  uint64_t start = GetBitPos();
  try {
    uint8_t leading_zeros = 0;
    uint64_t bit;
    while (true) {
      GetRBSPBits(1, &bit);
      if (bit) break;
      // With 63 zeros the largest value is 2^64 - 2; one more would not fit 64 bits.
      if (leading_zeros == 63) {
        log_debug("Exp-Golumb size >= %d not supported\n", 63);
        throw BitReadError();
      }
      leading_zeros++;
    }
    // For 00101 there are two zeros, then the 1, then the bits 01: (4 - 1) + 1 = 4.
    uint64_t bits = 0;
    GetRBSPBits(leading_zeros, &bits);
    *value = ((UINT64_C(1) << leading_zeros) - 1) + bits;
  } catch (const BitReadError &) {
    SetBitPos(start);
    throw;
  }
}

void AVCGetBitBuffer::GetUE(uint8_t *value, uint8_t max) {
  uint64_t u;
  GetUE(&u, (uint64_t)max);
  *value = (uint8_t)u;
}

void AVCGetBitBuffer::GetUE(uint64_t *value, uint64_t max) {
  uint64_t start = GetBitPos();
  uint64_t u;
  GetUE(&u);
  if (u > max) {
    log_error("Exp-Golumb property value %llu exceeds maximum value %u\n", (unsigned long long)u, (unsigned)max);
    SetBitPos(start);
    throw BitReadError();
  }
  *value = u;
}

void AVCGetBitBuffer::GetSE(int64_t *value) {
  uint64_t k;
  // Odd codes are positive and even ones zero or negative: 3 gives 2, and 4 gives -2.
  GetUE(&k);
  // k is at most 2^64 - 2, so neither form overflows
  if (k & 1)
    *value = (int64_t)((k >> 1) + 1);
  else
    *value = -(int64_t)(k >> 1);
}

void AVCGetBitBuffer::GetSE(int32_t *value) {
  uint64_t start = GetBitPos();
  int64_t s;
  GetSE(&s);
  if (s < INT32_MIN || s > INT32_MAX) {
    log_debug("Exp-Golumb signed value %lld exceeds 32 bits\n", (long long)s);
    SetBitPos(start);
    throw BitReadError();
  }
  *value = (int32_t)s;
}

bool AVCGetBitBuffer::MoreRBSPData() {
  // The stop bit is the last 1 bit of the payload; an emulation prevention byte that ends the
  // NAL unit (after cabac_zero_words) is not payload.
  uint32_t last = GetSize();
  while (last > 0 && (mBytes[last - 1] == 0x00 || IsEmulationPreventionByte(last - 1))) last--;
  if (last == 0) return false;
  uint8_t last_byte = mBytes[last - 1];
  unsigned trailing_zeros = 0;
  while (!(last_byte & (1u << trailing_zeros))) trailing_zeros++;
  // Bits count from the most significant: a last byte of 0x68 has three trailing zeros, so its
  // stop bit is bit 4 of that byte.
  uint64_t stop_bit_pos = (uint64_t)(last - 1) * 8 + (7 - trailing_zeros);

  uint64_t bit_pos = GetBitPos();
  while (bit_pos < stop_bit_pos) {
    uint32_t byte_pos = (uint32_t)(bit_pos >> 3);
    if ((bit_pos & 7) == 0 && IsEmulationPreventionByte(byte_pos)) {
      bit_pos += 8;
      continue;
    }
    uint64_t byte_end = (uint64_t)(byte_pos + 1) * 8;
    uint64_t end = stop_bit_pos < byte_end ? stop_bit_pos : byte_end;
    unsigned first = (unsigned)(bit_pos & 7);
    unsigned count = (unsigned)(end - bit_pos);
    // Selects count bits starting at bit first: first 2 and count 3 give 00111000.
    uint8_t mask = (uint8_t)(((1u << count) - 1) << (8 - first - count));
    if (mBytes[byte_pos] & mask) return true;
    bit_pos = end;
  }
  return false;
}

bool AVCGetBitBuffer::NextBits(uint8_t num_bits, uint64_t *value) {
  uint64_t start = GetBitPos();
  try {
    GetRBSPBits(num_bits, value);
  } catch (const BitReadError &) {
    SetBitPos(start);
    return false;
  }
  SetBitPos(start);
  return true;
}

void AVCGetBitBuffer::SkipRBSPBytes(uint32_t count) {
  // A fixed text that callers match: it names the bit position mBitPos.
  if (GetBitPos() & 7) throw_failure(__FILE__, __LINE__, "'%s' assertion failed", "(mBitPos & 7) == 0");
  if (count == 0) return;

  uint32_t size = GetSize();
  uint32_t pos = GetPos();
  uint32_t counted = 0;
  while (counted < count) {
    if (pos >= size) {
      SetPos(size);
      log_debug("Failed to skip %u RBSP bytes. Short by %u\n", count, count - counted);
      throw BitReadError();
    }
    // An emulation prevention byte right after the last counted byte is left in place; the next
    // read steps over it.
    if (!IsEmulationPreventionByte(pos)) counted++;
    pos++;
  }
  SetPos(pos);
}
