/*
 * Builds and recognises the 16-byte labels and keys for operational patterns, data definitions,
 * essence containers, picture codings and essence elements. The operational pattern and container
 * tests compare the fixed leading bytes with a reference constant, skip byte 7, and then examine
 * the later bytes that carry the variant. The builders work the other way, overwriting trailing
 * bytes of a copied constant or of the caller's key. The wrapping lookup confirms a container
 * label, finds a table row by mapping kind and lets the row's rule interpret one byte.
 */
#include "mxf/mxf_label_helper.h"

#include <string.h>

#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"

namespace {

// Indexing beyond octet0 relies on the label being 16 contiguous octets; mxfKey arguments go
// through these functions too.
inline const uint8_t *bytes(const mxfUL *label) { return &label->octet0; }
inline uint8_t *bytes(mxfUL *label) { return &label->octet0; }

/* Bytes 0 to 6 and 8 to 11 of every operational pattern label; byte 7 is the registry version. */
int is_op_label(const mxfUL *label) {
  const uint8_t *b = bytes(label);
  const uint8_t *ref = bytes(&g_UniTrack_Stream_Internal_op_1a_label);
  return memcmp(b, ref, 7) == 0 && memcmp(&b[8], &ref[8], 4) == 0;
}

/* How a row of the wrapping table turns the byte at its index into a wrapping kind. */
enum WrappingRule {
  FRAME_1_CLIP_2 = 0,
  ALWAYS_FRAME,
  ALWAYS_CLIP,
  // Only the two lowest bits count: 0x06 gives 2, so clip, while 0x07 gives 3, which is unknown.
  LOW_BITS_FRAME_1_CLIP_2,
  FRAME_1_OR_2,
  FRAME_1_OR_3_CLIP_2_OR_4
};

/* Every row is a generic container label, so a row is named by its mapping kind (byte 13), and
   also by byte 14 where one mapping kind has labels of both wrappings that only byte 14 tells
   apart (timed text). */
struct ECLabelInfo {
  uint8_t mappingByte;
  int byte14; /* -1: not compared */
  uint32_t byteIndex;
  WrappingRule rule;
};

// The first matching row wins, so a row that compares byte 14 must stand before any row for the
// same mapping kind that does not.
const ECLabelInfo EC_LABEL_INFO[] = {
    {0x01, -1, 15, FRAME_1_OR_2},
    {0x02, -1, 15, FRAME_1_CLIP_2},
    {0x03, -1, 15, FRAME_1_OR_2},
    {0x04, -1, 15, FRAME_1_CLIP_2},
    {0x05, -1, 15, LOW_BITS_FRAME_1_CLIP_2},
    {0x06, -1, 14, FRAME_1_OR_3_CLIP_2_OR_4},
    {0x07, -1, 15, FRAME_1_CLIP_2},
    {0x08, -1, 15, FRAME_1_CLIP_2},
    {0x09, -1, 15, FRAME_1_CLIP_2},
    {0x0a, -1, 14, FRAME_1_CLIP_2},
    {0x0b, -1, 14, FRAME_1_CLIP_2},
    {0x0c, -1, 14, FRAME_1_CLIP_2},
    {0x0d, -1, 0, ALWAYS_FRAME}, /* VBI */
    {0x0e, -1, 0, ALWAYS_FRAME}, /* ANC */
    {0x0f, -1, 15, FRAME_1_CLIP_2},
    {0x10, -1, 15, FRAME_1_CLIP_2},
    {0x11, -1, 14, FRAME_1_CLIP_2},
    {0x12, -1, 14, FRAME_1_CLIP_2},
    {0x13, 0x01, 0, ALWAYS_CLIP},  /* timed text, ending 01 01 */
    {0x13, 0x02, 0, ALWAYS_FRAME}, /* timed text, ending 02 01 */
    {0x14, -1, 14, FRAME_1_CLIP_2},
    {0x15, -1, 14, FRAME_1_CLIP_2}, /* VC-2 */
    {0x16, -1, 14, FRAME_1_CLIP_2},
    {0x17, -1, 14, FRAME_1_CLIP_2},
    {0x18, -1, 14, FRAME_1_CLIP_2},
    {0x19, -1, 14, FRAME_1_CLIP_2},
    {0x1a, -1, 14, FRAME_1_CLIP_2},
    {0x1b, -1, 14, FRAME_1_CLIP_2},
    {0x1c, -1, 14, FRAME_1_CLIP_2}, /* RDD 36 */
};

// A byte value that the rule does not list leaves the switch and gives the unknown type.
MXFEssenceWrappingType apply_rule(WrappingRule rule, uint8_t value) {
  switch (rule) {
    case FRAME_1_CLIP_2:
      if (value == 1) return MXF_FRAME_WRAPPED;
      if (value == 2) return MXF_CLIP_WRAPPED;
      break;
    case ALWAYS_FRAME:
      return MXF_FRAME_WRAPPED;
    case ALWAYS_CLIP:
      return MXF_CLIP_WRAPPED;
    case LOW_BITS_FRAME_1_CLIP_2:
      return apply_rule(FRAME_1_CLIP_2, value & 0x03);
    case FRAME_1_OR_2:
      if (value == 1 || value == 2) return MXF_FRAME_WRAPPED;
      break;
    case FRAME_1_OR_3_CLIP_2_OR_4:
      if (value == 1 || value == 3) return MXF_FRAME_WRAPPED;
      if (value == 2 || value == 4) return MXF_CLIP_WRAPPED;
      break;
  }
  return MXF_UNKNOWN_WRAPPING_TYPE;
}

/* Level code of a JPEG 2000 broadcast or IMF profile label, 0 when the levels have none. The
   codes run on from main level 4, main level m taking m - 1 sub levels. */
uint8_t j2k_level_code(uint8_t mainLevel, uint8_t subLevel) {
  if (mainLevel == 0 && subLevel == 0) return 0x01;
  if (mainLevel >= 1 && mainLevel <= 3 && subLevel <= 1) return (uint8_t)(2 * mainLevel + subLevel);
  // Sub levels run from 0 to m - 2, so main level 4 takes codes 8 to 10 and level 5 takes 11 to
  // 14.
  if (mainLevel >= 4 && mainLevel <= 11 && subLevel < mainLevel - 1) {
    int m = mainLevel;
    // base is 8 plus the sub level counts of main levels 4 to m - 1. For m = 7 it is 2 * 1 / 2 +
    // 28 - 9 = 20, the same as 8 + 3 + 4 + 5.
    int base = (m == 4 ? 8 : (m - 5) * (m - 6) / 2 + 4 * m - 9);
    return (uint8_t)(base + subLevel);
  }
  return 0;
}

}  // namespace

// Bytes 0 to 11, with the version in byte 7, come from the copied constant. Item complexity 1 with
// package complexity 2 makes a label that both mxf_is_op_1a and mxf_is_op_1b accept.
void mxf_set_generalized_op_label(mxfUL *label, uint8_t itemComplexity, uint8_t packageComplexity, uint8_t qualifier) {
  *label = g_UniTrack_Stream_Internal_op_1a_label;
  uint8_t *b = bytes(label);
  b[12] = itemComplexity;
  b[13] = packageComplexity;
  b[14] = qualifier;
  b[15] = 0x00;
}

int mxf_is_op_atom(const mxfUL *label) { return is_op_label(label) && bytes(label)[12] == 0x10; }

int mxf_is_op_1a(const mxfUL *label) { return is_op_label(label) && bytes(label)[12] == 0x01; }

int mxf_is_op_1b(const mxfUL *label) {
  return is_op_label(label) && bytes(label)[12] == 0x01 && bytes(label)[13] == 0x02;
}

int mxf_is_picture(const mxfUL *label) {
  return mxf_equals_ul(label, &g_Picture_datadef_label) || mxf_equals_ul(label, &g_LegacyPicture_datadef_label);
}

int mxf_is_sound(const mxfUL *label) {
  return mxf_equals_ul(label, &g_Sound_datadef_label) || mxf_equals_ul(label, &g_LegacySound_datadef_label);
}

int mxf_is_timecode(const mxfUL *label) {
  return mxf_equals_ul(label, &g_Timecode_datadef_label) || mxf_equals_ul(label, &g_LegacyTimecode_datadef_label);
}

int mxf_is_data(const mxfUL *label) { return mxf_equals_ul(label, &g_Data_datadef_label); }

int mxf_is_descriptive_metadata(const mxfUL *label) {
  return mxf_equals_ul(label, &g_DescriptiveMetadata_datadef_label);
}

// Legacy labels give the same value as their newer forms, and mxf_get_ddef_label writes the newer
// form, so a round trip replaces a legacy label.
MXFDataDefEnum mxf_get_ddef_enum(const mxfUL *label) {
  if (mxf_is_picture(label)) return MXF_PICTURE_DDEF;
  if (mxf_is_sound(label)) return MXF_SOUND_DDEF;
  if (mxf_is_timecode(label)) return MXF_TIMECODE_DDEF;
  if (mxf_is_data(label)) return MXF_DATA_DDEF;
  if (mxf_is_descriptive_metadata(label)) return MXF_DM_DDEF;
  return MXF_UNKNOWN_DDEF;
}

int mxf_get_ddef_label(MXFDataDefEnum ddefEnum, mxfUL *label) {
  switch (ddefEnum) {
    case MXF_PICTURE_DDEF:
      *label = g_Picture_datadef_label;
      return 1;
    case MXF_SOUND_DDEF:
      *label = g_Sound_datadef_label;
      return 1;
    case MXF_TIMECODE_DDEF:
      *label = g_Timecode_datadef_label;
      return 1;
    case MXF_DATA_DDEF:
      *label = g_Data_datadef_label;
      return 1;
    case MXF_DM_DDEF:
      *label = g_DescriptiveMetadata_datadef_label;
      return 1;
    default:
      // label is left as it was, so the caller must test the result before using it.
      return 0;
  }
}

// Labels of any registry version match, as byte 7 is skipped; bytes 13 to 15 are left for the
// callers to examine.
int mxf_is_generic_container_label(const mxfUL *label) {
  const uint8_t *b = bytes(label);
  const uint8_t *ref = bytes(&g_MultipleWrappings_esscont_label);
  return memcmp(b, ref, 7) == 0 && memcmp(&b[8], &ref[8], 5) == 0;
}

// The low half of byte 14 is free, so 0x60 to 0x6f all pass. frameWrapped selects the wrapping
// that byte 15 must show; a label of the other wrapping gives 0.
int mxf_is_avc_ec(const mxfUL *label, int frameWrapped) {
  const uint8_t *b = bytes(label);
  return mxf_is_generic_container_label(label) && b[13] == 0x10 && (b[14] & 0xf0) == 0x60 &&
         b[15] == (frameWrapped ? 0x01 : 0x02);
}

int mxf_is_mpeg_video_ec(const mxfUL *label, int frameWrapped) {
  const uint8_t *b = bytes(label);
  return mxf_is_generic_container_label(label) && b[13] == 0x04 && (b[14] & 0xf0) == 0x60 &&
         b[15] == (frameWrapped ? 0x01 : 0x02);
}

int mxf_is_jpeg2000_ec(const mxfUL *label) { return mxf_is_generic_container_label(label) && bytes(label)[13] == 0x0c; }

int mxf_is_jpegxs_ec(const mxfUL *label) { return mxf_is_generic_container_label(label) && bytes(label)[13] == 0x21; }

MXFEssenceWrappingType mxf_get_essence_wrapping_type(const mxfUL *label) {
  if (!mxf_is_generic_container_label(label)) return MXF_UNKNOWN_WRAPPING_TYPE;

  const uint8_t *b = bytes(label);
  for (const ECLabelInfo &info : EC_LABEL_INFO) {
    // With byte 13 = 0x06 and byte 14 = 0x03, the row reads index 14 and its rule gives frame
    // wrapping. Timed text with a byte 14 other than 1 or 2 matches no row.
    if (b[13] != info.mappingByte || (info.byte14 >= 0 && b[14] != info.byte14)) continue;
    return apply_rule(info.rule, b[info.byteIndex]);
  }
  return MXF_UNKNOWN_WRAPPING_TYPE;
}

void mxf_get_jpeg2000_coding_label(uint16_t profile, uint8_t mainLevel, uint8_t subLevel, mxfUL *label) {
  *label = g_JPEG2000_UNDEFINED_compdef_label;
  uint8_t *b = bytes(label);

  // This must come before the profile 4 to 9 branch, which profile 4 would also enter: there,
  // levels of 0xff get code 0 and the label would stay undefined.
  if ((profile == 3 || profile == 4) && mainLevel == 0xff && subLevel == 0xff) {
    b[15] = (uint8_t)profile;
  } else if (profile == 0x10 && subLevel == 0xff && mainLevel >= 1 && mainLevel <= 7) {
    b[15] = (uint8_t)(0x10 + mainLevel);
  } else if (profile >= 4 && profile <= 9) {
    uint8_t code = j2k_level_code(mainLevel, subLevel);
    if (code != 0) {
      // Profile 5 with main level 4 and sub level 1 gives byte 14 = 3 and byte 15 = 9.
      b[14] = (uint8_t)(profile - 2);
      b[15] = code;
    }
  }
}

void mxf_complete_essence_element_key(mxfKey *key, uint8_t count, uint8_t type, uint8_t num) {
  uint8_t *b = bytes(key);
  b[13] = count;
  b[14] = type;
  b[15] = num;
}

// Track number 0x15010500 sets bytes 13 to 15 to 01, 05 and 00. Its top byte is dropped, so the
// key must already hold the right byte 12.
void mxf_complete_essence_element_key_from_track_num(mxfKey *key, uint32_t trackNum) {
  mxf_complete_essence_element_key(key, (uint8_t)(trackNum >> 16), (uint8_t)(trackNum >> 8), (uint8_t)trackNum);
}

// The top byte is kept, so the caller must have set it beforehand.
void mxf_complete_essence_element_track_num(uint32_t *trackNum, uint8_t count, uint8_t type, uint8_t num) {
  *trackNum = (*trackNum & 0xff000000u) | ((uint32_t)count << 16) | ((uint32_t)type << 8) | num;
}

int mxf_is_gs_data_element(const mxfKey *key) {
  /* bytes 11 and 12 give the byte order and wrapping: any value passes */
  const uint8_t *b = bytes(key);
  // Byte 7 takes part in this comparison, unlike in the operational pattern and container tests.
  return memcmp(b, bytes(&g_RP2057_BYTES_esselement_key), 11) == 0 && b[13] == 0 && b[14] == 0 && b[15] == 0;
}
