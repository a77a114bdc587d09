/*
 * Pins the library's global keys, labels and stored lengths to literal values, so that an
 * accidental edit of a constant shows up as a failing row. Expected values are dotted hexadecimal
 * strings, mostly a shared prefix plus a tail, which are parsed into byte vectors and compared
 * with the raw memory of each global. Separate tests cover the null values, the two forms of the
 * fill key, and the length constants and type sizes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mxf/mxf.h"

namespace {

// Bytes written as dotted hexadecimal pairs, possibly in several pieces.
std::vector<uint8_t> Bytes(const std::string &dotted) {
  // Each byte takes three characters, two digits and a dot, so a full 16-byte value has 47. A
  // prefix has to end in a dot and the tail must not start with one, or every later pair is read
  // from the wrong position.
  std::vector<uint8_t> out;
  // The separator is skipped without being checked. A pair that does not begin with a hexadecimal
  // digit makes std::stoul throw, which fails the test.
  for (size_t pos = 0; pos < dotted.size(); pos += 3)
    out.push_back((uint8_t)std::stoul(dotted.substr(pos, 2), nullptr, 16));
  return out;
}

// Copies raw memory, so size must not exceed the object behind the pointer. Returning a vector
// lets EXPECT_EQ compare lengths as well as bytes and print both sides on failure.
std::vector<uint8_t> Of(const void *value, size_t size) {
  const uint8_t *p = static_cast<const uint8_t *>(value);
  return std::vector<uint8_t>(p, p + size);
}

// One row of the table. The value pointer refers to a library global and owns nothing; keys and
// labels both go through the same mxfUL pointer.
struct KnownLabel {
  const char *name;
  const mxfUL *value;
  std::string bytes;
};

// Prefixes for the table below. They must stay above it, since objects in one source file are
// initialised in order of definition and the table concatenates these strings. Their lengths
// differ: this one holds 5 bytes, so its tails have 11, while TEST_PP holds 13 and its tails have
// 3.
const std::string TEST_PACK = "06.0e.2b.34.02.";
const std::string TEST_PP = "06.0e.2b.34.02.05.01.01.0d.01.02.01.01.";
const std::string D_DEF = "06.0e.2b.34.04.01.01.01.01.03.02.";
const std::string TEST_OP = "06.0e.2b.34.04.01.01.01.0d.01.02.01.";
const std::string GC_ELEMENT = "06.0e.2b.34.01.02.01.01.0d.01.03.01.";
const std::string AVID_ELEMENT = "06.0e.2b.34.01.02.01.01.0e.04.03.01.15.01.";
const std::string GS_ELEMENT = "06.0e.2b.34.01.01.01.0c.0d.01.05.";
const std::string PICTURE_CODING = "06.0e.2b.34.04.01.01.0d.04.01.02.02.03.";

// The version goes into byte 7 and rest supplies bytes 13 to 15. EssCont("0a", "13.01.01") gives
// 06.0e.2b.34.04.01.01.0a.0d.01.03.01.02.13.01.01.
std::string EssCont(const char *version, const char *rest) {
  // The explicit std::string is needed because a literal and a char pointer cannot be added
  // together.
  return std::string("06.0e.2b.34.04.01.01.") + version + ".0d.01.03.01.02." + rest;
}

// Builds the printed name and the address from one identifier, so a failure message cannot name a
// different constant from the one compared.
#define K(name, bytes) \
  { #name, &name, bytes }

// Several names may carry the same bytes, as four of the generic stream keys do. In the partition
// pack rows byte 13 is 02 for header, 03 for body and 04 for footer, and byte 14 holds the status:
// 01 open incomplete, 02 closed incomplete, 03 open complete, 04 closed complete. Only addresses
// are taken here; the bytes are read when the test runs.
const KnownLabel TEST_LABELS[] = {
    K(g_CompliantKLVFill_key, "06.0e.2b.34.01.01.01.02.03.01.02.10.01.00.00.00"),
    K(g_PrimerPack_key, TEST_PACK + "05.01.01.0d.01.02.01.01.05.01.00"),
    K(g_RandomIndexPack_key, TEST_PACK + "05.01.01.0d.01.02.01.01.11.01.00"),
    K(g_IndexTableSegment_key, TEST_PACK + "53.01.01.0d.01.02.01.01.10.01.00"),
    K(g_OpenIncomplete_Header_pp_key, TEST_PP + "02.01.00"),
    K(g_ClosedComplete_Header_pp_key, TEST_PP + "02.04.00"),
    K(g_OpenComplete_Body_pp_key, TEST_PP + "03.03.00"),
    K(g_ClosedComplete_Body_pp_key, TEST_PP + "03.04.00"),
    K(g_ClosedIncomplete_Footer_pp_key, TEST_PP + "04.02.00"),
    K(g_ClosedComplete_Footer_pp_key, TEST_PP + "04.04.00"),
    K(g_GenericStream_pp_key, TEST_PP + "03.11.00"),
    K(g_Picture_datadef_label, D_DEF + "02.01.00.00.00"),
    K(g_Sound_datadef_label, D_DEF + "02.02.00.00.00"),
    K(g_Data_datadef_label, D_DEF + "02.03.00.00.00"),
    K(g_Timecode_datadef_label, D_DEF + "01.01.00.00.00"),
    K(g_DescriptiveMetadata_datadef_label, D_DEF + "01.10.00.00.00"),
    K(g_LegacyPicture_datadef_label, "80.7d.00.60.08.14.3e.6f.6f.3c.8c.e1.6c.ef.11.d2"),
    K(g_LegacySound_datadef_label, "80.7d.00.60.08.14.3e.6f.78.e1.eb.e1.6c.ef.11.d2"),
    K(g_LegacyTimecode_datadef_label, "80.7f.00.60.08.14.3e.6f.7f.27.5e.81.77.e5.11.d2"),
    K(g_UniTrack_Stream_Internal_op_1a_label, TEST_OP + "01.01.01.00"),
    K(g_MultiTrack_Stream_Internal_op_1a_label, TEST_OP + "01.01.09.00"),
    K(g_MultiTrack_Stream_Internal_op_1b_label, TEST_OP + "01.02.09.00"),
    K(g_UniTrack_NonStream_External_op_1b_label, TEST_OP + "01.02.07.00"),
    K(g_UniTrack_Stream_Internal_op_2a_label, TEST_OP + "02.01.01.00"),
    K(g_MultiTrack_Stream_Internal_op_2b_label, TEST_OP + "02.02.09.00"),
    K(g_MultiTrack_Stream_Internal_op_3b_label, TEST_OP + "03.02.09.00"),
    K(g_NTracks_NSourceClips_op_atom_label, "06.0e.2b.34.04.01.01.02.0d.01.02.01.10.03.00.00"),
    K(g_HD_Unc_720_60p_422_ClipWrapped_esscont_label, EssCont("01", "05.03.26")),
    K(g_MultipleWrappings_esscont_label, EssCont("03", "7f.01.00")),
    K(g_VBIData_esscont_label, EssCont("09", "0d.00.00")),
    K(g_ANCData_esscont_label, EssCont("09", "0e.00.00")),
    K(g_TimedText_esscont_label, EssCont("0a", "13.01.01")),
    K(g_VC2FrameWrapped_esscont_label, EssCont("0d", "15.01.00")),
    K(g_VC2ClipWrapped_esscont_label, EssCont("0d", "15.02.00")),
    K(g_RDD36FrameWrapped_esscont_label, EssCont("0d", "1c.01.00")),
    K(g_AvidAAFKLVEssenceContainer_esscont_label, "06.0e.2b.34.01.01.01.ff.4b.46.41.41.00.0d.4d.4f"),
    K(g_VBIData_esselement_key, GC_ELEMENT + "17.01.01.01"),
    K(g_ANCData_esselement_key, GC_ELEMENT + "17.01.02.01"),
    K(g_TimedText_esselement_key, GC_ELEMENT + "17.01.0b.01"),
    K(g_UncClipWrapped_esselement_key, GC_ELEMENT + "15.01.03.01"),
    K(g_AvidMJPEGClipWrapped_esselement_key, AVID_ELEMENT + "01.01"),
    K(g_AvidMPEGClipWrapped_esselement_key, AVID_ELEMENT + "03.01"),
    K(g_DNxHD_esselement_key, AVID_ELEMENT + "06.01"),
    K(g_AvidUnc10BitClipWrapped_esselement_key, AVID_ELEMENT + "07.01"),
    K(g_AvidUncRGBA_esselement_key, AVID_ELEMENT + "08.01"),
    K(g_RP2057_BYTES_esselement_key, GS_ELEMENT + "09.01.00.00.00"),
    K(g_RP2057_BE_esselement_key, GS_ELEMENT + "09.01.00.00.00"),
    K(g_TimedTextAnc_esselement_key, GS_ELEMENT + "09.01.00.00.00"),
    K(g_WaveChunk_esselement_key, GS_ELEMENT + "09.01.00.00.00"),
    K(g_RP2057_LE_esselement_key, GS_ELEMENT + "05.01.00.00.00"),
    K(g_RP2057_ENDIAN_UNK_esselement_key, GS_ELEMENT + "0d.01.00.00.00"),
    K(g_SDTI_CP_System_Pack_esselement_key, "06.0e.2b.34.02.05.01.01.0d.01.03.01.04.01.01.00"),
    K(g_EmptyPackageMetadataSet_esselement_key, "06.0e.2b.34.02.43.01.01.0d.01.03.01.04.01.02.00"),
    K(g_JPEG2000_UNDEFINED_compdef_label, PICTURE_CODING + "01.01.7f"),
    K(g_VC2_compdef_label, PICTURE_CODING + "03.01.00"),
    K(g_RDD36_422_PROXY_compdef_label, PICTURE_CODING + "06.01.00"),
    K(g_RDD36_422_LT_compdef_label, PICTURE_CODING + "06.02.00"),
    K(g_RDD36_422_compdef_label, PICTURE_CODING + "06.03.00"),
    K(g_RDD36_422_HQ_compdef_label, PICTURE_CODING + "06.04.00"),
    K(g_RDD36_4444_compdef_label, PICTURE_CODING + "06.05.00"),
    K(g_RDD36_4444_XQ_compdef_label, PICTURE_CODING + "06.06.00"),
    K(g_JPEGXSUnrestrictedCodestream_compdef_label, PICTURE_CODING + "08.01.00"),
    K(g_JPEGXSMain422_10Profile_compdef_label, PICTURE_CODING + "08.02.00"),
    K(g_JPEGXSMain444_12Profile_compdef_label, PICTURE_CODING + "08.03.00"),
    K(g_JPEGXSMain4444_12Profile_compdef_label, PICTURE_CODING + "08.04.00"),
    K(g_JPEGXSLight422_10Profile_compdef_label, PICTURE_CODING + "08.05.00"),
    K(g_JPEGXSLight444_12Profile_compdef_label, PICTURE_CODING + "08.06.00"),
    K(g_JPEGXSLightSubline422_10Profile_compdef_label, PICTURE_CODING + "08.07.00"),
    K(g_JPEGXSHigh444_12Profile_compdef_label, PICTURE_CODING + "08.08.00"),
    K(g_JPEGXSHigh4444_12Profile_compdef_label, PICTURE_CODING + "08.09.00"),
    K(g_MGA_UNC_SOUND_compdef_label, "06.0e.2b.34.04.01.01.0d.04.02.02.01.02.01.00.00"),
    K(g_ZEL_PreservationDescriptiveScheme_dmscheme_label, "06.0e.2b.34.04.01.01.01.0d.04.01.01.01.01.01.00"),
    K(g_AvidMetadataRoot_key, "80.53.08.00.36.21.08.04.b3.b3.98.a5.1c.90.11.d4"),
    K(g_AvidObjectDirectory_key, "96.13.b3.8a.87.34.87.46.f1.02.96.f0.56.e0.4d.2a"),
};

TEST(LabelsAndKeys, FixedBytes) {
  for (const KnownLabel &known : TEST_LABELS) {
    // Names the constant in the failure message, since every row is compared on the same line.
    SCOPED_TRACE(known.name);
    // A row whose string does not come to 16 bytes fails too, because the vectors then differ in
    // length.
    EXPECT_EQ(Of(known.value, 16), Bytes(known.bytes));
  }
}

TEST(LabelsAndKeys, NullValuesAreZero) {
  // Using sizeof instead of a fixed 16 also checks the size of the type: padding or an extra
  // member would make the vector longer than the expected one.
  EXPECT_EQ(Of(&g_Null_Key, sizeof(g_Null_Key)), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(Of(&g_Null_UL, sizeof(g_Null_UL)), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(Of(&g_Null_UUID, sizeof(g_Null_UUID)), std::vector<uint8_t>(16, 0));
  // A UMID is twice as long as a key, hence 32 zero bytes.
  EXPECT_EQ(Of(&g_Null_UMID, sizeof(g_Null_UMID)), std::vector<uint8_t>(32, 0));
}

// The fill key starts as the registry-version-1 key; both forms count as the same key when
// the registry version is ignored.
TEST(LabelsAndKeys, FillKeyStartsAtVersion1) {
  // Differs from g_CompliantKLVFill_key in byte 7 alone, 01 here against 02 there.
  EXPECT_EQ(Of(&g_KLVFill_key, 16), Bytes("06.0e.2b.34.01.01.01.01.03.01.02.10.01.00.00.00"));
  // An exact comparison has to tell the two forms apart, so code that looks for fill with
  // mxf_equals_key would match one form and miss the other.
  EXPECT_FALSE(mxf_equals_key(&g_KLVFill_key, &g_CompliantKLVFill_key));
  EXPECT_TRUE(mxf_equals_key_mod_regver(&g_KLVFill_key, &g_CompliantKLVFill_key));
}

// The extlen constants are sizes in the file, so changing one would change how data is read and
// written. They are checked as plain numbers, apart from the in-memory sizes of the structs.
TEST(LabelsAndKeys, StoredLengths) {
  EXPECT_EQ(mxfKey_extlen, 16);
  EXPECT_EQ(mxfUMID_extlen, 32);
  EXPECT_EQ(mxfProductVersion_extlen, 10);
  EXPECT_EQ(mxfTimestamp_extlen, 8);
  EXPECT_EQ(mxfJ2KComponentSizing_extlen, 3);
  EXPECT_EQ(mxfAES3FixedData_extlen, 24);
  // The sizeof checks use unsigned literals to match the unsigned type of sizeof.
  EXPECT_EQ(sizeof(mxfExtendedUMID), 64u);
  EXPECT_EQ(sizeof(mxfRGBALayout), 16u);
  // The width of wchar_t depends on the platform, so this compares the two types and not a fixed
  // number of bytes.
  EXPECT_EQ(sizeof(mxfUTF16Char), sizeof(wchar_t));
}

}  // namespace
