#include "mxf/mxf_item_values.h"

#include <string.h>

#include "mxf/mxf_check.h"

static uint64_t get_be(const uint8_t *value, int size) {
  uint64_t result = 0;
  for (int i = 0; i < size; i++) result = (result << 8) | value[i];
  return result;
}

static void set_be(uint64_t value, int size, uint8_t *result) {
  for (int i = size - 1; i >= 0; i--) {
    result[i] = (uint8_t)value;
    value >>= 8;
  }
}

void mxf_get_uint8(const uint8_t *value, uint8_t *result) { *result = value[0]; }
void mxf_get_uint16(const uint8_t *value, uint16_t *result) { *result = (uint16_t)get_be(value, 2); }
void mxf_get_uint32(const uint8_t *value, uint32_t *result) { *result = (uint32_t)get_be(value, 4); }
void mxf_get_uint64(const uint8_t *value, uint64_t *result) { *result = get_be(value, 8); }
void mxf_get_int8(const uint8_t *value, int8_t *result) { *result = (int8_t)value[0]; }
void mxf_get_int16(const uint8_t *value, int16_t *result) { *result = (int16_t)get_be(value, 2); }
void mxf_get_int32(const uint8_t *value, int32_t *result) { *result = (int32_t)get_be(value, 4); }
void mxf_get_int64(const uint8_t *value, int64_t *result) { *result = (int64_t)get_be(value, 8); }
void mxf_get_version_type(const uint8_t *value, mxfVersionType *result) { mxf_get_uint16(value, result); }
void mxf_get_uuid(const uint8_t *value, mxfUUID *result) { memcpy(result, value, mxfUUID_extlen); }
void mxf_get_ul(const uint8_t *value, mxfUL *result) { memcpy(result, value, mxfUL_extlen); }
void mxf_get_auid(const uint8_t *value, mxfAUID *result) { memcpy(result, value, mxfAUID_extlen); }
void mxf_get_umid(const uint8_t *value, mxfUMID *result) { memcpy(result, value, mxfUMID_extlen); }

void mxf_get_timestamp(const uint8_t *value, mxfTimestamp *result) {
  result->year = (int16_t)get_be(value, 2);
  result->month = value[2];
  result->day = value[3];
  result->hour = value[4];
  result->min = value[5];
  result->sec = value[6];
  result->qmsec = value[7];
}

void mxf_get_length(const uint8_t *value, int64_t *result) { mxf_get_int64(value, result); }

void mxf_get_rational(const uint8_t *value, mxfRational *result) {
  mxf_get_int32(value, &result->numerator);
  mxf_get_int32(value + 4, &result->denominator);
}

void mxf_get_position(const uint8_t *value, int64_t *result) { mxf_get_int64(value, result); }
void mxf_get_boolean(const uint8_t *value, mxfBoolean *result) { *result = value[0]; }

void mxf_get_product_version(const uint8_t *value, mxfProductVersion *result) {
  mxf_get_uint16(value, &result->major);
  mxf_get_uint16(value + 2, &result->minor);
  mxf_get_uint16(value + 4, &result->patch);
  mxf_get_uint16(value + 6, &result->build);
  mxf_get_uint16(value + 8, &result->release);
}

void mxf_get_rgba_layout(const uint8_t *value, mxfRGBALayout *result) {
  for (int i = 0; i < 8; i++) {
    result->components[i].code = value[2 * i];
    result->components[i].depth = value[2 * i + 1];
  }
}

void mxf_get_aes3_fixed_data(const uint8_t *value, mxfAES3FixedData *result) {
  memcpy(result->bytes, value, mxfAES3FixedData_extlen);
}

void mxf_get_j2k_component_sizing(const uint8_t *value, mxfJ2KComponentSizing *result) {
  result->Ssiz = value[0];
  result->XRsiz = value[1];
  result->YRsiz = value[2];
}

void mxf_get_color_primary(const uint8_t *value, mxfColorPrimary *result) {
  mxf_get_uint16(value, &result->x);
  mxf_get_uint16(value + 2, &result->y);
}

void mxf_get_three_color_primaries(const uint8_t *value, mxfThreeColorPrimaries *result) {
  for (int i = 0; i < 3; i++) mxf_get_color_primary(value + mxfColorPrimary_extlen * i, &result->primaries[i]);
}

/* The identifier's characters in file order: no byte swap. */
void mxf_get_riff_chunk_id_type(const uint8_t *value, mxfRIFFChunkIDType *result) {
  memcpy(result->id, value, mxfRIFFChunkIDType_extlen);
}

void mxf_get_video_line_map(const uint8_t *value, mxfVideoLineMap *result) {
  mxf_get_int32(value + 8, &result->first);
  mxf_get_int32(value + 12, &result->second);
}

void mxf_get_array_header(const uint8_t *value, uint32_t *arrayLen, uint32_t *arrayItemLen) {
  mxf_get_uint32(value, arrayLen);
  mxf_get_uint32(value + 4, arrayItemLen);
}

void mxf_set_uint8(uint8_t value, uint8_t *result) { result[0] = value; }
void mxf_set_uint16(uint16_t value, uint8_t *result) { set_be(value, 2, result); }
void mxf_set_uint32(uint32_t value, uint8_t *result) { set_be(value, 4, result); }
void mxf_set_uint64(uint64_t value, uint8_t *result) { set_be(value, 8, result); }
void mxf_set_int8(int8_t value, uint8_t *result) { result[0] = (uint8_t)value; }
void mxf_set_int16(int16_t value, uint8_t *result) { set_be((uint16_t)value, 2, result); }
void mxf_set_int32(int32_t value, uint8_t *result) { set_be((uint32_t)value, 4, result); }
void mxf_set_int64(int64_t value, uint8_t *result) { set_be((uint64_t)value, 8, result); }
void mxf_set_version_type(mxfVersionType value, uint8_t *result) { mxf_set_uint16(value, result); }
void mxf_set_uuid(const mxfUUID *value, uint8_t *result) { memcpy(result, value, mxfUUID_extlen); }
void mxf_set_ul(const mxfUL *value, uint8_t *result) { memcpy(result, value, mxfUL_extlen); }
void mxf_set_auid(const mxfAUID *value, uint8_t *result) { memcpy(result, value, mxfAUID_extlen); }
void mxf_set_umid(const mxfUMID *value, uint8_t *result) { memcpy(result, value, mxfUMID_extlen); }

void mxf_set_timestamp(const mxfTimestamp *value, uint8_t *result) {
  mxf_set_uint16((uint16_t)value->year, result);
  result[2] = value->month;
  result[3] = value->day;
  result[4] = value->hour;
  result[5] = value->min;
  result[6] = value->sec;
  result[7] = value->qmsec;
}

void mxf_set_length(int64_t value, uint8_t *result) { mxf_set_int64(value, result); }

void mxf_set_rational(const mxfRational *value, uint8_t *result) {
  mxf_set_int32(value->numerator, result);
  mxf_set_int32(value->denominator, result + 4);
}

void mxf_set_position(int64_t value, uint8_t *result) { mxf_set_int64(value, result); }
void mxf_set_boolean(mxfBoolean value, uint8_t *result) { result[0] = value ? 1 : 0; }

void mxf_set_product_version(const mxfProductVersion *value, uint8_t *result) {
  mxf_set_uint16(value->major, result);
  mxf_set_uint16(value->minor, result + 2);
  mxf_set_uint16(value->patch, result + 4);
  mxf_set_uint16(value->build, result + 6);
  mxf_set_uint16(value->release, result + 8);
}

void mxf_set_rgba_layout(const mxfRGBALayout *value, uint8_t *result) {
  for (int i = 0; i < 8; i++) {
    result[2 * i] = value->components[i].code;
    result[2 * i + 1] = value->components[i].depth;
  }
}

void mxf_set_aes3_fixed_data(const mxfAES3FixedData *value, uint8_t *result) {
  memcpy(result, value->bytes, mxfAES3FixedData_extlen);
}

void mxf_set_j2k_component_sizing(const mxfJ2KComponentSizing *value, uint8_t *result) {
  result[0] = value->Ssiz;
  result[1] = value->XRsiz;
  result[2] = value->YRsiz;
}

void mxf_set_color_primary(const mxfColorPrimary *value, uint8_t *result) {
  mxf_set_uint16(value->x, result);
  mxf_set_uint16(value->y, result + 2);
}

void mxf_set_three_color_primaries(const mxfThreeColorPrimaries *value, uint8_t *result) {
  for (int i = 0; i < 3; i++) mxf_set_color_primary(&value->primaries[i], result + mxfColorPrimary_extlen * i);
}

void mxf_set_riff_chunk_id_type(const mxfRIFFChunkIDType *value, uint8_t *result) {
  memcpy(result, value->id, mxfRIFFChunkIDType_extlen);
}

void mxf_set_video_line_map(const mxfVideoLineMap *value, uint8_t *result) {
  mxf_set_array_header(2, 4, result);
  mxf_set_int32(value->first, result + 8);
  mxf_set_int32(value->second, result + 12);
}

void mxf_set_array_header(uint32_t arrayLen, uint32_t arrayElementLen, uint8_t *result) {
  mxf_set_uint32(arrayLen, result);
  mxf_set_uint32(arrayElementLen, result + 4);
}

/* J2K extended capabilities ---------------------------------------------------------------------- */

static int count_set_bits(int32_t pcap) {
  uint32_t bits = (uint32_t)pcap;
  int count = 0;
  for (; bits; bits &= bits - 1) count++;
  return count;
}

int mxf_get_j2k_ext_capabilities(const uint8_t *value, uint16_t length, mxfJ2KExtendedCapabilities *result) {
  mxfJ2KExtendedCapabilities caps;
  memset(&caps, 0, sizeof(caps));

  MXF_CHECK_RETURN(length >= 4);
  mxf_get_int32(value, &caps.Pcap);
  uint32_t rem_len = length - 4U;
  const uint8_t *ccap = value + 4;
  int index = 0;
  for (int bit = 0; bit < 32; bit++) {
    if (!((uint32_t)caps.Pcap & (1U << bit))) continue;
    MXF_CHECK_RETURN(rem_len >= 2);
    mxf_get_uint16(ccap, &caps.Ccap[index++]);
    ccap += 2;
    rem_len -= 2;
  }
  MXF_CHECK_RETURN(rem_len == 0);

  *result = caps;
  return 1;
}

uint16_t mxf_get_external_j2k_ext_capabilities_size(const mxfJ2KExtendedCapabilities *value) {
  return (uint16_t)(4 + 2 * count_set_bits(value->Pcap));
}

void mxf_set_j2k_ext_capabilities(const mxfJ2KExtendedCapabilities *value, uint8_t *result) {
  mxf_set_int32(value->Pcap, result);
  int count = count_set_bits(value->Pcap);
  for (int i = 0; i < count; i++) mxf_set_uint16(value->Ccap[i], result + 4 + 2 * i);
}

/* Strings ------------------------------------------------------------------------------------------ */

#define MAX_UTF16_STORED_CHARS 0x7fff
#define MAX_BYTE_STRING_STORED_LEN 0xffff

uint16_t mxf_get_utf16string_size(const uint8_t *value, uint16_t valueLen) {
  uint16_t units = valueLen / 2; /* an odd last byte is no unit */
  for (uint16_t i = 0; i < units; i++) {
    if (value[2 * i] == 0 && value[2 * i + 1] == 0) return (uint16_t)(i + 1);
  }
  return (uint16_t)(units + 1);
}

void mxf_get_utf16string(const uint8_t *value, uint16_t valueLen, mxfUTF16Char *result) {
  uint16_t units = valueLen / 2;
  for (uint16_t i = 0; i < units; i++) {
    uint16_t unit;
    mxf_get_uint16(value + 2 * i, &unit);
    result[i] = (mxfUTF16Char)unit;
    if (unit == 0) return;
  }
  result[units] = 0;
}

uint16_t mxf_get_external_utf16string_size(const mxfUTF16Char *value) {
  size_t chars = 0;
  while (value[chars] != 0 && chars < MAX_UTF16_STORED_CHARS) chars++;
  if (chars >= MAX_UTF16_STORED_CHARS) return (uint16_t)(2 * MAX_UTF16_STORED_CHARS);
  return (uint16_t)(2 * (chars + 1));
}

void mxf_set_utf16string(const mxfUTF16Char *value, uint8_t *result, uint16_t resultLen) {
  uint16_t units = resultLen / 2;
  int ended = 0;
  for (uint16_t i = 0; i < units; i++) {
    uint16_t unit = 0;
    if (!ended) {
      unit = (uint16_t)(value[i] & 0xffff);
      ended = value[i] == 0;
    }
    mxf_set_uint16(unit, result + 2 * i);
  }
  if (resultLen & 1) result[resultLen - 1] = 0;
}

void mxf_set_fixed_size_utf16string(const mxfUTF16Char *value, uint16_t size, uint8_t *result) {
  mxf_set_utf16string(value, result, (uint16_t)(2 * size));
}

uint32_t mxf_get_utf8string_size(const uint8_t *value, uint16_t valueLen) {
  if (valueLen == 0) return 1; /* an item without a value has no bytes to look at */
  const void *null = memchr(value, 0, valueLen);
  if (null) return (uint32_t)(static_cast<const uint8_t *>(null) - value) + 1;
  return (uint32_t)valueLen + 1;
}

void mxf_get_utf8string(const uint8_t *value, uint16_t valueLen, char *result) {
  uint32_t size = mxf_get_utf8string_size(value, valueLen);
  if (size > 1) memcpy(result, value, size - 1);
  result[size - 1] = 0;
}

uint16_t mxf_get_external_utf8string_size(const char *value) {
  size_t len = strnlen(value, MAX_BYTE_STRING_STORED_LEN);
  if (len >= MAX_BYTE_STRING_STORED_LEN) return MAX_BYTE_STRING_STORED_LEN;
  return (uint16_t)(len + 1);
}

void mxf_set_utf8string(const char *value, uint8_t *result, uint16_t resultLen) {
  size_t len = strnlen(value, resultLen);
  memcpy(result, value, len);
  memset(result + len, 0, resultLen - len);
}

uint32_t mxf_get_iso7string_size(const uint8_t *value, uint16_t valueLen) {
  return mxf_get_utf8string_size(value, valueLen);
}

void mxf_get_iso7string(const uint8_t *value, uint16_t valueLen, char *result) {
  mxf_get_utf8string(value, valueLen, result);
}

uint16_t mxf_get_external_iso7string_size(const char *value) { return mxf_get_external_utf8string_size(value); }

void mxf_set_iso7string(const char *value, uint8_t *result, uint16_t resultLen) {
  mxf_set_utf8string(value, result, resultLen);
}
