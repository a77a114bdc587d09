#ifndef MXF_HEADER_METADATA_H_
#define MXF_HEADER_METADATA_H_

#include <stdint.h>

#include "mxf/mxf_types.h"
#include "mxf/mxf_list.h"
#include "mxf/mxf_data_model.h"
#include "mxf/mxf_primer.h"
#include "mxf/mxf_item_values.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MXFHeaderMetadata MXFHeaderMetadata;
typedef struct MXFMetadataSet MXFMetadataSet;

/* One item: its value in stored form (big-endian), at most 65535 bytes. */
/* The fields are in the order that leaves no padding: a header metadata holds many items. */
typedef struct MXFMetadataItem {
  mxfKey key;
  uint16_t tag;
  uint16_t length;
  int isPersistent; /* 1 after the item was read or written, 0 after its value changed */
  uint8_t *value;   /* owned; NULL until a value is set */
  MXFMetadataSet *set;
} MXFMetadataItem;

struct MXFMetadataSet {
  mxfKey key;
  mxfUUID instanceUID; /* the InstanceUID item's value, fixed when the set is made or read */
  MXFList items;       /* MXFMetadataItem, creation or file order; owned */
  MXFHeaderMetadata *headerMetadata;
  uint64_t fixedSpaceAllocation; /* 0, or the bytes the written set takes, fill included */
};

/* Instance UID look-ups; private to mxf_header_metadata.cpp. */
typedef struct MXFSetIndex MXFSetIndex;
/* The instance UIDs of the sets read whose class the data model does not know; private to
   mxf_header_metadata.cpp. */
typedef struct MXFSkippedSets MXFSkippedSets;

struct MXFHeaderMetadata {
  MXFDataModel *dataModel; /* not owned; outlives the header metadata */
  MXFPrimerPack *primerPack;
  MXFList sets; /* MXFMetadataSet, creation, addition or file order; owned */
  MXFSetIndex *setIndex;
  MXFSkippedSets *skippedSets;
};

typedef struct {
  MXFMetadataItem *item;
  uint32_t numElements;
  uint32_t elementLength;
  uint32_t currentElement;
} MXFArrayItemIterator;

/* Sets are added, moved and removed only through the functions below, which keep the instance
   UID index in step; a set's instanceUID must not change while it is in a header metadata. */

int mxf_create_header_metadata(MXFHeaderMetadata **headerMetadata, MXFDataModel *dataModel);
void mxf_free_header_metadata(MXFHeaderMetadata **headerMetadata);
/* Frees the instance UID index, which the next look-up builds again: for a header metadata that
   is kept but not looked into for a while. */
void mxf_release_set_index(MXFHeaderMetadata *headerMetadata);

/* A set of a class the data model does not know is skipped when read, but a reference to it is
   not a dangling one: its instance UID is noted with its key. Returns 0 only when the note cannot
   be kept. */
int mxf_note_skipped_set(MXFHeaderMetadata *headerMetadata, const mxfKey *key, const mxfUUID *instanceUID);
/* 1 with the key of the skipped set of the instance UID, 0 when no set was skipped with it. */
int mxf_find_skipped_set(const MXFHeaderMetadata *headerMetadata, const mxfUUID *instanceUID, mxfKey *key);

int mxf_create_set(MXFHeaderMetadata *headerMetadata, const mxfKey *key, MXFMetadataSet **set);
/* Appends the set, taking it out of the header metadata that held it before. */
int mxf_add_set(MXFHeaderMetadata *headerMetadata, MXFMetadataSet *set);
int mxf_remove_set(MXFHeaderMetadata *headerMetadata, MXFMetadataSet *set);
/* Only for sets that belong to no header metadata. */
void mxf_free_set(MXFMetadataSet **set);

/* No primer registration and no test for an item of the same key. */
int mxf_create_item(MXFMetadataSet *set, const mxfKey *key, uint16_t tag, MXFMetadataItem **item);
void mxf_free_item(MXFMetadataItem **item);
int mxf_remove_item(MXFMetadataSet *set, const mxfKey *key, MXFMetadataItem **item);

void mxf_set_fixed_set_space_allocation(MXFMetadataSet *set, uint64_t size);

int mxf_register_item(MXFHeaderMetadata *headerMetadata, const mxfKey *key);
int mxf_register_set_items(MXFHeaderMetadata *headerMetadata, const mxfKey *key);

/* Sets of exactly this key in header order, in a new list that does not own them. */
int mxf_find_set_by_key(MXFHeaderMetadata *headerMetadata, const mxfKey *key, MXFList **setList);
int mxf_find_singular_set_by_key(MXFHeaderMetadata *headerMetadata, const mxfKey *key, MXFMetadataSet **set);

int mxf_get_item(MXFMetadataSet *set, const mxfKey *key, MXFMetadataItem **item);
int mxf_have_item(MXFMetadataSet *set, const mxfKey *key);
int mxf_set_is_subclass_of(const MXFMetadataSet *set, const mxfKey *parentSetKey);
int mxf_get_item_len(MXFMetadataSet *set, const mxfKey *itemKey, uint16_t *length);

/* Replaces the value with a copy; value may be the item's own buffer, whose length may then
   only shrink. */
int mxf_set_item_value(MXFMetadataItem *item, const uint8_t *value, uint16_t length);
/* Gets or creates the item (registering its key in the primer pack) and copies the value. */
int mxf_set_item(MXFMetadataSet *set, const mxfKey *itemKey, const uint8_t *value, uint16_t length);
int mxf_clone_item(MXFMetadataSet *sourceSet, const mxfKey *itemKey, MXFMetadataSet *destSet);

/* Typed items: getters check the stored length, setters write it. */
int mxf_get_uint8_item(MXFMetadataSet *set, const mxfKey *itemKey, uint8_t *value);
int mxf_get_uint16_item(MXFMetadataSet *set, const mxfKey *itemKey, uint16_t *value);
int mxf_get_uint32_item(MXFMetadataSet *set, const mxfKey *itemKey, uint32_t *value);
int mxf_get_uint64_item(MXFMetadataSet *set, const mxfKey *itemKey, uint64_t *value);
int mxf_get_int8_item(MXFMetadataSet *set, const mxfKey *itemKey, int8_t *value);
int mxf_get_int16_item(MXFMetadataSet *set, const mxfKey *itemKey, int16_t *value);
int mxf_get_int32_item(MXFMetadataSet *set, const mxfKey *itemKey, int32_t *value);
int mxf_get_int64_item(MXFMetadataSet *set, const mxfKey *itemKey, int64_t *value);
int mxf_get_version_type_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfVersionType *value);
int mxf_get_boolean_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfBoolean *value);
int mxf_get_length_item(MXFMetadataSet *set, const mxfKey *itemKey, int64_t *value);
int mxf_get_position_item(MXFMetadataSet *set, const mxfKey *itemKey, int64_t *value);
int mxf_get_uuid_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfUUID *value);
int mxf_get_ul_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfUL *value);
int mxf_get_auid_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfAUID *value);
int mxf_get_umid_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfUMID *value);
int mxf_get_timestamp_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfTimestamp *value);
int mxf_get_rational_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfRational *value);
int mxf_get_product_version_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfProductVersion *value);
int mxf_get_rgba_layout_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfRGBALayout *value);
int mxf_get_color_primary_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfColorPrimary *value);
int mxf_get_three_color_primaries_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfThreeColorPrimaries *value);
int mxf_get_video_line_map_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfVideoLineMap *value);
int mxf_get_riff_chunk_id_type_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfRIFFChunkIDType *value);
int mxf_get_j2k_ext_capabilities_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfJ2KExtendedCapabilities *value);

int mxf_set_uint8_item(MXFMetadataSet *set, const mxfKey *itemKey, uint8_t value);
int mxf_set_uint16_item(MXFMetadataSet *set, const mxfKey *itemKey, uint16_t value);
int mxf_set_uint32_item(MXFMetadataSet *set, const mxfKey *itemKey, uint32_t value);
int mxf_set_uint64_item(MXFMetadataSet *set, const mxfKey *itemKey, uint64_t value);
int mxf_set_int8_item(MXFMetadataSet *set, const mxfKey *itemKey, int8_t value);
int mxf_set_int16_item(MXFMetadataSet *set, const mxfKey *itemKey, int16_t value);
int mxf_set_int32_item(MXFMetadataSet *set, const mxfKey *itemKey, int32_t value);
int mxf_set_int64_item(MXFMetadataSet *set, const mxfKey *itemKey, int64_t value);
int mxf_set_version_type_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfVersionType value);
int mxf_set_boolean_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfBoolean value);
int mxf_set_length_item(MXFMetadataSet *set, const mxfKey *itemKey, int64_t value);
int mxf_set_position_item(MXFMetadataSet *set, const mxfKey *itemKey, int64_t value);
int mxf_set_uuid_item(MXFMetadataSet *set, const mxfKey *itemKey, const mxfUUID *value);
int mxf_set_ul_item(MXFMetadataSet *set, const mxfKey *itemKey, const mxfUL *value);
int mxf_set_auid_item(MXFMetadataSet *set, const mxfKey *itemKey, const mxfAUID *value);
int mxf_set_umid_item(MXFMetadataSet *set, const mxfKey *itemKey, const mxfUMID *value);
int mxf_set_timestamp_item(MXFMetadataSet *set, const mxfKey *itemKey, const mxfTimestamp *value);
int mxf_set_rational_item(MXFMetadataSet *set, const mxfKey *itemKey, const mxfRational *value);
int mxf_set_product_version_item(MXFMetadataSet *set, const mxfKey *itemKey, const mxfProductVersion *value);
int mxf_set_rgba_layout_item(MXFMetadataSet *set, const mxfKey *itemKey, const mxfRGBALayout *value);
int mxf_set_color_primary_item(MXFMetadataSet *set, const mxfKey *itemKey, const mxfColorPrimary *value);
int mxf_set_three_color_primaries_item(MXFMetadataSet *set, const mxfKey *itemKey, const mxfThreeColorPrimaries *value);
int mxf_set_video_line_map_item(MXFMetadataSet *set, const mxfKey *itemKey, const mxfVideoLineMap *value);
int mxf_set_riff_chunk_id_type_item(MXFMetadataSet *set, const mxfKey *itemKey, const mxfRIFFChunkIDType *value);
int mxf_set_j2k_ext_capabilities_item(MXFMetadataSet *set, const mxfKey *itemKey,
                                      const mxfJ2KExtendedCapabilities *value);

/* Strings. Sizes count characters (UTF-16) or bytes (UTF-8, ISO 7) including the null; the
   getters' buffers hold at least that many. */
int mxf_get_utf16string_item_size(MXFMetadataSet *set, const mxfKey *itemKey, uint16_t *size);
int mxf_get_utf16string_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfUTF16Char *value);
int mxf_set_utf16string_item(MXFMetadataSet *set, const mxfKey *itemKey, const mxfUTF16Char *value);
/* Exactly 2 x size bytes, size at most 0x7fff: the string with its null and zero fill, or its
   first size characters. */
int mxf_set_fixed_size_utf16string_item(MXFMetadataSet *set, const mxfKey *itemKey, const mxfUTF16Char *value,
                                        uint16_t size);
int mxf_get_utf8string_item_size(MXFMetadataSet *set, const mxfKey *itemKey, uint32_t *size);
int mxf_get_utf8string_item(MXFMetadataSet *set, const mxfKey *itemKey, char *value);
int mxf_set_utf8string_item(MXFMetadataSet *set, const mxfKey *itemKey, const char *value);
int mxf_get_iso7string_item_size(MXFMetadataSet *set, const mxfKey *itemKey, uint32_t *size);
int mxf_get_iso7string_item(MXFMetadataSet *set, const mxfKey *itemKey, char *value);
int mxf_set_iso7string_item(MXFMetadataSet *set, const mxfKey *itemKey, const char *value);

/* References hold the target's instance UID. */
void mxf_set_strongref(const MXFMetadataSet *value, uint8_t *result);
void mxf_set_weakref(const MXFMetadataSet *value, uint8_t *result);
int mxf_set_strongref_item(MXFMetadataSet *set, const mxfKey *itemKey, const MXFMetadataSet *value);
int mxf_set_weakref_item(MXFMetadataSet *set, const mxfKey *itemKey, const MXFMetadataSet *value);
int mxf_get_strongref_item(MXFMetadataSet *set, const mxfKey *itemKey, MXFMetadataSet **value);
int mxf_get_weakref_item(MXFMetadataSet *set, const mxfKey *itemKey, MXFMetadataSet **value);
/* A reference that resolves to no set fails without a message. */
int mxf_get_strongref_item_light(MXFMetadataSet *set, const mxfKey *itemKey, MXFMetadataSet **value);
int mxf_get_weakref_item_light(MXFMetadataSet *set, const mxfKey *itemKey, MXFMetadataSet **value);
int mxf_get_strongref_item_s(MXFListIterator *setsIter, MXFMetadataSet *set, const mxfKey *itemKey,
                             MXFMetadataSet **value);
int mxf_get_weakref_item_s(MXFListIterator *setsIter, MXFMetadataSet *set, const mxfKey *itemKey,
                           MXFMetadataSet **value);

void mxf_initialise_sets_iter(MXFHeaderMetadata *headerMetadata, MXFListIterator *setsIter);
/* The first set in header order with that instance UID; silent when there is none. */
int mxf_dereference(MXFHeaderMetadata *headerMetadata, const mxfUUID *uuid, MXFMetadataSet **set);
int mxf_get_strongref(MXFHeaderMetadata *headerMetadata, const uint8_t *value, MXFMetadataSet **set);
int mxf_get_weakref(MXFHeaderMetadata *headerMetadata, const uint8_t *value, MXFMetadataSet **set);
/* Searches from the set the iterator stands on to the end, then from the start up to the
   iterator; a match leaves the iterator on the set found, a miss leaves it unchanged. */
int mxf_dereference_s(MXFHeaderMetadata *headerMetadata, MXFListIterator *setsIter, const mxfUUID *uuid,
                      MXFMetadataSet **set);
int mxf_get_strongref_s(MXFHeaderMetadata *headerMetadata, MXFListIterator *setsIter, const uint8_t *value,
                        MXFMetadataSet **set);
int mxf_get_weakref_s(MXFHeaderMetadata *headerMetadata, MXFListIterator *setsIter, const uint8_t *value,
                      MXFMetadataSet **set);

/* Arrays and batches: an 8-byte header {count, element length}, then the elements. Element
   access and iteration never go past the value: an element that the value does not hold whole
   fails or ends the iteration. */
int mxf_get_array_item_count(MXFMetadataSet *set, const mxfKey *itemKey, uint32_t *count);
int mxf_get_array_item_element_len(MXFMetadataSet *set, const mxfKey *itemKey, uint32_t *elementLength);
int mxf_get_array_item_element(MXFMetadataSet *set, const mxfKey *itemKey, uint32_t index, uint8_t **element);
int mxf_initialise_array_item_iterator(MXFMetadataSet *set, const mxfKey *itemKey, MXFArrayItemIterator *arrayIter);
int mxf_next_array_item_element(MXFArrayItemIterator *arrayIter, uint8_t **value, uint32_t *length);
/* The value becomes a header and count zeroed elements; the pointer (NULL for count 0) is
   valid until the value next changes. */
int mxf_alloc_array_item_elements(MXFMetadataSet *set, const mxfKey *itemKey, uint32_t elementLen, uint32_t count,
                                  uint8_t **elements);
/* Appends count zeroed elements and points at the first of them. */
int mxf_grow_array_item(MXFMetadataSet *set, const mxfKey *itemKey, uint32_t elementLen, uint32_t count,
                        uint8_t **elements);
int mxf_set_empty_array_item(MXFMetadataSet *set, const mxfKey *itemKey, uint32_t elementLen);
int mxf_add_array_item_strongref(MXFMetadataSet *set, const mxfKey *itemKey, const MXFMetadataSet *value);
int mxf_add_array_item_weakref(MXFMetadataSet *set, const mxfKey *itemKey, const MXFMetadataSet *value);

#ifdef __cplusplus
}
#endif

#endif
