#ifndef MXF_ITEM_VALUES_H_
#define MXF_ITEM_VALUES_H_

#include <stdint.h>

#include "mxf/mxf_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Header metadata item values in their stored form: integers big-endian, identifiers as they
   are. Each function reads or writes the stored length of its type at `value`, which the
   caller has checked. */

#define MXF_VIDEO_LINE_MAP_EXTLEN 16

void mxf_get_uint8(const uint8_t *value, uint8_t *result);
void mxf_get_uint16(const uint8_t *value, uint16_t *result);
void mxf_get_uint32(const uint8_t *value, uint32_t *result);
void mxf_get_uint64(const uint8_t *value, uint64_t *result);
void mxf_get_int8(const uint8_t *value, int8_t *result);
void mxf_get_int16(const uint8_t *value, int16_t *result);
void mxf_get_int32(const uint8_t *value, int32_t *result);
void mxf_get_int64(const uint8_t *value, int64_t *result);
void mxf_get_version_type(const uint8_t *value, mxfVersionType *result);
void mxf_get_uuid(const uint8_t *value, mxfUUID *result);
void mxf_get_ul(const uint8_t *value, mxfUL *result);
void mxf_get_auid(const uint8_t *value, mxfAUID *result);
void mxf_get_umid(const uint8_t *value, mxfUMID *result);
void mxf_get_timestamp(const uint8_t *value, mxfTimestamp *result);
void mxf_get_length(const uint8_t *value, int64_t *result);
void mxf_get_rational(const uint8_t *value, mxfRational *result);
void mxf_get_position(const uint8_t *value, int64_t *result);
void mxf_get_boolean(const uint8_t *value, mxfBoolean *result);
void mxf_get_product_version(const uint8_t *value, mxfProductVersion *result);
void mxf_get_rgba_layout(const uint8_t *value, mxfRGBALayout *result);
void mxf_get_aes3_fixed_data(const uint8_t *value, mxfAES3FixedData *result);
void mxf_get_j2k_component_sizing(const uint8_t *value, mxfJ2KComponentSizing *result);
void mxf_get_color_primary(const uint8_t *value, mxfColorPrimary *result);
void mxf_get_three_color_primaries(const uint8_t *value, mxfThreeColorPrimaries *result);
void mxf_get_riff_chunk_id_type(const uint8_t *value, mxfRIFFChunkIDType *result);
/* The two line numbers after the 8-byte array header. */
void mxf_get_video_line_map(const uint8_t *value, mxfVideoLineMap *result);
/* The 8-byte header of an array or batch: element count, element length. */
void mxf_get_array_header(const uint8_t *value, uint32_t *arrayLen, uint32_t *arrayItemLen);

void mxf_set_uint8(uint8_t value, uint8_t *result);
void mxf_set_uint16(uint16_t value, uint8_t *result);
void mxf_set_uint32(uint32_t value, uint8_t *result);
void mxf_set_uint64(uint64_t value, uint8_t *result);
void mxf_set_int8(int8_t value, uint8_t *result);
void mxf_set_int16(int16_t value, uint8_t *result);
void mxf_set_int32(int32_t value, uint8_t *result);
void mxf_set_int64(int64_t value, uint8_t *result);
void mxf_set_version_type(mxfVersionType value, uint8_t *result);
void mxf_set_uuid(const mxfUUID *value, uint8_t *result);
void mxf_set_ul(const mxfUL *value, uint8_t *result);
void mxf_set_auid(const mxfAUID *value, uint8_t *result);
void mxf_set_umid(const mxfUMID *value, uint8_t *result);
void mxf_set_timestamp(const mxfTimestamp *value, uint8_t *result);
void mxf_set_length(int64_t value, uint8_t *result);
void mxf_set_rational(const mxfRational *value, uint8_t *result);
void mxf_set_position(int64_t value, uint8_t *result);
/* Any non-zero value is stored as 1. */
void mxf_set_boolean(mxfBoolean value, uint8_t *result);
void mxf_set_product_version(const mxfProductVersion *value, uint8_t *result);
void mxf_set_rgba_layout(const mxfRGBALayout *value, uint8_t *result);
void mxf_set_aes3_fixed_data(const mxfAES3FixedData *value, uint8_t *result);
void mxf_set_j2k_component_sizing(const mxfJ2KComponentSizing *value, uint8_t *result);
void mxf_set_color_primary(const mxfColorPrimary *value, uint8_t *result);
void mxf_set_three_color_primaries(const mxfThreeColorPrimaries *value, uint8_t *result);
void mxf_set_riff_chunk_id_type(const mxfRIFFChunkIDType *value, uint8_t *result);
/* The array header {2, 4}, then the two line numbers. */
void mxf_set_video_line_map(const mxfVideoLineMap *value, uint8_t *result);
void mxf_set_array_header(uint32_t arrayLen, uint32_t arrayElementLen, uint8_t *result);

/* J2K extended capabilities: Pcap, then one Ccap value per bit set in Pcap. The getter fails
   when `length` is not exactly 4 + 2 x the number of set bits; `result` is then untouched. */
int mxf_get_j2k_ext_capabilities(const uint8_t *value, uint16_t length, mxfJ2KExtendedCapabilities *result);
uint16_t mxf_get_external_j2k_ext_capabilities_size(const mxfJ2KExtendedCapabilities *value);
void mxf_set_j2k_ext_capabilities(const mxfJ2KExtendedCapabilities *value, uint8_t *result);

/* UTF-16 strings: one big-endian unit per mxfUTF16Char element (its low 16 bits), normally
   ending with a null unit. Sizes count characters including the null. */
uint16_t mxf_get_utf16string_size(const uint8_t *value, uint16_t valueLen);
/* Copies up to and including the first null unit, or every whole unit and a null. */
void mxf_get_utf16string(const uint8_t *value, uint16_t valueLen, mxfUTF16Char *result);
/* The stored length in bytes: 2 x (characters + 1), or 0xfffe without a null for strings of
   0x7fff characters or more. */
uint16_t mxf_get_external_utf16string_size(const mxfUTF16Char *value);
/* Fills exactly resultLen bytes: the string's units, its null unit while there is room, then
   zeros. */
void mxf_set_utf16string(const mxfUTF16Char *value, uint8_t *result, uint16_t resultLen);
/* Exactly 2 x size bytes (size at most 0x7fff). */
void mxf_set_fixed_size_utf16string(const mxfUTF16Char *value, uint16_t size, uint8_t *result);

/* UTF-8 and ISO 7 strings: the bytes, normally ending with a null byte. Sizes count bytes
   including the null; a 65535-byte value without a null has size 65536, hence 32 bits. */
uint32_t mxf_get_utf8string_size(const uint8_t *value, uint16_t valueLen);
void mxf_get_utf8string(const uint8_t *value, uint16_t valueLen, char *result);
/* strlen + 1, or 0xffff without a null for strings of 65535 bytes or more. */
uint16_t mxf_get_external_utf8string_size(const char *value);
void mxf_set_utf8string(const char *value, uint8_t *result, uint16_t resultLen);

uint32_t mxf_get_iso7string_size(const uint8_t *value, uint16_t valueLen);
void mxf_get_iso7string(const uint8_t *value, uint16_t valueLen, char *result);
uint16_t mxf_get_external_iso7string_size(const char *value);
void mxf_set_iso7string(const char *value, uint8_t *result, uint16_t resultLen);

#ifdef __cplusplus
}
#endif

#endif
