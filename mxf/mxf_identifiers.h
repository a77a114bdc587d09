#ifndef MXF_IDENTIFIERS_H_
#define MXF_IDENTIFIERS_H_

#include "mxf/mxf_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Replaceable hooks for new identifiers and the current time. The regression-test forms make
   two runs write identical bytes. */
extern void (*mxf_generate_uuid)(mxfUUID *uuid);
extern void (*mxf_get_timestamp_now)(mxfTimestamp *now);
extern void (*mxf_generate_umid)(mxfUMID *umid);
extern void (*mxf_generate_key)(mxfKey *key);

/* A random UUID from the operating system. */
void mxf_default_generate_uuid(mxfUUID *uuid);
/* The current time in UTC, milliseconds in units of 4. */
void mxf_default_get_timestamp_now(mxfTimestamp *now);
/* The UMID label of UUID-based UMIDs, then a UUID from the hook as material number. */
void mxf_default_generate_umid(mxfUMID *umid);
/* A UUID from the hook with its halves swapped. */
void mxf_default_generate_key(mxfKey *key);

/* Counters from 1 in the last four bytes, and an all-zero time. */
void mxf_regtest_generate_uuid(mxfUUID *uuid);
void mxf_regtest_get_timestamp_now(mxfTimestamp *now);
void mxf_regtest_generate_umid(mxfUMID *umid);
void mxf_regtest_generate_key(mxfKey *key);

/* Points every identifier, clock, version, platform and source-control hook at its
   regression-test form, for the rest of the process. */
void mxf_set_regtest_funcs(void);

/* The first 16 bytes are those that mxf_default_generate_umid writes. */
int mxf_is_simple_idau_umid(const mxfUMID *umid);

/* Sixteen lower-case hexadecimal pairs separated by blanks: 47 characters and a 0, so the
   buffer holds at least 48 bytes. */
void mxf_sprint_key(char *str, const mxfKey *key);
void mxf_sprint_label(char *str, const mxfUL *label);
/* 32 pairs: 95 characters and a 0, at least 96 bytes. */
void mxf_sprint_umid(char *str, const mxfUMID *umid);
/* "K = <pairs>\n" and "UMID = <pairs>\n" on standard output. */
void mxf_print_key(const mxfKey *key);
void mxf_print_label(const mxfUL *label);
void mxf_print_umid(const mxfUMID *umid);

#ifdef __cplusplus
}
#endif

#endif
