// The default Avid dictionary, the definition creators, the dictionary key tests and the
// dictionary read filter.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "mxf/mxf_avid_data_model.h"
#include "mxf/mxf_avid_dictionary.h"
#include "mxf/mxf_utils.h"
#include "test/support/mxf/avid_test_util.h"
#include "test/support/mxf/header_metadata_test_util.h"

namespace {

using hm_test::Failed;
using hm_test::KeyText;
using hm_test::LogCapture;

std::wstring StringItem(MXFMetadataSet *set, const mxfKey &key) {
  uint16_t size = 0;
  if (!mxf_get_utf16string_item_size(set, &key, &size)) return L"<missing>";
  std::vector<mxfUTF16Char> text(size);
  EXPECT_TRUE(mxf_get_utf16string_item(set, &key, text.data()));
  return text.data();
}

Bytes IdBytes(MXFMetadataSet *set) {
  mxfUL id;
  if (!mxf_get_ul_item(set, &MXF_ITEM_K(DefinitionObject, Identification), &id)) return {};
  const uint8_t *b = reinterpret_cast<const uint8_t *>(&id);
  return Bytes(b, b + 16);
}

class AvidDictionaryTest : public avid_test::AvidHeaderMetadataFixture {
 protected:
  // The definitions an array item of the dictionary references, in order.
  std::vector<MXFMetadataSet *> Defs(MXFMetadataSet *dict, const mxfKey &arrayKey) {
    std::vector<MXFMetadataSet *> defs;
    uint32_t count = 0;
    if (!mxf_get_array_item_count(dict, &arrayKey, &count)) return defs;
    for (uint32_t i = 0; i < count; i++) {
      uint8_t *element = nullptr;
      MXFMetadataSet *def = nullptr;
      EXPECT_TRUE(mxf_get_array_item_element(dict, &arrayKey, i, &element));
      EXPECT_TRUE(mxf_get_strongref(hm_, element, &def));
      defs.push_back(def);
    }
    return defs;
  }
};

TEST_F(AvidDictionaryTest, DefaultDictionaryHoldsTheDefinitionsInOrder) {
  MXFMetadataSet *dict = nullptr;
  ASSERT_TRUE(mxf_avid_create_default_dictionary(hm_, &dict));
  EXPECT_EQ(mxf_get_list_length(&hm_->sets), 112u);
  EXPECT_EQ(Sets().front(), dict);

  // items in the order of their first use
  std::vector<mxfKey> itemKeys;
  MXFListIterator iter;
  mxf_initialise_list_iter(&iter, &dict->items);
  while (mxf_next_list_iter_element(&iter))
    itemKeys.push_back(static_cast<MXFMetadataItem *>(mxf_get_iter_element(&iter))->key);
  const mxfKey expectedItems[] = {
      MXF_ITEM_K(InterchangeObject, InstanceUID), MXF_ITEM_K(Dictionary, TaggedValueDefinitions),
      MXF_ITEM_K(Dictionary, DataDefinitions), MXF_ITEM_K(Dictionary, ContainerDefinitions)};
  ASSERT_EQ(itemKeys.size(), 4u);
  for (size_t i = 0; i < 4; i++) EXPECT_TRUE(mxf_equals_key(&itemKeys[i], &expectedItems[i])) << i;

  std::vector<MXFMetadataSet *> tagged = Defs(dict, MXF_ITEM_K(Dictionary, TaggedValueDefinitions));
  std::vector<MXFMetadataSet *> data = Defs(dict, MXF_ITEM_K(Dictionary, DataDefinitions));
  std::vector<MXFMetadataSet *> containers = Defs(dict, MXF_ITEM_K(Dictionary, ContainerDefinitions));
  ASSERT_EQ(tagged.size(), 1u);
  ASSERT_EQ(data.size(), 14u);
  ASSERT_EQ(containers.size(), 96u);

  // the rows in creation order, which is also the header metadata's set order
  std::vector<MXFMetadataSet *> rows = tagged;
  rows.insert(rows.end(), data.begin(), data.end());
  rows.insert(rows.end(), containers.begin(), containers.end());
  std::vector<MXFMetadataSet *> sets = Sets();
  EXPECT_EQ(std::vector<MXFMetadataSet *>(sets.begin() + 1, sets.end()), rows);
  EXPECT_TRUE(mxf_equals_key(&tagged[0]->key, &MXF_SET_K(TaggedValueDefinition)));
  for (MXFMetadataSet *set : data) EXPECT_TRUE(mxf_equals_key(&set->key, &MXF_SET_K(DataDefinition)));
  for (MXFMetadataSet *set : containers) EXPECT_TRUE(mxf_equals_key(&set->key, &MXF_SET_K(ContainerDefinition)));

  // every definition: InstanceUID, Identification, Name, Description; identifiers all distinct
  std::set<Bytes> ids;
  for (MXFMetadataSet *set : rows) {
    ASSERT_EQ(mxf_get_list_length(&set->items), 4u);
    const mxfKey itemOrder[] = {MXF_ITEM_K(InterchangeObject, InstanceUID),
                                MXF_ITEM_K(DefinitionObject, Identification), MXF_ITEM_K(DefinitionObject, Name),
                                MXF_ITEM_K(DefinitionObject, Description)};
    for (size_t i = 0; i < 4; i++)
      EXPECT_TRUE(
          mxf_equals_key(&static_cast<MXFMetadataItem *>(mxf_get_list_element(&set->items, i))->key, &itemOrder[i]));
    ids.insert(IdBytes(set));
  }
  EXPECT_EQ(ids.size(), 111u);

  // known rows (1-based)
  struct Row {
    size_t number;
    Bytes id;
    std::wstring name;
    std::wstring description;
  } known[] = {
      {1,
       {0x8f, 0x5d, 0x13, 0x5d, 0xd8, 0xcd, 0xc9, 0x26, 0xd8, 0x0e, 0xcc, 0x37, 0x0d, 0x5c, 0x4d, 0x29},
       L"_PJ",
       L"Project Name"},
      {4,
       {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x01, 0x03, 0x02, 0x01, 0x03, 0x00, 0x00, 0x00},
       L"Timecode",
       L"309M TimeCode data"},
      {16,
       {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x01, 0x01, 0x01},
       L"ContainerD10_50Mbps_625x50i_defined_template",
       L"D-10; 50Mbps 625/50i (defined template)"},
      {22,
       {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x01, 0x01, 0x02},
       L"ContainerD10_50Mbps_625x50i_extended_template",
       L"D-10; 50Mbps 625/50i (extended template)"},
      {33,
       {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x01, 0x06, 0x7f},
       L"ContainerD10_30Mbps_525x60i_picture_only",
       L"D-10; 30Mbps 525/60i (picture only)"},
      {34,
       {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x02, 0x01, 0x01},
       L"ContainerDV_IEC_25Mbps_525x60i_frame_wrapped",
       L"DV; IEC 25Mbps 525/60i (frame wrapped)"},
      {48,
       {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x02, 0x01, 0x02},
       L"ContainerDV_IEC_25Mbps_525x60i_clip_wrapped",
       L"DV; IEC 25Mbps 525/60i (clip wrapped)"},
      {54,
       {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x02, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x02, 0x40, 0x02},
       L"ContainerDV_25Mbps_525x60i_clip_wrapped_bogus",
       L"DV; 25Mbps 525/60i (clip wrapped) (bogus)"},
      {63,
       {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x02, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x02, 0x7f, 0x02},
       L"ContainerDV_undefined_clip_wrapped_bogus",
       L"DV; undefined (clip wrapped) (bogus)"},
      {67,
       {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x05, 0x01, 0x01},
       L"ContainerUncompressed_Picture_525_60i_422_13p5MHz_frame_wrapped",
       L"Uncompressed Picture; 525 60i 422 13.5MHz (frame wrapped)"},
      {69,
       {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x05, 0x01, 0x03},
       L"ContainerUncompressed_Picture_525_60i_422_13p5MHz_line_wrapped",
       L"Uncompressed Picture; 525 60i 422 13.5MHz (line wrapped)"},
      {78,
       {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x05, 0x01, 0x1f},
       L"ContainerUncompressed_Picture_625_50p_422_27MHz_line_wrapped",
       L"Uncompressed Picture; 625 50p 422 27MHz (line wrapped)"},
      {82,
       {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x06, 0x04, 0x00},
       L"ContainerUnknown_Panasonic001",
       L"Unknown; Panasonic001"},
      {94,
       {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x03, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x7f, 0x01, 0x00},
       L"ContainerGeneric_Wrapping_Generic_multiple_wrappings",
       L"Generic Wrapping; Generic (multiple wrappings)"},
      {107,
       {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0xff, 0x4b, 0x46, 0x41, 0x41, 0x00, 0x0d, 0x4d, 0x4f},
       L"MXF",
       L"MXF Container"},
      {111,
       {0x80, 0x9b, 0x00, 0x60, 0x08, 0x14, 0x3e, 0x6f, 0x43, 0x13, 0xb5, 0x72, 0xd8, 0xba, 0x11, 0xd2},
       L"External",
       L"External Container"},
  };
  for (const Row &row : known) {
    SCOPED_TRACE(row.number);
    MXFMetadataSet *set = rows[row.number - 1];
    EXPECT_EQ(IdBytes(set), row.id);
    EXPECT_EQ(StringItem(set, MXF_ITEM_K(DefinitionObject, Name)), row.name);
    EXPECT_EQ(StringItem(set, MXF_ITEM_K(DefinitionObject, Description)), row.description);
  }

  // pairs that differ in a single byte
  struct Pair {
    size_t a, b, byte;
  } pairs[] = {{2, 3, 12}, {3, 4, 12}, {53, 54, 7}, {62, 63, 7}};
  for (const Pair &pair : pairs) {
    Bytes a = IdBytes(rows[pair.a - 1]);
    Bytes b = IdBytes(rows[pair.b - 1]);
    for (size_t i = 0; i < 16; i++) EXPECT_EQ(a[i] == b[i], i != pair.byte) << pair.a << "/" << pair.b << " byte " << i;
  }
}

TEST_F(AvidDictionaryTest, DefinitionCreators) {
  MXFMetadataSet *dict = nullptr;
  MXFMetadataSet *def = nullptr;
  ASSERT_TRUE(mxf_avid_create_dictionary(hm_, &dict));
  EXPECT_EQ(mxf_get_list_length(&dict->items), 1u);

  const mxfUL id = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x01, 0x03, 0x02, 0x02, 0x01, 0, 0, 0};
  ASSERT_TRUE(mxf_avid_create_datadef(dict, &id, L"Picture", nullptr, &def));
  EXPECT_FALSE(mxf_have_item(def, &MXF_ITEM_K(DefinitionObject, Description)));
  EXPECT_EQ(Defs(dict, MXF_ITEM_K(Dictionary, DataDefinitions)), std::vector<MXFMetadataSet *>{def});

  // a missing name fails once the set is made and referenced
  LogCapture log;
  MXFMetadataSet *unnamed = nullptr;
  EXPECT_FALSE(mxf_avid_create_containerdef(dict, &id, nullptr, L"d", &unnamed));
  EXPECT_TRUE(log.Has(Failed("name != NULL", "mxf/mxf_avid_dictionary.cpp"))) << log.All();
  std::vector<MXFMetadataSet *> containers = Defs(dict, MXF_ITEM_K(Dictionary, ContainerDefinitions));
  ASSERT_EQ(containers.size(), 1u);
  EXPECT_EQ(IdBytes(containers[0]),
            Bytes(reinterpret_cast<const uint8_t *>(&id), reinterpret_cast<const uint8_t *>(&id) + 16));
}

TEST_F(AvidDictionaryTest, KeyTests) {
  struct Case {
    const mxfKey *key;
    bool dictionary, defObject, metaDictionary, metaDef;
  } cases[] = {
      {&MXF_SET_K(Dictionary), true, false, false, false},
      {&MXF_SET_K(DataDefinition), false, true, false, false},
      {&MXF_SET_K(TaggedValueDefinition), false, true, false, false},
      {&MXF_SET_K(KLVDataDefinition), false, true, false, false},
      {&MXF_SET_K(MetaDictionary), false, false, true, true},
      {&MXF_SET_K(ClassDefinition), false, false, false, true},
      {&MXF_SET_K(EssenceContainerData), false, false, false, false},
      {&MXF_SET_K(GenericDescriptor), false, false, false, false},
      {&MXF_SET_K(Preface), false, false, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(KeyText(*c.key));
    EXPECT_EQ(mxf_avid_is_dictionary(model_, c.key) != 0, c.dictionary);
    EXPECT_EQ(mxf_avid_is_def_object(model_, c.key) != 0, c.defObject);
    EXPECT_EQ(mxf_avid_is_metadictionary(model_, c.key) != 0, c.metaDictionary);
    EXPECT_EQ(mxf_avid_is_metadef(model_, c.key) != 0, c.metaDef);
  }
}

// Every set key of the model through the filter: only the dictionary and the definition objects
// are skipped, whatever else shares their prefix.
TEST_F(AvidDictionaryTest, ReadFilterSkipsOnlyDictionarySets) {
  std::vector<mxfKey> keys;
  mxf_tree_traverse(
      &model_->setDefs,
      [](void *node, void *keys) {
        static_cast<std::vector<mxfKey> *>(keys)->push_back(static_cast<MXFSetDef *>(node)->key);
        return 1;
      },
      &keys);
  mxfKey dictOther = MXF_SET_K(Dictionary);
  dictOther.octet15 = 0x01;
  mxfKey beyond = MXF_SET_K(Dictionary);
  beyond.octet14 = 0x4e;
  mxfKey dataDefOther = MXF_SET_K(DataDefinition);
  dataDefOther.octet15 = 0x7f;
  keys.push_back(dictOther);
  keys.push_back(beyond);
  keys.push_back(dataDefOther);

  for (int skipDataDefs = 0; skipDataDefs <= 1; skipDataDefs++) {
    MXFReadFilter filter = {};
    ASSERT_TRUE(mxf_initialise_dict_read_filter(&filter, skipDataDefs));
    ASSERT_NE(filter.before_set_read, nullptr);
    EXPECT_EQ(filter.after_set_read, nullptr);
    size_t skipped = 0;
    for (const mxfKey &key : keys) {
      SCOPED_TRACE(KeyText(key) + (skipDataDefs ? " skipping data definitions" : ""));
      int skip = -1;
      ASSERT_TRUE(filter.before_set_read(filter.privateData, hm_, &key, 4, 100, &skip));
      bool expected =
          mxf_equals_key(&key, &MXF_SET_K(Dictionary)) ||
          (mxf_avid_is_def_object(model_, &key) && (skipDataDefs || !mxf_equals_key(&key, &MXF_SET_K(DataDefinition))));
      EXPECT_EQ(skip, expected ? 1 : 0);
      skipped += skip;
    }
    for (const mxfKey *kept : std::vector<const mxfKey *>{&MXF_SET_K(EssenceContainerData),
                                                          &MXF_SET_K(GenericDescriptor), &dictOther, &beyond}) {
      int skip = -1;
      ASSERT_TRUE(filter.before_set_read(filter.privateData, hm_, kept, 4, 100, &skip));
      EXPECT_EQ(skip, 0) << KeyText(*kept);
    }
    // Dictionary, the definition object sets but one or all, and DataDefinition's other byte 15
    EXPECT_EQ(skipped, skipDataDefs ? 12u : 11u);
    mxf_clear_dict_read_filter(&filter);
    EXPECT_EQ(filter.privateData, nullptr);
  }
  mxf_clear_dict_read_filter(nullptr);
}

}  // namespace
