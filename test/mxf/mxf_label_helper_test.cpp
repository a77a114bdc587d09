/*
 * Checks the functions that classify, look up and build 16-byte MXF labels and element keys. The
 * predicate and lookup tests run over tables of labels, taken from the library's globals or made
 * by changing chosen bytes of one, so that a row shows which byte decides an answer. Tests of
 * functions that write a label or key compare the result byte by byte. The tests share no mutable
 * state and can run in any order; the globals are copied before a byte is changed.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <initializer_list>
#include <utility>

#include "mxf/mxf.h"
#include "mxf/mxf_label_helper.h"

namespace {

// A copy of a label with some bytes replaced: {index, value} pairs.
mxfUL With(const mxfUL &base, std::initializer_list<std::pair<int, uint8_t>> changes) {
  // Working on a copy keeps the library's global labels unchanged for the other tests.
  mxfUL label = base;
  // The label is indexed as 16 contiguous octets starting at octet0. Nothing checks the index, so
  // it must stay within 0 to 15. If an index is repeated, the later pair wins.
  for (const auto &c : changes) (&label.octet0)[c.first] = c.second;
  return label;
}

// A generic container essence container label with the mapping kind and the last two bytes.
mxfUL GenericContainer(uint8_t mapping, uint8_t b14, uint8_t b15, uint8_t version = 0x01) {
  // Bytes 0 to 6 and 8 to 12 come from the base label. GenericContainer(0x02, 0x41, 0x01) thus
  // gives 06.0e.2b.34.04.01.01.01.0d.01.03.01.02.02.41.01. Byte 7 is 0x01 unless the caller passes
  // a version.
  return With(g_MultipleWrappings_esscont_label, {{7, version}, {13, mapping}, {14, b14}, {15, b15}});
}

// Byte 12 separates the pattern families here (01, 02, 03, or 10 for atom) and byte 13 separates
// a, b and c. The rows show that byte 7 does not matter, while a change to byte 11 means the label
// is no operational pattern at all.
TEST(LabelHelperTest, OperationalPatterns) {
  struct Case {
    const char *name;
    mxfUL label;
    // These are compared with EXPECT_EQ, so a positive answer has to equal 1, not just be
    // non-zero.
    int atom, op1a, op1b;
  };
  const Case cases[] = {
      {"op1a uni", g_UniTrack_Stream_Internal_op_1a_label, 0, 1, 0},
      {"op1a multi", g_MultiTrack_Stream_Internal_op_1a_label, 0, 1, 0},
      // Every OP1 label passes the OP1a test, as readers rely on.
      {"op1b multi", g_MultiTrack_Stream_Internal_op_1b_label, 0, 1, 1},
      {"op1b external", g_UniTrack_NonStream_External_op_1b_label, 0, 1, 1},
      {"op1c", With(g_UniTrack_Stream_Internal_op_1a_label, {{13, 0x03}}), 0, 1, 0},
      {"op2a", g_UniTrack_Stream_Internal_op_2a_label, 0, 0, 0},
      {"op3b", g_MultiTrack_Stream_Internal_op_3b_label, 0, 0, 0},
      {"atom", g_NTracks_NSourceClips_op_atom_label, 1, 0, 0},
      {"atom version 5", With(g_NTracks_NSourceClips_op_atom_label, {{7, 0x05}, {13, 0x7f}}), 1, 0, 0},
      {"op1a version 2", With(g_UniTrack_Stream_Internal_op_1a_label, {{7, 0x02}}), 0, 1, 0},
      {"not an op label", With(g_UniTrack_Stream_Internal_op_1a_label, {{11, 0x02}}), 0, 0, 0},
      {"picture ddef", g_Picture_datadef_label, 0, 0, 0},
  };
  for (const Case &c : cases) {
    // All rows fail at the same source lines, so the trace is what tells which row was wrong.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mxf_is_op_atom(&c.label), c.atom);
    EXPECT_EQ(mxf_is_op_1a(&c.label), c.op1a);
    EXPECT_EQ(mxf_is_op_1b(&c.label), c.op1b);
  }

  mxfUL label;
  // The 0xaa filler makes the comparison below fail if the setter leaves a byte unwritten, byte 15
  // included, which has to become 0x00.
  memset(&label, 0xaa, sizeof(label));
  mxf_set_generalized_op_label(&label, 0x02, 0x03, 0x09);
  const uint8_t expected[16] = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                0x0d, 0x01, 0x02, 0x01, 0x02, 0x03, 0x09, 0x00};
  EXPECT_EQ(memcmp(&label, expected, 16), 0);
  // The three arguments land in bytes 12, 13 and 14, so 01, 02, 09 must reproduce the library's
  // own OP1b constant, overwriting the 02, 03, 09 left by the previous call.
  mxf_set_generalized_op_label(&label, 0x01, 0x02, 0x09);
  EXPECT_TRUE(mxf_equals_ul(&label, &g_MultiTrack_Stream_Internal_op_1b_label));
}

// Covers both directions: label to enum, where current and legacy labels give the same value, and
// enum to label, where one form has to be chosen.
TEST(LabelHelperTest, DataDefinitions) {
  struct Case {
    mxfUL label;
    MXFDataDefEnum ddef;
  };
  const Case cases[] = {
      {g_Picture_datadef_label, MXF_PICTURE_DDEF},
      {g_LegacyPicture_datadef_label, MXF_PICTURE_DDEF},
      {g_Sound_datadef_label, MXF_SOUND_DDEF},
      {g_LegacySound_datadef_label, MXF_SOUND_DDEF},
      {g_Timecode_datadef_label, MXF_TIMECODE_DDEF},
      {g_LegacyTimecode_datadef_label, MXF_TIMECODE_DDEF},
      {g_Data_datadef_label, MXF_DATA_DDEF},
      {g_DescriptiveMetadata_datadef_label, MXF_DM_DDEF},
      // All 16 bytes count, the version byte too.
      {With(g_Picture_datadef_label, {{7, 0x02}}), MXF_UNKNOWN_DDEF},
      {g_Null_UL, MXF_UNKNOWN_DDEF},
  };
  // Each row runs all five predicates, so a picture label must also be refused as sound, timecode,
  // data and descriptive metadata. For the unknown rows all five must be false.
  for (const Case &c : cases) {
    EXPECT_EQ(mxf_get_ddef_enum(&c.label), c.ddef);
    EXPECT_EQ(mxf_is_picture(&c.label), c.ddef == MXF_PICTURE_DDEF);
    EXPECT_EQ(mxf_is_sound(&c.label), c.ddef == MXF_SOUND_DDEF);
    EXPECT_EQ(mxf_is_timecode(&c.label), c.ddef == MXF_TIMECODE_DDEF);
    EXPECT_EQ(mxf_is_data(&c.label), c.ddef == MXF_DATA_DDEF);
    EXPECT_EQ(mxf_is_descriptive_metadata(&c.label), c.ddef == MXF_DM_DDEF);
  }

  // Stepping an int through the range relies on the enum values from MXF_PICTURE_DDEF to
  // MXF_DM_DDEF being consecutive.
  for (int e = MXF_PICTURE_DDEF; e <= MXF_DM_DDEF; e++) {
    mxfUL label;
    // ASSERT rather than EXPECT: after a failure the label could be uninitialised, and the checks
    // below would read it.
    ASSERT_TRUE(mxf_get_ddef_label((MXFDataDefEnum)e, &label));
    EXPECT_EQ(mxf_get_ddef_enum(&label), e);
    EXPECT_TRUE(mxf_is_ul(&label));  // never the legacy form
  }
  // Filled with a known value so that the last check can prove that a refused enum value leaves
  // the output untouched.
  mxfUL label = g_Sound_datadef_label;
  EXPECT_FALSE(mxf_get_ddef_label((MXFDataDefEnum)6, &label));
  EXPECT_FALSE(mxf_get_ddef_label(MXF_UNKNOWN_DDEF, &label));
  EXPECT_TRUE(mxf_equals_ul(&label, &g_Sound_datadef_label));
}

// The second argument of the AVC and MPEG tests picks the wrapping: 1 accepts the labels with 0x01
// in byte 15, 0 accepts the one with 0x02. Each label is tried with the wrong kind or wrong
// wrapping too, so a predicate that accepts too much also fails.
TEST(LabelHelperTest, EssenceContainerKinds) {
  const mxfUL avcFrame = GenericContainer(0x10, 0x60, 0x01, 0x0a);
  const mxfUL avcClip = GenericContainer(0x10, 0x6f, 0x02);
  const mxfUL mpegFrame = GenericContainer(0x04, 0x61, 0x01, 0x02);
  const mxfUL j2k = GenericContainer(0x0c, 0x01, 0x00, 0x07);
  const mxfUL jpegxs = GenericContainer(0x21, 0x01, 0x00, 0x0d);

  EXPECT_TRUE(mxf_is_avc_ec(&avcFrame, 1));
  EXPECT_FALSE(mxf_is_avc_ec(&avcFrame, 0));
  EXPECT_TRUE(mxf_is_avc_ec(&avcClip, 0));
  EXPECT_FALSE(mxf_is_avc_ec(&avcClip, 1));
  // For AVC the upper half of byte 14 has to be 6: 0x60 and 0x6f pass above, 0x70 does not.
  mxfUL avcWrongNibble = GenericContainer(0x10, 0x70, 0x01);
  EXPECT_FALSE(mxf_is_avc_ec(&avcWrongNibble, 1));
  // Bytes 14 and 15 (0x61, 0x01) would suit AVC; the mapping kind in byte 13, 0x04 instead of
  // 0x10, is what rules it out.
  EXPECT_FALSE(mxf_is_avc_ec(&mpegFrame, 1));
  EXPECT_TRUE(mxf_is_mpeg_video_ec(&mpegFrame, 1));
  EXPECT_FALSE(mxf_is_mpeg_video_ec(&mpegFrame, 0));
  EXPECT_TRUE(mxf_is_jpeg2000_ec(&j2k));
  EXPECT_FALSE(mxf_is_jpeg2000_ec(&jpegxs));
  EXPECT_TRUE(mxf_is_jpegxs_ec(&jpegxs));

  EXPECT_TRUE(mxf_is_generic_container_label(&g_VBIData_esscont_label));
  EXPECT_TRUE(mxf_is_generic_container_label(&g_TimedText_esscont_label));
  EXPECT_FALSE(mxf_is_generic_container_label(&g_AvidAAFKLVEssenceContainer_esscont_label));
  // Byte 13 still holds the JPEG 2000 mapping, so this shows that the kind test checks the generic
  // container prefix as well.
  mxfUL notGc = With(j2k, {{12, 0x01}});
  EXPECT_FALSE(mxf_is_generic_container_label(&notGc));
  EXPECT_FALSE(mxf_is_jpeg2000_ec(&notGc));
}

// The byte that carries the wrapping depends on the mapping in byte 13, so a new mapping needs
// rows of its own.
TEST(LabelHelperTest, WrappingLookup) {
  struct Case {
    const char *name;
    mxfUL label;
    MXFEssenceWrappingType wrapping;
  };
  // DV, MPEG and AVC rows are told apart by byte 15, while sound, JPEG 2000 and VC-2 rows use byte
  // 14. The same number can mean opposite things: 0x01 in byte 14 is frame for VC-2 but clip for
  // timed text. For uncompressed, byte 15 gives 0x25 frame, 0x26 clip and 0x27 unknown.
  const Case cases[] = {
      {"D-10 frame", GenericContainer(0x01, 0x01, 0x01), MXF_FRAME_WRAPPED},
      {"D-10 mapping 02 is frame too", GenericContainer(0x01, 0x01, 0x02), MXF_FRAME_WRAPPED},
      {"D-10 other", GenericContainer(0x01, 0x01, 0x7f), MXF_UNKNOWN_WRAPPING_TYPE},
      {"DV frame", GenericContainer(0x02, 0x41, 0x01), MXF_FRAME_WRAPPED},
      {"DV clip", GenericContainer(0x02, 0x41, 0x02), MXF_CLIP_WRAPPED},
      {"DV 05", GenericContainer(0x02, 0x41, 0x05), MXF_UNKNOWN_WRAPPING_TYPE},
      {"MPEG frame", GenericContainer(0x04, 0x60, 0x01, 0x02), MXF_FRAME_WRAPPED},
      {"uncompressed clip", g_HD_Unc_720_60p_422_ClipWrapped_esscont_label, MXF_CLIP_WRAPPED},
      {"uncompressed frame", GenericContainer(0x05, 0x03, 0x25), MXF_FRAME_WRAPPED},
      {"uncompressed line", GenericContainer(0x05, 0x03, 0x27), MXF_UNKNOWN_WRAPPING_TYPE},
      {"AES3 frame", GenericContainer(0x06, 0x03, 0x00), MXF_FRAME_WRAPPED},
      {"AES3 clip", GenericContainer(0x06, 0x04, 0x00), MXF_CLIP_WRAPPED},
      {"WAVE frame", GenericContainer(0x06, 0x01, 0x00), MXF_FRAME_WRAPPED},
      {"WAVE custom", GenericContainer(0x06, 0x05, 0x00), MXF_UNKNOWN_WRAPPING_TYPE},
      {"JPEG 2000 clip", GenericContainer(0x0c, 0x02, 0x00, 0x07), MXF_CLIP_WRAPPED},
      {"VBI", g_VBIData_esscont_label, MXF_FRAME_WRAPPED},
      {"ANC", g_ANCData_esscont_label, MXF_FRAME_WRAPPED},
      {"AVC byte 15", GenericContainer(0x10, 0x60, 0x02, 0x0a), MXF_CLIP_WRAPPED},
      {"timed text clip", g_TimedText_esscont_label, MXF_CLIP_WRAPPED},
      // The frame-wrapped timed text label differs from the clip-wrapped one in byte 14 only.
      {"timed text frame", With(g_TimedText_esscont_label, {{14, 0x02}}), MXF_FRAME_WRAPPED},
      {"timed text other", With(g_TimedText_esscont_label, {{14, 0x03}}), MXF_UNKNOWN_WRAPPING_TYPE},
      {"VC-2 frame", g_VC2FrameWrapped_esscont_label, MXF_FRAME_WRAPPED},
      {"VC-2 clip", g_VC2ClipWrapped_esscont_label, MXF_CLIP_WRAPPED},
      {"RDD 36 frame", g_RDD36FrameWrapped_esscont_label, MXF_FRAME_WRAPPED},
      {"version byte ignored", GenericContainer(0x02, 0x41, 0x02, 0x7e), MXF_CLIP_WRAPPED},
      {"multiple wrappings", g_MultipleWrappings_esscont_label, MXF_UNKNOWN_WRAPPING_TYPE},
      {"JPEG XS has no row", GenericContainer(0x21, 0x01, 0x00), MXF_UNKNOWN_WRAPPING_TYPE},
      {"Avid container", g_AvidAAFKLVEssenceContainer_esscont_label, MXF_UNKNOWN_WRAPPING_TYPE},
      {"not a container", With(GenericContainer(0x02, 0x41, 0x01), {{11, 0x02}}), MXF_UNKNOWN_WRAPPING_TYPE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mxf_get_essence_wrapping_type(&c.label), c.wrapping);
  }
}

TEST(LabelHelperTest, Jpeg2000CodingLabels) {
  struct Case {
    uint16_t profile;
    uint8_t mainLevel, subLevel;
    uint8_t b14, b15;
  };
  // For broadcast profiles byte 15 numbers the main and sub level pairs in sequence. Main level 4
  // starts at 0x08 and takes sub levels 0 to 2, up to 0x0a; main level 5 then starts at 0x0b, so
  // 5/2 gives 0x0d. Profile 4 has two readings: with both levels 0xff it is digital cinema (01,
  // 04), with levels 0/0 it is broadcast (02, 01). Combinations that fit nothing fall back to 01,
  // 7f.
  const Case cases[] = {
      {0, 0xff, 0xff, 0x01, 0x7f},  // undefined
      {3, 0xff, 0xff, 0x01, 0x03},  // 2k digital cinema
      {4, 0xff, 0xff, 0x01, 0x04},  // 4k digital cinema
      {0x10, 3, 0xff, 0x01, 0x13},  // IMF 2k
      {0x10, 7, 0xff, 0x01, 0x17}, {0x10, 8, 0xff, 0x01, 0x7f}, {0x10, 0, 0xff, 0x01, 0x7f},
      {4, 0, 0, 0x02, 0x01},  // broadcast profiles: byte 14 is the profile less 2
      {6, 1, 0, 0x04, 0x02},       {6, 1, 1, 0x04, 0x03},       {9, 3, 1, 0x07, 0x07},
      {6, 3, 2, 0x01, 0x7f},       {6, 4, 0, 0x04, 0x08},       {6, 4, 2, 0x04, 0x0a},
      {6, 4, 3, 0x01, 0x7f},  // sub level too high
      {6, 5, 2, 0x04, 0x0d},       {5, 6, 0, 0x03, 15},         {5, 7, 5, 0x03, 25},
      {5, 8, 0, 0x03, 26},         {5, 9, 0, 0x03, 33},         {5, 10, 0, 0x03, 41},
      {7, 11, 9, 0x05, 59},        {7, 12, 0, 0x01, 0x7f},      {10, 1, 0, 0x01, 0x7f},
      {3, 1, 0, 0x01, 0x7f},
  };
  for (const Case &c : cases) {
    // The levels are cast to int because a uint8_t would be streamed as a character.
    SCOPED_TRACE(testing::Message() << "profile " << c.profile << " levels " << int(c.mainLevel) << "/"
                                    << int(c.subLevel));
    mxfUL label;
    memset(&label, 0xaa, sizeof(label));
    mxf_get_jpeg2000_coding_label(c.profile, c.mainLevel, c.subLevel, &label);
    // Covers bytes 0 to 13, which are the same for every result, the undefined one included. With
    // the 0xaa filler it also proves that they were all written.
    EXPECT_TRUE(mxf_equals_key_prefix(&label, &g_JPEG2000_UNDEFINED_compdef_label, 14));
    EXPECT_EQ(label.octet14, c.b14);
    EXPECT_EQ(label.octet15, c.b15);
  }
}

TEST(LabelHelperTest, ElementKeysAndTrackNumbers) {
  mxfKey key = g_UncClipWrapped_esselement_key;
  // The arguments go into bytes 13, 14 and 15, replacing 01, 03, 01; byte 12 keeps 0x15.
  mxf_complete_essence_element_key(&key, 0x02, 0x05, 0x03);
  const uint8_t expected[16] = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                0x0d, 0x01, 0x03, 0x01, 0x15, 0x02, 0x05, 0x03};
  EXPECT_EQ(memcmp(&key, expected, 16), 0);

  // Byte 12 (the item type) stays whatever the track number says.
  mxf_complete_essence_element_key_from_track_num(&key, 0x16aabbcc);
  EXPECT_EQ(key.octet12, 0x15);
  EXPECT_EQ(key.octet13, 0xaa);
  EXPECT_EQ(key.octet14, 0xbb);
  EXPECT_EQ(key.octet15, 0xcc);

  // Here the top byte is the part that must survive: 0x15AADDEE becomes 0x15010203.
  uint32_t trackNum = 0x15AADDEE;
  mxf_complete_essence_element_track_num(&trackNum, 1, 2, 3);
  EXPECT_EQ(trackNum, 0x15010203u);
}

TEST(LabelHelperTest, GenericStreamDataElements) {
  // Four names share one value; every byte-order variant passes.
  EXPECT_TRUE(mxf_equals_key(&g_RP2057_BE_esselement_key, &g_RP2057_BYTES_esselement_key));
  EXPECT_TRUE(mxf_equals_key(&g_TimedTextAnc_esselement_key, &g_RP2057_BYTES_esselement_key));
  EXPECT_TRUE(mxf_equals_key(&g_WaveChunk_esselement_key, &g_RP2057_BYTES_esselement_key));
  for (const mxfKey *key : {&g_RP2057_BYTES_esselement_key, &g_RP2057_LE_esselement_key,
                            &g_RP2057_ENDIAN_UNK_esselement_key, &g_WaveChunk_esselement_key}) {
    EXPECT_TRUE(mxf_is_gs_data_element(key));
  }
  // Bytes 11 and 12 may hold other values, but the checks below show that bytes 7 and 13 must
  // match.
  mxfKey other = With(g_RP2057_BYTES_esselement_key, {{11, 0x7f}, {12, 0x02}});
  EXPECT_TRUE(mxf_is_gs_data_element(&other));
  other = With(g_RP2057_BYTES_esselement_key, {{13, 0x01}});
  EXPECT_FALSE(mxf_is_gs_data_element(&other));
  other = With(g_RP2057_BYTES_esselement_key, {{7, 0x01}});
  EXPECT_FALSE(mxf_is_gs_data_element(&other));
  // This key already differs at byte 5, 0x02 instead of 0x01.
  EXPECT_FALSE(mxf_is_gs_data_element(&g_ANCData_esselement_key));
}

}  // namespace
