#ifndef KLVOBJ_DATA_MODEL_H_
#define KLVOBJ_DATA_MODEL_H_

#include <string>

#include "mxf/mxf_data_model.h"

namespace klvobj {

class MetadataSet;

// Views of single definitions of a core data model; they never own what they point at and are
// valid only while that model lives.
class ItemType {
 public:
  explicit ItemType(MXFItemType *cItemType) : _cItemType(cItemType) {}
  ~ItemType() {}

  MXFItemType *getCItemType() const { return _cItemType; }

 private:
  MXFItemType *_cItemType;
};

class ItemDef {
 public:
  explicit ItemDef(MXFItemDef *cItemDef) : _cItemDef(cItemDef) {}
  ~ItemDef() {}

  MXFItemDef *getCItemDef() const { return _cItemDef; }

 private:
  MXFItemDef *_cItemDef;
};

class SetDef {
 public:
  explicit SetDef(MXFSetDef *cSetDef) : _cSetDef(cSetDef) {}
  ~SetDef() {}

  MXFSetDef *getCSetDef() const { return _cSetDef; }

  // The item in this set definition or an ancestor; a new view the caller deletes. False, with
  // the output untouched, when there is none.
  bool findItemDef(const mxfUL *key, ItemDef **itemDef);

 private:
  MXFSetDef *_cSetDef;
};

// A core data model with throwing registration and finalisation.
class DataModel {
 public:
  // The built-in model, finalised and owned.
  DataModel();
  DataModel(MXFDataModel *cDataModel, bool takeOwnership);
  ~DataModel();

  MXFDataModel *getCDataModel() const { return _cDataModel; }

  void registerSetDef(std::string name, const mxfUL *parentKey, const mxfUL *key);
  // A tag of 0: the primer pack hands out a dynamic tag.
  void registerItemDef(std::string name, const mxfUL *setKey, const mxfUL *key, uint16_t tag, uint32_t typeId,
                       bool isRequired);

  // Each returns a new view that the caller deletes; a type id of 0 takes the lowest free
  // extension id.
  ItemType *registerBasicType(std::string name, uint32_t typeId, uint32_t size);
  ItemType *registerArrayType(std::string name, uint32_t typeId, uint32_t elementTypeId, uint32_t fixedCount);
  ItemType *registerCompoundType(std::string name, uint32_t typeId);
  ItemType *registerInterpretType(std::string name, uint32_t typeId, uint32_t interpretedTypeId,
                                  uint32_t fixedArrayCount);
  void registerCompoundTypeMember(ItemType *itemType, std::string memberName, uint32_t memberTypeId);

  // Needed after registrations and before the model is used for reading or writing.
  void finalise();
  // Logs inconsistencies as warnings; never throws.
  bool check() const;

  // New views that the caller deletes; false, with the output untouched, when not found.
  bool findSetDef(const mxfUL *key, SetDef **setDef) const;
  bool findItemDef(const mxfUL *key, ItemDef **itemDef) const;
  // A new view; throws when the id has no type.
  ItemType *getItemDefType(uint32_t typeId) const;

  bool isSubclassOf(const mxfUL *setKey, const mxfUL *parentSetKey) const;
  bool isSubclassOf(const MetadataSet *set, const mxfUL *parentSetKey) const;

 private:
  MXFDataModel *_cDataModel;
  bool _ownCDataModel;
};

}  // namespace klvobj

#endif
