/*
 * Writes header metadata in the Avid layout, and reads it back without the dictionary sets.
 * Writing moves forward through the file while an in-memory object directory collects the
 * identifier and position of each set; the directory is then written out, and the root set is
 * written a second time to point to it. Reading places the meta-dictionary and dictionary filters
 * behind one combined filter that finds them through its private data. The directory array and the
 * filters last for a single call and are released whether it succeeds or fails.
 */
#include "mxf/mxf_avid_header_metadata.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mxf/mxf_avid_data_model.h"
#include "mxf/mxf_avid_dictionary.h"
#include "mxf/mxf_avid_metadictionary.h"
#include "mxf/mxf_check.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_item_values.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_logging.h"
#include "mxf/mxf_utils.h"

#define ROOT_FORMAT_VERSION 8
// The sum of the five items in write_root_set, each with a 4-byte tag and length: 20 + 28 + 8 + 20
// + 20 = 96. A change to the items must be matched here.
#define ROOT_SET_LEN 96
// An 8-byte entry count and a 1-byte entry length.
#define DIRECTORY_HEADER_LEN 9
// A 16-byte identifier, an 8-byte offset and a 1-byte flags field.
#define DIRECTORY_ENTRY_LEN 25

/* Object directory ------------------------------------------------------------------------------- */

static int add_object_directory_entry(MXFAvidObjectDirectory *objectDirectory, const mxfUUID *instanceUID,
                                      uint64_t offset, uint8_t flags) {
  if (objectDirectory->count == objectDirectory->capacity) {
    // An empty directory starts with 512 entries and then doubles to 1024, 2048 and so on. realloc
    // on the initial null pointer acts as malloc.
    size_t capacity = objectDirectory->capacity ? 2 * objectDirectory->capacity : 512;
    MXFAvidObjectReference *entries;
    MXF_CHECK_RETURN((entries = (MXFAvidObjectReference *)realloc(objectDirectory->entries,
                                                                  capacity * sizeof(MXFAvidObjectReference))) != NULL);
    // The pointer is replaced after the check, so when realloc fails the old array is still held
    // by the directory and the caller can free it.
    objectDirectory->entries = entries;
    objectDirectory->capacity = capacity;
  }
  MXFAvidObjectReference *newEntry = &objectDirectory->entries[objectDirectory->count++];
  newEntry->instanceUID = *instanceUID;
  newEntry->offset = offset;
  newEntry->flags = flags;
  return 1;
}

/* The entries go out in blocks, not one write each. */
#define DIRECTORY_BLOCK_ENTRIES 256

static int write_object_directory(MXFFile *mxfFile, const MXFAvidObjectDirectory *objectDirectory) {
  // Three entries give a length of 9 + 3 * 25 = 84. The cast keeps the product in 64 bits where
  // size_t is narrower.
  MXF_CHECK_RETURN(mxf_write_kl(mxfFile, &g_AvidObjectDirectory_key,
                                DIRECTORY_HEADER_LEN + DIRECTORY_ENTRY_LEN * (uint64_t)objectDirectory->count));
  MXF_CHECK_RETURN(mxf_write_uint64(mxfFile, objectDirectory->count));
  MXF_CHECK_RETURN(mxf_write_uint8(mxfFile, DIRECTORY_ENTRY_LEN));

  uint8_t buffer[DIRECTORY_BLOCK_ENTRIES * DIRECTORY_ENTRY_LEN];
  // With 600 entries the blocks hold 256, 256 and 88. With none, the loop does not run and the
  // header stands alone.
  for (size_t first = 0; first < objectDirectory->count; first += DIRECTORY_BLOCK_ENTRIES) {
    size_t count = objectDirectory->count - first;
    if (count > DIRECTORY_BLOCK_ENTRIES) count = DIRECTORY_BLOCK_ENTRIES;
    uint8_t *pos = buffer;
    for (size_t i = first; i < first + count; i++, pos += DIRECTORY_ENTRY_LEN) {
      const MXFAvidObjectReference *entry = &objectDirectory->entries[i];
      mxf_set_uuid(&entry->instanceUID, &pos[0]);
      mxf_set_uint64(entry->offset, &pos[16]);
      pos[24] = entry->flags;
    }
    // A block is at most 256 * 25 = 6400 bytes, so the cast loses nothing.
    uint32_t len = (uint32_t)(count * DIRECTORY_ENTRY_LEN);
    MXF_CHECK_RETURN(mxf_file_write(mxfFile, buffer, len) == len);
  }
  return 1;
}

/* Writing ---------------------------------------------------------------------------------------- */

static int write_root_set(MXFFile *mxfFile, const MXFAvidMetadataRoot *root) {
  // The length goes out before the items, so a wrong constant would make a reader misplace
  // whatever follows the root set.
  MXF_CHECK_RETURN(mxf_write_kl(mxfFile, &g_AvidMetadataRoot_key, ROOT_SET_LEN));

  MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, 0x3c0a, mxfUUID_extlen));
  MXF_CHECK_RETURN(mxf_write_uuid(mxfFile, &root->id));
  /* a null identifier, then the directory position */
  MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, 0x0003, mxfUUID_extlen + 8));
  MXF_CHECK_RETURN(mxf_write_uuid(mxfFile, &g_Null_UUID));
  // This is 0 in the first write and the real position in the second.
  MXF_CHECK_RETURN(mxf_write_int64(mxfFile, root->directoryOffset));
  MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, 0x0004, 4));
  MXF_CHECK_RETURN(mxf_write_uint32(mxfFile, root->formatVersion));
  MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, 0x0001, mxfUUID_extlen));
  MXF_CHECK_RETURN(mxf_write_uuid(mxfFile, &root->metaDictionaryInstanceUID));
  MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, 0x0002, mxfUUID_extlen));
  MXF_CHECK_RETURN(mxf_write_uuid(mxfFile, &root->prefaceInstanceUID));
  return 1;
}

/* The entry takes the running offset, which then moves past the set as written. */
static int write_set(MXFFile *mxfFile, MXFMetadataSet *set, uint64_t *offset, MXFAvidObjectDirectory *objectDirectory) {
  // The offset has to be recorded before it moves on. It advances by the computed set size, not by
  // asking the file, so that size must equal the bytes mxf_write_set puts out, or later entries of
  // the group would point to the wrong place.
  MXF_CHECK_RETURN(add_object_directory_entry(objectDirectory, &set->instanceUID, *offset, 0x00));
  MXF_CHECK_RETURN(mxf_write_set(mxfFile, set));
  *offset += mxf_get_set_size(mxfFile, set);
  return 1;
}

// NO_GROUP marks the sets that write_set_groups writes itself at the head of each group; giving
// them a group would write them twice.
enum SetGroup { METADEF_GROUP, PREFACE_GROUP, NO_GROUP };

/* Meta-definitions go with the MetaDictionary; every other set but the MetaDictionary and the
   Preface themselves goes with the Preface. Runs of sets share a key, so the last answer is
   kept. */
struct SetGrouper {
  MXFDataModel *dataModel;
  // Borrowed from the set examined last, so that set must stay alive while the grouper is in use.
  // Null means there is no earlier answer.
  const mxfKey *lastKey;
  SetGroup lastGroup;
};

static SetGroup set_group(SetGrouper *grouper, const MXFMetadataSet *set) {
  // The answer depends on the key and the data model alone, so an equal key can reuse it without
  // walking the class hierarchy again.
  if (grouper->lastKey && mxf_equals_key(grouper->lastKey, &set->key)) return grouper->lastGroup;
  SetGroup group;
  if (mxf_is_subclass_of(grouper->dataModel, &set->key, &MXF_SET_K(MetaDefinition)))
    group = METADEF_GROUP;
  else if (mxf_is_subclass_of(grouper->dataModel, &set->key, &MXF_SET_K(MetaDictionary)) ||
           mxf_equals_key(&set->key, &MXF_SET_K(Preface)))
    group = NO_GROUP;
  else
    group = PREFACE_GROUP;
  grouper->lastKey = &set->key;
  grouper->lastGroup = group;
  return group;
}

/* The MetaDictionary and the meta-definitions, then the Preface and its group, each group in
   header order; the offsets run on from the position the MetaDictionary is written at. The sets
   are walked once: the Preface group waits in a list while the meta-definitions are written. */
static int write_set_groups(MXFFile *mxfFile, MXFHeaderMetadata *headerMetadata, MXFMetadataSet *metaDictSet,
                            MXFMetadataSet *prefaceSet, MXFAvidObjectDirectory *objectDirectory) {
  MXFMetadataSet **prefaceGroup = nullptr;
  size_t prefaceGroupCount = 0;
  size_t setCount = mxf_get_list_length(&headerMetadata->sets);
  // There is room for every set in the header, so the index cannot pass the end. An empty list
  // skips the allocation, because malloc(0) may return null and would look like a failure.
  if (setCount) MXF_CHECK_RETURN((prefaceGroup = (MXFMetadataSet **)malloc(setCount * sizeof(*prefaceGroup))) != NULL);

  SetGrouper grouper = {headerMetadata->dataModel, nullptr, NO_GROUP};
  int64_t filePos;
  uint64_t offset;
  // From here on a failed check must jump to fail, as the list has been allocated.
  MXF_CHECK_FAIL((filePos = mxf_file_tell(mxfFile)) >= 0);
  offset = (uint64_t)filePos;
  MXF_CHECK_FAIL(write_set(mxfFile, metaDictSet, &offset, objectDirectory));
  for (MXFListElement *element = headerMetadata->sets.elements; element; element = element->next) {
    MXFMetadataSet *set = static_cast<MXFMetadataSet *>(element->data);
    switch (set_group(&grouper, set)) {
      case METADEF_GROUP:
        MXF_CHECK_FAIL(write_set(mxfFile, set, &offset, objectDirectory));
        break;
      case PREFACE_GROUP:
        // The list borrows the sets, which still belong to the header metadata.
        prefaceGroup[prefaceGroupCount++] = set;
        break;
      case NO_GROUP:
        break;
    }
  }

  // The second group starts from the actual file position, so its offsets do not depend on the
  // sizes added up for the first.
  MXF_CHECK_FAIL((filePos = mxf_file_tell(mxfFile)) >= 0);
  offset = (uint64_t)filePos;
  MXF_CHECK_FAIL(write_set(mxfFile, prefaceSet, &offset, objectDirectory));
  for (size_t i = 0; i < prefaceGroupCount; i++)
    MXF_CHECK_FAIL(write_set(mxfFile, prefaceGroup[i], &offset, objectDirectory));

  free(prefaceGroup);
  return 1;

fail:
  free(prefaceGroup);
  return 0;
}

int mxf_avid_write_header_metadata(MXFFile *mxfFile, MXFHeaderMetadata *headerMetadata, MXFPartition *headerPartition) {
  MXFAvidObjectDirectory directory = {nullptr, 0, 0};
  MXFAvidObjectDirectory *objectDirectory = &directory;
  MXFAvidMetadataRoot root;
  // These are declared ahead of the first jump to fail, since C++ does not allow a goto to pass
  // over an initialised variable in the same scope.
  MXFMetadataSet *metaDictSet;
  MXFMetadataSet *prefaceSet;
  int64_t rootPos;
  int64_t endPos;

  memset(&root, 0, sizeof(root));
  mxf_generate_uuid(&root.id);
  root.directoryOffset = 0;
  root.formatVersion = ROOT_FORMAT_VERSION;
  MXF_CHECK_FAIL(mxf_find_singular_set_by_key(headerMetadata, &MXF_SET_K(MetaDictionary), &metaDictSet));
  root.metaDictionaryInstanceUID = metaDictSet->instanceUID;
  MXF_CHECK_FAIL(mxf_find_singular_set_by_key(headerMetadata, &MXF_SET_K(Preface), &prefaceSet));
  root.prefaceInstanceUID = prefaceSet->instanceUID;

  MXF_CHECK_FAIL(mxf_write_header_primer_pack(mxfFile, headerMetadata));
  MXF_CHECK_FAIL(mxf_fill_to_kag(mxfFile, headerPartition));

  MXF_CHECK_FAIL((rootPos = mxf_file_tell(mxfFile)) >= 0);
  // The root set is the directory's first entry, ahead of the MetaDictionary. Its position is also
  // kept for the second write.
  MXF_CHECK_FAIL(add_object_directory_entry(objectDirectory, &root.id, (uint64_t)rootPos, 0x00));
  MXF_CHECK_FAIL(write_root_set(mxfFile, &root));

  MXF_CHECK_FAIL(write_set_groups(mxfFile, headerMetadata, metaDictSet, prefaceSet, objectDirectory));

  // Taken after the last set is written, so this is where the directory's key begins. The
  // directory has no entry for itself.
  MXF_CHECK_FAIL((root.directoryOffset = mxf_file_tell(mxfFile)) >= 0);
  MXF_CHECK_FAIL(write_object_directory(mxfFile, objectDirectory));

  /* the root again, now with the directory's position; its size does not change */
  MXF_CHECK_FAIL((endPos = mxf_file_tell(mxfFile)) >= 0);
  MXF_CHECK_FAIL(mxf_file_seek(mxfFile, rootPos, SEEK_SET));
  MXF_CHECK_FAIL(write_root_set(mxfFile, &root));
  MXF_CHECK_FAIL(mxf_file_seek(mxfFile, endPos, SEEK_SET));

  free(directory.entries);
  return 1;

// Bytes already written stay in the file. If no entry was added the pointer is null, which free
// accepts.
fail:
  free(directory.entries);
  return 0;
}

/* Reading ---------------------------------------------------------------------------------------- */

static int avid_before_set_read(void *privateData, MXFHeaderMetadata *headerMetadata, const mxfKey *key, uint8_t llen,
                                uint64_t len, int *skip) {
  MXFAvidReadFilter *readFilter = static_cast<MXFAvidReadFilter *>(privateData);
  MXFReadFilter *metaDictFilter = &readFilter->metaDictFilter;
  MXFReadFilter *dictFilter = &readFilter->dictFilter;

  // The meta-dictionary filter is asked first, and a skip from it is final. If it leaves *skip at
  // 0, the dictionary filter's answer stands. Each filter must set *skip when it succeeds, because
  // the value is used straight after the call. A failing filter ends the chain with a failure.
  if (metaDictFilter->before_set_read) {
    MXF_CHECK_RETURN(
        metaDictFilter->before_set_read(metaDictFilter->privateData, headerMetadata, key, llen, len, skip));
    if (*skip) return 1;
  }
  if (dictFilter->before_set_read) {
    MXF_CHECK_RETURN(dictFilter->before_set_read(dictFilter->privateData, headerMetadata, key, llen, len, skip));
    return 1;
  }
  *skip = 0;
  return 1;
}

static int avid_after_set_read(void *privateData, MXFHeaderMetadata *headerMetadata, MXFMetadataSet *set, int *skip) {
  MXFAvidReadFilter *readFilter = static_cast<MXFAvidReadFilter *>(privateData);
  MXFReadFilter *metaDictFilter = &readFilter->metaDictFilter;
  MXFReadFilter *dictFilter = &readFilter->dictFilter;

  if (metaDictFilter->after_set_read) {
    MXF_CHECK_RETURN(metaDictFilter->after_set_read(metaDictFilter->privateData, headerMetadata, set, skip));
    if (*skip) return 1;
  }
  // The dictionary filter has no callback for this stage, so a set that passes the meta-dictionary
  // filter reaches the assignment below and is kept.
  if (dictFilter->after_set_read) {
    MXF_CHECK_RETURN(dictFilter->after_set_read(dictFilter->privateData, headerMetadata, set, skip));
    return 1;
  }
  *skip = 0;
  return 1;
}

static int initialise_read_filter(MXFAvidReadFilter *readFilter, int skipDataDefs) {
  // Zeroing makes every callback null until it is set, which the two chaining functions test for.
  memset(readFilter, 0, sizeof(*readFilter));
  MXF_CHECK_RETURN(mxf_initialise_metadict_read_filter(&readFilter->metaDictFilter));
  // A plain check-and-return would leak the first filter's private data, so the failure is logged
  // by hand and that filter is cleared.
  if (!mxf_initialise_dict_read_filter(&readFilter->dictFilter, skipDataDefs)) {
    MXF_LOG_CHECK_FAILED("mxf_initialise_dict_read_filter(&readFilter->dictFilter, skipDataDefs)");
    mxf_clear_metadict_read_filter(&readFilter->metaDictFilter);
    return 0;
  }
  readFilter->filter.before_set_read = avid_before_set_read;
  readFilter->filter.after_set_read = avid_after_set_read;
  // The structure points to itself, so it must not be copied or moved after this; a copy's filter
  // would still use the original.
  readFilter->filter.privateData = readFilter;
  return 1;
}

// The combined filter owns nothing, so just the two inner filters are cleared.
static void clear_read_filter(MXFAvidReadFilter *readFilter) {
  mxf_clear_metadict_read_filter(&readFilter->metaDictFilter);
  mxf_clear_dict_read_filter(&readFilter->dictFilter);
}

int mxf_avid_read_filtered_header_metadata(MXFFile *mxfFile, int skipDataDefs, MXFHeaderMetadata *headerMetadata,
                                           uint64_t headerByteCount, const mxfKey *key, uint8_t llen, uint64_t len) {
  MXFAvidReadFilter readFilter;

  MXF_CHECK_RETURN(initialise_read_filter(&readFilter, skipDataDefs));
  // The result is kept instead of returned at once, so that the filters are cleared after a failed
  // read too.
  int result =
      mxf_read_filtered_header_metadata(mxfFile, &readFilter.filter, headerMetadata, headerByteCount, key, llen, len);
  if (!result)
    MXF_LOG_CHECK_FAILED(
        "mxf_read_filtered_header_metadata(mxfFile, &readFilter.filter, headerMetadata, headerByteCount, key, llen, len)");
  clear_read_filter(&readFilter);
  return result;
}
