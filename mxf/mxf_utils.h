#ifndef MXF_UTILS_H_
#define MXF_UTILS_H_

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "mxf/mxf_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Equality tests over identifiers: 1 when equal, 0 otherwise. */
int mxf_equals_key(const mxfKey *keyA, const mxfKey *keyB);
int mxf_equals_key_prefix(const mxfKey *keyA, const mxfKey *keyB, size_t cmpLen);
/* Byte 7, the registry version, is ignored. */
int mxf_equals_key_mod_regver(const mxfKey *keyA, const mxfKey *keyB);
int mxf_equals_ul(const mxfUL *labelA, const mxfUL *labelB);
int mxf_equals_ul_mod_regver(const mxfUL *labelA, const mxfUL *labelB);
int mxf_equals_uuid(const mxfUUID *uuidA, const mxfUUID *uuidB);
int mxf_equals_uid(const mxfUID *uidA, const mxfUID *uidB);
int mxf_equals_umid(const mxfUMID *umidA, const mxfUMID *umidB);
int mxf_equals_ext_umid(const mxfExtendedUMID *umidA, const mxfExtendedUMID *umidB);
/* Component by component up to the first code 0 of layoutA, where layoutB must end too. */
int mxf_equals_rgba_layout(const mxfRGBALayout *layoutA, const mxfRGBALayout *layoutB);
/* Equal as numbers: any two zero numerators are equal, otherwise the cross products decide (in
   64 bits), so 1/2 equals 2/4. */
int mxf_equals_rational_value(const mxfRational *rationalA, const mxfRational *rationalB);
/* Written alike: the same numerator and the same denominator, so 1/2 differs from 2/4. */
int mxf_equals_rational_fields(const mxfRational *rationalA, const mxfRational *rationalB);

/* Bytes 0 to 3 are 06 0e 2b 34. */
int mxf_is_ul(const mxfUID *id);
/* Bytes 8 to 11 are 06 0e 2b 34: a label stored with its halves swapped. */
int mxf_is_swapped_ul(const mxfUID *id);

/* Writes bytes 8 to 15 of source, then bytes 0 to 7 (label form to AUID form and back). */
void mxf_swap_uid(mxfUID *dest, const mxfUID *source);
/* Bytes 16 to 31 of the UMID. */
void mxf_extract_umid_material_number(mxfUUID *materialNumber, const mxfUMID *umid);

/* UTF-16 (one code unit per element, 0-terminated) to UTF-8 in a buffer of u8Size bytes. With
   a null destination the result is the UTF-8 length without the terminator. The conversion
   stops before a character that does not fit, leaving a 0 there; a terminator follows the last
   character when there is room. Returns the bytes written without the terminator, or
   (size_t)-1 for a null source, a broken surrogate pair or an element above 0xFFFF. */
size_t mxf_utf16_to_utf8(char *u8Str, const mxfUTF16Char *u16Str, size_t u8Size);
/* UTF-8 to UTF-16 in a buffer of u16Size elements, in the same way. Returns (size_t)-1 for a
   null source, a broken byte pattern, an encoded surrogate or a code point above U+10FFFF. */
size_t mxf_utf8_to_utf16(mxfUTF16Char *u16Str, const char *u8Str, size_t u16Size);

uint32_t mxf_get_system_page_size(void);

/* As the standard functions; when formatting fails a non-empty buffer holds an empty string. */
int mxf_snprintf(char *buffer, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
int mxf_vsnprintf(char *buffer, size_t size, const char *format, va_list args);

/* Writes "error code <errnum>" (never the system's own text) and returns the buffer. */
char *mxf_strerror(int errnum, char *buf, size_t size);

#ifdef __cplusplus
}
#endif

#endif
