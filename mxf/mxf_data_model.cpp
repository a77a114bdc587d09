/*
 * Builds and queries the registry of set, item and type definitions that describes MXF metadata.
 * Registration copies names and keys into one model: set definitions in a tree by key, item
 * definitions in a list with an index beside it, types in a fixed table addressed by id. The model
 * owns these objects, while the sets' own item lists and parent pointers merely refer to them.
 * Those references are filled in by finalisation, or directly by cloning, so searches through a
 * set or its ancestors need one of the two to have run first. Loading registers the built-in
 * definitions and leaves finalising to the caller.
 */
#include "mxf/mxf_data_model.h"

#include <stdlib.h>
#include <string.h>

#include "mxf/mxf_check.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_logging.h"
#include "mxf/mxf_utils.h"

// Valid for true arrays such as the model's type table; on a pointer it would give a wrong count.
#define ARRAY_SIZE(array) (sizeof(array) / sizeof((array)[0]))

/* Cloning a type follows its element, member or interpreted types; a chain longer than there
   are type ids can only be a type that refers to itself. */
#define MAX_TYPE_CLONE_DEPTH (MXF_MAX_ITEM_TYPE_ID + 1)

/* The byte order of memcmp, two words at a time: the keys share their first bytes, and every
   reader builds its model anew, so these comparisons are much of its fixed work. */
static uint64_t key_word(const mxfKey *key, size_t offset) {
  uint64_t word;
  // Copying the bytes avoids any demand on the alignment of the key.
  memcpy(&word, reinterpret_cast<const uint8_t *>(key) + offset, sizeof(word));
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Puts byte 0 in the most significant place, so that comparing integers ranks keys as comparing
  // bytes would. Keys that begin 00 01 and 01 00 load on a little-endian machine with low halves
  // 0x0100 and 0x0001, which ranks them the wrong way round until the swap.
  word = __builtin_bswap64(word);
#endif
  return word;
}

static int compare_keys(const mxfKey *a, const mxfKey *b) {
  // Steps in whole 8-byte words, so the size of mxfKey must be a multiple of 8; a remainder would
  // make the last load read past the key.
  for (size_t offset = 0; offset < sizeof(mxfKey); offset += sizeof(uint64_t)) {
    uint64_t wordA = key_word(a, offset);
    uint64_t wordB = key_word(b, offset);
    if (wordA != wordB) return wordA < wordB ? -1 : 1;
  }
  return 0;
}

// Reads nothing but the keys, which lets a lookup pass a probe object with no other field set.
static int compare_set_def_keys(void *nodeData, void *otherData) {
  return compare_keys(&static_cast<MXFSetDef *>(nodeData)->key, &static_cast<MXFSetDef *>(otherData)->key);
}

static int compare_item_def_keys(void *nodeData, void *otherData) {
  return compare_keys(&static_cast<MXFItemDef *>(nodeData)->key, &static_cast<MXFItemDef *>(otherData)->key);
}

// Free function of the model's item list, the single owner of registered item definitions.
// Creation code also calls it directly for a definition that did not get into that list.
static void free_item_def(void *data) {
  MXFItemDef *itemDef = static_cast<MXFItemDef *>(data);
  if (!itemDef) return;
  free(itemDef->name);
  free(itemDef);
}

// Empties the set's references without freeing the item definitions: both containers are set up
// with no free function. The list and the index are cleared together, since a stale index entry
// would still be found by key.
static void clear_set_def_items(MXFSetDef *setDef) {
  mxf_clear_list(&setDef->itemDefs);
  mxf_tree_clear(&setDef->itemDefsByKey);
}

static void free_set_def(void *data) {
  MXFSetDef *setDef = static_cast<MXFSetDef *>(data);
  if (!setDef) return;
  clear_set_def_items(setDef);
  free(setDef->name);
  free(setDef);
}

// Returns a table slot to the free state, which is a type id of 0. Every member name can be passed
// to free, because registration zeroes the slot first and unused members therefore hold null.
static void clear_type(MXFItemType *type) {
  if (type->typeId == 0) return;
  free(type->name);
  if (type->category == MXF_COMPOUND_TYPE_CAT) {
    for (size_t i = 0; i < ARRAY_SIZE(type->info.compound.members); i++) free(type->info.compound.members[i].name);
  }
  memset(type, 0, sizeof(*type));
}

/* Copies a name that may be absent; 0 only when a present name could not be copied. */
static int copy_name(const char *name, char **copy) {
  *copy = nullptr;
  if (!name) return 1;
  MXF_CHECK_RETURN((*copy = strdup(name)) != NULL);
  return 1;
}

/* Adds the key to an index that holds the first item definition of each key. */
static int index_item_def(MXFTree *index, MXFItemDef *itemDef, int *added) {
  *added = 0;
  // A key that is already indexed counts as success with added left at 0. Callers need that
  // difference when they undo a later failure.
  if (mxf_tree_find(index, itemDef)) return 1;
  MXF_CHECK_RETURN(mxf_tree_insert(index, itemDef));
  *added = 1;
  return 1;
}

/* Links an item definition at the end of a set definition's own items. */
static int link_set_def_item(MXFSetDef *setDef, MXFItemDef *itemDef) {
  // The item goes into the index first and the list second. A repeated key is still appended to
  // the list, although key searches keep giving the earlier definition.
  int indexed;
  MXF_CHECK_RETURN(index_item_def(&setDef->itemDefsByKey, itemDef, &indexed));
  if (!mxf_append_list_element(&setDef->itemDefs, (void *)itemDef)) {
    /* a fixed text that callers match: "(void*)" keeps its spelling */
    MXF_LOG_CHECK_FAILED("mxf_append_list_element(&setDef->itemDefs, (void*)itemDef)");
    // Removal goes by key, so without the test a failed append of a duplicate would take out the
    // entry of the earlier definition.
    if (indexed) mxf_tree_remove(&setDef->itemDefsByKey, itemDef);
    return 0;
  }
  return 1;
}

// The probe is left uninitialised apart from its key, which suffices because the index compares by
// compare_item_def_keys.
static MXFItemDef *find_indexed_item_def(MXFTree *index, const mxfKey *key) {
  MXFItemDef probe;
  probe.key = *key;
  return static_cast<MXFItemDef *>(mxf_tree_find(index, &probe));
}

// Claims a table slot for a type of any category; the public functions then fill in the part
// specific to theirs. Basic types must bring an id below MXF_EXTENSION_TYPE. For the other
// categories an id of 0 asks for the first free slot from MXF_EXTENSION_TYPE upwards, and any
// other id is taken as given. Returns null on failure.
static MXFItemType *register_type(MXFDataModel *dataModel, const char *name, uint32_t typeId,
                                  MXFItemTypeCategory category) {
  uint32_t actualTypeId = typeId;
  if (category == MXF_BASIC_TYPE_CAT) {
    MXF_CHECK_RETURN(actualTypeId < MXF_EXTENSION_TYPE);
  } else if (actualTypeId == 0) {
    for (uint32_t i = MXF_EXTENSION_TYPE; i < ARRAY_SIZE(dataModel->types); i++) {
      if (dataModel->types[i].typeId == 0) {
        actualTypeId = i;
        break;
      }
    }
  }
  // Also catches a full extension range: the search above then leaves the id at 0. An id in use is
  // refused, never replaced.
  MXF_CHECK_RETURN(actualTypeId > 0 && actualTypeId < ARRAY_SIZE(dataModel->types) &&
                   dataModel->types[actualTypeId].typeId == 0);

  /* the slot counts as free until its id is set */
  MXFItemType *type = &dataModel->types[actualTypeId];
  memset(type, 0, sizeof(*type));
  // A failed copy returns while the slot's id is still 0, so the slot stays available.
  if (name) MXF_CHECK_RETURN((type->name = strdup(name)) != NULL);
  type->typeId = actualTypeId;
  type->category = category;
  return type;
}

MXFItemType *mxf_register_basic_type(MXFDataModel *dataModel, const char *name, uint32_t typeId, uint32_t size) {
  MXFItemType *type = register_type(dataModel, name, typeId, MXF_BASIC_TYPE_CAT);
  if (!type) return nullptr;
  type->info.basic.size = size;
  return type;
}

// The element type id is stored without being looked up, so the element type may be registered
// later. Cloning the array does need it to exist.
MXFItemType *mxf_register_array_type(MXFDataModel *dataModel, const char *name, uint32_t typeId, uint32_t elementTypeId,
                                     uint32_t fixedCount) {
  MXFItemType *type = register_type(dataModel, name, typeId, MXF_ARRAY_TYPE_CAT);
  if (!type) return nullptr;
  type->info.array.elementTypeId = elementTypeId;
  type->info.array.fixedCount = fixedCount;
  return type;
}

// Creates the compound without members; they are added one by one through
// mxf_register_compound_type_member, and their order is the order of those calls.
MXFItemType *mxf_register_compound_type(MXFDataModel *dataModel, const char *name, uint32_t typeId) {
  /* register_type leaves all member slots cleared */
  return register_type(dataModel, name, typeId, MXF_COMPOUND_TYPE_CAT);
}

// Takes the first member slot whose type id is 0. That value marks the end of the members here and
// when cloning, so a member needs a non-zero type id.
int mxf_register_compound_type_member(MXFItemType *itemType, const char *memberName, uint32_t memberTypeId) {
  MXFCompoundTypeMemberInfo *members = itemType->info.compound.members;
  size_t i;
  for (i = 0; i < MXF_MAX_COMPOUND_TYPE_MEMBERS; i++) {
    if (members[i].typeId == 0) break;
  }
  if (i == MXF_MAX_COMPOUND_TYPE_MEMBERS) {
    mxf_log_error("Number of compound item type members exceeds hardcoded maximum %d, in %s:%d\n",
                  MXF_MAX_COMPOUND_TYPE_MEMBERS, __FILE__, __LINE__);
    return 0;
  }

  MXF_CHECK_RETURN(copy_name(memberName, &members[i].name));
  // The id is set after the name has been copied, so a failed copy leaves the slot unused.
  members[i].typeId = memberTypeId;
  return 1;
}

MXFItemType *mxf_register_interpret_type(MXFDataModel *dataModel, const char *name, uint32_t typeId,
                                         uint32_t interpretedTypeId, uint32_t fixedArrayCount) {
  MXFItemType *type = register_type(dataModel, name, typeId, MXF_INTERPRET_TYPE_CAT);
  if (!type) return nullptr;
  type->info.interpret.typeId = interpretedTypeId;
  type->info.interpret.fixedArrayCount = fixedArrayCount;
  return type;
}

// Makes a set definition that belongs to no model yet. Its parent is known by key alone; the
// parent pointer stays null from calloc until finalising or cloning sets it.
static int create_set_def(const char *name, const mxfKey *parentKey, const mxfKey *key, MXFSetDef **setDef) {
  MXFSetDef *newSetDef;
  MXF_CHECK_RETURN((newSetDef = static_cast<MXFSetDef *>(calloc(1, sizeof(MXFSetDef)))) != NULL);
  mxf_initialise_list(&newSetDef->itemDefs, nullptr);
  mxf_tree_init(&newSetDef->itemDefsByKey, 0, compare_item_def_keys, nullptr);
  newSetDef->parentSetDefKey = *parentKey;
  newSetDef->key = *key;
  if (!copy_name(name, &newSetDef->name)) {
    // A plain free is enough here, as the list and the index are still empty and no name was
    // stored.
    free(newSetDef);
    return 0;
  }
  *setDef = newSetDef;
  return 1;
}

int mxf_register_set_def(MXFDataModel *dataModel, const char *name, const mxfKey *parentKey, const mxfKey *key) {
  MXFSetDef *newSetDef;
  MXF_CHECK_RETURN(create_set_def(name, parentKey, key, &newSetDef));
  // On success the tree takes ownership and releases the definition through free_set_def; on
  // failure it is still this function's to free.
  if (!mxf_tree_insert(&dataModel->setDefs, newSetDef)) {
    MXF_LOG_CHECK_FAILED("mxf_tree_insert(&dataModel->setDefs, newSetDef)");
    free_set_def(newSetDef);
    return 0;
  }
  // Tells the next finalisation to check the parent chains and set the parent pointers again, even
  // if the items linked earlier can stay.
  dataModel->setDefsAdded = 1;
  return 1;
}

static int create_item_def(const char *name, const mxfKey *setKey, const mxfKey *key, uint16_t localTag,
                           uint32_t typeId, int isRequired, MXFItemDef **itemDef) {
  MXFItemDef *newItemDef;
  MXF_CHECK_RETURN((newItemDef = static_cast<MXFItemDef *>(calloc(1, sizeof(MXFItemDef)))) != NULL);
  newItemDef->setDefKey = *setKey;
  newItemDef->key = *key;
  newItemDef->localTag = localTag;
  newItemDef->typeId = typeId;
  newItemDef->isRequired = isRequired;
  if (!copy_name(name, &newItemDef->name)) {
    free(newItemDef);
    return 0;
  }
  *itemDef = newItemDef;
  return 1;
}

int mxf_register_item_def(MXFDataModel *dataModel, const char *name, const mxfKey *setKey, const mxfKey *key,
                          uint16_t localTag, uint32_t typeId, int isRequired) {
  MXFItemDef *newItemDef;
  int indexed;
  MXF_CHECK_RETURN(create_item_def(name, setKey, key, localTag, typeId, isRequired, &newItemDef));
  // Indexed before it is appended, because the list becomes the owner. Up to that point each
  // failure path can free the definition here without leaving a pointer to it behind.
  if (!index_item_def(&dataModel->itemDefsByKey, newItemDef, &indexed)) {
    free_item_def(newItemDef);
    return 0;
  }
  if (!mxf_append_list_element(&dataModel->itemDefs, newItemDef)) {
    MXF_LOG_CHECK_FAILED("mxf_append_list_element(&dataModel->itemDefs, newItemDef)");
    // Must come before the free below, or the index would keep a dangling pointer. An entry that
    // an earlier definition made for the same key is left alone.
    if (indexed) mxf_tree_remove(&dataModel->itemDefsByKey, newItemDef);
    free_item_def(newItemDef);
    return 0;
  }
  return 1;
}

// Tree callback that turns the parent key into a pointer. A parent key equal to g_Null_Key marks a
// root, whose pointer stays null; a key that names no registered set returns 0, which fails the
// finalisation.
static int link_set_def_parent(void *nodeData, void *processData) {
  MXFSetDef *setDef = static_cast<MXFSetDef *>(nodeData);
  MXFDataModel *dataModel = static_cast<MXFDataModel *>(processData);

  setDef->parentSetDef = nullptr;
  if (!mxf_equals_key(&setDef->parentSetDefKey, &g_Null_Key))
    MXF_CHECK_RETURN(mxf_find_set_def(dataModel, &setDef->parentSetDefKey, &setDef->parentSetDef));
  return 1;
}

static int finalise_set_def(void *nodeData, void *processData) {
  // Emptying the set first keeps a repeated full finalisation from listing its items twice.
  clear_set_def_items(static_cast<MXFSetDef *>(nodeData));
  return link_set_def_parent(nodeData, processData);
}

static int count_set_def(void *nodeData, void *processData) {
  (void)nodeData;
  (*static_cast<size_t *>(processData))++;
  return 1;
}

// Carries two values through the single processData pointer of the tree traversal.
typedef struct {
  MXFDataModel *dataModel;
  size_t setDefCount;
} ChainCheckData;

/* Follows the parent keys up from the set definition; a chain with more steps than there are
   set definitions runs in a loop. Unknown parents are left to the linking that follows. */
static int check_parent_chain(void *nodeData, void *processData) {
  const ChainCheckData *data = static_cast<ChainCheckData *>(processData);
  const MXFSetDef *setDef = static_cast<MXFSetDef *>(nodeData);
  size_t steps = 0;
  while (!mxf_equals_key(&setDef->parentSetDefKey, &g_Null_Key)) {
    MXFSetDef *parentSetDef;
    // An unknown parent ends the walk and counts as passed.
    if (!mxf_find_set_def(data->dataModel, &setDef->parentSetDefKey, &parentSetDef)) break;
    setDef = parentSetDef;
    // With 3 set definitions, a chain without a loop takes at most 2 steps between them. Two sets
    // that name each other keep stepping, and the fourth step exceeds 3 and fails the check.
    if (++steps > data->setDefCount) return 0;
  }
  return 1;
}

// Resolves the keys given at registration into pointers and may be called again after more
// registrations. The first call, or one after a clone or a failure, rebuilds everything. After new
// items alone, just those are linked: with 100 items linked and 2 added, the loop below starts at
// the 101st. New sets additionally cause the parent pointers to be redone.
int mxf_finalise_data_model(MXFDataModel *dataModel) {
  /* The items linked before stay, in registration order, with the later ones after them: the
     same lists that linking everything again gives. Whatever fails here leaves the next
     finalisation to link everything. */
  MXFListElement *lastLinked = dataModel->lastLinkedItemDef;
  // Read into a local while the model's flag stays set; it is cleared at the end, on success.
  int setDefsAdded = dataModel->setDefsAdded;
  dataModel->lastLinkedItemDef = nullptr;

  if (!lastLinked || setDefsAdded) {
    /* A set that is its own ancestor would make every walk up its chain endless; such a model is
       refused before any link changes. */
    ChainCheckData chainCheckData = {dataModel, 0};
    mxf_tree_traverse(&dataModel->setDefs, count_set_def, &chainCheckData.setDefCount);
    MXF_CHECK_RETURN(mxf_tree_traverse(&dataModel->setDefs, check_parent_chain, &chainCheckData));
  }

  MXFListElement *element;
  if (lastLinked) {
    // Covers the old sets as well as the new, but unlike finalise_set_def keeps their item lists,
    // which the loop below extends.
    if (setDefsAdded) MXF_CHECK_RETURN(mxf_tree_traverse(&dataModel->setDefs, link_set_def_parent, dataModel));
    element = lastLinked->next;
  } else {
    // Every set must be emptied before the loop below links the first item, as that loop starts
    // from the head of the model's list.
    MXF_CHECK_RETURN(mxf_tree_traverse(&dataModel->setDefs, finalise_set_def, dataModel));
    element = dataModel->itemDefs.elements;
  }

  for (; element; element = element->next) {
    MXFItemDef *itemDef = static_cast<MXFItemDef *>(element->data);
    MXFSetDef *setDef;
    // An item registered for an unknown set fails the whole finalisation.
    MXF_CHECK_RETURN(mxf_find_set_def(dataModel, &itemDef->setDefKey, &setDef));
    if (!link_set_def_item(setDef, itemDef)) return 0;
  }
  dataModel->lastLinkedItemDef = dataModel->itemDefs.lastElement;
  dataModel->setDefsAdded = 0;
  return 1;
}

// Returns 0 with a warning at the first conflict: one key with two local tags, one non-zero local
// tag on two keys, or an item whose type id is not registered. It reads the model's own list, so
// it does not depend on finalisation.
int mxf_check_data_model(MXFDataModel *dataModel) {
  char keyStr[48];

  /* Pairwise, so meant for diagnostics only. */
  MXFListIterator iter1;
  mxf_initialise_list_iter(&iter1, &dataModel->itemDefs);
  while (mxf_next_list_iter_element(&iter1)) {
    MXFItemDef *itemDef1 = static_cast<MXFItemDef *>(mxf_get_iter_element(&iter1));

    MXFListIterator iter2;
    // Starting from the outer position compares each pair once: 4 items take 3 + 2 + 1 = 6
    // comparisons.
    mxf_copy_list_iter(&iter1, &iter2);
    while (mxf_next_list_iter_element(&iter2)) {
      MXFItemDef *itemDef2 = static_cast<MXFItemDef *>(mxf_get_iter_element(&iter2));
      // Repeating a key with the same local tag is accepted.
      if (mxf_equals_key(&itemDef1->key, &itemDef2->key)) {
        if (itemDef1->localTag != itemDef2->localTag) {
          mxf_sprint_key(keyStr, &itemDef1->key);
          mxf_log_warn("Duplicate item defs have different local tags. Key = %s, in %s:%d\n", keyStr, __FILE__,
                       __LINE__);
          return 0;
        }
      } else if (itemDef1->localTag != 0 && itemDef1->localTag == itemDef2->localTag) {
        // Reached for non-zero tags alone; any number of items may share the tag 0.
        mxf_sprint_key(keyStr, &itemDef1->key);
        mxf_log_warn("Duplicate item def local tag found. LocalTag = 0x%04x, Key = %s, in %s:%d\n", itemDef1->localTag,
                     keyStr, __FILE__, __LINE__);
        return 0;
      }
    }

    if (!mxf_get_item_def_type(dataModel, itemDef1->typeId)) {
      mxf_sprint_key(keyStr, &itemDef1->key);
      mxf_log_warn("Item def has unknown type (%d). LocalTag = 0x%04x, Key = %s, in %s:%d\n", itemDef1->typeId,
                   itemDef1->localTag, keyStr, __FILE__, __LINE__);
      return 0;
    }
  }
  return 1;
}

// When the key is unknown, returns 0 and leaves the caller's pointer unchanged.
int mxf_find_set_def(MXFDataModel *dataModel, const mxfKey *key, MXFSetDef **setDef) {
  MXFSetDef probe;
  probe.key = *key;
  MXFSetDef *found = static_cast<MXFSetDef *>(mxf_tree_find(&dataModel->setDefs, &probe));
  if (!found) return 0;
  *setDef = found;
  return 1;
}

// Searches the whole model whichever set an item belongs to. Of several definitions with the same
// key it gives the one registered first.
int mxf_find_item_def(MXFDataModel *dataModel, const mxfKey *key, MXFItemDef **itemDef) {
  MXFItemDef *found = find_indexed_item_def(&dataModel->itemDefsByKey, key);
  if (!found) return 0;
  *itemDef = found;
  return 1;
}

// Looks in the set itself and then in each ancestor, so a definition in a nearer set hides one
// further up. A null set gives 0.
int mxf_find_item_def_in_set_def(const mxfKey *key, MXFSetDef *setDef, MXFItemDef **itemDef) {
  for (MXFSetDef *level = setDef; level; level = level->parentSetDef) {
    MXFItemDef *found = find_indexed_item_def(&level->itemDefsByKey, key);
    if (found) {
      *itemDef = found;
      return 1;
    }
  }
  return 0;
}

MXFItemType *mxf_get_item_def_type(MXFDataModel *dataModel, uint32_t typeId) {
  // The range is tested before the table is read, so any id may be passed. Id 0 is never a type,
  // because it marks a free slot.
  if (typeId == 0 || typeId >= ARRAY_SIZE(dataModel->types) || dataModel->types[typeId].typeId == 0) return nullptr;
  return &dataModel->types[typeId];
}

int mxf_is_subclass_of(MXFDataModel *dataModel, const mxfKey *setKey, const mxfKey *parentSetKey) {
  // Equal keys count as a subclass, even if no such set is registered.
  if (mxf_equals_key(setKey, parentSetKey)) return 1;

  MXFSetDef *setDef;
  if (!mxf_find_set_def(dataModel, setKey, &setDef)) return 0;
  return mxf_is_subclass_of_2(dataModel, setDef, parentSetKey);
}

// Follows the parent pointers instead of looking keys up, so ancestors are seen once they have
// been linked. The set itself counts as a match.
int mxf_is_subclass_of_2(MXFDataModel *dataModel, MXFSetDef *setDef, const mxfKey *parentSetKey) {
  (void)dataModel;
  for (MXFSetDef *level = setDef; level; level = level->parentSetDef) {
    if (mxf_equals_key(&level->key, parentSetKey)) return 1;
    // Stops at a set that names itself as its parent, where following the pointer could return to
    // the same set for ever.
    if (mxf_equals_key(&level->key, &level->parentSetDefKey)) return 0;
  }
  return 0;
}

// Copies a type under its own id together with the types it refers to. Arrays and interpreted
// types need their inner type cloned first: for array 40 over type 12, 12 is registered in the
// target and then 40. The depth grows by one at each such step.
static int clone_item_type_at(MXFDataModel *fromDataModel, uint32_t fromItemTypeId, MXFDataModel *toDataModel,
                              MXFItemType **toItemType, int depth) {
  MXFItemType *fromItemType;
  MXFItemType *clonedItemType;
  MXFItemType *subItemType;

  // Stops an array or interpreted type that leads back to itself, since it is not registered in
  // the target until its inner type is done.
  MXF_CHECK_RETURN(depth < MAX_TYPE_CLONE_DEPTH);
  MXF_CHECK_RETURN((fromItemType = mxf_get_item_def_type(fromDataModel, fromItemTypeId)) != NULL);

  clonedItemType = mxf_get_item_def_type(toDataModel, fromItemTypeId);
  if (clonedItemType) {
    /* the target's own registration of that id wins, unexamined */
    *toItemType = clonedItemType;
    return 1;
  }

  switch (fromItemType->category) {
    case MXF_BASIC_TYPE_CAT:
      clonedItemType =
          mxf_register_basic_type(toDataModel, fromItemType->name, fromItemType->typeId, fromItemType->info.basic.size);
      MXF_CHECK_RETURN(clonedItemType);
      break;
    case MXF_ARRAY_TYPE_CAT:
      MXF_CHECK_RETURN(clone_item_type_at(fromDataModel, fromItemType->info.array.elementTypeId, toDataModel,
                                          &subItemType, depth + 1));
      clonedItemType =
          mxf_register_array_type(toDataModel, fromItemType->name, fromItemType->typeId,
                                  fromItemType->info.array.elementTypeId, fromItemType->info.array.fixedCount);
      MXF_CHECK_RETURN(clonedItemType);
      break;
    case MXF_COMPOUND_TYPE_CAT: {
      // Registered ahead of its members, unlike the other categories, because members are added to
      // an existing type. A member that refers back to this compound then finds it in the target
      // and the recursion ends.
      clonedItemType = mxf_register_compound_type(toDataModel, fromItemType->name, fromItemType->typeId);
      MXF_CHECK_RETURN(clonedItemType);
      const MXFCompoundTypeMemberInfo *members = fromItemType->info.compound.members;
      // Members fill the slots from the front, so the first type id of 0 ends them.
      for (size_t i = 0; i < ARRAY_SIZE(fromItemType->info.compound.members) && members[i].typeId != 0; i++) {
        MXF_CHECK_RETURN(clone_item_type_at(fromDataModel, members[i].typeId, toDataModel, &subItemType, depth + 1));
        MXF_CHECK_RETURN(mxf_register_compound_type_member(clonedItemType, members[i].name, members[i].typeId));
      }
      break;
    }
    case MXF_INTERPRET_TYPE_CAT:
      MXF_CHECK_RETURN(
          clone_item_type_at(fromDataModel, fromItemType->info.interpret.typeId, toDataModel, &subItemType, depth + 1));
      clonedItemType = mxf_register_interpret_type(toDataModel, fromItemType->name, fromItemType->typeId,
                                                   fromItemType->info.interpret.typeId,
                                                   fromItemType->info.interpret.fixedArrayCount);
      MXF_CHECK_RETURN(clonedItemType);
      break;
  }

  *toItemType = clonedItemType;
  return 1;
}

static int clone_item_type(MXFDataModel *fromDataModel, uint32_t fromItemTypeId, MXFDataModel *toDataModel,
                           MXFItemType **toItemType) {
  return clone_item_type_at(fromDataModel, fromItemTypeId, toDataModel, toItemType, 0);
}

static int clone_item_def(MXFDataModel *fromDataModel, MXFItemDef *fromItemDef, MXFDataModel *toDataModel,
                          MXFItemDef **toItemDef) {
  MXFItemType *toItemType;
  // The type comes first, so that a type that cannot be cloned fails before the item is
  // registered.
  MXF_CHECK_RETURN(clone_item_type(fromDataModel, fromItemDef->typeId, toDataModel, &toItemType));
  // Registration appends to the target's list, so the new definition is its last element
  // afterwards. A search by key could give an older definition instead.
  MXF_CHECK_RETURN(mxf_register_item_def(toDataModel, fromItemDef->name, &fromItemDef->setDefKey, &fromItemDef->key,
                                         fromItemDef->localTag, fromItemDef->typeId, fromItemDef->isRequired));
  *toItemDef = static_cast<MXFItemDef *>(mxf_get_last_list_element(&toDataModel->itemDefs));
  return 1;
}

// Copies a set with its ancestors, items and the types these use into another model. A set the
// target already has is kept and merely receives the items it lacks. The source must have been
// linked, since its parent pointer and item list decide what is copied.
int mxf_clone_set_def(MXFDataModel *fromDataModel, MXFSetDef *fromSetDef, MXFDataModel *toDataModel,
                      MXFSetDef **toSetDef) {
  MXFSetDef *clonedSetDef;

  /* The clones are linked here, so a later finalisation links everything again. */
  toDataModel->lastLinkedItemDef = nullptr;

  if (!mxf_find_set_def(toDataModel, &fromSetDef->key, &clonedSetDef)) {
    MXFSetDef *toParentSetDef = nullptr;
    // Recurses up to the root before registering this set, so the cloned parent exists when its
    // pointer is stored below.
    if (fromSetDef->parentSetDef)
      MXF_CHECK_RETURN(mxf_clone_set_def(fromDataModel, fromSetDef->parentSetDef, toDataModel, &toParentSetDef));
    MXF_CHECK_RETURN(
        mxf_register_set_def(toDataModel, fromSetDef->name, &fromSetDef->parentSetDefKey, &fromSetDef->key));
    // Registration does not hand back the new definition, so it is fetched by key.
    MXF_CHECK_RETURN(mxf_find_set_def(toDataModel, &fromSetDef->key, &clonedSetDef));
    clonedSetDef->parentSetDef = toParentSetDef;
  }

  MXFListIterator iter;
  mxf_initialise_list_iter(&iter, &fromSetDef->itemDefs);
  while (mxf_next_list_iter_element(&iter)) {
    MXFItemDef *fromItemDef = static_cast<MXFItemDef *>(mxf_get_iter_element(&iter));
    MXFItemDef *toItemDef;
    // The search covers the target's ancestors too, so an item already defined further up is not
    // repeated in this set.
    if (mxf_find_item_def_in_set_def(&fromItemDef->key, clonedSetDef, &toItemDef)) continue;

    MXF_CHECK_RETURN(clone_item_def(fromDataModel, fromItemDef, toDataModel, &toItemDef));
    // Linked at once, which lets the caller search the cloned set without finalising the target.
    if (!link_set_def_item(clonedSetDef, toItemDef)) return 0;
  }

  *toSetDef = clonedSetDef;
  return 1;
}

int mxf_load_data_model(MXFDataModel **dataModel) {
  MXFDataModel *newDataModel;
  MXFItemType *itemType = nullptr;

  // Zeroed memory makes every type slot free. The containers are set up before the first step that
  // can jump to the failure label, where they are cleared.
  MXF_CHECK_RETURN((newDataModel = static_cast<MXFDataModel *>(calloc(1, sizeof(MXFDataModel)))) != NULL);
  // The list gets free_item_def and the key index below gets no free function, so that each item
  // definition is freed once.
  mxf_initialise_list(&newDataModel->itemDefs, free_item_def);
  mxf_tree_init(&newDataModel->setDefs, 0, compare_set_def_keys, free_set_def);
  mxf_tree_init(&newDataModel->itemDefsByKey, 0, compare_item_def_keys, nullptr);

// These macros turn the entries of the included definition lists into registration calls, run in
// the order of the lists. Each one jumps to the failure label if its call fails.
#define MXF_BASIC_TYPE_DEF(typeId, name, size) \
  MXF_CHECK_FAIL(mxf_register_basic_type(newDataModel, name, typeId, size));
#define MXF_ARRAY_TYPE_DEF(typeId, name, elementTypeId, fixedCount) \
  MXF_CHECK_FAIL(mxf_register_array_type(newDataModel, name, typeId, elementTypeId, fixedCount));
// Keeps the new type in itemType, and the member entries that follow attach to it; they must
// therefore come directly after their compound in the list.
#define MXF_COMPOUND_TYPE_DEF(typeId, name) \
  MXF_CHECK_FAIL((itemType = mxf_register_compound_type(newDataModel, name, typeId)) != NULL);
#define MXF_COMPOUND_TYPE_MEMBER(name, typeId) \
  MXF_CHECK_FAIL(mxf_register_compound_type_member(itemType, name, typeId));
#define MXF_INTERPRETED_TYPE_DEF(typeId, name, interpretedTypeId, fixedArrayCount) \
  MXF_CHECK_FAIL(mxf_register_interpret_type(newDataModel, name, typeId, interpretedTypeId, fixedArrayCount));
#include "mxf/mxf_item_types.def"

#define MXF_SET_DEFINITION(parentName, name, key) \
  MXF_CHECK_FAIL(mxf_register_set_def(newDataModel, #name, &MXF_SET_K(parentName), &MXF_SET_K(name)));
#define MXF_ITEM_DEFINITION(setName, name, key, localTag, typeId, isRequired)                                          \
  MXF_CHECK_FAIL(mxf_register_item_def(newDataModel, #name, &MXF_SET_K(setName), &MXF_ITEM_K(setName, name), localTag, \
                                       typeId, isRequired));
#include "mxf/mxf_data_model.def"

  *dataModel = newDataModel;
  return 1;

fail:
  // Releases whatever was registered so far. The caller's pointer has not been written at this
  // point.
  mxf_free_data_model(&newDataModel);
  return 0;
}

// Does nothing for a null model, but the pointer to it must be valid.
void mxf_free_data_model(MXFDataModel **dataModel) {
  if (!*dataModel) return;

  // The set definitions and the index go first because they refer to item definitions, which the
  // list frees after them.
  mxf_tree_clear(&(*dataModel)->setDefs);
  mxf_tree_clear(&(*dataModel)->itemDefsByKey);
  mxf_clear_list(&(*dataModel)->itemDefs);
  for (size_t i = 0; i < ARRAY_SIZE((*dataModel)->types); i++) clear_type(&(*dataModel)->types[i]);
  // Also resets the caller's pointer, so a second call returns at the test above.
  MXF_FREE(*dataModel);
}
