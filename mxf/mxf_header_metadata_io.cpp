/*
 * Reads the header metadata of an MXF file into sets and items in memory, and writes it back.
 * Reading starts after the caller has read the primer pack's key and length: the primer pack is
 * loaded first, because its table turns each item's 2-byte tag into a key, and then one KLV after
 * another is read as a set, passed over as fill or skipped. A byte count runs alongside and every
 * length from the file is held against it. Writing puts out the primer pack, the Preface set and
 * then the other sets, and the size functions use the same length rules as the writer so that
 * their results agree.
 */
#include "mxf/mxf_header_metadata_io.h"

#include <inttypes.h>
#include <stdlib.h>
#include <string.h>

#include "mxf/mxf_check.h"
#include "mxf/mxf_header_metadata_internal.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_logging.h"
#include "mxf/mxf_partition.h"
#include "mxf/mxf_utils.h"

// The 2-byte tag and the 2-byte length in front of each item's value.
#define ITEM_TL_LEN 4
#define MIN_SET_LLEN 4

#define MXF_CHECK_SET_KEY_FAIL(cond, key)          \
  do {                                             \
    if (!(cond)) {                                 \
      MXF_LOG_KEY_CHECK_FAILED(#cond, "set", key); \
      goto fail;                                   \
    }                                              \
  } while (0)

/* Reading --------------------------------------------------------------------------------------- */

int mxf_read_item_tl(MXFFile *mxfFile, uint16_t *itemTag, uint16_t *itemLen) {
  MXF_CHECK_RETURN(mxf_read_local_tag(mxfFile, itemTag));
  MXF_CHECK_RETURN(mxf_read_uint16(mxfFile, itemLen));
  return 1;
}

// The file must stand at the value, just after the tag and length. With no value yet, a length of
// 16 is read into the room inside the item, while 40, or a second value for the same item, gets a
// buffer of its own.
int mxf_read_item(MXFFile *mxfFile, MXFMetadataItem *item, uint16_t len) {
  uint8_t *buffer;
  /* a value held in the item is read over only by a value that replaces it */
  bool inlined = len <= ITEM_INLINE_VALUE_LEN && !item->value;
  if (inlined) {
    buffer = item_inline_value(item);
  } else {
    /* at least one byte, so that an empty value is not mistaken for a failed allocation */
    MXF_CHECK_RETURN((buffer = (uint8_t *)malloc(len ? len : 1)) != NULL);
  }
  if (mxf_file_read(mxfFile, buffer, len) != len) {
    MXF_LOG_CHECK_FAILED("mxf_file_read(mxfFile, buffer, len) == len");
    if (!inlined) free(buffer);
    return 0;
  }
  // The old value goes only after the new one is read in full, so a failed read leaves the item as
  // it was. In the inlined case there was no old value to release.
  if (!inlined) release_item_value(item);
  item->value = buffer;
  item->length = len;
  item->isPersistent = 1;
  return 1;
}

static void log_set_length_error(void) {
  mxf_log_error("Incorrect metadata set length encountered, in %s:%d\n", __FILE__, __LINE__);
}

// Returns 1 with the set read, 2 with a null set when the class is unknown and its value was
// skipped, and 0 on failure, when *set is not assigned. With addToHeaderMetadata 0 the caller owns
// the returned set; otherwise the header metadata does.
int mxf_read_and_return_set(MXFFile *mxfFile, const mxfKey *key, uint64_t len, MXFHeaderMetadata *headerMetadata,
                            int addToHeaderMetadata, MXFMetadataSet **set) {
  MXFSetDef *setDef;
  MXFMetadataSet *newSet = nullptr;
  MXFMetadataItem *newItem;
  mxfKey itemKey;
  MXFItemDef *itemDef;
  uint16_t itemTag;
  uint16_t itemLen;
  uint64_t consumed = 0;
  int haveInstanceUID = 0;

  if (!mxf_find_set_def(headerMetadata->dataModel, key, &setDef)) {
    MXF_CHECK_RETURN(mxf_skip(mxfFile, (int64_t)len));
    *set = nullptr;
    return 2;
  }

  MXF_CHECK_RETURN(create_empty_set(key, &newSet));

  // The body runs at least once, so a set of length 0 fails as a length error in the first test.
  do {
    /* every item, its tag and length included, must lie inside the set before it is read */
    if (len - consumed < ITEM_TL_LEN) {
      log_set_length_error();
      goto fail;
    }
    MXF_CHECK_FAIL(mxf_read_item_tl(mxfFile, &itemTag, &itemLen));
    // consumed never passes len, so the subtraction cannot wrap. With len 24 and consumed 20, an
    // item of length 0 still fits, but one of length 1 needs 5 bytes where 4 are left and fails.
    if ((uint64_t)ITEM_TL_LEN + itemLen > len - consumed) {
      log_set_length_error();
      goto fail;
    }

    // An item whose tag has no primer entry, or whose key the set's definition lacks, is passed
    // over and not kept, so it will be absent when the set is written again.
    if (!mxf_get_item_key(headerMetadata->primerPack, itemTag, &itemKey)) {
      mxf_log_warn("Encountered item with tag %d not registered in the primer, in %s:%d\n", itemTag, __FILE__,
                   __LINE__);
      MXF_CHECK_FAIL(mxf_skip(mxfFile, itemLen));
    } else if (!mxf_find_item_def_in_set_def(&itemKey, setDef, &itemDef)) {
      MXF_CHECK_FAIL(mxf_skip(mxfFile, itemLen));
    } else {
      int isInstanceUID = mxf_equals_key(&itemKey, &MXF_ITEM_K(InterchangeObject, InstanceUID));
      // Tested before the item is made, because mxf_get_uuid below takes 16 bytes from the value
      // whatever its length.
      if (isInstanceUID && itemLen != mxfUUID_extlen) {
        mxf_log_error("Metadata set InstanceUID item has length %u instead of 16, in %s:%d\n", itemLen, __FILE__,
                      __LINE__);
        goto fail;
      }
      // The item keeps the tag it had in the file, which the primer pack just read maps to this
      // key.
      MXF_CHECK_FAIL(mxf_create_item(newSet, &itemKey, itemTag, &newItem));
      MXF_CHECK_FAIL(mxf_read_item(mxfFile, newItem, itemLen));
      // The set's own copy must be filled in before mxf_add_set, since the instance UID index
      // relies on it not changing once the set is in a header metadata.
      if (isInstanceUID) {
        mxf_get_uuid(newItem->value, &newSet->instanceUID);
        haveInstanceUID = 1;
      }
    }
    consumed += ITEM_TL_LEN + itemLen;
  } while (consumed < len);

  if (consumed != len) {
    log_set_length_error();
    goto fail;
  }
  // References find their target by instance UID, so a set without one could not be reached and is
  // refused.
  if (!haveInstanceUID) {
    mxf_log_error("Metadata set does not have InstanceUID item, in %s:%d\n", __FILE__, __LINE__);
    goto fail;
  }
  // Added as the last step, so a set that fails halfway never enters the header metadata and can
  // still be freed at the label below.
  if (addToHeaderMetadata) MXF_CHECK_FAIL(mxf_add_set(headerMetadata, newSet));

  *set = newSet;
  return 1;

fail:
  mxf_free_set(&newSet);
  return 0;
}

// Passes on the 0, 1 or 2 of the call it wraps, so success is tested as > 0.
int mxf_read_set(MXFFile *mxfFile, const mxfKey *key, uint64_t len, MXFHeaderMetadata *headerMetadata,
                 int addToHeaderMetadata) {
  MXFMetadataSet *set;
  return mxf_read_and_return_set(mxfFile, key, len, headerMetadata, addToHeaderMetadata, &set);
}

/* A set of a class the data model does not know: its value is passed over item by item to note
   its InstanceUID, so that references to it are told from dangling ones. A value that is not a
   local set the primer describes is passed over whole. */
static int skip_set_of_unknown_class(MXFFile *mxfFile, const mxfKey *key, uint64_t len,
                                     MXFHeaderMetadata *headerMetadata) {
  uint64_t consumed = 0;
  uint16_t itemTag;
  uint16_t itemLen;
  mxfKey itemKey;
  while (len - consumed >= ITEM_TL_LEN) {
    MXF_CHECK_RETURN(mxf_read_item_tl(mxfFile, &itemTag, &itemLen));
    consumed += ITEM_TL_LEN;
    // The length does not fit, so this is no local set: the loop ends without a note and the rest
    // is skipped below. That counts as success, not as an error.
    if (itemLen > len - consumed) break;
    // The cheap length test comes first and spares the primer look-up for most items; it also
    // makes sure that exactly one UUID is there to read.
    if (itemLen == mxfUUID_extlen && mxf_get_item_key(headerMetadata->primerPack, itemTag, &itemKey) &&
        mxf_equals_key(&itemKey, &MXF_ITEM_K(InterchangeObject, InstanceUID))) {
      mxfUUID instanceUID;
      MXF_CHECK_RETURN(mxf_read_uuid(mxfFile, &instanceUID));
      consumed += mxfUUID_extlen;
      MXF_CHECK_RETURN(mxf_note_skipped_set(headerMetadata, key, &instanceUID));
      break;
    }
    MXF_CHECK_RETURN(mxf_skip(mxfFile, itemLen));
    consumed += itemLen;
  }
  // Brings the file to the end of the value from wherever the loop stopped. With len 60 and the
  // InstanceUID as first item, 4 + 16 bytes are consumed and 40 are skipped.
  MXF_CHECK_RETURN(mxf_skip(mxfFile, len - consumed));
  return 1;
}

/* Whether a KLV starting `count` bytes into the header metadata ends inside it. */
static int klv_fits_header(uint64_t count, uint8_t llen, uint64_t len, uint64_t headerByteCount) {
  // Each test subtracts from what is known to be larger rather than adding up, so a huge length
  // from the file cannot wrap round and seem to fit. With a header of 100 bytes, count 60 and a
  // 4-byte length field, 40 bytes remain, the key and length take 20, and len may be at most 20.
  if (count > headerByteCount) return 0;
  uint64_t remaining = headerByteCount - count;
  if ((uint64_t)mxfKey_extlen + llen > remaining) return 0;
  return len <= remaining - mxfKey_extlen - llen;
}

// Takes the file and line from the caller, so the message points to the check that failed.
static void log_klv_past_header(uint64_t count, uint8_t llen, uint64_t len, uint64_t headerByteCount, const char *file,
                                int line) {
  mxf_log_error("KLV at header metadata offset %" PRIu64 " with length %" PRIu64
                " (length size %u) runs past "
                "the header byte count %" PRIu64 ", in %s:%d\n",
                count, len, llen, headerByteCount, file, line);
}

// The filter may be null, as may either of its callbacks. before_set_read can reject a set by its
// key and length before its value is read, after_set_read once its items can be examined. On
// failure the sets added so far stay in the header metadata.
int mxf_read_filtered_header_metadata(MXFFile *mxfFile, MXFReadFilter *filter, MXFHeaderMetadata *headerMetadata,
                                      uint64_t headerByteCount, const mxfKey *pkey, uint8_t pllen, uint64_t plen) {
  MXFPrimerPack *newPrimerPack = nullptr;
  MXFMetadataSet *newSet;
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  uint64_t count;
  int result;
  int skip;

  MXF_CHECK_RETURN(headerByteCount != 0);
  MXF_CHECK_RETURN(mxf_is_primer_pack(pkey));
  if (!klv_fits_header(0, pllen, plen, headerByteCount)) {
    log_klv_past_header(0, pllen, plen, headerByteCount, __FILE__, __LINE__);
    return 0;
  }

  /* the primer pack in use is replaced only by one read whole */
  MXF_CHECK_RETURN(mxf_read_primer_pack(mxfFile, &newPrimerPack, plen));
  mxf_free_primer_pack(&headerMetadata->primerPack);
  headerMetadata->primerPack = newPrimerPack;
  // headerByteCount starts at the primer pack's key, so the count includes that key and length,
  // though the caller read them.
  count = mxfKey_extlen + pllen + plen;

  while (count < headerByteCount) {
    MXF_CHECK_RETURN(mxf_read_kl(mxfFile, &key, &llen, &len));
    /* a length from the file is checked against the header before anything is skipped or read */
    if (!klv_fits_header(count, llen, len, headerByteCount)) {
      log_klv_past_header(count, llen, len, headerByteCount, __FILE__, __LINE__);
      return 0;
    }

    MXFSetDef *setDef;
    if (mxf_is_filler(&key)) {
      MXF_CHECK_RETURN(mxf_skip(mxfFile, len));
    } else if (!filter && !mxf_find_set_def(headerMetadata->dataModel, &key, &setDef)) {
      MXF_CHECK_RETURN(skip_set_of_unknown_class(mxfFile, &key, len, headerMetadata));
    } else if (filter) {
      skip = 0;
      if (filter->before_set_read)
        MXF_CHECK_RETURN(filter->before_set_read(filter->privateData, headerMetadata, &key, llen, len, &skip));
      if (skip) {
        // A set the filter turns down here is skipped whole, and unlike one of unknown class its
        // instance UID is not noted.
        MXF_CHECK_RETURN(mxf_skip(mxfFile, len));
      } else if (!mxf_find_set_def(headerMetadata->dataModel, &key, &setDef)) {
        MXF_CHECK_RETURN(skip_set_of_unknown_class(mxfFile, &key, len, headerMetadata));
      } else {
        newSet = nullptr;
        // Read with addToHeaderMetadata 0, so that after_set_read decides before the set joins the
        // header metadata. Until mxf_add_set succeeds the set belongs to this function, and each
        // way out must free it.
        if (!((result = mxf_read_and_return_set(mxfFile, &key, len, headerMetadata, 0, &newSet)) > 0)) {
          MXF_LOG_KEY_CHECK_FAILED(
              "(result = mxf_read_and_return_set(mxfFile, &key, len, headerMetadata, 0, &newSet)) > 0", "set", &key);
          return 0;
        }
        if (result == 1) {
          skip = 0;
          if (filter->after_set_read && !filter->after_set_read(filter->privateData, headerMetadata, newSet, &skip)) {
            MXF_LOG_CHECK_FAILED("filter->after_set_read(filter->privateData, headerMetadata, newSet, &skip)");
            mxf_free_set(&newSet);
            return 0;
          }
          if (skip) {
            mxf_free_set(&newSet);
          } else if (!mxf_add_set(headerMetadata, newSet)) {
            MXF_LOG_CHECK_FAILED("mxf_add_set(headerMetadata, newSet)");
            mxf_free_set(&newSet);
            return 0;
          }
        }
      }
    } else {
      if (!(mxf_read_set(mxfFile, &key, len, headerMetadata, 1) > 0)) {
        MXF_LOG_KEY_CHECK_FAILED("mxf_read_set(mxfFile, &key, len, headerMetadata, 1) > 0", "set", &key);
        return 0;
      }
    }

    count += mxfKey_extlen + llen + len;
  }
  MXF_CHECK_RETURN(count == headerByteCount);
  return 1;
}

int mxf_read_header_metadata(MXFFile *mxfFile, MXFHeaderMetadata *headerMetadata, uint64_t headerByteCount,
                             const mxfKey *key, uint8_t llen, uint64_t len) {
  return mxf_read_filtered_header_metadata(mxfFile, nullptr, headerMetadata, headerByteCount, key, llen, len);
}

/* Writing --------------------------------------------------------------------------------------- */

int mxf_write_header_primer_pack(MXFFile *mxfFile, MXFHeaderMetadata *headerMetadata) {
  MXF_CHECK_RETURN(mxf_write_primer_pack(mxfFile, headerMetadata->primerPack));
  return 1;
}

// The Preface is looked up and written first, and the loop then passes over it so that it does not
// go out twice. If the look-up fails, nothing is written.
int mxf_write_header_sets(MXFFile *mxfFile, MXFHeaderMetadata *headerMetadata) {
  MXFMetadataSet *prefaceSet;
  MXF_CHECK_RETURN(mxf_find_singular_set_by_key(headerMetadata, &MXF_SET_K(Preface), &prefaceSet));
  MXF_CHECK_RETURN(mxf_write_set(mxfFile, prefaceSet));

  MXFListIterator iter;
  mxf_initialise_sets_iter(headerMetadata, &iter);
  while (mxf_next_list_iter_element(&iter)) {
    MXFMetadataSet *set = (MXFMetadataSet *)mxf_get_iter_element(&iter);
    if (!mxf_equals_key(&set->key, &MXF_SET_K(Preface))) MXF_CHECK_RETURN(mxf_write_set(mxfFile, set));
  }
  return 1;
}

// The primer pack has to precede the sets, because the reader above needs it to resolve their item
// tags.
int mxf_write_header_metadata(MXFFile *mxfFile, MXFHeaderMetadata *headerMetadata) {
  MXF_CHECK_RETURN(mxf_write_header_primer_pack(mxfFile, headerMetadata));
  MXF_CHECK_RETURN(mxf_write_header_sets(mxfFile, headerMetadata));
  return 1;
}

int mxf_write_item(MXFFile *mxfFile, MXFMetadataItem *item) {
  MXF_CHECK_RETURN(mxf_write_local_tag(mxfFile, item->tag));
  MXF_CHECK_RETURN(mxf_write_uint16(mxfFile, item->length));
  MXF_CHECK_RETURN(mxf_file_write(mxfFile, item->value, item->length) == item->length);
  item->isPersistent = 1;
  return 1;
}

// Length of the set's value alone, without key and length field: items of 16 and 8 bytes give 20 +
// 12 = 32.
static uint64_t get_set_value_len(MXFMetadataSet *set) {
  uint64_t setLen = 0;
  for (MXFListElement *element = set->items.elements; element; element = element->next)
    setLen += ITEM_TL_LEN + ((MXFMetadataItem *)element->data)->length;
  return setLen;
}

/* Sets carry at least a 4-byte length, so that a set can be rewritten in place at another size. */
static uint8_t get_set_llen(MXFFile *mxfFile, uint64_t setLen) {
  // If the file layer would use 1 byte for the length, the set still gets 4; a size above 4, such
  // as 9, is kept.
  uint8_t llen = mxf_get_llen(mxfFile, setLen);
  return llen <= MIN_SET_LLEN ? MIN_SET_LLEN : llen;
}

/* The items of a set go out in one block: a set is written with a handful of calls, not three
   per item. */
#define SET_BLOCK_STACK_SIZE 4096

// setLen must be the sum from get_set_value_len for the same, unchanged items: it sizes the block
// that the copy loop fills without further checks.
static int write_set_items(MXFFile *mxfFile, MXFMetadataSet *set, uint64_t setLen) {
  uint8_t stackBlock[SET_BLOCK_STACK_SIZE];
  uint8_t *block = stackBlock;
  if (setLen > sizeof(stackBlock)) {
    // Guards the cast to size_t where that type is narrower than 64 bits.
    MXF_CHECK_RETURN(setLen <= SIZE_MAX);
    MXF_CHECK_RETURN((block = (uint8_t *)malloc((size_t)setLen)) != NULL);
  }

  uint8_t *pos = block;
  for (MXFListElement *element = set->items.elements; element; element = element->next) {
    const MXFMetadataItem *item = (const MXFMetadataItem *)element->data;
    mxf_set_uint16(item->tag, pos);
    mxf_set_uint16(item->length, pos + 2);
    // An item of length 0 may have a NULL value, which must not be handed to memcpy.
    if (item->length) memcpy(pos + ITEM_TL_LEN, item->value, item->length);
    pos += ITEM_TL_LEN + item->length;
  }

  /* a set above 4 GiB goes out in pieces of the file layer's 32-bit counts */
  int result = 1;
  uint64_t written = 0;
  while (result && written < setLen) {
    uint32_t count = setLen - written > UINT32_MAX ? UINT32_MAX : (uint32_t)(setLen - written);
    if (mxf_file_write(mxfFile, block + written, count) != count) {
      MXF_LOG_CHECK_FAILED("mxf_file_write(mxfFile, block + written, count) == count");
      result = 0;
    }
    written += count;
  }
  if (block != stackBlock) free(block);
  if (!result) return 0;

  // Items are marked as persistent only once the whole block is written, so a failed write leaves
  // their flags alone.
  for (MXFListElement *element = set->items.elements; element; element = element->next)
    ((MXFMetadataItem *)element->data)->isPersistent = 1;
  return 1;
}

int mxf_write_set(MXFFile *mxfFile, MXFMetadataSet *set) {
  uint64_t setLen = get_set_value_len(set);
  uint8_t llen = get_set_llen(mxfFile, setLen);
  if (llen == MIN_SET_LLEN)
    MXF_CHECK_RETURN(mxf_write_fixed_kl(mxfFile, &set->key, MIN_SET_LLEN, setLen));
  else
    MXF_CHECK_RETURN(mxf_write_kl(mxfFile, &set->key, setLen));
  uint64_t setSize = mxfKey_extlen + llen + setLen;

  MXF_CHECK_RETURN(write_set_items(mxfFile, set, setLen));

  // The space left over must be nothing or enough for a fill item's key and length. With an
  // allocation of 200 and a minimum length size of 4, a set of 200 or of up to 180 bytes passes,
  // while one of 190 leaves 10 bytes that no fill item fits into.
  if (set->fixedSpaceAllocation > 0) {
    MXF_CHECK_RETURN(setSize == set->fixedSpaceAllocation ||
                     (setSize < set->fixedSpaceAllocation &&
                      setSize + mxf_get_min_llen(mxfFile) + mxfKey_extlen <= set->fixedSpaceAllocation));
    if (setSize < set->fixedSpaceAllocation) {
      // mxf_write_fill is given a 32-bit size, so a larger gap is refused rather than cut short by
      // the cast.
      MXF_CHECK_RETURN(set->fixedSpaceAllocation - setSize <= UINT32_MAX);
      MXF_CHECK_RETURN(mxf_write_fill(mxfFile, (uint32_t)(set->fixedSpaceAllocation - setSize)));
    }
  }
  return 1;
}

// Must agree with what mxf_write_set puts out: the fixed allocation, which already includes the
// fill, or else key, length field and value.
uint64_t mxf_get_set_size(MXFFile *mxfFile, MXFMetadataSet *set) {
  if (set->fixedSpaceAllocation > 0) return set->fixedSpaceAllocation;
  uint64_t setLen = get_set_value_len(set);
  return mxfKey_extlen + get_set_llen(mxfFile, setLen) + setLen;
}

// Pass the file that will be written, since the size of the length fields is asked of it. The
// total covers the primer pack and all sets, with no fill after the last one beyond its own
// allocation.
void mxf_get_header_metadata_size(MXFFile *mxfFile, MXFHeaderMetadata *headerMetadata, uint64_t *size) {
  uint64_t total;
  mxf_get_primer_pack_size(mxfFile, headerMetadata->primerPack, &total);
  MXFListIterator iter;
  mxf_initialise_sets_iter(headerMetadata, &iter);
  while (mxf_next_list_iter_element(&iter))
    total += mxf_get_set_size(mxfFile, (MXFMetadataSet *)mxf_get_iter_element(&iter));
  *size = total;
}
