/*
 * Wraps the core's C data model, turning its status returns into exceptions or booleans.
 * Registration, finalising and getItemDefType throw on failure, while the find methods answer
 * false when nothing matches. The type and definition objects handed out are thin heap-allocated
 * views of entries inside the model, so deleting one leaves the model unchanged.
 */
#include "objects/DataModel.h"

#include "objects/MXFException.h"
#include "objects/MetadataSet.h"

using namespace klvobj;

bool SetDef::findItemDef(const mxfUL *key, ItemDef **itemDef) {
  MXFItemDef *cItemDef;
  if (!mxf_find_item_def_in_set_def(key, _cSetDef, &cItemDef)) return false;
  *itemDef = new ItemDef(cItemDef);
  return true;
}

DataModel::DataModel() : _cDataModel(0), _ownCDataModel(true) {
  KLVOBJ_CHECK(mxf_load_data_model(&_cDataModel));
  // A destructor does not run for an object whose constructor throws, so the loaded model has to
  // be freed here before the exception goes on.
  try {
    KLVOBJ_CHECK(mxf_finalise_data_model(_cDataModel));
  } catch (...) {
    mxf_free_data_model(&_cDataModel);
    throw;
  }
}

// The given model is taken as it is, neither finalised nor checked. Without ownership the caller
// must keep it alive longer than this object and the views taken from it.
DataModel::DataModel(MXFDataModel *cDataModel, bool takeOwnership)
    : _cDataModel(cDataModel), _ownCDataModel(takeOwnership) {}

DataModel::~DataModel() {
  if (_ownCDataModel) mxf_free_data_model(&_cDataModel);
}

void DataModel::registerSetDef(std::string name, const mxfUL *parentKey, const mxfUL *key) {
  KLVOBJ_CHECK(mxf_register_set_def(_cDataModel, name.c_str(), parentKey, key));
}

void DataModel::registerItemDef(std::string name, const mxfUL *setKey, const mxfUL *key, uint16_t tag, uint32_t typeId,
                                bool isRequired) {
  KLVOBJ_CHECK(mxf_register_item_def(_cDataModel, name.c_str(), setKey, key, tag, typeId, isRequired));
}

ItemType *DataModel::registerBasicType(std::string name, uint32_t typeId, uint32_t size) {
  MXFItemType *cItemType = mxf_register_basic_type(_cDataModel, name.c_str(), typeId, size);
  // The type functions report failure with a null pointer, not a status. Checking before wrapping
  // keeps a view from holding null.
  KLVOBJ_CHECK(cItemType != 0);
  return new ItemType(cItemType);
}

ItemType *DataModel::registerArrayType(std::string name, uint32_t typeId, uint32_t elementTypeId, uint32_t fixedCount) {
  MXFItemType *cItemType = mxf_register_array_type(_cDataModel, name.c_str(), typeId, elementTypeId, fixedCount);
  KLVOBJ_CHECK(cItemType != 0);
  return new ItemType(cItemType);
}

ItemType *DataModel::registerCompoundType(std::string name, uint32_t typeId) {
  MXFItemType *cItemType = mxf_register_compound_type(_cDataModel, name.c_str(), typeId);
  KLVOBJ_CHECK(cItemType != 0);
  return new ItemType(cItemType);
}

ItemType *DataModel::registerInterpretType(std::string name, uint32_t typeId, uint32_t interpretedTypeId,
                                           uint32_t fixedArrayCount) {
  MXFItemType *cItemType =
      mxf_register_interpret_type(_cDataModel, name.c_str(), typeId, interpretedTypeId, fixedArrayCount);
  KLVOBJ_CHECK(cItemType != 0);
  return new ItemType(cItemType);
}

// The core gets no model here, just the type behind itemType, so the view must come from a
// compound type of this model. Members are registered one call at a time.
void DataModel::registerCompoundTypeMember(ItemType *itemType, std::string memberName, uint32_t memberTypeId) {
  KLVOBJ_CHECK(mxf_register_compound_type_member(itemType->getCItemType(), memberName.c_str(), memberTypeId));
}

void DataModel::finalise() { KLVOBJ_CHECK(mxf_finalise_data_model(_cDataModel)); }

bool DataModel::check() const { return mxf_check_data_model(_cDataModel) != 0; }

bool DataModel::findSetDef(const mxfUL *key, SetDef **setDef) const {
  MXFSetDef *cSetDef;
  if (!mxf_find_set_def(_cDataModel, key, &cSetDef)) return false;
  *setDef = new SetDef(cSetDef);
  return true;
}

bool DataModel::findItemDef(const mxfUL *key, ItemDef **itemDef) const {
  MXFItemDef *cItemDef;
  if (!mxf_find_item_def(_cDataModel, key, &cItemDef)) return false;
  *itemDef = new ItemDef(cItemDef);
  return true;
}

ItemType *DataModel::getItemDefType(uint32_t typeId) const {
  MXFItemType *cItemType = mxf_get_item_def_type(_cDataModel, typeId);
  KLVOBJ_CHECK(cItemType != 0);
  return new ItemType(cItemType);
}

bool DataModel::isSubclassOf(const mxfUL *setKey, const mxfUL *parentSetKey) const {
  return mxf_is_subclass_of(_cDataModel, setKey, parentSetKey) != 0;
}

// The set contributes its key alone, so the answer comes from the class tree of this model,
// whichever model the set was created with.
bool DataModel::isSubclassOf(const MetadataSet *set, const mxfUL *parentSetKey) const {
  return isSubclassOf(set->getKey(), parentSetKey);
}
