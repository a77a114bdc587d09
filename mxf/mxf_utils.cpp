/*
 * Provides comparisons of identifiers and rationals, UTF-16 and UTF-8 conversion, and small
 * wrappers over system and formatting calls. The identifier tests compare raw bytes, which works
 * because those structs consist solely of byte fields. Each string conversion runs twice over its
 * source: the first pass validates and measures everything, the second writes, so broken input is
 * refused before the destination is touched. The functions share no mutable state of their own.
 */
#include "mxf/mxf_utils.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "mxf/mxf_logging.h"

static const uint8_t g_ulPrefix[4] = {0x06, 0x0e, 0x2b, 0x34};

int mxf_equals_key(const mxfKey *keyA, const mxfKey *keyB) { return memcmp(keyA, keyB, sizeof(mxfKey)) == 0; }

int mxf_equals_key_prefix(const mxfKey *keyA, const mxfKey *keyB, size_t cmpLen) {
  // The length counts bytes from the start and must not exceed 16; a length of 0 makes any two
  // keys equal.
  return memcmp(keyA, keyB, cmpLen) == 0;
}

int mxf_equals_key_mod_regver(const mxfKey *keyA, const mxfKey *keyB) {
  const uint8_t *a = (const uint8_t *)keyA;
  const uint8_t *b = (const uint8_t *)keyB;
  // Bytes 0 to 6 and 8 to 15 are compared, which leaves out just byte 7.
  return memcmp(a, b, 7) == 0 && memcmp(a + 8, b + 8, 8) == 0;
}

int mxf_equals_ul(const mxfUL *labelA, const mxfUL *labelB) { return memcmp(labelA, labelB, sizeof(mxfUL)) == 0; }

int mxf_equals_ul_mod_regver(const mxfUL *labelA, const mxfUL *labelB) {
  return mxf_equals_key_mod_regver(labelA, labelB);
}

int mxf_equals_uuid(const mxfUUID *uuidA, const mxfUUID *uuidB) { return memcmp(uuidA, uuidB, sizeof(mxfUUID)) == 0; }

int mxf_equals_uid(const mxfUID *uidA, const mxfUID *uidB) { return memcmp(uidA, uidB, sizeof(mxfUID)) == 0; }

int mxf_equals_umid(const mxfUMID *umidA, const mxfUMID *umidB) { return memcmp(umidA, umidB, sizeof(mxfUMID)) == 0; }

int mxf_equals_ext_umid(const mxfExtendedUMID *umidA, const mxfExtendedUMID *umidB) {
  return memcmp(umidA, umidB, sizeof(mxfExtendedUMID)) == 0;
}

int mxf_equals_rgba_layout(const mxfRGBALayout *layoutA, const mxfRGBALayout *layoutB) {
  for (int i = 0; i < 8; i++) {
    const mxfRGBALayoutComponent *a = &layoutA->components[i];
    const mxfRGBALayoutComponent *b = &layoutB->components[i];
    // The depth beside a terminating code and all later components are ignored, so leftover bytes
    // there do not make two layouts differ.
    if (a->code == 0) return b->code == 0;
    if (a->code != b->code || a->depth != b->depth) return 0;
  }
  return 1;
}

int mxf_equals_rational_value(const mxfRational *rationalA, const mxfRational *rationalB) {
  // Zero is settled first because the cross products cannot tell it apart when a denominator is
  // also 0: 0/0 against 5/3 would give 0 * 3 == 5 * 0 and count as equal.
  if (rationalA->numerator == 0 || rationalB->numerator == 0)
    return rationalA->numerator == 0 && rationalB->numerator == 0;
  // The casts widen before multiplying; two 32-bit factors always fit in 64 bits. For 48000/1 and
  // 96000/2 both products are 96000.
  return (int64_t)rationalA->numerator * rationalB->denominator ==
         (int64_t)rationalB->numerator * rationalA->denominator;
}

int mxf_equals_rational_fields(const mxfRational *rationalA, const mxfRational *rationalB) {
  return rationalA->numerator == rationalB->numerator && rationalA->denominator == rationalB->denominator;
}

int mxf_is_ul(const mxfUID *id) { return memcmp(id, g_ulPrefix, sizeof(g_ulPrefix)) == 0; }

int mxf_is_swapped_ul(const mxfUID *id) { return memcmp((const uint8_t *)id + 8, g_ulPrefix, sizeof(g_ulPrefix)) == 0; }

void mxf_swap_uid(mxfUID *dest, const mxfUID *source) {
  // The temporary copy lets dest and source be the same identifier; writing directly would
  // overwrite the first half before it was read.
  uint8_t bytes[16];
  memcpy(bytes, (const uint8_t *)source + 8, 8);
  memcpy(bytes + 8, source, 8);
  memcpy(dest, bytes, 16);
}

void mxf_extract_umid_material_number(mxfUUID *materialNumber, const mxfUMID *umid) {
  memcpy(materialNumber, (const uint8_t *)umid + 16, 16);
}

/* Reads the character at u16Str[*index]: its code point and UTF-8 size, or 0 when the units do
   not form a character. */
static int read_utf16_char(const mxfUTF16Char *u16Str, size_t *index, uint32_t *codePoint) {
  uint32_t c = (uint32_t)u16Str[*index];
  // The cast to unsigned also turns a negative wchar_t into a large value, so it is refused here.
  if (c > 0xFFFF) return 0;
  if (c < 0xD800 || c > 0xDFFF) {
    *codePoint = c;
    (*index)++;
    return c < 0x80 ? 1 : (c < 0x800 ? 2 : 3);
  }
  // A low surrogate cannot come first. After a high one, the next element exists at least as the
  // terminator, and 0 fails the range test below. The pair D83D DE00 contributes 0x3D and 0x200,
  // giving 0x10000 + 0xF400 + 0x200 = 0x1F600.
  if (c > 0xDBFF) return 0;
  uint32_t low = (uint32_t)u16Str[*index + 1];
  if (low < 0xDC00 || low > 0xDFFF) return 0;
  *codePoint = 0x10000 + (((c & 0x3FF) << 10) | (low & 0x3FF));
  *index += 2;
  return 4;
}

size_t mxf_utf16_to_utf8(char *u8Str, const mxfUTF16Char *u16Str, size_t u8Size) {
  if (!u16Str) return (size_t)-1;

  size_t total = 0;
  size_t index = 0;
  uint32_t codePoint;
  // This pass must reach the terminator without an error, because the writing pass does not test
  // for a 0 size, on which the index would not move.
  while (u16Str[index] != 0) {
    int n = read_utf16_char(u16Str, &index, &codePoint);
    if (n == 0) return (size_t)-1;
    total += (size_t)n;
  }
  if (!u8Str) return total;

  size_t written = 0;
  index = 0;
  while (u16Str[index] != 0) {
    // A result equal to u8Size means that the buffer is full and has no terminator. A caller who
    // needs one must pass at least the measured length plus 1.
    if (written >= u8Size) return written;
    int n = read_utf16_char(u16Str, &index, &codePoint);
    // A character is never split. With 2 bytes for "a" followed by U+00E9, "a" is written, the
    // 2-byte character would end at 3, and so byte 1 becomes 0 and the result is 1.
    if (written + (size_t)n > u8Size) {
      u8Str[written] = 0;
      return written;
    }
    uint8_t *out = (uint8_t *)u8Str + written;
    switch (n) {
      case 1:
        out[0] = (uint8_t)codePoint;
        break;
      case 2:
        // The lead byte takes the bits above the low six: U+00E9 gives C0 | 3 = C3, then 80 | 29 =
        // A9 in hexadecimal.
        out[0] = (uint8_t)(0xC0 | (codePoint >> 6));
        out[1] = (uint8_t)(0x80 | (codePoint & 0x3F));
        break;
      case 3:
        out[0] = (uint8_t)(0xE0 | (codePoint >> 12));
        out[1] = (uint8_t)(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = (uint8_t)(0x80 | (codePoint & 0x3F));
        break;
      default:
        out[0] = (uint8_t)(0xF0 | (codePoint >> 18));
        out[1] = (uint8_t)(0x80 | ((codePoint >> 12) & 0x3F));
        out[2] = (uint8_t)(0x80 | ((codePoint >> 6) & 0x3F));
        out[3] = (uint8_t)(0x80 | (codePoint & 0x3F));
        break;
    }
    written += (size_t)n;
  }
  if (written < u8Size) u8Str[written] = 0;
  return written;
}

/* Reads the character at u8Str[*index]: its code point and the UTF-16 units it takes, or 0 for
   a broken byte pattern. Surrogate code points, code points above U+10FFFF and 4-byte forms
   below U+10000 are refused because they cannot become valid UTF-16. Other overlong forms are
   accepted. */
static int read_utf8_char(const uint8_t *u8Str, size_t *index, uint32_t *codePoint) {
  const uint8_t *p = u8Str + *index;
  uint32_t c;
  int count;
  if (p[0] < 0x80) {
    c = p[0];
    count = 0;
  } else if ((p[0] & 0xE0) == 0xC0) {
    c = p[0] & 0x1F;
    count = 1;
  } else if ((p[0] & 0xF0) == 0xE0) {
    c = p[0] & 0x0F;
    count = 2;
  } else if ((p[0] & 0xF8) == 0xF0) {
    c = p[0] & 0x07;
    count = 3;
  } else {
    // A continuation byte with no lead byte, or a byte from F8 upwards, cannot start a character.
    return 0;
  }
  /* A 0 byte is no continuation byte, so this never reads past the terminator. */
  for (int i = 1; i <= count; i++) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    // Each continuation byte appends six bits: C3 A9 starts with 3 and becomes (3 << 6) | 0x29 =
    // 0xE9.
    c = (c << 6) | (p[i] & 0x3F);
  }
  if (c >= 0xD800 && c <= 0xDFFF) return 0;
  if (count == 3 && (c < 0x10000 || c > 0x10FFFF)) return 0;
  *codePoint = c;
  *index += (size_t)count + 1;
  return count == 3 ? 2 : 1;
}

size_t mxf_utf8_to_utf16(mxfUTF16Char *u16Str, const char *u8Str, size_t u16Size) {
  if (!u8Str) return (size_t)-1;

  const uint8_t *bytes = (const uint8_t *)u8Str;
  size_t total = 0;
  size_t index = 0;
  uint32_t codePoint;
  while (bytes[index] != 0) {
    int n = read_utf8_char(bytes, &index, &codePoint);
    if (n == 0) return (size_t)-1;
    total += (size_t)n;
  }
  if (!u16Str) return total;

  size_t written = 0;
  index = 0;
  while (bytes[index] != 0) {
    if (written >= u16Size) return written;
    int n = read_utf8_char(bytes, &index, &codePoint);
    // Only a surrogate pair with a single element left gets here; that element takes the
    // terminator instead of half a pair.
    if (written + (size_t)n > u16Size) {
      u16Str[written] = 0;
      return written;
    }
    if (n == 1) {
      u16Str[written] = (mxfUTF16Char)codePoint;
    } else {
      // For 0x1F600 the offset 0xF600 gives D83D from its upper bits and DE00 from its low ten.
      // The low half needs no subtraction, as 0x10000 has none of those bits set.
      u16Str[written] = (mxfUTF16Char)(0xD800 + ((codePoint - 0x10000) >> 10));
      u16Str[written + 1] = (mxfUTF16Char)(0xDC00 + (codePoint & 0x3FF));
    }
    written += (size_t)n;
  }
  if (written < u16Size) u16Str[written] = 0;
  return written;
}

uint32_t mxf_get_system_page_size(void) {
  // sysconf can return -1 without setting errno, so it is cleared to keep an older error out of
  // the warning.
  errno = 0;
  long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0 || pageSize > (long)UINT32_MAX) {
    char errorBuf[128];
    mxf_log_warn("Failed to get system page size using sysconf(__SC_PAGESIZE): %s. Defaulting to %u\n",
                 mxf_strerror(errno, errorBuf, sizeof(errorBuf)), 8192u);
    return 8192;
  }
  return (uint32_t)pageSize;
}

int mxf_vsnprintf(char *buffer, size_t size, const char *format, va_list args) {
  // As in the standard, a result of size or more means the text was cut. The argument list is used
  // up by this call, so a caller needing it again must copy it first.
  int result = vsnprintf(buffer, size, format, args);
  if (result < 0 && size > 0) buffer[0] = 0;
  return result;
}

int mxf_snprintf(char *buffer, size_t size, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int result = mxf_vsnprintf(buffer, size, format, args);
  va_end(args);
  return result;
}

char *mxf_strerror(int errnum, char *buf, size_t size) {
  mxf_snprintf(buf, size, "error code %d", errnum);
  return buf;
}
