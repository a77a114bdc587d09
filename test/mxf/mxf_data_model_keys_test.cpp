/*
 * Spot-checks the set and item definitions of the built-in MXF data model against values written
 * out by hand. The model is loaded and finalised once for the whole suite, and the tests only look
 * things up in it, so they can run in any order. Each test walks a table of rows: it compares the
 * key constant with its expected hex text, finds the definition by that key, then compares the
 * definition's fields. A failed lookup ends the test because the definition is dereferenced next,
 * while a wrong field is reported and the remaining rows still run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "mxf/mxf.h"
#include "mxf/mxf_data_model.h"

namespace {

// Sixteen bytes print as 32 hex digits with 15 spaces between them, which with the terminating
// null fills the 48 characters exactly. The expected texts in the tables must use this form, with
// lower-case digits and single spaces.
std::string KeyHex(const mxfKey &key) {
  char text[48];
  mxf_sprint_key(text, &key);
  return text;
}

// Holds the model in a static member because the suite-level set-up and tear-down are static and
// run outside any single test. A test that changed the model would affect the tests after it.
class DataModelKeysTest : public ::testing::Test {
 protected:
  // Loading fills in the definitions and finalising completes them, so the order is fixed and both
  // steps must be done before the first lookup.
  static void SetUpTestSuite() {
    ASSERT_TRUE(mxf_load_data_model(&model));
    ASSERT_TRUE(mxf_finalise_data_model(model));
  }
  static void TearDownTestSuite() { mxf_free_data_model(&model); }
  static MXFDataModel *model;
};
// A static data member that is only declared in the class needs this one definition outside it. It
// starts as null until the suite's set-up loads the model.
MXFDataModel *DataModelKeysTest::model = nullptr;

// First, last and odd rows of the set table.
TEST_F(DataModelKeysTest, SetKeys) {
  // A null parent means that the set must have no parent at all. The name is compared with the
  // definition and also labels most failure messages.
  struct Case {
    const mxfKey *key;
    const char *name;
    const char *parent;
    const char *hex;
  };
  // Many of these keys differ only in their last two bytes, such as 2f 00 for Preface and 81 02
  // for JPEGXSSubDescriptor, so a slip in one byte could name another set. The parent cannot be
  // told from the key: TextBasedObject shares its first twelve bytes with DMFramework, yet its
  // parent is DMSet.
  const Case cases[] = {
      {&g_root_set_key, "root", nullptr, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {&g_InterchangeObject_set_key, "InterchangeObject", nullptr, "06 0e 2b 34 02 53 01 01 0d 01 01 01 01 01 01 00"},
      {&g_Preface_set_key, "Preface", "InterchangeObject", "06 0e 2b 34 02 53 01 01 0d 01 01 01 01 01 2f 00"},
      {&g_DMFramework_set_key, "DMFramework", "InterchangeObject", "06 0e 2b 34 02 53 01 01 0d 01 04 01 00 00 00 00"},
      {&g_DMSet_set_key, "DMSet", "InterchangeObject", "06 0e 2b 34 02 53 01 01 0d 01 04 00 00 00 00 00"},
      {&g_TextBasedObject_set_key, "TextBasedObject", "DMSet", "06 0e 2b 34 02 53 01 01 0d 01 04 01 04 03 01 00"},
      {&g_MPEGVideoDescriptor_set_key, "MPEGVideoDescriptor", "CDCIEssenceDescriptor",
       "06 0e 2b 34 02 53 01 01 0d 01 01 01 01 01 51 00"},
      {&g_JPEGXSSubDescriptor_set_key, "JPEGXSSubDescriptor", "SubDescriptor",
       "06 0e 2b 34 02 53 01 01 0d 01 01 01 01 01 81 02"},
      {&g_ADM_CHNASubDescriptor_set_key, "ADM_CHNASubDescriptor", "SubDescriptor",
       "06 0e 2b 34 02 53 01 01 0d 01 01 01 01 01 81 0e"},
      {&g_ADMChannelMapping_set_key, "ADMChannelMapping", "InterchangeObject",
       "06 0e 2b 34 02 53 01 01 0d 01 01 01 01 01 81 0f"},
      {&g_ADMSoundfieldGroupLabelSubDescriptor_set_key, "ADMSoundfieldGroupLabelSubDescriptor",
       "SoundfieldGroupLabelSubDescriptor", "06 0e 2b 34 02 53 01 01 0d 01 01 01 01 01 81 12"},
      {&g_Filler_set_key, "Filler", "StructuralComponent", "06 0e 2b 34 02 53 01 01 0d 01 01 01 01 01 09 00"},
      {&g_TaggedValue_set_key, "TaggedValue", "InterchangeObject", "06 0e 2b 34 02 53 01 01 0d 01 01 01 01 01 3f 00"},
      {&g_RecordingDescriptor_set_key, "RecordingDescriptor", "PhysicalDescriptor",
       "06 0e 2b 34 02 53 01 01 0d 01 01 01 01 01 4b 00"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(KeyHex(*c.key), c.hex) << c.name;
    MXFSetDef *setDef = nullptr;
    // Finding the set by its key also shows that the row was registered in the model, which
    // comparing the constant with its text does not.
    ASSERT_TRUE(mxf_find_set_def(model, c.key, &setDef)) << c.name;
    EXPECT_STREQ(setDef->name, c.name);
    if (c.parent) {
      // The pointer is asserted before its name is read, so a missing parent ends the test with a
      // message instead of a crash.
      ASSERT_NE(setDef->parentSetDef, nullptr) << c.name;
      EXPECT_STREQ(setDef->parentSetDef->name, c.parent);
    } else {
      EXPECT_EQ(setDef->parentSetDef, nullptr) << c.name;
      // The parent is recorded both as a key and as a pointer. A set that named a parent which was
      // not found could have a null pointer too, so the key is checked as well.
      EXPECT_TRUE(mxf_equals_key(&setDef->parentSetDefKey, &g_Null_Key)) << c.name;
    }
  }
}

// First, last and odd rows of the item table: no static tag, registry versions other than 1 and
// 2, shared and repeated names.
TEST_F(DataModelKeysTest, ItemKeysAndTags) {
  // A tag of 0 stands for an item without a static local tag. The set is part of each row because
  // an item is looked up within its set, and the same key bytes can occur in more than one.
  struct Case {
    const mxfKey *set;
    const mxfKey *key;
    const char *name;
    const char *hex;
    uint16_t tag;
    uint32_t typeId;
    int required;
  };
  // BodySID and EssenceStreamID have identical key bytes and the same tag, 0x3f07, but belong to
  // different sets. Name shows the opposite: one name in two sets, with different keys and the
  // tags 0x4402 and 0x5001. The eighth byte of a key is the registry version, for example 0e for
  // IsRIPPresent and 09 for SubDescriptors.
  const Case cases[] = {
      {&g_InterchangeObject_set_key, &g_InterchangeObject_InstanceUID_item_key, "InstanceUID",
       "06 0e 2b 34 01 01 01 01 01 01 15 02 00 00 00 00", 0x3c0a, MXF_UUID_TYPE, 1},
      {&g_InterchangeObject_set_key, &g_InterchangeObject_GenerationUID_item_key, "GenerationUID",
       "06 0e 2b 34 01 01 01 02 05 20 07 01 08 00 00 00", 0x0102, MXF_UUID_TYPE, 0},
      {&g_Preface_set_key, &g_Preface_IsRIPPresent_item_key, "IsRIPPresent",
       "06 0e 2b 34 01 01 01 0e 04 04 05 03 00 00 00 00", 0, MXF_BOOLEAN_TYPE, 0},
      {&g_Preface_set_key, &g_Preface_Version_item_key, "Version", "06 0e 2b 34 01 01 01 02 03 01 02 01 05 00 00 00",
       0x3b05, MXF_VERSIONTYPE_TYPE, 1},
      {&g_EssenceContainerData_set_key, &g_EssenceContainerData_BodySID_item_key, "BodySID",
       "06 0e 2b 34 01 01 01 04 01 03 04 04 00 00 00 00", 0x3f07, MXF_UINT32_TYPE, 1},
      {&g_DCTimedTextResourceSubDescriptor_set_key, &g_DCTimedTextResourceSubDescriptor_EssenceStreamID_item_key,
       "EssenceStreamID", "06 0e 2b 34 01 01 01 04 01 03 04 04 00 00 00 00", 0x3f07, MXF_UINT32_TYPE, 1},
      {&g_GenericPackage_set_key, &g_GenericPackage_Name_item_key, "Name",
       "06 0e 2b 34 01 01 01 01 01 03 03 02 01 00 00 00", 0x4402, MXF_UTF16STRING_TYPE, 0},
      {&g_TaggedValue_set_key, &g_TaggedValue_Name_item_key, "Name", "06 0e 2b 34 01 01 01 02 03 02 01 02 09 01 00 00",
       0x5001, MXF_UTF16STRING_TYPE, 1},
      {&g_GenericTrack_set_key, &g_GenericTrack_Sequence_item_key, "Sequence",
       "06 0e 2b 34 01 01 01 02 06 01 01 04 02 04 00 00", 0x4803, MXF_STRONGREF_TYPE, 1},
      {&g_SourceClip_set_key, &g_SourceClip_SourcePackageID_item_key, "SourcePackageID",
       "06 0e 2b 34 01 01 01 02 06 01 01 03 01 00 00 00", 0x1101, MXF_PACKAGEID_TYPE, 1},
      {&g_GenericDescriptor_set_key, &g_GenericDescriptor_SubDescriptors_item_key, "SubDescriptors",
       "06 0e 2b 34 01 01 01 09 06 01 01 04 06 10 00 00", 0, MXF_STRONGREFARRAY_TYPE, 0},
      {&g_GenericPictureEssenceDescriptor_set_key, &g_GenericPictureEssenceDescriptor_CaptureGamma_item_key,
       "CaptureGamma", "06 0e 2b 34 01 01 01 02 04 01 02 01 01 01 02 00", 0x3210, MXF_UL_TYPE, 0},
      {&g_GenericPictureEssenceDescriptor_set_key, &g_GenericPictureEssenceDescriptor_AlternativeCenterCuts_item_key,
       "AlternativeCenterCuts", "06 0e 2b 34 01 01 01 0e 04 01 03 02 0b 00 00 00", 0, MXF_ULBATCH_TYPE, 0},
      {&g_CDCIEssenceDescriptor_set_key, &g_CDCIEssenceDescriptor_WhiteReflevel_item_key, "WhiteReflevel",
       "06 0e 2b 34 01 01 01 01 04 01 05 03 04 00 00 00", 0x3305, MXF_UINT32_TYPE, 0},
      {&g_RGBAEssenceDescriptor_set_key, &g_RGBAEssenceDescriptor_PixelLayout_item_key, "PixelLayout",
       "06 0e 2b 34 01 01 01 02 04 01 05 03 06 00 00 00", 0x3401, MXF_RGBALAYOUT_TYPE, 0},
      {&g_WaveAudioDescriptor_set_key, &g_WaveAudioDescriptor_PeakEnvelopeData_item_key, "PeakEnvelopeData",
       "06 0e 2b 34 01 01 01 08 04 02 03 01 0e 00 00 00", 0x3d31, MXF_STREAM_TYPE, 0},
      {&g_AES3AudioDescriptor_set_key, &g_AES3AudioDescriptor_FixedUserData_item_key, "FixedUserData",
       "06 0e 2b 34 01 01 01 05 04 02 05 01 05 00 00 00", 0x3d13, MXF_AES3_FIXED_DATA_ARRAY_TYPE, 0},
      {&g_AVCSubDescriptor_set_key, &g_AVCSubDescriptor_AVCDecodingDelay_item_key, "AVCDecodingDelay",
       "06 0e 2b 34 01 01 01 0e 04 01 06 06 01 0e 00 00", 0, MXF_UINT8_TYPE, 1},
      {&g_TextBasedDMFramework_set_key, &g_TextBasedDMFramework_TextBasedObject_item_key, "TextBasedObject",
       "06 0e 2b 34 01 01 01 0d 06 01 01 04 05 41 01 00", 0, MXF_STRONGREF_TYPE, 0},
      {&g_MCALabelSubDescriptor_set_key, &g_MCALabelSubDescriptor_RFC5646SpokenLanguage_item_key,
       "RFC5646SpokenLanguage", "06 0e 2b 34 01 01 01 0d 03 01 01 02 03 15 00 00", 0, MXF_ISO7STRING_TYPE, 0},
      {&g_DCTimedTextDescriptor_set_key, &g_DCTimedTextDescriptor_ResourceID_item_key, "ResourceID",
       "06 0e 2b 34 01 01 01 0c 01 01 15 12 00 00 00 00", 0, MXF_UUID_TYPE, 0},
      {&g_JPEG2000SubDescriptor_set_key, &g_JPEG2000SubDescriptor_PictureComponentSizing_item_key,
       "PictureComponentSizing", "06 0e 2b 34 01 01 01 0a 04 01 06 03 0b 00 00 00", 0,
       MXF_J2K_COMPONENT_SIZING_ARRAY_TYPE, 1},
      {&g_RIFFChunkDefinitionSubDescriptor_set_key, &g_RIFFChunkDefinitionSubDescriptor_RIFFChunkID_item_key,
       "RIFFChunkID", "06 0e 2b 34 01 01 01 0e 04 02 03 08 02 00 00 00", 0, MXF_RIFF_CHUNK_ID_TYPE, 1},
      {&g_ADMSoundfieldGroupLabelSubDescriptor_set_key,
       &g_ADMSoundfieldGroupLabelSubDescriptor_ADMAudioObjectID_ST2131_item_key, "ADMAudioObjectID_ST2131",
       "06 0e 2b 34 01 01 01 0e 04 02 03 0b 04 00 00 00", 0, MXF_UTF16STRING_TYPE, 0},
      {&g_MGASoundfieldGroupLabelSubDescriptor_set_key,
       &g_MGASoundfieldGroupLabelSubDescriptor_ADMAudioObjectID_item_key, "ADMAudioObjectID",
       "06 0e 2b 34 01 01 01 0e 04 02 03 06 04 00 00 00", 0, MXF_UTF16STRING_TYPE, 0},
      {&g_GenericPackage_set_key, &g_GenericPackage_UserComments_item_key, "UserComments",
       "06 0e 2b 34 01 01 01 02 03 02 01 02 0c 00 00 00", 0x4406, MXF_STRONGREFARRAY_TYPE, 0},
      {&g_TaggedValue_set_key, &g_TaggedValue_Value_item_key, "Value",
       "06 0e 2b 34 01 01 01 02 03 02 01 02 0a 01 00 00", 0x5003, MXF_INDIRECT_TYPE, 1},
      {&g_EssenceGroup_set_key, &g_EssenceGroup_StillFrame_item_key, "StillFrame",
       "06 0e 2b 34 01 01 01 02 06 01 01 04 02 08 00 00", 0x0502, MXF_STRONGREF_TYPE, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(KeyHex(*c.key), c.hex) << c.name;
    MXFSetDef *setDef = nullptr;
    ASSERT_TRUE(mxf_find_set_def(model, c.set, &setDef)) << c.name;
    MXFItemDef *itemDef = nullptr;
    // Searches from the set found above, so the key alone does not have to be unique across the
    // model.
    ASSERT_TRUE(mxf_find_item_def_in_set_def(c.key, setDef, &itemDef)) << c.name;
    EXPECT_STREQ(itemDef->name, c.name);
    // Checks which set owns the definition. For a key shared by two sets, a definition taken from
    // the wrong one would fail here even if its tag and type agreed.
    EXPECT_TRUE(mxf_equals_key(&itemDef->setDefKey, c.set)) << c.name;
    EXPECT_EQ(itemDef->localTag, c.tag) << c.name;
    EXPECT_EQ(itemDef->typeId, c.typeId) << c.name;
    // Compared as a number, so a required item must hold exactly 1 and not just some non-zero
    // value.
    EXPECT_EQ(itemDef->isRequired, c.required) << c.name;
  }
}

}  // namespace
