/*
 * Declares the tests, lookups and builders for labels, essence element keys and track numbers,
 * callable from C and C++. Tests return non-zero on a match. A lookup that finds nothing reports
 * it through an unknown value or a 0 result, which callers must be ready for.
 */
#ifndef MXF_LABEL_HELPER_H_
#define MXF_LABEL_HELPER_H_

#include "mxf/mxf_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum { MXF_UNKNOWN_WRAPPING_TYPE = 0, MXF_FRAME_WRAPPED = 1, MXF_CLIP_WRAPPED = 2 } MXFEssenceWrappingType;

/* Operational patterns */

void mxf_set_generalized_op_label(mxfUL *label, uint8_t itemComplexity, uint8_t packageComplexity, uint8_t qualifier);

/* Package complexity is not tested, so any value of it passes. */
int mxf_is_op_atom(const mxfUL *label);
/* True for every OP1 label (OP1a, OP1b and OP1c, any qualifier): only the item complexity is tested */
int mxf_is_op_1a(const mxfUL *label);
/* A label that passes here passes mxf_is_op_1a too, so test for OP1b first where the two must be
   told apart. */
int mxf_is_op_1b(const mxfUL *label);

/* Data definitions */

int mxf_is_picture(const mxfUL *label);
int mxf_is_sound(const mxfUL *label);
int mxf_is_timecode(const mxfUL *label);
int mxf_is_data(const mxfUL *label);
int mxf_is_descriptive_metadata(const mxfUL *label);

MXFDataDefEnum mxf_get_ddef_enum(const mxfUL *label);
int mxf_get_ddef_label(MXFDataDefEnum ddefEnum, mxfUL *label);

/* Essence container labels */

int mxf_is_generic_container_label(const mxfUL *label);
int mxf_is_avc_ec(const mxfUL *label, int frameWrapped);
int mxf_is_mpeg_video_ec(const mxfUL *label, int frameWrapped);
int mxf_is_jpeg2000_ec(const mxfUL *label);
int mxf_is_jpegxs_ec(const mxfUL *label);

/* The result is also unknown for a label that is not a generic container label. */
MXFEssenceWrappingType mxf_get_essence_wrapping_type(const mxfUL *label);

/* Picture coding labels */

void mxf_get_jpeg2000_coding_label(uint16_t profile, uint8_t mainLevel, uint8_t subLevel, mxfUL *label);

/* Essence element keys and track numbers */

void mxf_complete_essence_element_key(mxfKey *key, uint8_t count, uint8_t type, uint8_t num);
void mxf_complete_essence_element_key_from_track_num(mxfKey *key, uint32_t trackNum);
void mxf_complete_essence_element_track_num(uint32_t *trackNum, uint8_t count, uint8_t type, uint8_t num);

int mxf_is_gs_data_element(const mxfKey *key);

#ifdef __cplusplus
}
#endif

#endif
