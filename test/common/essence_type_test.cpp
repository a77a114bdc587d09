/*
 * Pins down the essence type table and the lookups built on it: display name, enum name, generic
 * kind and MXF data definition. The numeric value of a type is also its row in the table, so the
 * first two tests fix the order, the number of rows and the ranges of each kind. The remaining
 * tests sample the texts and data definitions and check that values outside the table throw.
 * Adding or moving a type therefore means updating the table and the numbers here together.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "src/common/EssenceType.h"
#include "src/common/KIVException.h"

using namespace kiv;

TEST(EssenceType, TableRowsAreInValueOrderWithUniqueNames) {
  // An ASSERT, as the loops and ranges below make sense just for this number of rows.
  ASSERT_EQ(ESSENCE_TYPE_COUNT, 102u);
  std::set<std::string> names, enum_names;
  for (size_t i = 0; i < ESSENCE_TYPE_COUNT; i++) {
    // A lookup that uses the type as an index returns another type's data as soon as one row is
    // out of place.
    EXPECT_EQ((size_t)ESSENCE_TYPE_INFO[i].essence_type, i);
    names.insert(ESSENCE_TYPE_INFO[i].name);
    enum_names.insert(ESSENCE_TYPE_INFO[i].enum_name);
  }
  // A set drops duplicates, so a repeated name makes it smaller than the table.
  EXPECT_EQ(names.size(), ESSENCE_TYPE_COUNT);
  EXPECT_EQ(enum_names.size(), ESSENCE_TYPE_COUNT);
}

TEST(EssenceType, CountsPerKindAndContiguousFamilies) {
  // One slot for each generic kind, which also serves as the index. The loop starts at 4 to leave
  // out the generic types themselves, and 91 + 4 + 3 = 98 accounts for the other rows.
  int counts[4] = {0, 0, 0, 0};
  for (size_t i = 4; i < ESSENCE_TYPE_COUNT; i++) counts[get_generic_essence_type((EssenceType)i)]++;
  EXPECT_EQ(counts[Unknown], 0);
  EXPECT_EQ(counts[Picture], 91);
  EXPECT_EQ(counts[Sound], 4);
  EXPECT_EQ(counts[Data], 3);

  // Specific picture types are 4 to 94, sound 95 to 98, data 99 to 101.
  for (int i = 4; i <= 94; i++) EXPECT_EQ(get_generic_essence_type((EssenceType)i), Picture) << i;
  for (int i = 95; i <= 98; i++) EXPECT_EQ(get_generic_essence_type((EssenceType)i), Sound) << i;
  for (int i = 99; i <= 101; i++) EXPECT_EQ(get_generic_essence_type((EssenceType)i), Data) << i;
  // A generic type is its own kind, so callers may pass either sort.
  for (EssenceType generic : {Unknown, Picture, Sound, Data}) EXPECT_EQ(get_generic_essence_type(generic), generic);

  // Family boundaries that other code tests by range.
  EXPECT_EQ(D10_30, 4);
  EXPECT_EQ(IEC_DV_25, 7);
  EXPECT_EQ(AVCI_200_1080i, 12);
  EXPECT_EQ(AVC_Baseline, 21);
  EXPECT_EQ(AVC_CAVLC_444_Intra, 32);
  EXPECT_EQ(Unc_SD, 33);
  EXPECT_EQ(Avid_10b_Unc_SD, 38);
  EXPECT_EQ(Avid_Unc_Alpha_SD, 42);
  EXPECT_EQ(MPEG_2_Long_GOP_422P_ML_576i, 46);
  EXPECT_EQ(MPEG_2_Long_GOP_MP_H14_1080p, 57);
  EXPECT_EQ(RDD36_422_Proxy, 58);
  EXPECT_EQ(JPEG2000_CDCI, 64);
  EXPECT_EQ(JPEGXS_CDCI, 66);
  EXPECT_EQ(VC2, 68);
  EXPECT_EQ(VC3_1080p_1235, 69);
  EXPECT_EQ(VC3_DNXHR_LB, 87);
  EXPECT_EQ(MJPEG_2_1, 88);
  EXPECT_EQ(MJPEG_15_1_S, 94);
  EXPECT_EQ(WAVE_PCM, 95);
  EXPECT_EQ(ANC_Data, 99);
  EXPECT_EQ(Timed_Text, 101);
}

TEST(EssenceType, NamesOfASample) {
  // The enum name repeats the identifier in the code, while the display name is free text with its
  // own spaces and punctuation.
  struct Case {
    EssenceType type;
    const char *name;
    const char *enum_name;
  } cases[] = {
      {Unknown, "unknown essence type", "Unknown"},
      {Picture, "picture essence", "Picture"},
      {DV_Based_DV_25, "DV-Based DV25", "DV_Based_DV_25"},
      {AVCI_100_1080i, "AVCI 100 1080i", "AVCI_100_1080i"},
      {AVC_High_422_Intra, "AVC High 4:2:2 Intra", "AVC_High_422_Intra"},
      {Unc_UHD_3840, "uncompressed UHD 3840x2160", "Unc_UHD_3840"},
      {MPEG_2_Long_GOP_MP_HL_1440_1080i, "MPEG-2 Long GOP MP@HL 1440x1080i", "MPEG_2_Long_GOP_MP_HL_1440_1080i"},
      {RDD36_4444_XQ, "RDD36 4:4:4:4 XQ", "RDD36_4444_XQ"},
      {VC3_DNXHR_HQX, "VC3 DNxHR HQX", "VC3_DNXHR_HQX"},
      {MJPEG_4_1_M, "MJPEG 4:1m", "MJPEG_4_1_M"},
      {WAVE_PCM, "WAVE PCM", "WAVE_PCM"},
      {D10_AES3_PCM, "D10 AES3 PCM", "D10_AES3_PCM"},
      {MGA_SADM, "MGA S-ADM", "MGA_SADM"},
      {ANC_Data, "ANC data", "ANC_Data"},
      {Timed_Text, "Timed Text", "Timed_Text"},
  };
  for (const Case &c : cases) {
    EXPECT_STREQ(essence_type_to_string(c.type), c.name);
    EXPECT_STREQ(essence_type_to_enum_string(c.type), c.enum_name);
  }
}

TEST(EssenceType, DataDefinitions) {
  EXPECT_EQ(convert_essence_type_to_data_def(Unknown), MXF_UNKNOWN_DDEF);
  EXPECT_EQ(convert_essence_type_to_data_def(Picture), MXF_PICTURE_DDEF);
  // A specific type must give the same definition as its generic kind.
  EXPECT_EQ(convert_essence_type_to_data_def(VC2), MXF_PICTURE_DDEF);
  EXPECT_EQ(convert_essence_type_to_data_def(WAVE_PCM), MXF_SOUND_DDEF);
  EXPECT_EQ(convert_essence_type_to_data_def(ANC_Data), MXF_DATA_DDEF);
  EXPECT_EQ(convert_essence_type_to_data_def(Timed_Text), MXF_DATA_DDEF);
}

TEST(EssenceType, ValuesOutsideTheTableFail) {
  // 102 is the first value after the table. Converted to size_t, -1 becomes a huge number, so a
  // single upper bound check refuses it too.
  for (int value : {-1, 102, 1000}) {
    EXPECT_THROW(essence_type_to_string((EssenceType)value), KIVException);
    EXPECT_THROW(essence_type_to_enum_string((EssenceType)value), KIVException);
    EXPECT_THROW(get_generic_essence_type((EssenceType)value), KIVException);
    EXPECT_THROW(convert_essence_type_to_data_def((EssenceType)value), KIVException);
  }
  try {
    essence_type_to_string((EssenceType)102);
    FAIL();
  } catch (const KIVException &ex) {
    // The message quotes the source text of the condition, so rewording that condition breaks this
    // line.
    EXPECT_STREQ(ex.what(), "'(size_t)essence_type < KIV_ARRAY_SIZE(ESSENCE_TYPE_INFO)' assertion failed");
  }
}
