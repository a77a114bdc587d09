// The Avid extensions of the data model: the RGBColor type, the sets and items they add, the key
// prefixes the dictionary filters rely on, and a second load refused.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mxf/mxf_avid_data_model.h"
#include "mxf/mxf_header_metadata.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "test/support/mxf/header_metadata_test_util.h"

namespace {

using hm_test::KeyText;
using hm_test::LogCapture;

// Walks the set definition tree and bumps a counter passed through the untyped callback argument.
// The callback returns 1 at every node so that the walk carries on to the end.
size_t CountSetDefs(MXFDataModel *model) {
  size_t count = 0;
  mxf_tree_traverse(
      &model->setDefs,
      [](void *, void *count) {
        (*static_cast<size_t *>(count))++;
        return 1;
      },
      &count);
  return count;
}

// Counts the items registered on the set itself, without those of its parents. An unknown key also
// gives 0, so a caller expecting 0 must first check that the set exists.
size_t CountOwnItems(MXFDataModel *model, const mxfKey &setKey) {
  MXFSetDef *setDef = nullptr;
  if (!mxf_find_set_def(model, &setKey, &setDef)) return 0;
  return mxf_get_list_length(&setDef->itemDefs);
}

// Each test starts from a fresh built-in model, without the Avid extensions and not yet finalised.
// The tests do both steps themselves because some of them look at the model between the steps.
class AvidDataModelTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(mxf_load_data_model(&model_)); }
  void TearDown() override { mxf_free_data_model(&model_); }

  MXFDataModel *model_ = nullptr;
};

TEST_F(AvidDataModelTest, LoadAddsTheTypeSetsAndItems) {
  // Both counts are taken before the load, so the checks below measure only what the extensions
  // add and do not depend on the size of the built-in model.
  size_t setDefs = CountSetDefs(model_);
  size_t itemDefs = mxf_get_list_length(&model_->itemDefs);
  // The slot must be empty here, or finding a type in it later would not prove that the load put
  // it there.
  ASSERT_EQ(mxf_get_item_def_type(model_, MXF_EXTENSION_TYPE), nullptr);

  ASSERT_TRUE(mxf_avid_load_extensions(model_));
  ASSERT_TRUE(mxf_finalise_data_model(model_));
  EXPECT_EQ(CountSetDefs(model_), setDefs + 31);
  EXPECT_EQ(mxf_get_list_length(&model_->itemDefs), itemDefs + 91);

  // The type number is written out instead of using MXF_EXTENSION_TYPE, so a shift of that
  // constant fails here. CommentMarkerColor below refers to the same number.
  MXFItemType *rgb = mxf_get_item_def_type(model_, 76);
  ASSERT_NE(rgb, nullptr);
  EXPECT_STREQ(rgb->name, "RGBColor");
  EXPECT_EQ(rgb->category, MXF_COMPOUND_TYPE_CAT);
  const char *const members[] = {"Red", "Green", "Blue"};
  for (int i = 0; i < 3; i++) {
    EXPECT_STREQ(rgb->info.compound.members[i].name, members[i]);
    EXPECT_EQ(rgb->info.compound.members[i].typeId, (uint32_t)MXF_UINT16_TYPE);
  }
  // A type id of 0 ends the member list, which shows that there are three members and no fourth.
  EXPECT_EQ(rgb->info.compound.members[3].typeId, 0u);

  // the first and last of the 91, in registration order
  MXFItemDef *first = static_cast<MXFItemDef *>(mxf_get_list_element(&model_->itemDefs, itemDefs));
  // List indexes start at 0, so the count before the load is the index of the first added item:
  // with 500 built-in items, they take 0 to 499 and the first Avid one is at 500.
  MXFItemDef *last = static_cast<MXFItemDef *>(mxf_get_last_list_element(&model_->itemDefs));
  EXPECT_TRUE(mxf_equals_key(&first->key, &MXF_ITEM_K(MetaDictionary, ClassDefinitions)));
  EXPECT_TRUE(mxf_equals_key(&last->key, &MXF_ITEM_K(EssenceGroup, EssenceGroupType)));
}

TEST_F(AvidDataModelTest, SetsHaveTheirParentsAndItems) {
  ASSERT_TRUE(mxf_avid_load_extensions(model_));
  ASSERT_TRUE(mxf_finalise_data_model(model_));

  // ownItems leaves out inherited items: DataDefinition has 0 although its parent DefinitionObject
  // brings 3.
  struct Row {
    const mxfKey *set;
    const mxfKey *parent;
    size_t ownItems;
  } rows[] = {
      {&MXF_SET_K(MetaDictionary), &MXF_SET_K(InterchangeObject), 2},
      {&MXF_SET_K(ClassDefinition), &MXF_SET_K(MetaDefinition), 3},
      {&MXF_SET_K(TypeDefinitionOpaque), &MXF_SET_K(TypeDefinitionIndirect), 0},
      {&MXF_SET_K(Dictionary), &MXF_SET_K(InterchangeObject), 9},
      {&MXF_SET_K(DefinitionObject), &MXF_SET_K(InterchangeObject), 3},
      {&MXF_SET_K(DataDefinition), &MXF_SET_K(DefinitionObject), 0},
      {&MXF_SET_K(OperationDefinition), &MXF_SET_K(DefinitionObject), 7},
      {&MXF_SET_K(PluginDefinition), &MXF_SET_K(DefinitionObject), 20},
      {&MXF_SET_K(ContainerDefinition), &MXF_SET_K(DefinitionObject), 1},
      {&MXF_SET_K(KLVDataDefinition), &MXF_SET_K(DefinitionObject), 0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(KeyText(*row.set));
    MXFSetDef *setDef = nullptr;
    // The lookup is asserted before the count, because CountOwnItems would return the expected 0
    // for a set such as KLVDataDefinition even if it were missing.
    ASSERT_TRUE(mxf_find_set_def(model_, row.set, &setDef));
    ASSERT_NE(setDef->parentSetDef, nullptr);
    EXPECT_TRUE(mxf_equals_key(&setDef->parentSetDef->key, row.parent));
    EXPECT_EQ(CountOwnItems(model_, *row.set), row.ownItems);
  }

  // Avid items of built-in sets: their static tags, dynamic tags and types
  struct ItemRow {
    const mxfKey *item;
    const mxfKey *set;
    // A tag of 0 means that the item has no static tag and receives one only when a header's
    // primer pack registers it. ProjectName is 0 here and 0xffff in the header metadata test at
    // the end.
    uint16_t tag;
    uint32_t typeId;
  } items[] = {
      {&MXF_ITEM_K(Preface, Dictionary), &MXF_SET_K(Preface), 0x3b04, MXF_STRONGREF_TYPE},
      {&MXF_ITEM_K(Preface, ByteOrder), &MXF_SET_K(Preface), 0x3b01, MXF_INT16_TYPE},
      {&MXF_ITEM_K(Preface, ProjectName), &MXF_SET_K(Preface), 0, MXF_UTF16STRING_TYPE},
      {&MXF_ITEM_K(GenericPackage, MobAttributeList), &MXF_SET_K(GenericPackage), 0, MXF_STRONGREFARRAY_TYPE},
      {&MXF_ITEM_K(DMSegment, CommentMarkerColor), &MXF_SET_K(DMSegment), 0, 76},
      {&MXF_ITEM_K(TaggedValue, TaggedValueAttributeList), &MXF_SET_K(TaggedValue), 0, MXF_STRONGREFARRAY_TYPE},
  };
  for (const ItemRow &row : items) {
    SCOPED_TRACE(KeyText(*row.item));
    MXFItemDef *itemDef = nullptr;
    ASSERT_TRUE(mxf_find_item_def(model_, row.item, &itemDef));
    EXPECT_TRUE(mxf_equals_key(&itemDef->setDefKey, row.set));
    EXPECT_EQ(itemDef->localTag, row.tag);
    EXPECT_EQ(itemDef->typeId, row.typeId);
    EXPECT_FALSE(itemDef->isRequired);
  }
}

// Only constants are compared, so no model is loaded.
TEST(AvidDataModelKeys, KnownBytesAndSharedPrefixes) {
  // The bytes are spelled out so that a slip in the key tables cannot hide. Two of the keys start
  // with the 06 0e 2b 34 of a SMPTE label; ProjectName does not.
  const uint8_t dictionary[16] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                                  0x0d, 0x01, 0x01, 0x01, 0x01, 0x01, 0x22, 0x00};
  const uint8_t projectName[16] = {0xa5, 0xfb, 0x7b, 0x25, 0xf6, 0x15, 0x94, 0xb9,
                                   0x62, 0xfc, 0x37, 0x17, 0x49, 0x2d, 0x42, 0xbf};
  const uint8_t klvDataDefs[16] = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x07,
                                   0x06, 0x01, 0x01, 0x04, 0x05, 0x0a, 0x00, 0x00};
  EXPECT_EQ(memcmp(&MXF_SET_K(Dictionary), dictionary, 16), 0);
  EXPECT_EQ(memcmp(&MXF_ITEM_K(Preface, ProjectName), projectName, 16), 0);
  EXPECT_EQ(memcmp(&MXF_ITEM_K(Dictionary, KLVDataDefinitions), klvDataDefs, 16), 0);

  // The first 13 bytes must equal those of MetaDefinition; the last three are free to tell the
  // sets apart.
  const mxfKey *metaDefs[] = {&MXF_SET_K(MetaDictionary), &MXF_SET_K(ClassDefinition),
                              &MXF_SET_K(TypeDefinitionCharacter), &MXF_SET_K(TypeDefinitionWeakObjectReference)};
  for (const mxfKey *key : metaDefs) EXPECT_EQ(memcmp(key, &MXF_SET_K(MetaDefinition), 13), 0) << KeyText(*key);

  // Here the shared prefix is 14 bytes long. In Dictionary, spelled out above, it ends with the
  // 0x01 before 0x22, and only 0x22 and 0x00 lie outside it.
  const mxfKey *defObjects[] = {&MXF_SET_K(Dictionary), &MXF_SET_K(DataDefinition), &MXF_SET_K(InterpolationDefinition),
                                &MXF_SET_K(TaggedValueDefinition), &MXF_SET_K(KLVDataDefinition)};
  for (const mxfKey *key : defObjects) EXPECT_EQ(memcmp(key, &MXF_SET_K(DefinitionObject), 14), 0) << KeyText(*key);
}

TEST_F(AvidDataModelTest, SecondLoadFailsAtTheType) {
  ASSERT_TRUE(mxf_avid_load_extensions(model_));
  size_t itemDefs = mxf_get_list_length(&model_->itemDefs);

  // Capturing starts after the successful load, so the log holds messages of the refused one only.
  LogCapture log;
  EXPECT_FALSE(mxf_avid_load_extensions(model_));
  // the check is expanded from the table row that failed
  EXPECT_TRUE(log.Has(hm_test::Failed(
      "(itemType = mxf_register_compound_type(dataModel, \"RGBColor\", MXF_EXTENSION_TYPE + 0)) != NULL",
      "mxf/mxf_avid_data_model.def")))
      << log.All();
  // The unchanged count shows that the refused load stopped at the type, before it registered any
  // item a second time.
  EXPECT_EQ(mxf_get_list_length(&model_->itemDefs), itemDefs);
}

TEST_F(AvidDataModelTest, AvidItemsInHeaderMetadataGetTheirTags) {
  ASSERT_TRUE(mxf_avid_load_extensions(model_));
  ASSERT_TRUE(mxf_finalise_data_model(model_));
  MXFHeaderMetadata *hm = nullptr;
  ASSERT_TRUE(mxf_create_header_metadata(&hm, model_));
  MXFMetadataSet *preface = nullptr;
  MXFMetadataSet *dict = nullptr;
  ASSERT_TRUE(mxf_create_set(hm, &MXF_SET_K(Preface), &preface));
  ASSERT_TRUE(mxf_create_set(hm, &MXF_SET_K(Dictionary), &dict));

  const mxfUTF16Char name[] = {'P', 0};
  ASSERT_TRUE(mxf_set_utf16string_item(preface, &MXF_ITEM_K(Preface, ProjectName), name));
  ASSERT_TRUE(mxf_set_strongref_item(preface, &MXF_ITEM_K(Preface, Dictionary), dict));
  MXFMetadataItem *item = nullptr;
  ASSERT_TRUE(mxf_get_item(preface, &MXF_ITEM_K(Preface, ProjectName), &item));
  // ProjectName has no static tag and is the first such item in this header, so it takes the top
  // of the dynamic range. Dictionary keeps its static 0x3b04.
  EXPECT_EQ(item->tag, 0xffff);
  ASSERT_TRUE(mxf_get_item(preface, &MXF_ITEM_K(Preface, Dictionary), &item));
  EXPECT_EQ(item->tag, 0x3b04);
  // The header was created on model_, so it is freed here, before TearDown frees the model.
  mxf_free_header_metadata(&hm);
}

}  // namespace
