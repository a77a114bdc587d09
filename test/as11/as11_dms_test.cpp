/*
 * Checks the AS-11 and UK DPP metadata definitions in memory, with no MXF file involved. A small
 * helper object registers the extensions on a fresh data model; the tests then look up
 * definitions, set and read items through the framework classes, and turn framework contents into
 * report values. The item tables link these steps, since the same rows serve for the definition
 * lookup, for filling items and for choosing what a report shows. Registration comes first because
 * the lookups and the framework objects both depend on it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mxf/mxf_data_model.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_utils.h"
#include "objects/HeaderMetadata.h"
#include "objects/MXFException.h"
#include "src/as11/AS11Info.h"

using namespace kiv;

namespace {

// Gives a key as dotted text so that a mismatch is readable in the test output. Sixteen octets of
// two digits with fifteen separators take 47 characters, which fits the 64 byte buffer with its
// terminator.
std::string key_text(const mxfKey &key) {
  char text[64];
  mxf_sprint_key(text, &key);
  std::string dotted = text;
  for (char &c : dotted)
    if (c == ' ') c = '.';
  return dotted;
}

// A header metadata whose data model has everything AS-11 files carry.
struct Registered {
  Registered() : header_metadata(new klvobj::HeaderMetadata(&data_model)) {
    AS11Info::RegisterExtensions(header_metadata.get());
  }
  // Declared before header_metadata on purpose: the constructor passes its address on, and members
  // are destroyed in reverse order, so the model outlives the metadata that points to it.
  klvobj::DataModel data_model;
  std::unique_ptr<klvobj::HeaderMetadata> header_metadata;
};

}  // namespace

// The sets and items as registered: keys, parents, type ids and required flags, every item with
// a dynamic tag.
TEST(AS11DMSTest, RegisteredDefinitions) {
  // The type ids are pinned as plain numbers because the table below compares them as decimal
  // text. If a constant changed its value, this block would show the cause before the long string
  // comparisons fail.
  EXPECT_EQ(10, MXF_UTF16STRING_TYPE);
  EXPECT_EQ(5, MXF_UINT8_TYPE);
  EXPECT_EQ(6, MXF_UINT16_TYPE);
  EXPECT_EQ(55, MXF_BOOLEAN_TYPE);
  EXPECT_EQ(52, MXF_VERSIONTYPE_TYPE);
  EXPECT_EQ(45, MXF_RATIONAL_TYPE);
  EXPECT_EQ(58, MXF_POSITION_TYPE);
  EXPECT_EQ(57, MXF_LENGTH_TYPE);
  EXPECT_EQ(46, MXF_TIMESTAMP_TYPE);
  EXPECT_EQ(32, MXF_ULBATCH_TYPE);

  struct Case {
    const char *name;
    const mxfKey *set_key;
    const char *key;
    const char *parent;
    const DMItemInfo *items;
    const char *type_ids;  // per item in registration order
    // One character per item in the same order as type_ids, '1' for required and '0' for optional.
    const char *required;
    const char *first_item_key;
  } cases[] = {
      {"AS11CoreFramework", &AS11CoreFramework::set_key, "06.0e.2b.34.02.53.01.01.0d.01.07.01.0b.01.01.00",
       "06.0e.2b.34.02.53.01.01.0d.01.04.01.00.00.00.00", AS11_CORE_ITEMS, "10 10 10 10 5 10 55 5 10 52", "1111111001",
       "06.0e.2b.34.01.01.01.01.0d.01.07.01.0b.01.01.01"},
      {"AS11SegmentationFramework", &AS11SegmentationFramework::set_key,
       "06.0e.2b.34.02.53.01.01.0d.01.07.01.0b.02.01.00", "06.0e.2b.34.02.53.01.01.0d.01.07.01.01.01.01.00",
       AS11_SEGMENTATION_ITEMS, "6 6", "11", "06.0e.2b.34.01.01.01.01.0d.01.07.01.0b.02.01.01"},
      {"UKDPPFramework", &UKDPPFramework::set_key, "06.0e.2b.34.02.53.01.01.0d.0c.01.01.01.01.00.00",
       "06.0e.2b.34.02.53.01.01.0d.01.04.01.00.00.00.00", UKDPP_ITEMS,
       "10 10 10 6 10 10 10 10 45 55 5 55 5 10 10 10 10 10 5 10 58 58 6 57 55 5 55 5 10 5 5 46 55 55 10 10 10",
       "1111000001001000111011111010010100011", "06.0e.2b.34.01.01.01.01.0d.0c.01.01.01.01.01.00"},
  };
  Registered registered;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.key, key_text(*c.set_key));
    klvobj::SetDef *set_def = nullptr;
    // The lookup hands back a wrapper object through the pointer, and the unique_ptr on the next
    // line takes charge of deleting it. The item lookups below follow the same pattern.
    ASSERT_TRUE(registered.data_model.findSetDef(c.set_key, &set_def));
    std::unique_ptr<klvobj::SetDef> set_def_owner(set_def);
    EXPECT_STREQ(c.name, set_def->getCSetDef()->name);
    EXPECT_EQ(c.parent, key_text(set_def->getCSetDef()->parentSetDefKey));
    // Goes further than the parent comparison above: the segmentation framework names a different
    // direct parent from the other two, yet it must still descend from DMFramework.
    EXPECT_TRUE(registered.data_model.isSubclassOf(c.set_key, &MXF_SET_K(DMFramework)));

    std::string type_ids, required;
    // The item tables have no stored length; a row with a null name ends them.
    for (const DMItemInfo *info = c.items; info->name; info++) {
      klvobj::ItemDef *item_def = nullptr;
      ASSERT_TRUE(registered.data_model.findItemDef(&info->key, &item_def)) << info->name;
      std::unique_ptr<klvobj::ItemDef> item_def_owner(item_def);
      const MXFItemDef *def = item_def->getCItemDef();
      EXPECT_STREQ(info->name, def->name);
      EXPECT_TRUE(mxf_equals_key(&def->setDefKey, c.set_key)) << info->name;
      // A zero local tag in the definition leaves the tag to be assigned dynamically. The round
      // trip test sees the result as item tags of 0x8000 and above.
      EXPECT_EQ(0, def->localTag) << info->name;
      type_ids += (type_ids.empty() ? "" : " ") + std::to_string(def->typeId);
      required += def->isRequired ? "1" : "0";
    }
    // Comparing the joined strings checks the number and order of the items as well as their
    // types, so an item added in the middle of a table fails here too.
    EXPECT_EQ(c.type_ids, type_ids);
    EXPECT_EQ(c.required, required);
    EXPECT_EQ(c.first_item_key, key_text(c.items[0].key));
  }

  // This item belongs to the Preface and is in none of the three tables, so it is looked up
  // separately.
  klvobj::ItemDef *item_def = nullptr;
  ASSERT_TRUE(registered.data_model.findItemDef(&g_Preface_SpecificationIdentifiers_item_key, &item_def));
  std::unique_ptr<klvobj::ItemDef> item_def_owner(item_def);
  EXPECT_EQ("06.0e.2b.34.01.01.01.01.0d.01.08.01.01.01.00.00", key_text(g_Preface_SpecificationIdentifiers_item_key));
  EXPECT_TRUE(mxf_equals_key(&item_def->getCItemDef()->setDefKey, &MXF_SET_K(Preface)));
  EXPECT_EQ((uint32_t)MXF_ULBATCH_TYPE, item_def->getCItemDef()->typeId);
  EXPECT_FALSE(item_def->getCItemDef()->isRequired);
}

// Stored bytes of the typed accessors, presence tests of optional items, getters of absent items.
TEST(AS11DMSTest, Accessors) {
  Registered registered;
  AS11CoreFramework *core = new AS11CoreFramework(registered.header_metadata.get());
  core->SetShimVersion(0x0101);
  klvobj::ByteArray bytes = core->getRawBytesItem(&g_AS11CoreFramework_AS11ShimVersion_item_key);
  // The version takes two bytes, major then minor, which a report prints as "1.1".
  ASSERT_EQ(2, bytes.length);
  EXPECT_EQ(0x01, bytes.data[0]);
  EXPECT_EQ(0x01, bytes.data[1]);
  EXPECT_EQ(0x0101, core->GetShimVersion());
  EXPECT_FALSE(core->HaveClosedCaptionsType());
  // The getter of an absent optional item throws instead of returning a default, so callers have
  // to ask the matching Have method first.
  EXPECT_THROW(core->GetClosedCaptionsType(), klvobj::MXFException);
  core->SetClosedCaptionsType(1);
  EXPECT_TRUE(core->HaveClosedCaptionsType());
  core->SetProgrammeTitle("\xe2\x82\xac 5");
  EXPECT_EQ("\xe2\x82\xac 5", core->GetProgrammeTitle());
  bytes = core->getRawBytesItem(&g_AS11CoreFramework_AS11ProgrammeTitle_item_key);
  // The euro sign is three bytes in UTF-8 (e2 82 ac) but the single unit 20ac in UTF-16. The three
  // characters therefore need 6 bytes, and a longer item is accepted because a terminator may
  // follow.
  ASSERT_GE(bytes.length, 6);  // UTF-16 big-endian
  EXPECT_EQ(0x20, bytes.data[0]);
  EXPECT_EQ(0xac, bytes.data[1]);

  UKDPPFramework *ukdpp = new UKDPPFramework(registered.header_metadata.get());
  // A value near the bottom of the range shows that the sign and the full 64 bits survive storage.
  ukdpp->SetTotalProgrammeDuration(INT64_MIN + 1);
  EXPECT_EQ(INT64_MIN + 1, ukdpp->GetTotalProgrammeDuration());
  // The fields all differ from each other, so the byte comparison below also catches two fields
  // being swapped.
  mxfTimestamp stamp = {2026, 12, 19, 23, 59, 58, 249};
  ukdpp->SetCompletionDate(stamp);
  mxfTimestamp read = ukdpp->GetCompletionDate();
  EXPECT_EQ(0, memcmp(&stamp, &read, sizeof(stamp)));
  ukdpp->Set3D(true);
  EXPECT_TRUE(ukdpp->Get3D());
  // The 3D flag and the 3D type are separate items; setting the first does not create the second.
  EXPECT_FALSE(ukdpp->Have3DType());
  EXPECT_THROW(ukdpp->GetPSEPass(), klvobj::MXFException);

  // a set made by key is wrapped by the registered factories, also after a second registration
  AS11SegmentationFramework::RegisterObjectFactory(registered.header_metadata.get());
  // createAndWrap returns the base class, so the casts are what prove that the factory registered
  // for the key built the specific framework class.
  klvobj::MetadataSet *segment = registered.header_metadata->createAndWrap(&AS11SegmentationFramework::set_key);
  EXPECT_TRUE(dynamic_cast<AS11SegmentationFramework *>(segment));
  EXPECT_TRUE(registered.data_model.isSubclassOf(segment, &g_DMSegmentationFramework_set_key));
  EXPECT_TRUE(dynamic_cast<UKDPPFramework *>(registered.header_metadata->createAndWrap(&UKDPPFramework::set_key)));
}

// The report shows the items its table marks, in report order; the presence of the item decides
// for the shim version and the PSE pass, and a later shim requires the PSE pass.
TEST(AS11DMSTest, ReportValues) {
  Registered registered;
  AS11CoreFramework *core = new AS11CoreFramework(registered.header_metadata.get());
  // The setters run in a different order from the expected names: the series title is set first
  // but the shim name is reported first. The order thus comes from the item table, not from the
  // order of the calls.
  core->SetSeriesTitle("s");
  core->SetProgrammeTitle("p");
  core->SetEpisodeTitleNumber("e");
  core->SetShimName("n");
  core->SetAudioTrackLayout(200);
  core->SetPrimaryAudioLanguage("eng");
  core->SetClosedCaptionsPresent(false);
  std::vector<std::string> names;
  for (const DMReportValue &value : get_dm_report_values(core, AS11_CORE_ITEMS, false))
    names.push_back(value.info->report_name);
  EXPECT_EQ((std::vector<std::string>{"shim_name", "series_title", "programme_title", "episode_title_number",
                                      "audio_track_layout", "primary_audio_language", "closed_captions_present"}),
            names);
  core->SetShimVersion(0x0100);
  // Once set, the shim version appears at index 1, directly after the shim name, and moves the
  // series title down.
  EXPECT_EQ("shim_version", std::string(get_dm_report_values(core, AS11_CORE_ITEMS, false)[1].info->report_name));

  UKDPPFramework *ukdpp = new UKDPPFramework(registered.header_metadata.get());
  // Fills the seven required string items from the table. With the eleven items set one by one
  // below that makes the 18 values expected, and the PSE pass is the one required item still
  // absent.
  for (const DMItemInfo *info = UKDPP_ITEMS; info->name; info++)
    if (info->required && info->type_id == MXF_UTF16STRING_TYPE) ukdpp->setStringItem(&info->key, "x");
  ukdpp->SetCopyrightYear(2000);
  ukdpp->Set3D(false);
  ukdpp->SetAudioLoudnessStandard(0);
  ukdpp->SetLineUpStart(0);
  ukdpp->SetIdentClockStart(0);
  ukdpp->SetTotalNumberOfParts(1);
  ukdpp->SetTotalProgrammeDuration(1);
  ukdpp->SetAudioDescriptionPresent(false);
  ukdpp->SetOpenCaptionsPresent(false);
  ukdpp->SetSigningPresent(2);
  ukdpp->SetCompletionDate({2000, 1, 1, 0, 0, 0, 0});
  EXPECT_EQ(18u, get_dm_report_values(ukdpp, UKDPP_ITEMS, false).size());
  // The last argument says whether the file has a later shim. With false an absent PSE pass is
  // left out of the report, with true it is an error.
  EXPECT_THROW(get_dm_report_values(ukdpp, UKDPP_ITEMS, true), klvobj::MXFException);
  // Zero is a real value here, labelled "Yes", so the report must test for the presence of the
  // item and not for a nonzero value.
  ukdpp->SetPSEPass(0);
  std::vector<DMReportValue> values = get_dm_report_values(ukdpp, UKDPP_ITEMS, false);
  ASSERT_EQ(19u, values.size());
  EXPECT_STREQ("pse_pass", values[5].info->report_name);
  EXPECT_STREQ("Yes", find_enum_name(values[5].info->enum_info, (int32_t)values[5].int_value));
}

// The report's enumeration labels, the empty default for values without a row.
TEST(AS11DMSTest, EnumerationTables) {
  struct Case {
    const EnumInfo *table;
    int32_t value;
    const char *name;
  } cases[] = {
      {AUDIO_TRACK_LAYOUT_EINFO, 0, "EBU_R_48_1a"},
      {AUDIO_TRACK_LAYOUT_EINFO, 25, "EBU_R_48_11c"},
      {AUDIO_TRACK_LAYOUT_EINFO, 26, "EBU_R_123_2a"},
      {AUDIO_TRACK_LAYOUT_EINFO, 52, "EBU_R_123_16f"},
      {AUDIO_TRACK_LAYOUT_EINFO, 255, "Undefined"},
      {AUDIO_TRACK_LAYOUT_EINFO, 200, nullptr},
      {AUDIO_TRACK_LAYOUT_EINFO, 53, nullptr},
      {CAPTIONS_TYPE_EINFO, 0, "Hard_Of_Hearing"},
      {T3D_TYPE_EINFO, 3, "Right_Eye_Only"},
      {PSE_PASS_EINFO, 2, "Not_Tested"},
      {AUDIO_LOUDNESS_STANDARD_EINFO, 1, "EBU_R_128"},
      {AUDIO_DESCRIPTION_TYPE_EINFO, 1, "A_D_Mix"},
      {SIGNING_PRESENT_EINFO, 2, "Signer_Only"},
      {SIGN_LANGUAGE_EINFO, 1, "Makaton"},
      {SIGN_LANGUAGE_EINFO, 2, nullptr},
  };
  for (const Case &c : cases) {
    const char *name = find_enum_name(c.table, c.value);
    // A null expected name matches only a null result in EXPECT_STREQ, so rows with nullptr assert
    // that the value has no label.
    EXPECT_STREQ(c.name, name) << c.value;
  }
  size_t rows = 0;
  while (AUDIO_TRACK_LAYOUT_EINFO[rows].name) rows++;
  // Rows for 0 to 52 make 53, and the one for 255 "Undefined" makes 54. The terminating row with a
  // null name is not counted.
  EXPECT_EQ(54u, rows);
}
