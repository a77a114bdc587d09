/*
 * Holds the header metadata in memory as a list of sets, where a set is a list of items and an
 * item is a key, a tag and a byte value. Typed, string and array setters encode into bytes and end
 * in one item whose buffer is managed here; the getters find the item, check its length and
 * decode. References are stored as the target's instance UID and resolved through a lazily built
 * index, with a plain list walk as the fallback when memory runs out. A set has to be added to
 * header metadata before new items can be created in it through the setters, because tags come
 * from the primer pack and data model found there.
 */
#include "mxf/mxf_header_metadata.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "mxf/mxf_check.h"
#include "mxf/mxf_header_metadata_internal.h"
#include "mxf/mxf_id_hash.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_logging.h"
#include "mxf/mxf_utils.h"

// Item lengths are held in a uint16_t, so sizes are worked out in wider types and compared with
// this before they are narrowed.
#define MAX_ITEM_VALUE_LEN 0xffff
// An array value starts with its element count and element length, and the elements follow from
// offset 8.
#define ARRAY_HEADER_LEN 8

/* Instance UID index ------------------------------------------------------------------------------ */

namespace {

// The place of one set in the list: position counts from 0, and element is kept so that an
// iterator can be put there without walking.
struct SetRef {
  MXFMetadataSet *set;
  MXFListElement *element;
  size_t position;
};

/* The sets of one instance UID in header order; files may repeat a UID and the first one
   answers a plain look-up. The rare repeats are held apart, keeping the slot of every set small. */
struct SetSlot {
  // The earliest set with this UID: index_set runs in list order and emplace leaves an existing
  // entry alone.
  SetRef first;
  // Null until the UID is seen a second time; then holds the later sets in rising position, an
  // order mxf_dereference_s relies on.
  std::unique_ptr<std::vector<SetRef>> more;
};

}  // namespace

/* Covers the first `count` sets of the list, `last` being the element of the last of them.
   Appends extend it; a removal only marks it stale, and it is built again at the next look-up,
   so moving sets around costs one rebuild however many are moved. byKey holds the sets of each
   key in header order, so that the singular sets (Preface, MetaDictionary) asked for on every
   write are not searched for among all the others. */
struct MXFSetIndex {
  std::unordered_map<mxfUUID, SetSlot, mxf_index::IdHash<mxfUUID>, mxf_index::IdEqual<mxfUUID>> byUID;
  std::unordered_map<mxfKey, std::vector<MXFMetadataSet *>, mxf_index::IdHash<mxfKey>, mxf_index::IdEqual<mxfKey>>
      byKey;
  size_t count = 0;
  MXFListElement *last = nullptr;
  bool stale = false;
};

// The count and the last element are compared with the list, so sets appended without going
// through the index are noticed. The stale flag is needed as well: after a removal and an append
// the length can be the same again, and the new element could even sit at the freed one's address.
static bool index_is_current(const MXFHeaderMetadata *headerMetadata) {
  const MXFSetIndex *index = headerMetadata->setIndex;
  return index && !index->stale && index->count == headerMetadata->sets.len &&
         index->last == headerMetadata->sets.lastElement;
}

// Adds the set that follows those already covered, so calls have to come in list order; count
// before the increment is the set's position. Either map may throw bad_alloc with the index half
// updated, which is why callers drop the whole index in that case.
static void index_set(MXFSetIndex *index, MXFMetadataSet *set, MXFListElement *element) {
  SetRef ref = {set, element, index->count};
  auto result = index->byUID.emplace(set->instanceUID, SetSlot{ref, {}});
  if (!result.second) {
    std::unique_ptr<std::vector<SetRef>> &more = result.first->second.more;
    if (!more) more.reset(new std::vector<SetRef>());
    more->push_back(ref);
  }
  index->byKey[set->key].push_back(set);
  index->count++;
  index->last = element;
}

// Deleting a null index does nothing, so this also serves header metadata that was not indexed
// yet.
static void drop_set_index(MXFHeaderMetadata *headerMetadata) {
  delete headerMetadata->setIndex;
  headerMetadata->setIndex = nullptr;
}

// Maps the instance UID of a skipped set to its key, so that a reference with no set behind it can
// still be told apart by type.
struct MXFSkippedSets {
  std::unordered_map<mxfUUID, mxfKey, mxf_index::IdHash<mxfUUID>, mxf_index::IdEqual<mxfUUID>> keys;
};

// Returns 0 only when memory runs out. A UID noted twice keeps the key of the first note, because
// emplace does not overwrite, and the second call still returns 1.
int mxf_note_skipped_set(MXFHeaderMetadata *headerMetadata, const mxfKey *key, const mxfUUID *instanceUID) {
  try {
    if (!headerMetadata->skippedSets) headerMetadata->skippedSets = new MXFSkippedSets();
    headerMetadata->skippedSets->keys.emplace(*instanceUID, *key);
  } catch (const std::bad_alloc &) {
    mxf_log_error("Out of memory noting a skipped set, in %s:%d\n", __FILE__, __LINE__);
    return 0;
  }
  return 1;
}

// Returns 0 and leaves key untouched when the UID was not noted.
int mxf_find_skipped_set(const MXFHeaderMetadata *headerMetadata, const mxfUUID *instanceUID, mxfKey *key) {
  if (!headerMetadata->skippedSets) return 0;
  auto found = headerMetadata->skippedSets->keys.find(*instanceUID);
  if (found == headerMetadata->skippedSets->keys.end()) return 0;
  *key = found->second;
  return 1;
}

/* The current index, or NULL when it could not be built (look-ups then walk the list). */
static MXFSetIndex *get_set_index(MXFHeaderMetadata *headerMetadata) {
  if (index_is_current(headerMetadata)) return headerMetadata->setIndex;

  try {
    // An existing index object is emptied and filled again rather than replaced, so the pointer in
    // headerMetadata stays the same across a rebuild.
    if (!headerMetadata->setIndex) headerMetadata->setIndex = new MXFSetIndex();
    MXFSetIndex *index = headerMetadata->setIndex;
    index->byUID.clear();
    index->byKey.clear();
    index->count = 0;
    index->last = nullptr;
    index->stale = false;
    index->byUID.reserve(headerMetadata->sets.len);
    for (MXFListElement *element = headerMetadata->sets.elements; element; element = element->next)
      index_set(index, static_cast<MXFMetadataSet *>(element->data), element);
    return index;
  } catch (const std::bad_alloc &) {
    // A partly filled index would make look-ups miss sets, so it is dropped; the next look-up
    // tries to build it again.
    drop_set_index(headerMetadata);
    return nullptr;
  }
}

// Extends the index by the set just appended. wasCurrent has to be taken before the append, since
// the append itself changes the length and last element that index_is_current compares. An index
// that was not current is left as it is and rebuilt at the next look-up.
static void index_appended_set(MXFHeaderMetadata *headerMetadata, bool wasCurrent) {
  if (!wasCurrent) return;
  try {
    index_set(headerMetadata->setIndex, static_cast<MXFMetadataSet *>(headerMetadata->sets.lastElement->data),
              headerMetadata->sets.lastElement);
  } catch (const std::bad_alloc &) {
    // The append to the list has already succeeded, so losing the index is not an error: look-ups
    // rebuild it or walk the list.
    drop_set_index(headerMetadata);
  }
}

// Leaves the iterator as if it had just stepped onto this set: stepping on gives the following
// set, and the next search starts from here.
static void place_iter(MXFListIterator *setsIter, const SetRef &ref) {
  setsIter->data = ref.set;
  setsIter->nextElement = ref.element->next;
  setsIter->index = ref.position;
}

/* The list walk that the index stands in for, used when the index cannot be had. */
static int dereference_s_by_walk(MXFHeaderMetadata *headerMetadata, MXFListIterator *setsIter, const mxfUUID *uuid,
                                 MXFMetadataSet **set) {
  // The search moves the caller's iterator, so its state is kept to be put back when nothing is
  // found.
  MXFListIterator saved;
  mxf_copy_list_iter(setsIter, &saved);
  size_t startIndex = mxf_get_list_iter_index(setsIter);

  // There is no current element when the iterator is fresh or has run off the end.
  MXFMetadataSet *current = static_cast<MXFMetadataSet *>(mxf_get_iter_element(setsIter));
  if (current && mxf_equals_uuid(&current->instanceUID, uuid)) {
    *set = current;
    return 1;
  }
  while (mxf_next_list_iter_element(setsIter)) {
    current = static_cast<MXFMetadataSet *>(mxf_get_iter_element(setsIter));
    if (mxf_equals_uuid(&current->instanceUID, uuid)) {
      *set = current;
      return 1;
    }
  }
  // Second half of the circle. With five sets and the iterator at index 3, the first loop tests 4
  // after the current set 3, and this one tests 0, 1 and 2. It steps onto 3 before it stops, which
  // the restore below undoes. With no start index the whole list is covered.
  mxf_initialise_list_iter(setsIter, &headerMetadata->sets);
  while (mxf_next_list_iter_element(setsIter) &&
         (startIndex == MXF_LIST_NPOS || mxf_get_list_iter_index(setsIter) < startIndex)) {
    current = static_cast<MXFMetadataSet *>(mxf_get_iter_element(setsIter));
    if (mxf_equals_uuid(&current->instanceUID, uuid)) {
      *set = current;
      return 1;
    }
  }
  mxf_copy_list_iter(&saved, setsIter);
  return 0;
}

/* Lifecycle and membership ---------------------------------------------------------------------- */

/* An item is made in one block with the element that holds it in its set's item list, the
   element first, so that the list frees the block when it frees the element: a block is
   {MXFListElement, MXFMetadataItem, ITEM_INLINE_VALUE_LEN bytes}. An item removed from its set
   keeps its element, unlinked. */
struct ItemBlock {
  // Has to stay the first member: the list frees the element's address, which is then also the
  // address of the malloc'd block.
  MXFListElement element;
  MXFMetadataItem item;
};

// item_inline_value takes the address just past the item, while mxf_create_item adds the extra
// bytes after sizeof(ItemBlock). Padding at the end of the block would make those two places
// differ.
static_assert(sizeof(ItemBlock) == offsetof(ItemBlock, item) + sizeof(MXFMetadataItem),
              "the in-item value starts right after the item");

// Steps back from the item to the start of its block. Valid only for items made by
// mxf_create_item, since it assumes the ItemBlock layout around the item.
static MXFListElement *item_element(MXFMetadataItem *item) {
  return reinterpret_cast<MXFListElement *>(reinterpret_cast<uint8_t *>(item) - offsetof(ItemBlock, item));
}

// The ITEM_INLINE_VALUE_LEN bytes behind the item in the same block. They are not a heap block of
// their own and must not be passed to free or realloc.
uint8_t *item_inline_value(MXFMetadataItem *item) { return reinterpret_cast<uint8_t *>(item + 1); }

// Frees the value only when it is a separate heap block. The length is left as it was, so code
// that tests the length for reuse has to test value for null first, as mxf_alloc_item_value does.
void release_item_value(MXFMetadataItem *item) {
  if (item->value != item_inline_value(item)) free(item->value);
  item->value = nullptr;
}

static void free_set_in_list(void *data) {
  MXFMetadataSet *set = static_cast<MXFMetadataSet *>(data);
  mxf_free_set(&set);
}

/* The list frees the block with the element. */
static void free_item_in_list(void *data) { release_item_value(static_cast<MXFMetadataItem *>(data)); }

// Makes a set with a key, no items and no owner. The caller fills in instanceUID before
// mxf_add_set, which refuses a null UID and files the set in the index under it.
int create_empty_set(const mxfKey *key, MXFMetadataSet **set) {
  MXFMetadataSet *newSet;
  MXF_MALLOC_OR_RETURN(newSet, MXFMetadataSet);
  memset(newSet, 0, sizeof(*newSet));
  newSet->key = *key;
  mxf_initialise_list(&newSet->items, free_item_in_list);
  *set = newSet;
  return 1;
}

// Keeps the dataModel pointer without taking ownership: mxf_free_header_metadata does not free it.
int mxf_create_header_metadata(MXFHeaderMetadata **headerMetadata, MXFDataModel *dataModel) {
  MXFHeaderMetadata *newHeaderMetadata;
  MXF_MALLOC_OR_RETURN(newHeaderMetadata, MXFHeaderMetadata);
  // The zeroed fields let the fail path below pass a partly built object to
  // mxf_free_header_metadata.
  memset(newHeaderMetadata, 0, sizeof(*newHeaderMetadata));
  newHeaderMetadata->dataModel = dataModel;
  mxf_initialise_list(&newHeaderMetadata->sets, free_set_in_list);
  MXF_CHECK_FAIL(mxf_create_primer_pack(&newHeaderMetadata->primerPack));

  *headerMetadata = newHeaderMetadata;
  return 1;

fail:
  mxf_free_header_metadata(&newHeaderMetadata);
  return 0;
}

// Frees the sets with their items through the list's free function, so set and item pointers held
// by callers are dead afterwards. Does nothing on a null argument or an already cleared pointer.
void mxf_free_header_metadata(MXFHeaderMetadata **headerMetadata) {
  if (!headerMetadata || !*headerMetadata) return;
  MXFHeaderMetadata *hm = *headerMetadata;
  // The index holds bare pointers to sets and list elements and owns neither, so it can be deleted
  // before the list.
  drop_set_index(hm);
  delete hm->skippedSets;
  mxf_clear_list(&hm->sets);
  mxf_free_primer_pack(&hm->primerPack);
  free(hm);
  *headerMetadata = nullptr;
}

// Gives the index memory back without changing the sets; the next look-up that needs the index
// builds it again.
void mxf_release_set_index(MXFHeaderMetadata *headerMetadata) { drop_set_index(headerMetadata); }

// The order matters: instanceUID is set before mxf_add_set because the set is indexed under it,
// and the set is added before its InstanceUID item is written because creating that item needs the
// header's primer pack and data model. On success the header metadata owns the set and *set is
// only a borrowed pointer.
int mxf_create_set(MXFHeaderMetadata *headerMetadata, const mxfKey *key, MXFMetadataSet **set) {
  MXFMetadataSet *newSet = nullptr;
  mxfUUID uuid;

  MXF_CHECK_RETURN(create_empty_set(key, &newSet));
  mxf_generate_uuid(&uuid);
  newSet->instanceUID = uuid;
  MXF_CHECK_FAIL(mxf_add_set(headerMetadata, newSet));
  if (!mxf_set_uuid_item(newSet, &MXF_ITEM_K(InterchangeObject, InstanceUID), &uuid)) {
    MXF_LOG_CHECK_FAILED("mxf_set_uuid_item(newSet, &MXF_ITEM_K(InterchangeObject, InstanceUID), &uuid)");
    // The list already owns the set here. It is taken out before the free below, or the list would
    // keep a dangling pointer and free it again later.
    mxf_remove_set(headerMetadata, newSet);
    goto fail;
  }

  *set = newSet;
  return 1;

fail:
  mxf_free_set(&newSet);
  return 0;
}

// Moves or adds a set to the end of the list, which then owns it. A set belongs to one header
// metadata at a time, so it is first taken out of its present one; adding it again to the same
// header metadata moves it to the end.
int mxf_add_set(MXFHeaderMetadata *headerMetadata, MXFMetadataSet *set) {
  MXF_CHECK_RETURN(!mxf_equals_uuid(&set->instanceUID, &g_Null_UUID));
  if (set->headerMetadata) MXF_CHECK_RETURN(mxf_remove_set(set->headerMetadata, set));

  // Read after the removal above, which marks the index stale when the set moves within the same
  // header metadata.
  bool wasCurrent = index_is_current(headerMetadata);
  MXF_CHECK_RETURN(mxf_append_list_element(&headerMetadata->sets, set));
  set->headerMetadata = headerMetadata;
  index_appended_set(headerMetadata, wasCurrent);
  return 1;
}

// Compares addresses, not UIDs, so that of several sets sharing a UID the very one asked for is
// removed.
static int eq_set_identity(void *data, void *info) { return data == info; }

// Takes the set out of the list without freeing it; the caller owns it from then on. Returns 0
// when the set is not in this list.
int mxf_remove_set(MXFHeaderMetadata *headerMetadata, MXFMetadataSet *set) {
  if (!mxf_remove_list_element(&headerMetadata->sets, set, eq_set_identity)) return 0;
  set->headerMetadata = nullptr;
  // Removal shifts the position of the later sets and leaves pointers to the removed one in both
  // maps, so the index is not patched but rebuilt at the next look-up.
  if (headerMetadata->setIndex) headerMetadata->setIndex->stale = true;
  return 1;
}

// Frees the set and its items but does not take it out of a header metadata list. A set that is
// still in one goes through mxf_remove_set first.
void mxf_free_set(MXFMetadataSet **set) {
  if (!set || !*set) return;
  mxf_clear_list(&(*set)->items);
  free(*set);
  *set = nullptr;
}

// Adds an item without a value, owned by the set. It does not look for an item with the same key;
// get_or_create_set_item does that before calling here.
int mxf_create_item(MXFMetadataSet *set, const mxfKey *key, uint16_t tag, MXFMetadataItem **item) {
  ItemBlock *block;
  MXF_CHECK_RETURN((block = (ItemBlock *)malloc(sizeof(ItemBlock) + ITEM_INLINE_VALUE_LEN)) != NULL);
  MXFMetadataItem *newItem = &block->item;
  // Clears the item only, not the in-item bytes behind it. A null value marks the item as having
  // none yet, which mxf_grow_array_item takes as an empty array.
  memset(newItem, 0, sizeof(*newItem));
  newItem->key = *key;
  newItem->tag = tag;
  newItem->set = set;

  block->element.data = newItem;
  if (!mxf_append_list_node(&set->items, &block->element)) {
    free(block);
    return 0;
  }
  *item = newItem;
  return 1;
}

// For items already taken out with mxf_remove_item. It frees the list element along with the item,
// so on an item still in a set it would break that set's list.
void mxf_free_item(MXFMetadataItem **item) {
  if (!item || !*item) return;
  release_item_value(*item);
  free(item_element(*item));
  *item = nullptr;
}

static int eq_item_key(void *data, void *info) {
  return mxf_equals_key(&static_cast<MXFMetadataItem *>(data)->key, static_cast<const mxfKey *>(info));
}

/* The item keeps its element, unlinked: they are one block. */
int mxf_remove_item(MXFMetadataSet *set, const mxfKey *key, MXFMetadataItem **item) {
  MXFListElement *element = mxf_unlink_list_node(&set->items, const_cast<mxfKey *>(key), eq_item_key);
  if (!element) return 0;
  MXFMetadataItem *removed = static_cast<MXFMetadataItem *>(element->data);
  // The item is now the caller's, to be released with mxf_free_item. Its value and tag stay as
  // they were.
  removed->set = nullptr;
  *item = removed;
  return 1;
}

void mxf_set_fixed_set_space_allocation(MXFMetadataSet *set, uint64_t size) { set->fixedSpaceAllocation = size; }

// Makes sure the primer pack has an entry for the key, with the local tag of its definition. Fails
// when the data model does not define the item. The tag handed back is not needed here.
int mxf_register_item(MXFHeaderMetadata *headerMetadata, const mxfKey *key) {
  MXFItemDef *itemDef;
  uint16_t tag;
  MXF_CHECK_RETURN(mxf_find_item_def(headerMetadata->dataModel, key, &itemDef));
  MXF_CHECK_RETURN(mxf_register_primer_entry(headerMetadata->primerPack, (const mxfUID *)key, itemDef->localTag, &tag));
  return 1;
}

// Registers the items defined for the set and for its ancestors, climbing parentSetDef until there
// is no parent. A failure part way leaves the entries made so far in the primer pack.
int mxf_register_set_items(MXFHeaderMetadata *headerMetadata, const mxfKey *key) {
  MXFSetDef *setDef;
  uint16_t tag;
  MXF_CHECK_RETURN(mxf_find_set_def(headerMetadata->dataModel, key, &setDef));
  for (; setDef; setDef = setDef->parentSetDef) {
    MXFListIterator iter;
    mxf_initialise_list_iter(&iter, &setDef->itemDefs);
    while (mxf_next_list_iter_element(&iter)) {
      MXFItemDef *itemDef = static_cast<MXFItemDef *>(mxf_get_iter_element(&iter));
      MXF_CHECK_RETURN(mxf_register_primer_entry(headerMetadata->primerPack, (const mxfUID *)&itemDef->key,
                                                 itemDef->localTag, &tag));
    }
  }
  return 1;
}

/* Look-up ---------------------------------------------------------------------------------------- */

/* The sets of the key in header order, or NULL when the index cannot be had; `none` stands for
   a key without sets. */
static const std::vector<MXFMetadataSet *> *indexed_sets_of_key(MXFHeaderMetadata *headerMetadata, const mxfKey *key,
                                                                const std::vector<MXFMetadataSet *> &none) {
  // The vector returned lives in the index, so it is valid only until sets are added, removed or
  // the index is released. Callers read it at once and do not keep it.
  MXFSetIndex *index = get_set_index(headerMetadata);
  if (!index) return nullptr;
  auto it = index->byKey.find(*key);
  return it == index->byKey.end() ? &none : &it->second;
}

// Gives the caller a new list of the sets with this key, in header order. A key without sets is a
// success with an empty list.
int mxf_find_set_by_key(MXFHeaderMetadata *headerMetadata, const mxfKey *key, MXFList **setList) {
  MXFList *newList;
  // Created without a free function: the caller frees the list, while the sets in it stay owned by
  // the header metadata.
  MXF_CHECK_RETURN(mxf_create_list(&newList, NULL));
  const std::vector<MXFMetadataSet *> none;
  const std::vector<MXFMetadataSet *> *indexed = indexed_sets_of_key(headerMetadata, key, none);
  if (indexed) {
    for (MXFMetadataSet *set : *indexed) {
      if (!mxf_append_list_element(newList, set)) {
        MXF_LOG_CHECK_FAILED("mxf_append_list_element(newList, set)");
        mxf_free_list(&newList);
        return 0;
      }
    }
    *setList = newList;
    return 1;
  }

  // Reached only when the index could not be built; gives the same sets in the same order as
  // above.
  MXFListIterator iter;
  mxf_initialise_list_iter(&iter, &headerMetadata->sets);
  while (mxf_next_list_iter_element(&iter)) {
    MXFMetadataSet *set = static_cast<MXFMetadataSet *>(mxf_get_iter_element(&iter));
    if (mxf_equals_key(&set->key, key)) {
      if (!mxf_append_list_element(newList, set)) {
        MXF_LOG_CHECK_FAILED("mxf_append_list_element(newList, set)");
        mxf_free_list(&newList);
        return 0;
      }
    }
  }
  *setList = newList;
  return 1;
}

// Succeeds only when exactly one set has the key. None at all returns 0 without a log entry, so a
// caller can use this to test for presence; two or more are logged as a failed check. In both
// cases set is left untouched.
int mxf_find_singular_set_by_key(MXFHeaderMetadata *headerMetadata, const mxfKey *key, MXFMetadataSet **set) {
  MXFMetadataSet *found = nullptr;
  size_t count = 0;
  const std::vector<MXFMetadataSet *> none;
  const std::vector<MXFMetadataSet *> *indexed = indexed_sets_of_key(headerMetadata, key, none);
  if (indexed) {
    count = indexed->size();
    if (count) found = indexed->front();
  } else {
    MXFListIterator iter;
    mxf_initialise_list_iter(&iter, &headerMetadata->sets);
    while (mxf_next_list_iter_element(&iter)) {
      MXFMetadataSet *candidate = static_cast<MXFMetadataSet *>(mxf_get_iter_element(&iter));
      if (mxf_equals_key(&candidate->key, key)) {
        if (!found) found = candidate;
        count++;
      }
    }
  }
  if (count == 0) return 0;
  if (count != 1) {
    /* a fixed text that callers match: the sets are counted here, not listed */
    MXF_LOG_CHECK_FAILED("mxf_get_list_length(setList) == 1");
    return 0;
  }
  *set = found;
  return 1;
}

// Walks the items in order and answers with the first match. A missing item returns 0 without
// logging, and callers for whom that is an error wrap the call in a check. The item stays owned by
// the set.
int mxf_get_item(MXFMetadataSet *set, const mxfKey *key, MXFMetadataItem **item) {
  for (MXFListElement *element = set->items.elements; element; element = element->next) {
    MXFMetadataItem *candidate = static_cast<MXFMetadataItem *>(element->data);
    if (mxf_equals_key(&candidate->key, key)) {
      *item = candidate;
      return 1;
    }
  }
  return 0;
}

int mxf_have_item(MXFMetadataSet *set, const mxfKey *key) {
  MXFMetadataItem *item;
  return mxf_get_item(set, key, &item);
}

// Subclassing is answered by the data model, which is reached through the header metadata, so a
// set that was created but not added, or was removed, fails the check.
int mxf_set_is_subclass_of(const MXFMetadataSet *set, const mxfKey *parentSetKey) {
  MXF_CHECK_RETURN(set->headerMetadata != NULL && set->headerMetadata->dataModel != NULL);
  return mxf_is_subclass_of(set->headerMetadata->dataModel, &set->key, parentSetKey);
}

int mxf_get_item_len(MXFMetadataSet *set, const mxfKey *itemKey, uint16_t *length) {
  MXFMetadataItem *item;
  MXF_CHECK_ITEM_KEY_RETURN(mxf_get_item(set, itemKey, &item), itemKey);
  *length = item->length;
  return 1;
}

/* Item values ------------------------------------------------------------------------------------ */

int get_or_create_set_item(MXFHeaderMetadata *headerMetadata, MXFMetadataSet *set, const mxfKey *itemKey,
                           MXFMetadataItem **item) {
  // An existing item needs no tag, so its value can be changed even when the set is in no header
  // metadata.
  if (mxf_get_item(set, itemKey, item)) return 1;

  /* the tag comes from the primer pack and the data model: a set outside header metadata has
     neither */
  MXF_CHECK_RETURN(headerMetadata != NULL);
  uint16_t tag;
  // The primer pack is asked first: a key already registered keeps its tag and needs no definition
  // in the data model. Otherwise the key is registered with the local tag of its definition, and
  // the tag that comes back is the one used.
  if (!mxf_get_item_tag(headerMetadata->primerPack, itemKey, &tag)) {
    MXFItemDef *itemDef;
    MXF_CHECK_RETURN(mxf_find_item_def(headerMetadata->dataModel, itemKey, &itemDef));
    MXF_CHECK_RETURN(
        mxf_register_primer_entry(headerMetadata->primerPack, (const mxfUID *)itemKey, itemDef->localTag, &tag));
  }
  MXF_CHECK_RETURN(mxf_create_item(set, itemKey, tag, item));
  return 1;
}

/* Gives the item a buffer of exactly len bytes, reusing the current one when it has that size.
   Short values live in the item itself. */
static int mxf_alloc_item_value(MXFMetadataItem *item, uint16_t len, uint8_t **value) {
  // The value is tested before the length because a new or released item has no value whatever its
  // length says. The old bytes are not carried over, so callers write the full length after this.
  if (!item->value || item->length != len) {
    uint8_t *newValue;
    if (len <= ITEM_INLINE_VALUE_LEN) {
      newValue = item_inline_value(item);
    } else {
      /* at least one byte, so that an empty value is not mistaken for a failed allocation */
      MXF_CHECK_RETURN((newValue = (uint8_t *)malloc(sizeof(uint8_t) * (len ? len : 1))) != NULL);
    }
    // Done after the new buffer is in hand, so that a failed allocation leaves the old value in
    // place. When both the old and the new value live in the item the pointers are equal and only
    // the length changes.
    if (item->value != newValue) release_item_value(item);
    item->value = newValue;
    item->length = len;
  }
  *value = item->value;
  return 1;
}

// Ends the sequence of mxf_alloc_item_value and writing into the buffer. The length may shrink
// here but not grow past what was allocated, and isPersistent is cleared as it is wherever a value
// changes.
static int mxf_complete_item_value(MXFMetadataItem *item, uint16_t len) {
  MXF_CHECK_RETURN(len <= item->length);
  item->length = len;
  item->isPersistent = 0;
  return 1;
}

// Copies length bytes into the item, so the caller keeps its own buffer.
int mxf_set_item_value(MXFMetadataItem *item, const uint8_t *value, uint16_t length) {
  // The caller passed the item's own buffer, as mxf_clone_item does when source and destination
  // are the same set. Nothing needs copying, and since the buffer holds item->length bytes the
  // value can be cut short but not extended.
  if (item->value && value == item->value) {
    MXF_CHECK_RETURN(length <= item->length);
    item->length = length;
    item->isPersistent = 0;
    return 1;
  }

  uint8_t *itemValue = nullptr;
  MXF_CHECK_RETURN(mxf_alloc_item_value(item, length, &itemValue));
  // An empty value may come with a null pointer, which memmove must not be given even for zero
  // bytes.
  if (length) memmove(itemValue, value, length);
  item->isPersistent = 0;
  return 1;
}

int mxf_set_item(MXFMetadataSet *set, const mxfKey *itemKey, const uint8_t *value, uint16_t length) {
  MXFMetadataItem *newItem;
  MXF_CHECK_RETURN(get_or_create_set_item(set->headerMetadata, set, itemKey, &newItem));
  MXF_CHECK_RETURN(mxf_set_item_value(newItem, value, length));
  return 1;
}

// Copies the value but not the tag: a new item gets its tag from the destination's own primer
// pack, so sets of different header metadata can be cloned between. An item already in the
// destination is overwritten.
int mxf_clone_item(MXFMetadataSet *sourceSet, const mxfKey *itemKey, MXFMetadataSet *destSet) {
  MXFMetadataItem *sourceItem;
  MXFMetadataItem *newItem;
  MXF_CHECK_ITEM_KEY_RETURN(mxf_get_item(sourceSet, itemKey, &sourceItem), itemKey);
  MXF_CHECK_RETURN(get_or_create_set_item(destSet->headerMetadata, destSet, itemKey, &newItem));
  MXF_CHECK_RETURN(mxf_set_item_value(newItem, sourceItem->value, sourceItem->length));
  return 1;
}

/* Typed items ------------------------------------------------------------------------------------ */

/* One row per fixed-size type: name, C type, stored length (a literal, as it appears in the
   length check's message), setter argument type. */
#define MXF_FIXED_ITEM_TYPES(X)                                                        \
  X(uint8, uint8_t, 1, uint8_t)                                                        \
  X(uint16, uint16_t, 2, uint16_t)                                                     \
  X(uint32, uint32_t, 4, uint32_t)                                                     \
  X(uint64, uint64_t, 8, uint64_t)                                                     \
  X(int8, int8_t, 1, int8_t)                                                           \
  X(int16, int16_t, 2, int16_t)                                                        \
  X(int32, int32_t, 4, int32_t)                                                        \
  X(int64, int64_t, 8, int64_t)                                                        \
  X(version_type, mxfVersionType, 2, mxfVersionType)                                   \
  X(boolean, mxfBoolean, 1, mxfBoolean)                                                \
  X(length, int64_t, 8, int64_t)                                                       \
  X(position, int64_t, 8, int64_t)                                                     \
  X(uuid, mxfUUID, 16, const mxfUUID *)                                                \
  X(ul, mxfUL, 16, const mxfUL *)                                                      \
  X(auid, mxfAUID, 16, const mxfAUID *)                                                \
  X(umid, mxfUMID, 32, const mxfUMID *)                                                \
  X(timestamp, mxfTimestamp, 8, const mxfTimestamp *)                                  \
  X(rational, mxfRational, 8, const mxfRational *)                                     \
  X(product_version, mxfProductVersion, 10, const mxfProductVersion *)                 \
  X(rgba_layout, mxfRGBALayout, 16, const mxfRGBALayout *)                             \
  X(color_primary, mxfColorPrimary, 4, const mxfColorPrimary *)                        \
  X(three_color_primaries, mxfThreeColorPrimaries, 12, const mxfThreeColorPrimaries *) \
  X(video_line_map, mxfVideoLineMap, 16, const mxfVideoLineMap *)                      \
  X(riff_chunk_id_type, mxfRIFFChunkIDType, 4, const mxfRIFFChunkIDType *)

/* valueStep is the caller's failure text, a fixed text that callers match. */
static int set_item_bytes(MXFMetadataSet *set, const mxfKey *itemKey, const uint8_t *buffer, uint16_t len,
                          const char *valueStep) {
  // Common end of the fixed-size setters. The value check is spelled out rather than put in the
  // macro so that the log shows the text the caller gave.
  MXFMetadataItem *newItem;
  MXF_CHECK_RETURN(get_or_create_set_item(set->headerMetadata, set, itemKey, &newItem));
  if (!mxf_set_item_value(newItem, buffer, len)) {
    MXF_LOG_CHECK_FAILED(valueStep);
    return 0;
  }
  return 1;
}

// Builds a getter and a setter for one row. The getter refuses a value whose stored length differs
// from the type's, and #len puts the literal into the message: for uuid it reads "item->length ==
// 16". The setter encodes into a stack buffer of that size, which is then copied into the item.
#define MXF_DEFINE_FIXED_ITEM(name, ctype, len, argType)                                               \
  int mxf_get_##name##_item(MXFMetadataSet *set, const mxfKey *itemKey, ctype *value) {                \
    MXFMetadataItem *item;                                                                             \
    MXF_CHECK_ITEM_KEY_RETURN(mxf_get_item(set, itemKey, &item), itemKey);                             \
    if (item->length != len) {                                                                         \
      MXF_LOG_CHECK_FAILED("item->length == " #len);                                                   \
      return 0;                                                                                        \
    }                                                                                                  \
    mxf_get_##name(item->value, value);                                                                \
    return 1;                                                                                          \
  }                                                                                                    \
  int mxf_set_##name##_item(MXFMetadataSet *set, const mxfKey *itemKey, argType value) {               \
    uint8_t buffer[len];                                                                               \
    mxf_set_##name(value, buffer);                                                                     \
    return set_item_bytes(set, itemKey, buffer, len, "mxf_set_item_value(newItem, buffer, " #len ")"); \
  }

// mxf_get_uuid_item and mxf_set_uuid_item, which the reference functions and mxf_create_set depend
// on, are among the functions defined by this line.
MXF_FIXED_ITEM_TYPES(MXF_DEFINE_FIXED_ITEM)

int mxf_get_j2k_ext_capabilities_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfJ2KExtendedCapabilities *value) {
  // The stored size varies, so there is no fixed length to compare; the length goes to the
  // decoder, whose result decides success.
  MXFMetadataItem *item;
  MXF_CHECK_ITEM_KEY_RETURN(mxf_get_item(set, itemKey, &item), itemKey);
  MXF_CHECK_RETURN(mxf_get_j2k_ext_capabilities(item->value, item->length, value));
  return 1;
}

int mxf_set_j2k_ext_capabilities_item(MXFMetadataSet *set, const mxfKey *itemKey,
                                      const mxfJ2KExtendedCapabilities *value) {
  uint8_t buffer[4 + 2 * 32];
  // The size depends on the value, and only that many bytes of the 68-byte buffer are stored in
  // the item.
  uint16_t size = mxf_get_external_j2k_ext_capabilities_size(value);
  mxf_set_j2k_ext_capabilities(value, buffer);
  return set_item_bytes(set, itemKey, buffer, size, "mxf_set_item_value(newItem, buffer, size)");
}

/* Strings ---------------------------------------------------------------------------------------- */

/* Writes a string item of itemValueSize bytes through the type's setter. */
template <typename Char, typename SetFunc>
static int set_string_item(MXFMetadataSet *set, const mxfKey *itemKey, const Char *value, uint16_t itemValueSize,
                           SetFunc setFunc) {
  MXFMetadataItem *newItem;
  uint8_t *itemValue = nullptr;
  MXF_CHECK_RETURN(get_or_create_set_item(set->headerMetadata, set, itemKey, &newItem));
  // The string is encoded straight into the item's buffer, with no temporary copy.
  // mxf_alloc_item_value does not touch isPersistent when it hands the buffer out; the completing
  // call below clears it.
  MXF_CHECK_RETURN(mxf_alloc_item_value(newItem, itemValueSize, &itemValue));
  setFunc(value, itemValue, itemValueSize);
  MXF_CHECK_RETURN(mxf_complete_item_value(newItem, itemValueSize));
  return 1;
}

int mxf_get_utf16string_item_size(MXFMetadataSet *set, const mxfKey *itemKey, uint16_t *size) {
  MXFMetadataItem *item;
  MXF_CHECK_ITEM_KEY_RETURN(mxf_get_item(set, itemKey, &item), itemKey);
  *size = mxf_get_utf16string_size(item->value, item->length);
  return 1;
}

// No buffer size is passed, so the caller sizes value beforehand with
// mxf_get_utf16string_item_size.
int mxf_get_utf16string_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfUTF16Char *value) {
  MXFMetadataItem *item;
  MXF_CHECK_ITEM_KEY_RETURN(mxf_get_item(set, itemKey, &item), itemKey);
  mxf_get_utf16string(item->value, item->length, value);
  return 1;
}

int mxf_set_utf16string_item(MXFMetadataSet *set, const mxfKey *itemKey, const mxfUTF16Char *value) {
  return set_string_item(set, itemKey, value, mxf_get_external_utf16string_size(value), mxf_set_utf16string);
}

int mxf_set_fixed_size_utf16string_item(MXFMetadataSet *set, const mxfKey *itemKey, const mxfUTF16Char *value,
                                        uint16_t size) {
  /* 2 x size must fit the 16-bit item length */
  MXF_CHECK_RETURN(size <= MAX_ITEM_VALUE_LEN / 2);
  // The item takes 2 bytes per character whatever the length of the string: a size of 32 gives 64
  // bytes. The largest size let through is 32767, giving 65534; 32768 would give 65536, which
  // wraps to 0 in 16 bits.
  return set_string_item(set, itemKey, value, (uint16_t)(2 * size), mxf_set_utf16string);
}

int mxf_get_utf8string_item_size(MXFMetadataSet *set, const mxfKey *itemKey, uint32_t *size) {
  MXFMetadataItem *item;
  MXF_CHECK_ITEM_KEY_RETURN(mxf_get_item(set, itemKey, &item), itemKey);
  *size = mxf_get_utf8string_size(item->value, item->length);
  return 1;
}

// As with the other string getters, value has to have the room reported by the matching size
// function.
int mxf_get_utf8string_item(MXFMetadataSet *set, const mxfKey *itemKey, char *value) {
  MXFMetadataItem *item;
  MXF_CHECK_ITEM_KEY_RETURN(mxf_get_item(set, itemKey, &item), itemKey);
  mxf_get_utf8string(item->value, item->length, value);
  return 1;
}

int mxf_set_utf8string_item(MXFMetadataSet *set, const mxfKey *itemKey, const char *value) {
  return set_string_item(set, itemKey, value, mxf_get_external_utf8string_size(value), mxf_set_utf8string);
}

int mxf_get_iso7string_item_size(MXFMetadataSet *set, const mxfKey *itemKey, uint32_t *size) {
  MXFMetadataItem *item;
  MXF_CHECK_ITEM_KEY_RETURN(mxf_get_item(set, itemKey, &item), itemKey);
  *size = mxf_get_iso7string_size(item->value, item->length);
  return 1;
}

int mxf_get_iso7string_item(MXFMetadataSet *set, const mxfKey *itemKey, char *value) {
  MXFMetadataItem *item;
  MXF_CHECK_ITEM_KEY_RETURN(mxf_get_item(set, itemKey, &item), itemKey);
  mxf_get_iso7string(item->value, item->length, value);
  return 1;
}

int mxf_set_iso7string_item(MXFMetadataSet *set, const mxfKey *itemKey, const char *value) {
  return set_string_item(set, itemKey, value, mxf_get_external_iso7string_size(value), mxf_set_iso7string);
}

/* References ------------------------------------------------------------------------------------- */

void mxf_set_strongref(const MXFMetadataSet *value, uint8_t *result) { mxf_set_uuid(&value->instanceUID, result); }

// The same bytes as a strong reference: the two kinds differ in what the item's definition says,
// not in how they are stored.
void mxf_set_weakref(const MXFMetadataSet *value, uint8_t *result) { mxf_set_uuid(&value->instanceUID, result); }

// Stores the target's UID, not a pointer. The target need not be in the header metadata yet, but
// it has to be there when the reference is read.
int mxf_set_strongref_item(MXFMetadataSet *set, const mxfKey *itemKey, const MXFMetadataSet *value) {
  MXF_CHECK_RETURN(mxf_set_uuid_item(set, itemKey, &value->instanceUID));
  return 1;
}

int mxf_set_weakref_item(MXFMetadataSet *set, const mxfKey *itemKey, const MXFMetadataSet *value) {
  MXF_CHECK_RETURN(mxf_set_uuid_item(set, itemKey, &value->instanceUID));
  return 1;
}

// Prepares an iterator for the functions ending in _s, which remember in it where the last search
// ended.
void mxf_initialise_sets_iter(MXFHeaderMetadata *headerMetadata, MXFListIterator *setsIter) {
  mxf_initialise_list_iter(setsIter, &headerMetadata->sets);
}

// Finds the set with this UID, the first in header order when several share it. An unknown UID
// returns 0 without logging, and set is left untouched.
int mxf_dereference(MXFHeaderMetadata *headerMetadata, const mxfUUID *uuid, MXFMetadataSet **set) {
  MXFSetIndex *index = get_set_index(headerMetadata);
  if (index) {
    auto it = index->byUID.find(*uuid);
    if (it == index->byUID.end()) return 0;
    *set = it->second.first.set;
    return 1;
  }

  // No index could be built; walking from the front also gives the first of several sets with the
  // UID.
  for (MXFListElement *element = headerMetadata->sets.elements; element; element = element->next) {
    MXFMetadataSet *candidate = static_cast<MXFMetadataSet *>(element->data);
    if (mxf_equals_uuid(&candidate->instanceUID, uuid)) {
      *set = candidate;
      return 1;
    }
  }
  return 0;
}

int mxf_dereference_s(MXFHeaderMetadata *headerMetadata, MXFListIterator *setsIter, const mxfUUID *uuid,
                      MXFMetadataSet **set) {
  /* References mostly point at the set where the last search ended or the one after it: those
     two come first in the search order anyway, and are tested before the index is asked. */
  MXFMetadataSet *current = static_cast<MXFMetadataSet *>(mxf_get_iter_element(setsIter));
  if (current && mxf_equals_uuid(&current->instanceUID, uuid)) {
    *set = current;
    return 1;
  }
  // An iterator with neither a current element nor an index is fresh, and its next element is used
  // only while it is still the head of the list. If sets were moved since the iterator was made,
  // the search goes through the index instead.
  MXFListElement *next = setsIter->nextElement;
  if (next && (current || setsIter->index != MXF_LIST_NPOS || next == headerMetadata->sets.elements) &&
      mxf_equals_uuid(&static_cast<MXFMetadataSet *>(next->data)->instanceUID, uuid)) {
    mxf_next_list_iter_element(setsIter);
    *set = static_cast<MXFMetadataSet *>(mxf_get_iter_element(setsIter));
    return 1;
  }

  MXFSetIndex *index = get_set_index(headerMetadata);
  if (!index) return dereference_s_by_walk(headerMetadata, setsIter, uuid, set);

  auto it = index->byUID.find(*uuid);
  if (it == index->byUID.end()) return 0;
  const SetSlot &slot = it->second;

  /* The walk tests the set the iterator stands on (or, before it has stepped there, the next
     one) to the end of the list, then the sets before its index; an iterator at no index
     (fresh or past the end) covers the whole list. With one set per UID this is just that
     set. */
  const SetRef *match = nullptr;
  size_t noted = mxf_get_list_iter_index(setsIter);
  if (noted == MXF_LIST_NPOS) {
    match = &slot.first;
  } else {
    // An iterator that has an index but no element does not stand on that position, so the search
    // starts one later. At index 3 without an element, start is 4, and a set found only at
    // position 3 is not matched, just as the walk would not reach it.
    size_t start = mxf_get_iter_element(setsIter) ? noted : noted + 1;
    if (slot.first.position >= start) {
      match = &slot.first;
    } else {
      if (slot.more) {
        // Positions rise, so the first that qualifies is the nearest one ahead. With repeats at 1,
        // 4 and 7 and the iterator on 3, first is at 1 and is passed over, and 4 is chosen.
        for (const SetRef &ref : *slot.more) {
          if (ref.position >= start) {
            match = &ref;
            break;
          }
        }
      }
      // Nothing lies ahead, so the search wraps to the front. With repeats at 1, 4 and 7 and the
      // iterator on 8, this gives the set at 1.
      if (!match && slot.first.position < noted) match = &slot.first;
    }
  }
  // The iterator has not been moved, matching the walk, which restores it on failure.
  if (!match) return 0;

  place_iter(setsIter, *match);
  *set = match->set;
  return 1;
}

// Decodes the UID from raw bytes, such as an array element returned by mxf_get_array_item_element,
// and looks it up.
int mxf_get_strongref(MXFHeaderMetadata *headerMetadata, const uint8_t *value, MXFMetadataSet **set) {
  mxfUUID uuid;
  mxf_get_uuid(value, &uuid);
  return mxf_dereference(headerMetadata, &uuid, set);
}

int mxf_get_weakref(MXFHeaderMetadata *headerMetadata, const uint8_t *value, MXFMetadataSet **set) {
  return mxf_get_strongref(headerMetadata, value, set);
}

int mxf_get_strongref_s(MXFHeaderMetadata *headerMetadata, MXFListIterator *setsIter, const uint8_t *value,
                        MXFMetadataSet **set) {
  mxfUUID uuid;
  mxf_get_uuid(value, &uuid);
  return mxf_dereference_s(headerMetadata, setsIter, &uuid, set);
}

int mxf_get_weakref_s(MXFHeaderMetadata *headerMetadata, MXFListIterator *setsIter, const uint8_t *value,
                      MXFMetadataSet **set) {
  return mxf_get_strongref_s(headerMetadata, setsIter, value, set);
}

// Reads the UID from the item and resolves it in the header metadata of the set itself, so the set
// has to belong to one. An item that is missing, or a UID that no set has, fails a check.
static int get_ref_item(MXFMetadataSet *set, const mxfKey *itemKey, MXFMetadataSet **value) {
  mxfUUID uuidValue;
  MXF_CHECK_RETURN(set->headerMetadata != NULL);
  MXF_CHECK_RETURN(mxf_get_uuid_item(set, itemKey, &uuidValue));
  MXF_CHECK_RETURN(mxf_dereference(set->headerMetadata, &uuidValue, value));
  return 1;
}

static int get_ref_item_light(MXFMetadataSet *set, const mxfKey *itemKey, MXFMetadataSet **value) {
  mxfUUID uuidValue;
  MXF_CHECK_RETURN(set->headerMetadata != NULL);
  MXF_CHECK_RETURN(mxf_get_uuid_item(set, itemKey, &uuidValue));
  // The result is passed on without a check, so a reference to a set that is not present is an
  // ordinary 0 here. A missing item still fails the check above.
  return mxf_dereference(set->headerMetadata, &uuidValue, value);
}

// As get_ref_item, but the search starts at the caller's iterator and leaves it on the set found.
// This pays off when references are followed in about the order the sets are stored.
static int get_ref_item_s(MXFListIterator *setsIter, MXFMetadataSet *set, const mxfKey *itemKey,
                          MXFMetadataSet **value) {
  mxfUUID uuidValue;
  MXF_CHECK_RETURN(set->headerMetadata != NULL);
  MXF_CHECK_RETURN(mxf_get_uuid_item(set, itemKey, &uuidValue));
  MXF_CHECK_RETURN(mxf_dereference_s(set->headerMetadata, setsIter, &uuidValue, value));
  return 1;
}

int mxf_get_strongref_item(MXFMetadataSet *set, const mxfKey *itemKey, MXFMetadataSet **value) {
  return get_ref_item(set, itemKey, value);
}

int mxf_get_weakref_item(MXFMetadataSet *set, const mxfKey *itemKey, MXFMetadataSet **value) {
  return get_ref_item(set, itemKey, value);
}

int mxf_get_strongref_item_light(MXFMetadataSet *set, const mxfKey *itemKey, MXFMetadataSet **value) {
  return get_ref_item_light(set, itemKey, value);
}

int mxf_get_weakref_item_light(MXFMetadataSet *set, const mxfKey *itemKey, MXFMetadataSet **value) {
  return get_ref_item_light(set, itemKey, value);
}

int mxf_get_strongref_item_s(MXFListIterator *setsIter, MXFMetadataSet *set, const mxfKey *itemKey,
                             MXFMetadataSet **value) {
  return get_ref_item_s(setsIter, set, itemKey, value);
}

int mxf_get_weakref_item_s(MXFListIterator *setsIter, MXFMetadataSet *set, const mxfKey *itemKey,
                           MXFMetadataSet **value) {
  return get_ref_item_s(setsIter, set, itemKey, value);
}

/* Arrays and batches ----------------------------------------------------------------------------- */

int mxf_get_array_item_count(MXFMetadataSet *set, const mxfKey *itemKey, uint32_t *count) {
  MXFMetadataItem *item;
  uint32_t elementLen;
  MXF_CHECK_ITEM_KEY_RETURN(mxf_get_item(set, itemKey, &item), itemKey);
  // The header has to be there in full before it is decoded; a shorter value is not an array.
  MXF_CHECK_RETURN(item->length >= 8);
  mxf_get_array_header(item->value, count, &elementLen);
  return 1;
}

int mxf_get_array_item_element_len(MXFMetadataSet *set, const mxfKey *itemKey, uint32_t *elementLength) {
  MXFMetadataItem *item;
  uint32_t count;
  MXF_CHECK_ITEM_KEY_RETURN(mxf_get_item(set, itemKey, &item), itemKey);
  MXF_CHECK_RETURN(item->length >= 8);
  mxf_get_array_header(item->value, &count, elementLength);
  return 1;
}

// Returns a pointer into the item's own value, not a copy. It is good until the value is replaced
// or the array grows, since either may move the buffer.
int mxf_get_array_item_element(MXFMetadataSet *set, const mxfKey *itemKey, uint32_t index, uint8_t **element) {
  MXFMetadataItem *item;
  uint32_t count;
  uint32_t elementLen;
  MXF_CHECK_ITEM_KEY_RETURN(mxf_get_item(set, itemKey, &item), itemKey);
  MXF_CHECK_RETURN(item->length >= 8);
  mxf_get_array_header(item->value, &count, &elementLen);
  MXF_CHECK_RETURN(index < count);
  /* the header comes from a file: the element must lie inside the value */
  MXF_CHECK_RETURN(ARRAY_HEADER_LEN + ((uint64_t)index + 1) * elementLen <= item->length);
  *element = item->value + ARRAY_HEADER_LEN + (uint64_t)index * elementLen;
  return 1;
}

int mxf_initialise_array_item_iterator(MXFMetadataSet *set, const mxfKey *itemKey, MXFArrayItemIterator *arrayIter) {
  MXFMetadataItem *item;
  MXF_CHECK_ITEM_KEY_RETURN(mxf_get_item(set, itemKey, &item), itemKey);
  MXF_CHECK_RETURN(item->length >= 8);
  // The iterator borrows the item. The count and element length are copied now, while the value
  // pointer and its length are read at each step, so the array should not be changed during the
  // iteration.
  arrayIter->item = item;
  mxf_get_array_header(item->value, &arrayIter->numElements, &arrayIter->elementLength);
  arrayIter->currentElement = 0;
  return 1;
}

int mxf_next_array_item_element(MXFArrayItemIterator *arrayIter, uint8_t **value, uint32_t *length) {
  if (arrayIter->currentElement >= arrayIter->numElements) return 0;
  /* Stop at the last element that the value holds whole. Elements of length 0 carry nothing,
     and a count of them taken from a file could run to four billion. */
  if (arrayIter->elementLength == 0) return 0;
  // The offset just past the current element: for element 1 of 16 bytes it is 8 + 2 * 16 = 40, and
  // the element starts at 40 - 16 = 24.
  uint64_t end = ARRAY_HEADER_LEN + ((uint64_t)arrayIter->currentElement + 1) * arrayIter->elementLength;
  if (end > arrayIter->item->length) return 0;

  *value = arrayIter->item->value + (end - arrayIter->elementLength);
  *length = arrayIter->elementLength;
  arrayIter->currentElement++;
  return 1;
}

// Stores just the 8-byte header, with a count of 0. The element length is recorded all the same,
// and mxf_grow_array_item compares it with its own argument when elements are added later.
static int set_empty_array(MXFMetadataSet *set, const mxfKey *itemKey, uint32_t elementLen) {
  uint8_t header[ARRAY_HEADER_LEN];
  mxf_set_array_header(0, elementLen, header);
  /* a fixed text that callers match: it names the header "buffer" */
  return set_item_bytes(set, itemKey, header, ARRAY_HEADER_LEN, "mxf_set_item_value(newItem, buffer, 8)");
}

// Replaces the whole value with an array of count zeroed elements and points elements at the
// first, for the caller to fill in place. A count of 0 stores an empty array and gives a null
// pointer.
int mxf_alloc_array_item_elements(MXFMetadataSet *set, const mxfKey *itemKey, uint32_t elementLen, uint32_t count,
                                  uint8_t **elements) {
  if (count == 0) {
    MXF_CHECK_RETURN(set_empty_array(set, itemKey, elementLen));
    *elements = nullptr;
    return 1;
  }

  uint64_t itemLen = ARRAY_HEADER_LEN + (uint64_t)count * elementLen;
  // For 16-byte elements the limit is 4095: 8 + 4095 * 16 = 65528 fits, 4096 would need 65544. The
  // test comes before the item is looked up, so an array that is too long neither creates an item
  // nor touches an existing value.
  if (itemLen > MAX_ITEM_VALUE_LEN) {
    /* a fixed text that callers match, not the 64-bit test above */
    MXF_LOG_CHECK_FAILED("8 + count * elementLen < 65536");
    return 0;
  }

  MXFMetadataItem *newItem;
  uint8_t *itemValue = nullptr;
  MXF_CHECK_RETURN(get_or_create_set_item(set->headerMetadata, set, itemKey, &newItem));
  MXF_CHECK_RETURN(mxf_alloc_item_value(newItem, (uint16_t)itemLen, &itemValue));
  mxf_set_array_header(count, elementLen, itemValue);
  // A reused or newly allocated buffer holds old bytes, so the elements are cleared before the
  // caller sees them.
  memset(itemValue + ARRAY_HEADER_LEN, 0, (size_t)itemLen - ARRAY_HEADER_LEN);
  MXF_CHECK_RETURN(mxf_complete_item_value(newItem, (uint16_t)itemLen));
  *elements = itemValue + ARRAY_HEADER_LEN;
  return 1;
}

// Adds count zeroed elements behind the present ones, creating the item if needed, and points
// elements at the first new one. A count of 0 instead stores an empty array in place of the
// present value. Element pointers taken earlier may be invalid afterwards, because the buffer can
// move.
int mxf_grow_array_item(MXFMetadataSet *set, const mxfKey *itemKey, uint32_t elementLen, uint32_t count,
                        uint8_t **elements) {
  if (count == 0) {
    MXF_CHECK_RETURN(set_empty_array(set, itemKey, elementLen));
    *elements = nullptr;
    return 1;
  }

  MXFMetadataItem *newItem;
  MXF_CHECK_RETURN(get_or_create_set_item(set->headerMetadata, set, itemKey, &newItem));

  uint64_t existLen = 0;
  // An item just created has no value and counts as an array of no elements.
  if (newItem->value) {
    uint32_t existCount;
    uint32_t existElementLen;
    MXF_CHECK_RETURN(newItem->length >= 8);
    mxf_get_array_header(newItem->value, &existCount, &existElementLen);
    MXF_CHECK_RETURN(elementLen == existElementLen);
    // The new elements go where the header says the old ones end, so a value whose length
    // disagrees with its header is refused rather than extended.
    if (newItem->length != ARRAY_HEADER_LEN + (uint64_t)existCount * existElementLen) {
      /* a fixed text that callers match: it names the count arrayLen */
      MXF_LOG_CHECK_FAILED("newItem->length == 8 + arrayLen * existElementLen");
      return 0;
    }
    existLen = existCount;
  }

  uint64_t arrayLen = existLen + count;
  uint64_t itemLen = ARRAY_HEADER_LEN + arrayLen * elementLen;
  if (itemLen > MAX_ITEM_VALUE_LEN) {
    /* a fixed text that callers match, not the 64-bit test above */
    MXF_LOG_CHECK_FAILED("8 + arrayLen * elementLen < 65536");
    return 0;
  }

  uint8_t *newValue;
  // The bytes to keep, header included: two 16-byte elements give 8 + 32 = 40. Growing by one
  // makes itemLen 56, and the new element lies at offset 40. For a new item this is 8, the header
  // alone, which is written further down.
  size_t oldLen = (size_t)(ARRAY_HEADER_LEN + existLen * elementLen);
  if (itemLen <= ITEM_INLINE_VALUE_LEN) {
    // The result fits in the item. If the old value was already there it stays in place; a heap
    // value is copied in before it is freed.
    newValue = item_inline_value(newItem);
    if (newItem->value != newValue) {
      if (newItem->value) memcpy(newValue, newItem->value, oldLen);
      release_item_value(newItem);
    }
  } else if (newItem->value && newItem->value == item_inline_value(newItem)) {
    // The value outgrows the item. The in-item bytes are part of the item's block and cannot be
    // given to realloc, so they are copied into a new heap block, and there is nothing to free.
    MXF_CHECK_RETURN((newValue = (uint8_t *)malloc((size_t)itemLen)) != NULL);
    memcpy(newValue, newItem->value, oldLen);
  } else {
    // With a null value realloc acts as malloc. On failure the old block is still valid and
    // item->value still points to it, because the pointer is replaced only after success.
    MXF_CHECK_RETURN((newValue = (uint8_t *)realloc(newItem->value, (size_t)itemLen)) != NULL);
  }
  newItem->value = newValue;
  mxf_set_array_header((uint32_t)arrayLen, elementLen, newValue);
  // Neither realloc nor malloc clears the added bytes, and the in-item bytes may hold an older
  // value.
  memset(newValue + oldLen, 0, (size_t)itemLen - oldLen);
  newItem->length = (uint16_t)itemLen;
  newItem->isPersistent = 0;
  *elements = newValue + oldLen;
  return 1;
}

int mxf_set_empty_array_item(MXFMetadataSet *set, const mxfKey *itemKey, uint32_t elementLen) {
  return set_empty_array(set, itemKey, elementLen);
}

// Appends one UID-sized element and writes the target's UID into it at once, while the pointer is
// fresh. Fails if the item already holds an array with another element length.
int mxf_add_array_item_strongref(MXFMetadataSet *set, const mxfKey *itemKey, const MXFMetadataSet *value) {
  uint8_t *element;
  MXF_CHECK_RETURN(mxf_grow_array_item(set, itemKey, mxfUUID_extlen, 1, &element));
  mxf_set_strongref(value, element);
  return 1;
}

// Stores the same bytes as the strong form, so either kind of array can be read back element by
// element with mxf_get_strongref or mxf_get_weakref.
int mxf_add_array_item_weakref(MXFMetadataSet *set, const mxfKey *itemKey, const MXFMetadataSet *value) {
  uint8_t *element;
  MXF_CHECK_RETURN(mxf_grow_array_item(set, itemKey, mxfUUID_extlen, 1, &element));
  mxf_set_weakref(value, element);
  return 1;
}
