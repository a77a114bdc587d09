/*
 * Maps the 2-byte local tags of an MXF header metadata to 16-byte item keys and back, and reads
 * and writes that table as a primer pack. The entry list owns the data and fixes its order; the
 * hash index only points into the list and is built by the first look-up that needs it.
 * Registration looks up key and tag before it appends, while reading a pack appends whatever the
 * file holds. When memory for the index runs out, a scan of the list gives the same answers.
 */
#include "mxf/mxf_primer.h"

#include <stdlib.h>
#include <string.h>

#include <new>
#include <unordered_map>

#include "mxf/mxf_check.h"
#include "mxf/mxf_id_hash.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_logging.h"
#include "mxf/mxf_utils.h"

// Bytes per entry in the file: 2 of local tag and 16 of key.
#define PRIMER_ENTRY_LEN 18
#define FIRST_DYNAMIC_TAG 0xffff
#define LAST_DYNAMIC_TAG 0x8000

/* First entry of each tag and of each key, so that registration and look-ups stay constant time
   in primer packs of many thousand entries (Avid meta-dictionaries). It covers the first `count`
   entries of the list; a list that has grown past that (or an index that could not be kept up)
   is indexed again on the next look-up. */
struct MXFPrimerPackIndex {
  std::unordered_map<uint16_t, MXFPrimerPackEntry *> byTag;
  std::unordered_map<mxfUID, MXFPrimerPackEntry *, mxf_index::IdHash<mxfUID>, mxf_index::IdEqual<mxfUID>> byKey;
  // Counts the entries indexed, not the map sizes: two entries with the same tag add 2 here but 1
  // to byTag. That keeps the comparison with entries.len valid for packs with duplicates.
  size_t count = 0;
};

static void free_primer_pack_entry(void *data) { free(data); }

static void drop_index(MXFPrimerPack *primerPack) {
  // The maps do not own the entries, so this works even after the list has been cleared.
  delete primerPack->index;
  primerPack->index = nullptr;
}

static void index_entry(MXFPrimerPackIndex *index, MXFPrimerPackEntry *entry) {
  /* emplace keeps an existing entry: the first one in list order answers */
  index->byTag.emplace(entry->localTag, entry);
  index->byKey.emplace(entry->uid, entry);
  index->count++;
}

/* The index over every entry, or NULL when it cannot be built (the callers then search the
   list itself). */
static MXFPrimerPackIndex *get_index(MXFPrimerPack *primerPack) {
  if (primerPack->index && primerPack->index->count == primerPack->entries.len) return primerPack->index;

  drop_index(primerPack);
  try {
    MXFPrimerPackIndex *index = new MXFPrimerPackIndex();
    // Stored before anything below can throw, so that the catch block finds the half-filled index
    // through the pack and frees it.
    primerPack->index = index;
    index->byTag.reserve(primerPack->entries.len);
    index->byKey.reserve(primerPack->entries.len);
    MXFListIterator iter;
    mxf_initialise_list_iter(&iter, &primerPack->entries);
    while (mxf_next_list_iter_element(&iter))
      index_entry(index, static_cast<MXFPrimerPackEntry *>(mxf_get_iter_element(&iter)));
    return index;
  } catch (const std::bad_alloc &) {
    drop_index(primerPack);
    return nullptr;
  }
}

/* Keeps the index in step with an entry just appended to the list. */
static void index_appended_entry(MXFPrimerPack *primerPack, MXFPrimerPackEntry *entry) {
  MXFPrimerPackIndex *index = primerPack->index;
  // An index that already lags is left for get_index to rebuild, as adding this entry would leave
  // a gap. With 5 entries indexed, the entry goes in when the list is now 6 long, but not when it
  // is 7.
  if (!index || index->count + 1 != primerPack->entries.len) return;
  try {
    index_entry(index, entry);
  } catch (const std::bad_alloc &) {
    // The entry may be in byTag but not in byKey here, so the index goes. The list still holds the
    // entry, and the append counts as a success.
    drop_index(primerPack);
  }
}

// Even a plain look-up may build or replace the index, so threads that share a pack need a lock
// around look-ups too.
static MXFPrimerPackEntry *find_entry_by_tag(MXFPrimerPack *primerPack, uint16_t localTag) {
  MXFPrimerPackIndex *index = get_index(primerPack);
  if (index) {
    auto it = index->byTag.find(localTag);
    return it == index->byTag.end() ? nullptr : it->second;
  }

  MXFListIterator iter;
  mxf_initialise_list_iter(&iter, &primerPack->entries);
  while (mxf_next_list_iter_element(&iter)) {
    MXFPrimerPackEntry *entry = static_cast<MXFPrimerPackEntry *>(mxf_get_iter_element(&iter));
    if (entry->localTag == localTag) return entry;
  }
  return nullptr;
}

static MXFPrimerPackEntry *find_entry_by_key(MXFPrimerPack *primerPack, const mxfUID *key) {
  MXFPrimerPackIndex *index = get_index(primerPack);
  if (index) {
    auto it = index->byKey.find(*key);
    return it == index->byKey.end() ? nullptr : it->second;
  }

  MXFListIterator iter;
  mxf_initialise_list_iter(&iter, &primerPack->entries);
  while (mxf_next_list_iter_element(&iter)) {
    MXFPrimerPackEntry *entry = static_cast<MXFPrimerPackEntry *>(mxf_get_iter_element(&iter));
    if (mxf_equals_uid(&entry->uid, key)) return entry;
  }
  return nullptr;
}

static int create_primer_pack_entry(MXFPrimerPack *primerPack, MXFPrimerPackEntry **entry) {
  MXFPrimerPackEntry *newEntry;
  MXF_MALLOC_OR_RETURN(newEntry, MXFPrimerPackEntry);
  memset(newEntry, 0, sizeof(*newEntry));
  if (!mxf_append_list_element(&primerPack->entries, newEntry)) {
    MXF_LOG_CHECK_FAILED("mxf_append_list_element(&primerPack->entries, newEntry)");
    free(newEntry);
    return 0;
  }
  *entry = newEntry;
  return 1;
}

static int append_entry(MXFPrimerPack *primerPack, uint16_t localTag, const mxfUID *uid) {
  MXFPrimerPackEntry *newEntry;
  MXF_CHECK_RETURN(create_primer_pack_entry(primerPack, &newEntry));
  newEntry->localTag = localTag;
  newEntry->uid = *uid;
  // Comes after the tag and key are set, because the index files the entry under their values.
  index_appended_entry(primerPack, newEntry);
  return 1;
}

int mxf_create_primer_pack(MXFPrimerPack **primerPack) {
  MXFPrimerPack *newPrimerPack;
  MXF_MALLOC_OR_RETURN(newPrimerPack, MXFPrimerPack);
  memset(newPrimerPack, 0, sizeof(*newPrimerPack));
  newPrimerPack->nextTag = FIRST_DYNAMIC_TAG;
  mxf_initialise_list(&newPrimerPack->entries, free_primer_pack_entry);
  newPrimerPack->index = nullptr;
  *primerPack = newPrimerPack;
  return 1;
}

void mxf_free_primer_pack(MXFPrimerPack **primerPack) {
  if (!primerPack || !*primerPack) return;
  mxf_clear_list(&(*primerPack)->entries);
  drop_index(*primerPack);
  free(*primerPack);
  *primerPack = nullptr;
}

// Hands out a free dynamic tag without adding an entry for it. nextTag moves past each candidate,
// taken or not, so a second call gives another tag even if the first was not registered. In a new
// pack where 0xffff was registered explicitly, the first call returns 0xfffe and leaves nextTag at
// 0xfffd.
int mxf_create_item_tag(MXFPrimerPack *primerPack, uint16_t *tag) {
  uint16_t candidate;
  do {
    candidate = primerPack->nextTag;
    primerPack->nextTag = (uint16_t)(candidate - 1);
    if (candidate < LAST_DYNAMIC_TAG) {
      mxf_log_error("Could not create a unique tag - reached the end of the allowed dynamic tag values, in %s:%d\n",
                    __FILE__, __LINE__);
      return 0;
    }
  } while (find_entry_by_tag(primerPack, candidate));

  *tag = candidate;
  return 1;
}

int mxf_register_primer_entry(MXFPrimerPack *primerPack, const mxfUID *itemKey, uint16_t newTag,
                              uint16_t *assignedTag) {
  // The key decides first: asking for tag 0x3c0a for a key already registered as 0xffff returns
  // 0xffff and adds nothing.
  MXFPrimerPackEntry *existing = find_entry_by_key(primerPack, itemKey);
  if (existing) {
    *assignedTag = existing->localTag;
    return 1;
  }

  uint16_t tag;
  if (newTag != 0) {
    // The key is known to be new here, so a hit means that the tag belongs to a different key.
    if (find_entry_by_tag(primerPack, newTag)) {
      mxf_log_error("Local tag %x already in use, in %s:%d\n", newTag, __FILE__, __LINE__);
      return 0;
    }
    tag = newTag;
  } else {
    MXF_CHECK_RETURN(mxf_create_item_tag(primerPack, &tag));
  }

  MXF_CHECK_RETURN(append_entry(primerPack, tag, itemKey));
  *assignedTag = tag;
  return 1;
}

int mxf_get_item_key(MXFPrimerPack *primerPack, uint16_t localTag, mxfKey *key) {
  MXFPrimerPackEntry *entry = find_entry_by_tag(primerPack, localTag);
  if (!entry) return 0;
  *key = entry->uid;
  return 1;
}

int mxf_get_item_tag(MXFPrimerPack *primerPack, const mxfKey *key, uint16_t *localTag) {
  MXFPrimerPackEntry *entry = find_entry_by_key(primerPack, key);
  if (!entry) return 0;
  *localTag = entry->localTag;
  return 1;
}

// The caller's pointer is set only once the whole value has been read; on failure the partly
// filled pack is freed and the pointer stays as it was.
int mxf_read_primer_pack(MXFFile *mxfFile, MXFPrimerPack **primerPack, uint64_t len) {
  MXFPrimerPack *newPrimerPack = nullptr;
  uint32_t numberOfItems;
  uint32_t itemLength;
  uint64_t entriesLen;
  uint16_t localTag;
  mxfUID uid;

  MXF_CHECK_RETURN(mxf_create_primer_pack(&newPrimerPack));

  /* the count comes from the file: it must fit the pack before any entry is read */
  MXF_CHECK_FAIL(len >= 8);
  MXF_CHECK_FAIL(mxf_read_array_header(mxfFile, &numberOfItems, &itemLength));
  // 64-bit, because the count alone can fill 32 bits. For 3 entries this is 54: a len of 62 fits
  // exactly, and a len of 70 leaves 8 bytes to skip at the end.
  entriesLen = (uint64_t)PRIMER_ENTRY_LEN * numberOfItems;
  MXF_CHECK_FAIL(entriesLen <= len - 8);

  for (uint32_t i = 0; i < numberOfItems; i++) {
    MXF_CHECK_FAIL(mxf_read_local_tag(mxfFile, &localTag));
    MXF_CHECK_FAIL(mxf_read_uid(mxfFile, &uid));
    // No look-up is made, so duplicates are kept and mxf_write_primer_pack writes them out again
    // in the same order.
    MXF_CHECK_FAIL(append_entry(newPrimerPack, localTag, &uid));
  }

  /* a declared entry length other than 18 leaves bytes that belong to the pack */
  if (len - 8 > entriesLen) MXF_CHECK_FAIL(mxf_skip(mxfFile, len - 8 - entriesLen));

  *primerPack = newPrimerPack;
  return 1;

fail:
  mxf_free_primer_pack(&newPrimerPack);
  return 0;
}

int mxf_write_primer_pack(MXFFile *mxfFile, MXFPrimerPack *primerPack) {
  /* 64-bit: a pack read from a file may hold up to 2^32 - 1 entries */
  uint64_t numberOfItems = mxf_get_list_length(&primerPack->entries);

  // The count in the array header is a 32-bit field; the test precedes the first write, so a
  // refused pack leaves the file untouched.
  MXF_CHECK_RETURN(numberOfItems <= UINT32_MAX);
  MXF_CHECK_RETURN(mxf_write_kl(mxfFile, &g_PrimerPack_key, 8 + 18 * numberOfItems));
  MXF_CHECK_RETURN(mxf_write_array_header(mxfFile, numberOfItems, 18));

  MXFListIterator iter;
  mxf_initialise_list_iter(&iter, &primerPack->entries);
  while (mxf_next_list_iter_element(&iter)) {
    MXFPrimerPackEntry *entry = static_cast<MXFPrimerPackEntry *>(mxf_get_iter_element(&iter));
    MXF_CHECK_RETURN(mxf_write_local_tag(mxfFile, entry->localTag));
    MXF_CHECK_RETURN(mxf_write_uid(mxfFile, &entry->uid));
  }
  return 1;
}

// Covers key, length field and value. The value formula has to match the one in
// mxf_write_primer_pack; ten entries give 188 bytes.
void mxf_get_primer_pack_size(MXFFile *mxfFile, MXFPrimerPack *primerPack, uint64_t *size) {
  uint64_t valueLen = 8 + PRIMER_ENTRY_LEN * (uint64_t)mxf_get_list_length(&primerPack->entries);
  *size = mxfKey_extlen + mxf_get_llen(mxfFile, valueLen) + valueLen;
}
