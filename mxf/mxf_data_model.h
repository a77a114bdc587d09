#ifndef MXF_DATA_MODEL_H_
#define MXF_DATA_MODEL_H_

#include <stdint.h>

#include "mxf/mxf_types.h"
#include "mxf/mxf_list.h"
#include "mxf/mxf_tree.h"
#include "mxf/mxf_data_model_keys.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Item type ids: the built-in types count from 1 in the order of mxf_item_types.def; run-time
   extensions get the ids from MXF_EXTENSION_TYPE to MXF_MAX_ITEM_TYPE_ID. */
typedef enum {
  MXF_UNKNOWN_TYPE = 0,
#define MXF_BASIC_TYPE_DEF(typeId, name, size) typeId,
#define MXF_ARRAY_TYPE_DEF(typeId, name, elementTypeId, fixedCount) typeId,
#define MXF_COMPOUND_TYPE_DEF(typeId, name) typeId,
#define MXF_INTERPRETED_TYPE_DEF(typeId, name, interpretedTypeId, fixedArrayCount) typeId,
#include "mxf/mxf_item_types.def"
  MXF_EXTENSION_TYPE
} MXFItemTypeId;

#define MXF_MAX_ITEM_TYPE_ID 127
#define MXF_MAX_COMPOUND_TYPE_MEMBERS 15

typedef enum {
  MXF_BASIC_TYPE_CAT = 0,
  MXF_ARRAY_TYPE_CAT = 1,
  MXF_COMPOUND_TYPE_CAT = 2,
  MXF_INTERPRET_TYPE_CAT = 3
} MXFItemTypeCategory;

typedef struct {
  uint32_t size; /* 0: any length */
} MXFBasicTypeInfo;

typedef struct {
  uint32_t elementTypeId;
  uint32_t fixedCount; /* 0: variable length */
} MXFArrayTypeInfo;

typedef struct {
  char *name;
  uint32_t typeId; /* 0 ends the member list */
} MXFCompoundTypeMemberInfo;

typedef struct {
  /* one slot more than the maximum, so the list always ends with a free slot */
  MXFCompoundTypeMemberInfo members[MXF_MAX_COMPOUND_TYPE_MEMBERS + 1];
} MXFCompoundTypeInfo;

typedef struct {
  uint32_t typeId;          /* the type whose encoding this one shares */
  uint32_t fixedArrayCount; /* 0 when this type does not fix the length of the array beneath */
} MXFInterpretTypeInfo;

typedef struct {
  MXFItemTypeCategory category;
  uint32_t typeId; /* the slot index; 0 while the slot is free */
  char *name;
  union {
    MXFBasicTypeInfo basic;
    MXFArrayTypeInfo array;
    MXFCompoundTypeInfo compound;
    MXFInterpretTypeInfo interpret;
  } info;
} MXFItemType;

typedef struct MXFSetDef {
  char *name;
  mxfKey parentSetDefKey; /* the null key: no parent */
  mxfKey key;
  MXFList itemDefs; /* links to the set's own item definitions, in registration order */
  struct MXFSetDef *parentSetDef;
  MXFTree itemDefsByKey; /* the same links by key (the first registered of a key) */
} MXFSetDef;

typedef struct {
  char *name;
  mxfKey setDefKey;
  mxfKey key;
  uint16_t localTag; /* 0: the primer pack gives a dynamic tag */
  uint32_t typeId;
  int isRequired;
} MXFItemDef;

typedef struct {
  MXFList itemDefs; /* owns the item definitions, in registration order */
  MXFTree setDefs;  /* owns the set definitions, in key order */
  MXFItemType types[MXF_MAX_ITEM_TYPE_ID + 1];
  MXFTree itemDefsByKey; /* the first registered item definition of each key */
  /* What the last finalisation linked, so that the next one links only the registrations since:
     the last item definition linked (null: link everything again) and whether set definitions
     were registered since. A reader's model is finalised once per extension. */
  MXFListElement *lastLinkedItemDef;
  int setDefsAdded;
} MXFDataModel;

/* A new model with the built-in types, sets and items, not finalised. */
int mxf_load_data_model(MXFDataModel **dataModel);
void mxf_free_data_model(MXFDataModel **dataModel);

/* Type id 0 (not for basic types) takes the lowest free extension id. The result points into
   the model's type table and stays valid until the model is freed; null on failure. */
MXFItemType *mxf_register_basic_type(MXFDataModel *dataModel, const char *name, uint32_t typeId, uint32_t size);
MXFItemType *mxf_register_array_type(MXFDataModel *dataModel, const char *name, uint32_t typeId, uint32_t elementTypeId,
                                     uint32_t fixedCount);
MXFItemType *mxf_register_compound_type(MXFDataModel *dataModel, const char *name, uint32_t typeId);
int mxf_register_compound_type_member(MXFItemType *itemType, const char *memberName, uint32_t memberTypeId);
MXFItemType *mxf_register_interpret_type(MXFDataModel *dataModel, const char *name, uint32_t typeId,
                                         uint32_t interpretedTypeId, uint32_t fixedArrayCount);

/* Nothing is resolved until finalisation: parents, sets and types may be registered in any
   order. */
int mxf_register_set_def(MXFDataModel *dataModel, const char *name, const mxfKey *parentKey, const mxfKey *key);
int mxf_register_item_def(MXFDataModel *dataModel, const char *name, const mxfKey *setKey, const mxfKey *key,
                          uint16_t localTag, uint32_t typeId, int isRequired);

/* Links every set definition to its parent and gives every set its item list in registration
   order; needed after the last registration and before header metadata uses the model. After a
   successful finalisation only what was registered since is linked. */
int mxf_finalise_data_model(MXFDataModel *dataModel);
/* Diagnostics: duplicate or conflicting local tags and unknown item types, as warnings. */
int mxf_check_data_model(MXFDataModel *dataModel);

int mxf_find_set_def(MXFDataModel *dataModel, const mxfKey *key, MXFSetDef **setDef);
/* The first registered definition with that key. */
int mxf_find_item_def(MXFDataModel *dataModel, const mxfKey *key, MXFItemDef **itemDef);
/* The definition of the set or of its nearest ancestor that has one (after finalisation). */
int mxf_find_item_def_in_set_def(const mxfKey *key, MXFSetDef *setDef, MXFItemDef **itemDef);

/* Null for an id outside 1 to MXF_MAX_ITEM_TYPE_ID or a free slot. */
MXFItemType *mxf_get_item_def_type(MXFDataModel *dataModel, uint32_t typeId);

/* 1 when the set key is the parent set key or derives from it. */
int mxf_is_subclass_of(MXFDataModel *dataModel, const mxfKey *setKey, const mxfKey *parentSetKey);
int mxf_is_subclass_of_2(MXFDataModel *dataModel, MXFSetDef *setDef, const mxfKey *parentSetKey);

/* Gives the target model the set definition with its missing ancestors, items and item types,
   linked as they are added. */
int mxf_clone_set_def(MXFDataModel *fromDataModel, MXFSetDef *fromSetDef, MXFDataModel *toDataModel,
                      MXFSetDef **toSetDef);

#ifdef __cplusplus
}
#endif

#endif
