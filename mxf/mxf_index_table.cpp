/*
 * Reads and writes index table segments as KLV packets of local items, and manages the segment in
 * memory with its linked lists of delta and index entries. Writing first works out the packet
 * length from the entry counts, then writes the fixed-length items, then the two arrays; callers
 * can do this in one call or entry by entry. Reading walks the tags, passes each entry to a
 * callback and keeps a running byte total that must end exactly at the packet length. SliceCount
 * and PosTableCount fix the size of an index entry, so they have to be known before entries are
 * added, written or read.
 */
#include "mxf/mxf_index_table.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "mxf/mxf_check.h"
#include "mxf/mxf_item_values.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"

/* Local items of a segment, one row each in the order they are written: the writer, the reader
   and the length computation all walk this table. The arrays have no fixed length: theirs comes
   from the entry counts. */

enum ItemKind {
  // The kind picks the value coding in write_segment_item and read_segment_item. Counts are
  // written like other fixed items but have a reader of their own, and the arrays have their own
  // functions both ways.
  UUID_ITEM,
  RATIONAL_ITEM,
  INT64_ITEM,
  UINT32_ITEM,
  UINT64_ITEM,
  COUNT_ITEM, /* uint8; entries already read fix it */
  OPT_BOOL_ITEM,
  DELTA_ENTRY_ARRAY_ITEM,
  INDEX_ENTRY_ARRAY_ITEM,
};

// Conditions for writing an item, evaluated by item_present. The reader doesn't consult them: it
// takes an item whenever its tag turns up.
enum ItemPresence {
  ALWAYS,
  WITH_INDEX_ENTRIES_OR_FORCED, /* SliceCount: also without entries when forceWriteSliceCount is set */
  WITH_INDEX_ENTRIES,
  WITH_DELTA_ENTRIES,
  WHEN_NOT_ZERO,
  WHEN_PRESENT, /* an mxfOptBool that is not MXF_OPT_BOOL_NOT_PRESENT */
};

// A new item of an existing kind takes just a row in SEGMENT_ITEMS; a new kind also needs its
// cases in kind_field_size, write_segment_item and read_segment_item.
struct SegmentItem {
  uint16_t tag;
  uint16_t len;         /* 0 for the arrays */
  const char *lenCheck; /* the failed condition logged for another local length; callers match it */
  ItemKind kind;
  ItemPresence presence;
  size_t member; /* offset of the field in MXFIndexTableSegment */
  size_t memberSize;
};

// #len puts the argument into the text as it is spelled in the row, so a row with 8 logs "localLen
// == 8" and the UUID row logs "localLen == mxfUUID_extlen". Replacing a number by a constant
// therefore changes the logged condition.
#define SEGMENT_ITEM(tag, len, kind, presence, field)                                     \
  {                                                                                       \
    tag, len, "localLen == " #len, kind, presence, offsetof(MXFIndexTableSegment, field), \
        sizeof(MXFIndexTableSegment::field)                                               \
  }

#define DELTA_ENTRY_ARRAY_TAG 0x3f09
#define INDEX_ENTRY_ARRAY_TAG 0x3f0a

// The two counts stand before the index entry array because the reader sizes entries by the counts
// it has met so far. The arrays stand last because write_segment_header leaves them out and their
// own writers add them after it.
static constexpr SegmentItem SEGMENT_ITEMS[] = {
    SEGMENT_ITEM(0x3c0a, mxfUUID_extlen, UUID_ITEM, ALWAYS, instanceUID),
    SEGMENT_ITEM(0x3f0b, 8, RATIONAL_ITEM, ALWAYS, indexEditRate),
    SEGMENT_ITEM(0x3f0c, 8, INT64_ITEM, ALWAYS, indexStartPosition),
    SEGMENT_ITEM(0x3f0d, 8, INT64_ITEM, ALWAYS, indexDuration),
    SEGMENT_ITEM(0x3f05, 4, UINT32_ITEM, ALWAYS, editUnitByteCount),
    SEGMENT_ITEM(0x3f06, 4, UINT32_ITEM, ALWAYS, indexSID),
    SEGMENT_ITEM(0x3f07, 4, UINT32_ITEM, ALWAYS, bodySID),
    SEGMENT_ITEM(0x3f08, 1, COUNT_ITEM, WITH_INDEX_ENTRIES_OR_FORCED, sliceCount),
    SEGMENT_ITEM(0x3f0e, 1, COUNT_ITEM, WITH_INDEX_ENTRIES, posTableCount),
    SEGMENT_ITEM(0x3f0f, 8, UINT64_ITEM, WHEN_NOT_ZERO, extStartOffset),
    SEGMENT_ITEM(0x3f10, 8, UINT64_ITEM, WHEN_NOT_ZERO, vbeByteCount),
    SEGMENT_ITEM(0x3f11, 1, OPT_BOOL_ITEM, WHEN_PRESENT, singleIndexLocation),
    SEGMENT_ITEM(0x3f12, 1, OPT_BOOL_ITEM, WHEN_PRESENT, singleEssenceLocation),
    SEGMENT_ITEM(0x3f13, 1, OPT_BOOL_ITEM, WHEN_PRESENT, forwardIndexDirection),
    SEGMENT_ITEM(DELTA_ENTRY_ARRAY_TAG, 0, DELTA_ENTRY_ARRAY_ITEM, WITH_DELTA_ENTRIES, deltaEntryArray),
    SEGMENT_ITEM(INDEX_ENTRY_ARRAY_TAG, 0, INDEX_ENTRY_ARRAY_ITEM, WITH_INDEX_ENTRIES, indexEntryArray),
};

#define NUM_SEGMENT_ITEMS (sizeof(SEGMENT_ITEMS) / sizeof(SEGMENT_ITEMS[0]))

// Each item costs 4 bytes of tag and length besides its value: 20 for the UUID, 12 for each of the
// three 8-byte items and 8 for each of the three 4-byte items, 80 in all.
static constexpr uint32_t always_written_len() {
  uint32_t len = 0;
  for (const SegmentItem &item : SEGMENT_ITEMS) {
    if (item.presence == ALWAYS) len += 4 + item.len;
  }
  return len;
}
static_assert(always_written_len() == MXF_INDEX_SEGMENT_FIXED_LEN, "the always written items make up the fixed length");

/* The value coding of each kind reads and writes a field of this size. */
static constexpr size_t kind_field_size(ItemKind kind) {
  // The array rows name the head pointers of the entry lists, hence the size of a pointer rather
  // than of any data.
  switch (kind) {
    case UUID_ITEM:
      return sizeof(mxfUUID);
    case RATIONAL_ITEM:
      return sizeof(mxfRational);
    case INT64_ITEM:
    case UINT64_ITEM:
      return 8;
    case UINT32_ITEM:
      return 4;
    case COUNT_ITEM:
    case OPT_BOOL_ITEM:
      return 1;
    case DELTA_ENTRY_ARRAY_ITEM:
    case INDEX_ENTRY_ARRAY_ITEM:
      return sizeof(void *);
  }
  // No field has size 0, so a kind without a case above makes the static_assert on the table fail.
  return 0;
}

static constexpr bool items_fit_their_fields() {
  for (const SegmentItem &item : SEGMENT_ITEMS) {
    if (kind_field_size(item.kind) != item.memberSize) return false;
    // item_present copies 8 bytes to test such a field for zero, so a narrower one would be read
    // past its end.
    if (item.presence == WHEN_NOT_ZERO && item.memberSize != 8) return false;
  }
  return true;
}
static_assert(items_fit_their_fields(), "an item's kind does not match the size of its field");

// Finds the field by its byte offset in the segment. The result has no type: the caller has to
// cast it as the row's kind demands.
static const void *item_field(const MXFIndexTableSegment *segment, const SegmentItem *item) {
  return (const uint8_t *)segment + item->member;
}

static void *item_target(MXFIndexTableSegment *segment, const SegmentItem *item) {
  return (uint8_t *)segment + item->member;
}

// Returns null for a tag without a row, which the segment reader takes as an unknown item to skip.
static const SegmentItem *find_segment_item(uint16_t tag) {
  size_t i;
  for (i = 0; i < NUM_SEGMENT_ITEMS; i++) {
    if (SEGMENT_ITEMS[i].tag == tag) return &SEGMENT_ITEMS[i];
  }
  return nullptr;
}

// The 8 bytes are the array header, which holds the entry count and the entry length. The count is
// widened before the multiplication: 400000000 entries of 11 bytes make 4400000000, more than 32
// bits hold.
static uint64_t index_entry_array_len(uint32_t numIndexEntries, uint32_t entryLen) {
  return 8 + (uint64_t)numIndexEntries * entryLen;
}

static uint64_t delta_entry_array_len(uint32_t numDeltaEntries) {
  return 8 + (uint64_t)numDeltaEntries * MXF_DELTA_ENTRY_LEN;
}

// The counts are parameters rather than taken from the lists, because a header may be written
// before any entry exists in memory. The length computation and the item writer both ask this
// function, which keeps the announced length equal to what is written.
static int item_present(const SegmentItem *item, const MXFIndexTableSegment *segment, uint32_t numDeltaEntries,
                        uint32_t numIndexEntries) {
  uint64_t value;

  switch (item->presence) {
    case ALWAYS:
      return 1;
    case WITH_INDEX_ENTRIES_OR_FORCED:
      return numIndexEntries > 0 || segment->forceWriteSliceCount;
    case WITH_INDEX_ENTRIES:
      return numIndexEntries > 0;
    case WITH_DELTA_ENTRIES:
      return numDeltaEntries > 0;
    case WHEN_NOT_ZERO:
      // The copy reads the field as a plain 64-bit number, which the check in
      // items_fit_their_fields makes possible for each row with this condition.
      memcpy(&value, item_field(segment, item), sizeof(value));
      return value != 0;
    case WHEN_PRESENT:
      return *(const mxfOptBool *)item_field(segment, item) != MXF_OPT_BOOL_NOT_PRESENT;
  }
  return 0;
}

static uint64_t item_value_len(const SegmentItem *item, const MXFIndexTableSegment *segment, uint32_t numDeltaEntries,
                               uint32_t numIndexEntries) {
  if (item->kind == DELTA_ENTRY_ARRAY_ITEM) return delta_entry_array_len(numDeltaEntries);
  if (item->kind == INDEX_ENTRY_ARRAY_ITEM)
    return index_entry_array_len(numIndexEntries,
                                 mxf_get_index_entry_length(segment->sliceCount, segment->posTableCount));
  return item->len;
}

// Adds up tag, length and value of each item present. With one delta entry, no index entries and
// no optional item that is 80 + 4 + (8 + 6) = 98 bytes; forceWriteSliceCount adds 5 more.
static uint64_t segment_value_len(const MXFIndexTableSegment *segment, uint32_t numDeltaEntries,
                                  uint32_t numIndexEntries) {
  uint64_t len = 0;
  size_t i;

  for (i = 0; i < NUM_SEGMENT_ITEMS; i++) {
    if (item_present(&SEGMENT_ITEMS[i], segment, numDeltaEntries, numIndexEntries))
      len += 4 + item_value_len(&SEGMENT_ITEMS[i], segment, numDeltaEntries, numIndexEntries);
  }
  return len;
}

/* An item of fixed length, coded into one buffer and written with one transfer. */
static int write_segment_item(MXFFile *mxfFile, const SegmentItem *item, const MXFIndexTableSegment *segment) {
  // The UUID is the longest fixed-length value, so 4 bytes of tag and length plus its size hold
  // any item written here.
  uint8_t buf[4 + mxfUUID_extlen];
  const void *field = item_field(segment, item);
  const mxfRational *rational;
  uint64_t value;
  uint32_t len = 4 + item->len;

  mxf_set_uint16(item->tag, &buf[0]);
  mxf_set_uint16(item->len, &buf[2]);
  switch (item->kind) {
    case UUID_ITEM:
      memcpy(&buf[4], field, mxfUUID_extlen);
      break;
    case RATIONAL_ITEM:
      rational = (const mxfRational *)field;
      mxf_set_int32(rational->numerator, &buf[4]);
      mxf_set_int32(rational->denominator, &buf[8]);
      break;
    case INT64_ITEM:
    case UINT64_ITEM:
      // Signed and unsigned values share this path: the bit pattern is copied unchanged, so a
      // duration of -1 goes out as eight ff bytes.
      memcpy(&value, field, sizeof(value));
      mxf_set_uint64(value, &buf[4]);
      break;
    case UINT32_ITEM:
      mxf_set_uint32(*(const uint32_t *)field, &buf[4]);
      break;
    case COUNT_ITEM:
      buf[4] = *(const uint8_t *)field;
      break;
    case OPT_BOOL_ITEM:
      // A field that is not present never gets this far, since item_present has filtered it out;
      // what is not true is therefore written as 0.
      buf[4] = *(const mxfOptBool *)field == MXF_OPT_BOOL_TRUE ? 1 : 0;
      break;
    case DELTA_ENTRY_ARRAY_ITEM:
    case INDEX_ENTRY_ARRAY_ITEM:
      return 0; /* written by the array header writers */
  }
  MXF_CHECK_RETURN(mxf_file_write(mxfFile, buf, len) == len);
  return 1;
}

/* Key, length and every item up to ForwardIndexDirection; indexDuration is passed in because the
   whole-segment writer may replace it. */
static int write_segment_header(MXFFile *mxfFile, const MXFIndexTableSegment *segment, uint32_t numDeltaEntries,
                                uint32_t numIndexEntries, int64_t indexDuration) {
  // A shallow copy, so that the duration can be replaced while the caller's segment stays const.
  // The list pointers still belong to the original and must not be freed through the copy.
  MXFIndexTableSegment header = *segment;
  size_t i;

  header.indexDuration = indexDuration;
  // The length already includes both arrays although they are not written here. Callers have to
  // follow with exactly as many entries as they pass, or the packet ends in the wrong place for a
  // reader.
  MXF_CHECK_RETURN(
      mxf_write_kl(mxfFile, &g_IndexTableSegment_key, segment_value_len(&header, numDeltaEntries, numIndexEntries)));

  for (i = 0; i < NUM_SEGMENT_ITEMS; i++) {
    const SegmentItem *item = &SEGMENT_ITEMS[i];
    if (item->kind == DELTA_ENTRY_ARRAY_ITEM || item->kind == INDEX_ENTRY_ARRAY_ITEM) continue;
    if (item_present(item, &header, numDeltaEntries, numIndexEntries))
      MXF_CHECK_RETURN(write_segment_item(mxfFile, item, &header));
  }

  return 1;
}

/* Index entry byte layout: an entry is coded into one buffer and moved with one transfer, so that
   large index tables are not written or read an integer at a time. */

static uint32_t encode_index_entry(uint8_t *buf, uint8_t sliceCount, uint8_t posTableCount,
                                   const MXFIndexEntry *entry) {
  // pos is both the write position and, at the end, the encoded length. It reaches the same value
  // as mxf_get_index_entry_length, because missing slice offsets and position table values are
  // written as zeros instead of being left out.
  uint32_t pos = 0;
  uint32_t i;

  // The casts keep the bits of a negative offset: -2 is stored as fe, and the reader's cast to
  // int8_t turns it back into -2.
  buf[pos++] = (uint8_t)entry->temporalOffset;
  buf[pos++] = (uint8_t)entry->keyFrameOffset;
  buf[pos++] = entry->flags;
  mxf_set_uint64(entry->streamOffset, &buf[pos]);
  pos += 8;
  for (i = 0; i < sliceCount; i++) {
    mxf_set_uint32(entry->sliceOffset ? entry->sliceOffset[i] : 0, &buf[pos]);
    pos += 4;
  }
  for (i = 0; i < posTableCount; i++) {
    mxf_set_int32(entry->posTable ? entry->posTable[i].numerator : 0, &buf[pos]);
    mxf_set_int32(entry->posTable ? entry->posTable[i].denominator : 0, &buf[pos + 4]);
    pos += 8;
  }
  return pos;
}

// Fills all 6 bytes of a delta entry: one for the position table index, kept as a signed bit
// pattern, one for the slice and four for the element data.
static void encode_delta_entry(uint8_t *buf, const MXFDeltaEntry *entry) {
  buf[0] = (uint8_t)entry->posTableIndex;
  buf[1] = entry->slice;
  mxf_set_uint32(entry->elementData, &buf[2]);
}

/* Appends to an entry list through its tail pointer. A null tail is found again from the head, and
   a tail that code appending to the list itself left behind is moved on to the end. */
#define APPEND_ENTRY(head, tail, entry)           \
  do {                                            \
    if (!(head) || !(tail)) (tail) = (head);      \
    if (tail) {                                   \
      while ((tail)->next) (tail) = (tail)->next; \
      (tail)->next = (entry);                     \
    } else {                                      \
      (head) = (entry);                           \
    }                                             \
    (tail) = (entry);                             \
  } while (0)

int mxf_is_index_table_segment(const mxfKey *key) { return mxf_equals_key(key, &g_IndexTableSegment_key); }

int mxf_create_index_table_segment(MXFIndexTableSegment **segment) {
  MXFIndexTableSegment *newSegment;

  MXF_MALLOC_OR_RETURN(newSegment, MXFIndexTableSegment);
  // Zeroed memory gives null list heads and tails and counts of 0, which the append macro, the
  // reader and the free function all start from.
  memset(newSegment, 0, sizeof(*newSegment));

  *segment = newSegment;
  return 1;
}

// Releases the entries with their slice and position arrays, then the segment, and sets the
// caller's pointer to null so that a second call does nothing. Entries have to come from malloc,
// whoever linked them in.
void mxf_free_index_table_segment(MXFIndexTableSegment **segment) {
  MXFIndexEntry *indexEntry, *nextIndexEntry;
  MXFDeltaEntry *deltaEntry, *nextDeltaEntry;

  if (!segment || !*segment) return;

  for (indexEntry = (*segment)->indexEntryArray; indexEntry; indexEntry = nextIndexEntry) {
    // The link is fetched first, since the entry that holds it is gone after free.
    nextIndexEntry = indexEntry->next;
    free(indexEntry->sliceOffset);
    free(indexEntry->posTable);
    free(indexEntry);
  }
  for (deltaEntry = (*segment)->deltaEntryArray; deltaEntry; deltaEntry = nextDeltaEntry) {
    nextDeltaEntry = deltaEntry->next;
    free(deltaEntry);
  }

  free(*segment);
  *segment = nullptr;
}

// One slice and one position table entry give 11 + 4 + 8 = 23 bytes; the largest counts, 255 each,
// give 11 + 1020 + 2040 = 3071.
uint32_t mxf_get_index_entry_length(uint8_t sliceCount, uint8_t posTableCount) {
  return MXF_INDEX_ENTRY_BASE_LEN + 4 * (uint32_t)sliceCount + 8 * (uint32_t)posTableCount;
}

// Has the form of the reader's callback but can also be called directly to build a segment; data
// and numEntries are ignored. Each call adds one entry at the end of the list, so the list keeps
// the order of the calls.
int mxf_default_add_delta_entry(void *data, uint32_t numEntries, MXFIndexTableSegment *segment, int8_t posTableIndex,
                                uint8_t slice, uint32_t elementData) {
  MXFDeltaEntry *newEntry;
  (void)data;
  (void)numEntries;

  MXF_MALLOC_OR_RETURN(newEntry, MXFDeltaEntry);
  memset(newEntry, 0, sizeof(*newEntry));
  newEntry->posTableIndex = posTableIndex;
  newEntry->slice = slice;
  newEntry->elementData = elementData;

  APPEND_ENTRY(segment->deltaEntryArray, segment->deltaEntryArrayTail, newEntry);

  return 1;
}

// The segment's counts must be set before the first entry is added: they decide how many values
// are copied here and how many encode_index_entry later reads from each entry. The caller's arrays
// are copied, not kept, and have to hold at least that many values; null stands for all zeros.
int mxf_default_add_index_entry(void *data, uint32_t numEntries, MXFIndexTableSegment *segment, int8_t temporalOffset,
                                int8_t keyFrameOffset, uint8_t flags, uint64_t streamOffset, uint32_t *sliceOffset,
                                mxfRational *posTable) {
  MXFIndexEntry *newEntry;
  (void)data;
  (void)numEntries;

  MXF_MALLOC_OR_RETURN(newEntry, MXFIndexEntry);
  memset(newEntry, 0, sizeof(*newEntry));
  newEntry->temporalOffset = temporalOffset;
  newEntry->keyFrameOffset = keyFrameOffset;
  newEntry->flags = flags;
  newEntry->streamOffset = streamOffset;
  if (segment->sliceCount > 0) {
    MXF_MALLOC_ARRAY_OR_FAIL(newEntry->sliceOffset, uint32_t, segment->sliceCount);
    if (sliceOffset)
      memcpy(newEntry->sliceOffset, sliceOffset, sizeof(uint32_t) * segment->sliceCount);
    else
      memset(newEntry->sliceOffset, 0, sizeof(uint32_t) * segment->sliceCount);
  }
  if (segment->posTableCount > 0) {
    MXF_MALLOC_ARRAY_OR_FAIL(newEntry->posTable, mxfRational, segment->posTableCount);
    if (posTable)
      memcpy(newEntry->posTable, posTable, sizeof(mxfRational) * segment->posTableCount);
    else
      memset(newEntry->posTable, 0, sizeof(mxfRational) * segment->posTableCount);
  }

  // Linked in only after every allocation has succeeded, so a failure leaves the segment as it
  // was.
  APPEND_ENTRY(segment->indexEntryArray, segment->indexEntryArrayTail, newEntry);

  return 1;

// posTable needs no release here, since its allocation is the last step that can fail. sliceOffset
// may still be null, which free accepts.
fail:
  free(newEntry->sliceOffset);
  free(newEntry);
  return 0;
}

// Takes the counts from the lists themselves and tests both array sizes before the first byte goes
// out, so a segment with too many entries fails without leaving a partial packet in the file.
int mxf_write_index_table_segment(MXFFile *mxfFile, const MXFIndexTableSegment *segment) {
  const MXFDeltaEntry *deltaEntry;
  const MXFIndexEntry *indexEntry;
  uint64_t deltaEntryArrayLen = 0;
  uint64_t indexEntryArrayLen = 0;
  uint32_t indexEntryLen = mxf_get_index_entry_length(segment->sliceCount, segment->posTableCount);
  int64_t indexDuration;

  for (deltaEntry = segment->deltaEntryArray; deltaEntry; deltaEntry = deltaEntry->next) deltaEntryArrayLen++;
  for (indexEntry = segment->indexEntryArray; indexEntry; indexEntry = indexEntry->next) indexEntryArrayLen++;

  /* the arrays' local lengths are 16-bit: refuse rather than write a truncated length */
  MXF_CHECK_RETURN(8 + deltaEntryArrayLen * MXF_DELTA_ENTRY_LEN <= UINT16_MAX);
  // With 11-byte entries the limit is 5957: 8 + 5957 * 11 = 65535. Longer tables have to be split
  // over several segments or written with the tolerant array header.
  MXF_CHECK_RETURN(8 + indexEntryArrayLen * indexEntryLen <= UINT16_MAX);

  // The forced 0 applies only to a segment without index entries. It changes what is written,
  // while the duration in the segment itself stays.
  if (indexEntryArrayLen == 0 && segment->forceWriteCBEDuration0)
    indexDuration = 0;
  else
    indexDuration = segment->indexDuration;

  MXF_CHECK_RETURN(write_segment_header(mxfFile, segment, (uint32_t)deltaEntryArrayLen, (uint32_t)indexEntryArrayLen,
                                        indexDuration));

  // An empty array is left out altogether, header included, just as item_present leaves it out of
  // the packet length.
  if (deltaEntryArrayLen > 0) {
    MXF_CHECK_RETURN(mxf_write_delta_entry_array_header(mxfFile, (uint32_t)deltaEntryArrayLen));
    for (deltaEntry = segment->deltaEntryArray; deltaEntry; deltaEntry = deltaEntry->next)
      MXF_CHECK_RETURN(mxf_write_delta_entry(mxfFile, deltaEntry));
  }
  if (indexEntryArrayLen > 0) {
    MXF_CHECK_RETURN(mxf_write_index_entry_array_header(mxfFile, segment->sliceCount, segment->posTableCount,
                                                        (uint32_t)indexEntryArrayLen));
    for (indexEntry = segment->indexEntryArray; indexEntry; indexEntry = indexEntry->next)
      MXF_CHECK_RETURN(mxf_write_index_entry(mxfFile, segment->sliceCount, segment->posTableCount, indexEntry));
  }

  return 1;
}

// For callers that write the entries themselves. For each count above 0 they continue with the
// array header and that number of entries, delta entries first, using the segment's slice and
// position table counts so that the bytes match the length announced here.
int mxf_write_index_table_segment_header(MXFFile *mxfFile, const MXFIndexTableSegment *segment,
                                         uint32_t numDeltaEntries, uint32_t numIndexEntries) {
  return write_segment_header(mxfFile, segment, numDeltaEntries, numIndexEntries, segment->indexDuration);
}

int mxf_write_delta_entry_array_header(MXFFile *mxfFile, uint32_t numDeltaEntries) {
  uint64_t localLen = delta_entry_array_len(numDeltaEntries);

  // The local length has 16 bits, which allows 10921 delta entries: 8 + 10921 * 6 = 65534.
  MXF_CHECK_RETURN(localLen <= UINT16_MAX);
  MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, DELTA_ENTRY_ARRAY_TAG, (uint16_t)localLen));
  MXF_CHECK_RETURN(mxf_write_array_header(mxfFile, numDeltaEntries, MXF_DELTA_ENTRY_LEN));

  return 1;
}

int mxf_write_delta_entry(MXFFile *mxfFile, const MXFDeltaEntry *entry) {
  uint8_t buf[MXF_DELTA_ENTRY_LEN];

  encode_delta_entry(buf, entry);
  MXF_CHECK_RETURN(mxf_file_write(mxfFile, buf, sizeof(buf)) == sizeof(buf));

  return 1;
}

// With avidTolerant set, a length beyond 16 bits is written as 65535 while the array header still
// carries the true count. 10000 entries of 11 bytes take 110008 bytes; such an array can be read
// back only by a reader that relies on the count, as the tolerant mode of the segment reader does.
int mxf_write_index_entry_array_header_common(MXFFile *mxfFile, uint8_t sliceCount, uint8_t posTableCount,
                                              uint32_t numIndexEntries, int avidTolerant) {
  uint32_t indexEntryLen = mxf_get_index_entry_length(sliceCount, posTableCount);
  uint64_t localLen = index_entry_array_len(numIndexEntries, indexEntryLen);

  if (!avidTolerant) MXF_CHECK_RETURN(localLen <= UINT16_MAX);
  MXF_CHECK_RETURN(
      mxf_write_local_tl(mxfFile, INDEX_ENTRY_ARRAY_TAG, localLen > UINT16_MAX ? UINT16_MAX : (uint16_t)localLen));
  MXF_CHECK_RETURN(mxf_write_array_header(mxfFile, numIndexEntries, indexEntryLen));

  return 1;
}

int mxf_write_index_entry_array_header(MXFFile *mxfFile, uint8_t sliceCount, uint8_t posTableCount,
                                       uint32_t numIndexEntries) {
  return mxf_write_index_entry_array_header_common(mxfFile, sliceCount, posTableCount, numIndexEntries, 0);
}

// The two counts have to be those given to the array header, because they determine the length of
// the entry; the entry itself does not record how many values it holds.
int mxf_write_index_entry(MXFFile *mxfFile, uint8_t sliceCount, uint8_t posTableCount, const MXFIndexEntry *entry) {
  uint8_t buf[MXF_INDEX_ENTRY_MAX_LEN];
  uint32_t len = encode_index_entry(buf, sliceCount, posTableCount, entry);

  MXF_CHECK_RETURN(mxf_file_write(mxfFile, buf, len) == len);

  return 1;
}

/* Reading */

static int read_delta_entry_array(MXFFile *mxfFile, uint16_t localLen, uint64_t bytesLeft,
                                  mxf_add_delta_entry_func addDeltaEntry, void *addDeltaEntryData,
                                  MXFIndexTableSegment *newSegment) {
  uint8_t buf[MXF_DELTA_ENTRY_LEN];
  uint32_t numEntries;
  uint64_t deltaEntryArrayLen; /* 64-bit, so that the length check below cannot wrap */
  uint32_t deltaEntryLen;
  int8_t posTableIndex;
  uint8_t slice;
  uint32_t elementData;
  uint32_t i;

  MXF_CHECK_RETURN(mxf_read_array_header(mxfFile, &numEntries, &deltaEntryLen));
  deltaEntryArrayLen = numEntries;
  // The entry length is tested only when there are entries, so an empty array may carry any value
  // there. Its local length still has to be 8.
  if (deltaEntryArrayLen > 0) MXF_CHECK_RETURN(deltaEntryLen == 6);
  MXF_CHECK_RETURN(localLen == 8 + deltaEntryArrayLen * 6);
  // bytesLeft is counted from the item's tag, hence the 4 bytes for tag and length. The test comes
  // before the loop, so a count too large for the segment fails before any entry is read.
  MXF_CHECK_RETURN(4 + (uint64_t)localLen <= bytesLeft);

  for (i = 0; i < deltaEntryArrayLen; i++) {
    MXF_CHECK_RETURN(mxf_file_read(mxfFile, buf, sizeof(buf)) == sizeof(buf));
    posTableIndex = (int8_t)buf[0];
    slice = buf[1];
    mxf_get_uint32(&buf[2], &elementData);
    // Without a callback the entries are still read, which moves the file on to the next item, and
    // then dropped.
    if (addDeltaEntry)
      MXF_CHECK_RETURN(
          (*addDeltaEntry)(addDeltaEntryData, deltaEntryArrayLen, newSegment, posTableIndex, slice, elementData));
  }

  return 1;
}

/* Reads an index entry array after its local tag and length; *itemLen receives the bytes that it
   occupies after the tag and length, and *haveIndexEntries is set when it held entries. */
static int read_index_entry_array(MXFFile *mxfFile, uint16_t localLen, uint64_t bytesLeft, int avidTolerant,
                                  mxf_add_index_entry_func addIndexEntry, void *addIndexEntryData,
                                  MXFIndexTableSegment *newSegment, uint64_t *itemLen, int *haveIndexEntries) {
  uint8_t buf[MXF_INDEX_ENTRY_MAX_LEN];
  // 255 is the largest value of a uint8 count, so these buffers suffice for any segment without an
  // allocation.
  uint32_t sliceOffsetBuf[255];
  mxfRational posTableBuf[255];
  // The counts met so far in the segment apply; a count item that has not come yet leaves its
  // value at 0.
  uint8_t sliceCount = newSegment->sliceCount;
  uint8_t posTableCount = newSegment->posTableCount;
  uint32_t *sliceOffset = sliceCount ? sliceOffsetBuf : nullptr;
  mxfRational *posTable = posTableCount ? posTableBuf : nullptr;
  uint32_t expectedEntryLen = mxf_get_index_entry_length(sliceCount, posTableCount);
  uint32_t numEntries;
  uint64_t indexEntryArrayLen; /* 64-bit, so that the length checks below cannot wrap */
  uint32_t indexEntryLen;
  uint64_t arrayLen;
  uint32_t readLen;
  uint32_t actualEntryLen;
  int8_t temporalOffset;
  int8_t keyFrameOffset;
  uint8_t flags;
  uint64_t streamOffset;
  uint32_t i;
  uint8_t j;

  MXF_CHECK_RETURN(mxf_read_array_header(mxfFile, &numEntries, &indexEntryLen));
  indexEntryArrayLen = numEntries;

  // In tolerant mode an empty array counts as the 8 header bytes just read, whatever its local
  // length says; in strict mode the two have to agree.
  if (indexEntryArrayLen == 0) {
    if (!avidTolerant) MXF_CHECK_RETURN(localLen == 8);
    *itemLen = avidTolerant ? 8 : localLen;
    return 1;
  }

  /* an entry always holds the 11-byte base; a shorter one cannot be read */
  MXF_CHECK_RETURN(indexEntryLen >= MXF_INDEX_ENTRY_BASE_LEN);
  // A different length is only warned about. The loop below steps through the file by the stored
  // length and hands on whatever part of the expected values it contains.
  if (indexEntryLen != expectedEntryLen)
    mxf_log_warn("Index entry length %u is incorrect; it should be %u\n", indexEntryLen, expectedEntryLen);

  arrayLen = 8 + indexEntryArrayLen * indexEntryLen;
  if (!avidTolerant) MXF_CHECK_RETURN(localLen == 8 + indexEntryArrayLen * indexEntryLen);
  // Tests the length computed from the array header, not the local one, which tolerant mode leaves
  // unchecked. Even the largest 32-bit count and entry length keep this sum within 64 bits.
  MXF_CHECK_RETURN(4 + arrayLen <= bytesLeft);

  /* Values that a short entry does not hold are handed on as 0; a value is read only when all
     its bytes lie inside the entry. */
  *haveIndexEntries = 1;
  // With one slice and one position table entry, 23 bytes are expected. A stored entry of 15 bytes
  // yields the slice offset (11 + 4 = 15) and a zero position value (15 + 8 > 15); one of 30 bytes
  // is read up to 23 and the other 7 are skipped.
  readLen = indexEntryLen < expectedEntryLen ? indexEntryLen : expectedEntryLen;
  for (i = 0; i < indexEntryArrayLen; i++) {
    MXF_CHECK_RETURN(mxf_file_read(mxfFile, buf, readLen) == readLen);
    temporalOffset = (int8_t)buf[0];
    keyFrameOffset = (int8_t)buf[1];
    flags = buf[2];
    mxf_get_uint64(&buf[3], &streamOffset);
    actualEntryLen = MXF_INDEX_ENTRY_BASE_LEN;
    for (j = 0; j < sliceCount; j++) {
      // Once a slice offset doesn't fit, fewer than 4 bytes remain, so no later slice offset or
      // position value fits either and all of them become 0.
      if (actualEntryLen + 4 <= readLen) {
        mxf_get_uint32(&buf[actualEntryLen], &sliceOffsetBuf[j]);
        actualEntryLen += 4;
      } else {
        sliceOffsetBuf[j] = 0;
      }
    }
    for (j = 0; j < posTableCount; j++) {
      if (actualEntryLen + 8 <= readLen) {
        mxf_get_int32(&buf[actualEntryLen], &posTableBuf[j].numerator);
        mxf_get_int32(&buf[actualEntryLen + 4], &posTableBuf[j].denominator);
        actualEntryLen += 8;
      } else {
        posTableBuf[j].numerator = 0;
        posTableBuf[j].denominator = 0;
      }
    }
    // The arrays passed are the local buffers, overwritten by the next entry and gone after the
    // return, so a callback has to copy what it wants to keep.
    if (addIndexEntry)
      MXF_CHECK_RETURN((*addIndexEntry)(addIndexEntryData, indexEntryArrayLen, newSegment, temporalOffset,
                                        keyFrameOffset, flags, streamOffset, sliceOffset, posTable));
    actualEntryLen = readLen; /* bytes of the entry taken from the file */
    if (indexEntryLen > actualEntryLen) MXF_CHECK_RETURN(mxf_skip(mxfFile, indexEntryLen - actualEntryLen));
  }

  *itemLen = arrayLen;
  return 1;
}

// Before any index entries a repeated count replaces the earlier one. After them a repeat is
// accepted only with the same value: entries read with a slice count of 0 followed by a count of 1
// make the read fail.
static int read_count_item(MXFFile *mxfFile, uint16_t localLen, int haveIndexEntries, uint8_t *count) {
  uint8_t value;

  MXF_CHECK_RETURN(localLen == 1);
  MXF_CHECK_RETURN(mxf_read_uint8(mxfFile, &value));
  /* entries already read were sized by the count in force; a later change would leave them short */
  MXF_CHECK_RETURN(!haveIndexEntries || value == *count);
  *count = value;

  return 1;
}

/* An item of fixed length; its value is read with one transfer. */
static int read_segment_item(MXFFile *mxfFile, const SegmentItem *item, uint16_t localLen,
                             MXFIndexTableSegment *segment) {
  // The longest fixed-length value is the UUID, and the length test below lets nothing longer
  // through to the read.
  uint8_t buf[mxfUUID_extlen];
  void *field = item_target(segment, item);
  mxfRational *rational;
  uint64_t value;

  if (localLen != item->len) {
    MXF_LOG_CHECK_FAILED(item->lenCheck);
    return 0;
  }
  MXF_CHECK_RETURN(mxf_file_read(mxfFile, buf, item->len) == item->len);
  switch (item->kind) {
    case UUID_ITEM:
      memcpy(field, buf, mxfUUID_extlen);
      break;
    case RATIONAL_ITEM:
      rational = (mxfRational *)field;
      mxf_get_int32(&buf[0], &rational->numerator);
      mxf_get_int32(&buf[4], &rational->denominator);
      break;
    case INT64_ITEM:
    case UINT64_ITEM:
      // Goes through an unsigned value for both kinds; copying the bits into a signed field
      // restores negative numbers.
      mxf_get_uint64(buf, &value);
      memcpy(field, &value, sizeof(value));
      break;
    case UINT32_ITEM:
      mxf_get_uint32(buf, (uint32_t *)field);
      break;
    case OPT_BOOL_ITEM:
      *(mxfOptBool *)field = buf[0] ? MXF_OPT_BOOL_TRUE : MXF_OPT_BOOL_FALSE;
      break;
    case COUNT_ITEM:
    case DELTA_ENTRY_ARRAY_ITEM:
    case INDEX_ENTRY_ARRAY_ITEM:
      return 0; /* read by their own readers */
  }
  return 1;
}

// Items may come in any order except that counts must precede the index entries they size. On
// success the caller owns the new segment. With a null callback the matching entries are read and
// checked but not stored, so the segment's list stays empty.
int mxf_read_index_table_segment_common(MXFFile *mxfFile, uint64_t segmentLen, int avidTolerant,
                                        mxf_add_delta_entry_func addDeltaEntry, void *addDeltaEntryData,
                                        mxf_add_index_entry_func addIndexEntry, void *addIndexEntryData,
                                        MXFIndexTableSegment **segment) {
  MXFIndexTableSegment *newSegment = nullptr;
  uint64_t totalLen = 0;
  uint64_t itemLen;
  uint16_t localTag;
  uint16_t localLen;
  const SegmentItem *item;
  int haveIndexEntries = 0;

  MXF_CHECK_RETURN(mxf_create_index_table_segment(&newSegment));

  // A segment length of 0 skips the loop and yields a zeroed segment.
  while (totalLen < segmentLen) {
    MXF_CHECK_FAIL(mxf_read_local_tl(mxfFile, &localTag, &localLen));
    // The default for items whose local length is reliable; the index entry reader replaces it
    // with the size the array really occupies, which differs when the local length was capped.
    itemLen = localLen;
    item = find_segment_item(localTag);
    if (!item) {
      mxf_log_warn("Unknown local item (%u) in index table segment\n", localTag);
      MXF_CHECK_FAIL(mxf_skip(mxfFile, localLen));
    } else if (item->kind == DELTA_ENTRY_ARRAY_ITEM) {
      // The loop condition keeps totalLen below segmentLen here, so the subtraction cannot wrap.
      MXF_CHECK_FAIL(read_delta_entry_array(mxfFile, localLen, segmentLen - totalLen, addDeltaEntry, addDeltaEntryData,
                                            newSegment));
    } else if (item->kind == INDEX_ENTRY_ARRAY_ITEM) {
      MXF_CHECK_FAIL(read_index_entry_array(mxfFile, localLen, segmentLen - totalLen, avidTolerant, addIndexEntry,
                                            addIndexEntryData, newSegment, &itemLen, &haveIndexEntries));
    } else if (item->kind == COUNT_ITEM) {
      MXF_CHECK_FAIL(read_count_item(mxfFile, localLen, haveIndexEntries, (uint8_t *)item_target(newSegment, item)));
    } else {
      MXF_CHECK_FAIL(read_segment_item(mxfFile, item, localLen, newSegment));
    }
    totalLen += 4 + itemLen;
  }
  // Catches an item that runs over the end: with a segment length of 10, an 8-byte item brings the
  // total to 12 and the read fails.
  MXF_CHECK_FAIL(totalLen == segmentLen);

  *segment = newSegment;
  return 1;

// Also frees the entries that the default callbacks have added so far. The caller's segment
// pointer is not assigned on this path.
fail:
  mxf_free_index_table_segment(&newSegment);
  return 0;
}

// The strict form: local lengths have to match the array contents exactly, so an array with a
// capped length is refused.
int mxf_read_index_table_segment_2(MXFFile *mxfFile, uint64_t segmentLen, mxf_add_delta_entry_func addDeltaEntry,
                                   void *addDeltaEntryData, mxf_add_index_entry_func addIndexEntry,
                                   void *addIndexEntryData, MXFIndexTableSegment **segment) {
  return mxf_read_index_table_segment_common(mxfFile, segmentLen, 0, addDeltaEntry, addDeltaEntryData, addIndexEntry,
                                             addIndexEntryData, segment);
}

// Collects all entries in the segment's lists through the default callbacks; the caller releases
// them together with mxf_free_index_table_segment.
int mxf_read_index_table_segment(MXFFile *mxfFile, uint64_t segmentLen, MXFIndexTableSegment **segment) {
  MXF_CHECK_RETURN(mxf_read_index_table_segment_2(mxfFile, segmentLen, mxf_default_add_delta_entry, NULL,
                                                  mxf_default_add_index_entry, NULL, segment));
  return 1;
}
