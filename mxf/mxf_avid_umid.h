#ifndef MXF_AVID_UMID_H_
#define MXF_AVID_UMID_H_

#include "mxf/mxf_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Hooks through which Avid package UMIDs are made; replaceable by programs. */
extern void (*mxf_generate_aafsdk_umid)(mxfUMID *umid);
extern void (*mxf_generate_old_aafsdk_umid)(mxfUMID *umid);

/* AAF-style UMIDs: a fixed label, the time in seconds and a tick count that grows with every
   call, and a fixed AAF tail. */
void mxf_default_generate_aafsdk_umid(mxfUMID *umid);
void mxf_default_generate_old_aafsdk_umid(mxfUMID *umid);

/* Deterministic forms: zero bytes with a counter (from 1) in bytes 28 to 31, one counter each. */
void mxf_regtest_generate_aafsdk_umid(mxfUMID *umid);
void mxf_regtest_generate_old_aafsdk_umid(mxfUMID *umid);

/* Points both hooks at the deterministic forms. */
void mxf_avid_set_regtest_funcs(void);

#ifdef __cplusplus
}
#endif

#endif
