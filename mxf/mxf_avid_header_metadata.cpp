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
#define ROOT_SET_LEN 96
#define DIRECTORY_HEADER_LEN 9
#define DIRECTORY_ENTRY_LEN 25

/* Object directory ------------------------------------------------------------------------------- */

static int create_object_directory(MXFAvidObjectDirectory **objectDirectory) {
  MXFAvidObjectDirectory *newDirectory;
  MXF_MALLOC_OR_RETURN(newDirectory, MXFAvidObjectDirectory);
  memset(newDirectory, 0, sizeof(*newDirectory));
  *objectDirectory = newDirectory;
  return 1;
}

static void free_object_directory(MXFAvidObjectDirectory **objectDirectory) {
  if (!*objectDirectory) return;
  MXFAvidObjectReference *entry = (*objectDirectory)->head;
  while (entry) {
    MXFAvidObjectReference *next = entry->next;
    free(entry);
    entry = next;
  }
  MXF_FREE(*objectDirectory);
}

static int add_object_directory_entry(MXFAvidObjectDirectory *objectDirectory, const mxfUUID *instanceUID,
                                      uint64_t offset, uint8_t flags) {
  MXFAvidObjectReference *newEntry;
  MXF_MALLOC_OR_RETURN(newEntry, MXFAvidObjectReference);
  newEntry->instanceUID = *instanceUID;
  newEntry->offset = offset;
  newEntry->flags = flags;
  newEntry->next = nullptr;
  if (objectDirectory->tail)
    objectDirectory->tail->next = newEntry;
  else
    objectDirectory->head = newEntry;
  objectDirectory->tail = newEntry;
  objectDirectory->count++;
  return 1;
}

static int write_object_directory(MXFFile *mxfFile, const MXFAvidObjectDirectory *objectDirectory) {
  MXF_CHECK_RETURN(mxf_write_kl(mxfFile, &g_AvidObjectDirectory_key,
                                DIRECTORY_HEADER_LEN + DIRECTORY_ENTRY_LEN * objectDirectory->count));
  MXF_CHECK_RETURN(mxf_write_uint64(mxfFile, objectDirectory->count));
  MXF_CHECK_RETURN(mxf_write_uint8(mxfFile, DIRECTORY_ENTRY_LEN));

  uint8_t buffer[DIRECTORY_ENTRY_LEN];
  for (const MXFAvidObjectReference *entry = objectDirectory->head; entry; entry = entry->next) {
    mxf_set_uuid(&entry->instanceUID, &buffer[0]);
    mxf_set_uint64(entry->offset, &buffer[16]);
    buffer[24] = entry->flags;
    MXF_CHECK_RETURN(mxf_file_write(mxfFile, buffer, DIRECTORY_ENTRY_LEN) == DIRECTORY_ENTRY_LEN);
  }
  return 1;
}

/* Writing ---------------------------------------------------------------------------------------- */

static int write_root_set(MXFFile *mxfFile, const MXFAvidMetadataRoot *root) {
  MXF_CHECK_RETURN(mxf_write_kl(mxfFile, &g_AvidMetadataRoot_key, ROOT_SET_LEN));

  MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, 0x3c0a, mxfUUID_extlen));
  MXF_CHECK_RETURN(mxf_write_uuid(mxfFile, &root->id));
  /* a null identifier, then the directory position */
  MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, 0x0003, mxfUUID_extlen + 8));
  MXF_CHECK_RETURN(mxf_write_uuid(mxfFile, &g_Null_UUID));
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
  MXF_CHECK_RETURN(add_object_directory_entry(objectDirectory, &set->instanceUID, *offset, 0x00));
  MXF_CHECK_RETURN(mxf_write_set(mxfFile, set));
  *offset += mxf_get_set_size(mxfFile, set);
  return 1;
}

static int is_metadef_set(MXFHeaderMetadata *headerMetadata, const MXFMetadataSet *set) {
  return mxf_is_subclass_of(headerMetadata->dataModel, &set->key, &MXF_SET_K(MetaDefinition));
}

/* Neither meta-dictionary nor meta-definition, and not the Preface itself. */
static int is_preface_group_set(MXFHeaderMetadata *headerMetadata, const MXFMetadataSet *set) {
  return !mxf_is_subclass_of(headerMetadata->dataModel, &set->key, &MXF_SET_K(MetaDictionary)) &&
         !mxf_is_subclass_of(headerMetadata->dataModel, &set->key, &MXF_SET_K(MetaDefinition)) &&
         !mxf_equals_key(&set->key, &MXF_SET_K(Preface));
}

/* The first set, then every set of the group in header order; the offsets run on
   from the position the first set is written at. */
static int write_set_group(MXFFile *mxfFile, MXFHeaderMetadata *headerMetadata, MXFMetadataSet *firstSet,
                           int (*inGroup)(MXFHeaderMetadata *, const MXFMetadataSet *),
                           MXFAvidObjectDirectory *objectDirectory) {
  int64_t filePos;
  MXF_CHECK_RETURN((filePos = mxf_file_tell(mxfFile)) >= 0);
  uint64_t offset = (uint64_t)filePos;
  MXF_CHECK_RETURN(write_set(mxfFile, firstSet, &offset, objectDirectory));

  MXFListIterator iter;
  mxf_initialise_sets_iter(headerMetadata, &iter);
  while (mxf_next_list_iter_element(&iter)) {
    MXFMetadataSet *set = static_cast<MXFMetadataSet *>(mxf_get_iter_element(&iter));
    if (inGroup(headerMetadata, set)) MXF_CHECK_RETURN(write_set(mxfFile, set, &offset, objectDirectory));
  }
  return 1;
}

static int write_metadict_sets(MXFFile *mxfFile, MXFHeaderMetadata *headerMetadata,
                               MXFAvidObjectDirectory *objectDirectory) {
  MXFMetadataSet *metaDictSet;
  MXF_CHECK_RETURN(mxf_find_singular_set_by_key(headerMetadata, &MXF_SET_K(MetaDictionary), &metaDictSet));
  MXF_CHECK_RETURN(write_set_group(mxfFile, headerMetadata, metaDictSet, is_metadef_set, objectDirectory));
  return 1;
}

/* So the Dictionary, its definitions and all ordinary sets follow the Preface in header order. */
static int write_preface_sets(MXFFile *mxfFile, MXFHeaderMetadata *headerMetadata,
                              MXFAvidObjectDirectory *objectDirectory) {
  MXFMetadataSet *prefaceSet;
  MXF_CHECK_RETURN(mxf_find_singular_set_by_key(headerMetadata, &MXF_SET_K(Preface), &prefaceSet));
  MXF_CHECK_RETURN(write_set_group(mxfFile, headerMetadata, prefaceSet, is_preface_group_set, objectDirectory));
  return 1;
}

int mxf_avid_write_header_metadata(MXFFile *mxfFile, MXFHeaderMetadata *headerMetadata, MXFPartition *headerPartition) {
  MXFAvidObjectDirectory *objectDirectory = nullptr;
  MXFAvidMetadataRoot root;
  MXFMetadataSet *metaDictSet;
  MXFMetadataSet *prefaceSet;
  int64_t rootPos;
  int64_t endPos;

  MXF_CHECK_RETURN(create_object_directory(&objectDirectory));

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
  MXF_CHECK_FAIL(add_object_directory_entry(objectDirectory, &root.id, (uint64_t)rootPos, 0x00));
  MXF_CHECK_FAIL(write_root_set(mxfFile, &root));

  MXF_CHECK_FAIL(write_metadict_sets(mxfFile, headerMetadata, objectDirectory));
  MXF_CHECK_FAIL(write_preface_sets(mxfFile, headerMetadata, objectDirectory));

  MXF_CHECK_FAIL((root.directoryOffset = mxf_file_tell(mxfFile)) >= 0);
  MXF_CHECK_FAIL(write_object_directory(mxfFile, objectDirectory));

  /* the root again, now with the directory's position; its size does not change */
  MXF_CHECK_FAIL((endPos = mxf_file_tell(mxfFile)) >= 0);
  MXF_CHECK_FAIL(mxf_file_seek(mxfFile, rootPos, SEEK_SET));
  MXF_CHECK_FAIL(write_root_set(mxfFile, &root));
  MXF_CHECK_FAIL(mxf_file_seek(mxfFile, endPos, SEEK_SET));

  free_object_directory(&objectDirectory);
  return 1;

fail:
  free_object_directory(&objectDirectory);
  return 0;
}

/* Reading ---------------------------------------------------------------------------------------- */

static int avid_before_set_read(void *privateData, MXFHeaderMetadata *headerMetadata, const mxfKey *key, uint8_t llen,
                                uint64_t len, int *skip) {
  MXFAvidReadFilter *readFilter = static_cast<MXFAvidReadFilter *>(privateData);
  MXFReadFilter *metaDictFilter = &readFilter->metaDictFilter;
  MXFReadFilter *dictFilter = &readFilter->dictFilter;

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
  if (dictFilter->after_set_read) {
    MXF_CHECK_RETURN(dictFilter->after_set_read(dictFilter->privateData, headerMetadata, set, skip));
    return 1;
  }
  *skip = 0;
  return 1;
}

static int initialise_read_filter(MXFAvidReadFilter *readFilter, int skipDataDefs) {
  memset(readFilter, 0, sizeof(*readFilter));
  MXF_CHECK_RETURN(mxf_initialise_metadict_read_filter(&readFilter->metaDictFilter));
  if (!mxf_initialise_dict_read_filter(&readFilter->dictFilter, skipDataDefs)) {
    MXF_LOG_CHECK_FAILED("mxf_initialise_dict_read_filter(&readFilter->dictFilter, skipDataDefs)");
    mxf_clear_metadict_read_filter(&readFilter->metaDictFilter);
    return 0;
  }
  readFilter->filter.before_set_read = avid_before_set_read;
  readFilter->filter.after_set_read = avid_after_set_read;
  readFilter->filter.privateData = readFilter;
  return 1;
}

static void clear_read_filter(MXFAvidReadFilter *readFilter) {
  mxf_clear_metadict_read_filter(&readFilter->metaDictFilter);
  mxf_clear_dict_read_filter(&readFilter->dictFilter);
}

int mxf_avid_read_filtered_header_metadata(MXFFile *mxfFile, int skipDataDefs, MXFHeaderMetadata *headerMetadata,
                                           uint64_t headerByteCount, const mxfKey *key, uint8_t llen, uint64_t len) {
  MXFAvidReadFilter readFilter;

  MXF_CHECK_RETURN(initialise_read_filter(&readFilter, skipDataDefs));
  int result =
      mxf_read_filtered_header_metadata(mxfFile, &readFilter.filter, headerMetadata, headerByteCount, key, llen, len);
  if (!result)
    MXF_LOG_CHECK_FAILED(
        "mxf_read_filtered_header_metadata(mxfFile, &readFilter.filter, headerMetadata, headerByteCount, key, llen, len)");
  clear_read_filter(&readFilter);
  return result;
}
