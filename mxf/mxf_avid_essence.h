#ifndef MXF_AVID_ESSENCE_H_
#define MXF_AVID_ESSENCE_H_

#include "mxf/mxf_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Avid private essence element keys. The kind tests compare the first 13 bytes and byte 14 (the
   element type); bytes 13 and 15 are free. */
int mxf_avid_is_mjpeg_essence_element(const mxfKey *key);
int mxf_avid_is_dnxhd_essence_element(const mxfKey *key);
int mxf_avid_is_mpeg_essence_element(const mxfKey *key);
int mxf_avid_is_unc10bit_essence_element(const mxfKey *key);

/* Any key with the 12-byte Avid essence element prefix. */
int mxf_avid_is_essence_element(const mxfKey *key);

#ifdef __cplusplus
}
#endif

#endif
