/*
 * Checks the C++ DataModel wrapper over the C data model: looking up definitions, adding
 * extensions and owning the model beneath. Successful lookups hand out newly created wrapper
 * objects that the caller must delete, while failed ones return false and leave the output pointer
 * alone. Extensions are registered first and take their place in the class hierarchy when
 * finalise() is called. Refused registrations and unknown type IDs raise an exception with the
 * text of the failed check.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "mxf/mxf_data_model.h"
#include "objects/DataModel.h"
#include "objects/MXFException.h"
#include "test/support/objects/objects_test_util.h"

using namespace klvobj;
using kiv_test::IsCheckMessage;
using kiv_test::ObjectsLogCapture;

namespace {

// The lookup test relies on these two keys being absent from the built-in model, and the extension
// test then registers them.
const mxfKey EXT_SET_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                            0x0d, 0x01, 0x7f, 0x01, 0x01, 0x01, 0x01, 0x00};
const mxfKey EXT_ITEM_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01,
                             0x0d, 0x01, 0x7f, 0x01, 0x01, 0x01, 0x02, 0x00};

TEST(DataModelTest, BuiltInModelIsFinalised) {
  DataModel dataModel;
  EXPECT_TRUE(dataModel.isSubclassOf(&MXF_SET_K(CDCIEssenceDescriptor), &MXF_SET_K(GenericDescriptor)));
  // A set counts as a subclass of itself, whereas the relation between ancestor and descendant
  // holds in one direction only, as the next check shows.
  EXPECT_TRUE(dataModel.isSubclassOf(&MXF_SET_K(SourcePackage), &MXF_SET_K(SourcePackage)));
  EXPECT_FALSE(dataModel.isSubclassOf(&MXF_SET_K(GenericDescriptor), &MXF_SET_K(CDCIEssenceDescriptor)));

  SetDef *setDef = 0;
  ASSERT_TRUE(dataModel.findSetDef(&MXF_SET_K(SourcePackage), &setDef));
  std::unique_ptr<SetDef> owned(setDef);
  EXPECT_STREQ(setDef->getCSetDef()->name, "SourcePackage");

  // items of an ancestor are found through the set definition
  ItemDef *itemDef = 0;
  ASSERT_TRUE(setDef->findItemDef(&MXF_ITEM_K(GenericPackage, PackageUID), &itemDef));
  std::unique_ptr<ItemDef> ownedItem(itemDef);
  EXPECT_EQ(itemDef->getCItemDef()->localTag, 0x4401);
  EXPECT_EQ(itemDef->getCItemDef()->typeId, (uint32_t)MXF_UMID_TYPE);

  // A marker address that is never followed; finding it unchanged proves that a failed lookup does
  // not write to its output, not even null.
  ItemDef *untouched = (ItemDef *)0x1;
  EXPECT_FALSE(setDef->findItemDef(&MXF_ITEM_K(CDCIEssenceDescriptor, ComponentDepth), &untouched));
  EXPECT_EQ(untouched, (ItemDef *)0x1);

  std::unique_ptr<ItemType> type(dataModel.getItemDefType(MXF_UMID_TYPE));
  EXPECT_EQ(type->getCItemType()->typeId, (uint32_t)MXF_UMID_TYPE);
}

TEST(DataModelTest, FailedLookUpsLeaveOutputsAndLogNothing) {
  DataModel dataModel;
  ObjectsLogCapture log;
  SetDef *setDef = (SetDef *)0x1;
  EXPECT_FALSE(dataModel.findSetDef(&EXT_SET_KEY, &setDef));
  EXPECT_EQ(setDef, (SetDef *)0x1);
  ItemDef *itemDef = (ItemDef *)0x1;
  EXPECT_FALSE(dataModel.findItemDef(&EXT_ITEM_KEY, &itemDef));
  EXPECT_EQ(itemDef, (ItemDef *)0x1);
  EXPECT_EQ(log.text(), "");

  std::string message;
  // An unknown type ID raises an exception, unlike an unknown key, for which the lookups above
  // quietly return false.
  KIV_EXPECT_MXF_EXCEPTION(dataModel.getItemDefType(MXF_MAX_ITEM_TYPE_ID), message);
  EXPECT_TRUE(IsCheckMessage(message, "cItemType != 0", "objects/DataModel.cpp")) << message;
}

TEST(DataModelTest, ExtensionsRegisterAndFinalise) {
  DataModel dataModel;
  // The set is registered before its item, which names it by key. Its parent DMFramework is what
  // links it to InterchangeObject once the model is finalised.
  dataModel.registerSetDef("ExtSet", &MXF_SET_K(DMFramework), &EXT_SET_KEY);
  dataModel.registerItemDef("ExtItem", &EXT_SET_KEY, &EXT_ITEM_KEY, 0, MXF_UTF16STRING_TYPE, false);
  std::unique_ptr<ItemType> compound(dataModel.registerCompoundType("ExtCompound", 0));
  // The ID passed in was 0, which leaves the choice to the model; the first type added this way
  // gets the first extension ID.
  EXPECT_EQ(compound->getCItemType()->typeId, (uint32_t)MXF_EXTENSION_TYPE);
  dataModel.registerCompoundTypeMember(compound.get(), "first", MXF_UINT16_TYPE);
  std::unique_ptr<ItemType> array(dataModel.registerArrayType("ExtArray", 0, MXF_UINT16_TYPE, 0));
  std::unique_ptr<ItemType> interpret(dataModel.registerInterpretType("ExtInterpret", 0, MXF_UINT16_TYPE, 0));
  dataModel.finalise();

  EXPECT_TRUE(dataModel.isSubclassOf(&EXT_SET_KEY, &MXF_SET_K(InterchangeObject)));
  SetDef *setDef = 0;
  ASSERT_TRUE(dataModel.findSetDef(&EXT_SET_KEY, &setDef));
  std::unique_ptr<SetDef> owned(setDef);
  ItemDef *itemDef = 0;
  ASSERT_TRUE(setDef->findItemDef(&EXT_ITEM_KEY, &itemDef));
  delete itemDef;

  // a set key can be registered once only; basic types are built in only
  ObjectsLogCapture log;
  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(dataModel.registerBasicType("ExtBasic", MXF_EXTENSION_TYPE, 2), message);
  EXPECT_TRUE(IsCheckMessage(message, "cItemType != 0", "objects/DataModel.cpp")) << message;
  KIV_EXPECT_MXF_EXCEPTION(dataModel.registerSetDef("Again", &MXF_SET_K(DMFramework), &EXT_SET_KEY), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_register_set_def(_cDataModel, name.c_str(), parentKey, key)",
                             "objects/DataModel.cpp"))
      << message;
  EXPECT_TRUE(log.contains("ERROR: " + message + "\n"));
}

TEST(DataModelTest, BorrowedModelOutlivesItsView) {
  MXFDataModel *cDataModel = 0;
  ASSERT_TRUE(mxf_load_data_model(&cDataModel));
  { DataModel view(cDataModel, false); }
  // The view has been destroyed at this point. Finalising and querying still work because it was
  // created with false and left the model to its creator, who frees it below.
  EXPECT_TRUE(mxf_finalise_data_model(cDataModel));
  EXPECT_TRUE(mxf_is_subclass_of(cDataModel, &MXF_SET_K(SourcePackage), &MXF_SET_K(GenericPackage)));
  mxf_free_data_model(&cDataModel);

  // an owning view frees it (the leak checkers see the difference)
  ASSERT_TRUE(mxf_load_data_model(&cDataModel));
  // With true the wrapper frees the model at the end of the scope, so there must be no
  // mxf_free_data_model() call here; it would free the model twice.
  DataModel owner(cDataModel, true);
  EXPECT_EQ(owner.getCDataModel(), cDataModel);
}

}  // namespace
