#include "mxf/mxf_index_table.h"

#include <stdlib.h>
#include <string.h>

#include "mxf/mxf_check.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"

/* Index entry byte layout helpers: an entry is coded into one buffer and moved with one
   transfer, so that large index tables are not written or read an integer at a time. */

static void put_uint32(uint8_t *buf, uint32_t value) {
  buf[0] = (uint8_t)(value >> 24);
  buf[1] = (uint8_t)(value >> 16);
  buf[2] = (uint8_t)(value >> 8);
  buf[3] = (uint8_t)value;
}

static void put_uint64(uint8_t *buf, uint64_t value) {
  put_uint32(buf, (uint32_t)(value >> 32));
  put_uint32(buf + 4, (uint32_t)value);
}

static uint32_t get_uint32(const uint8_t *buf) {
  return ((uint32_t)buf[0] << 24) | ((uint32_t)buf[1] << 16) | ((uint32_t)buf[2] << 8) | buf[3];
}

static uint64_t get_uint64(const uint8_t *buf) { return ((uint64_t)get_uint32(buf) << 32) | get_uint32(buf + 4); }

static uint32_t encode_index_entry(uint8_t *buf, uint8_t sliceCount, uint8_t posTableCount,
                                   const MXFIndexEntry *entry) {
  uint32_t pos = 0;
  uint32_t i;

  buf[pos++] = (uint8_t)entry->temporalOffset;
  buf[pos++] = (uint8_t)entry->keyFrameOffset;
  buf[pos++] = entry->flags;
  put_uint64(&buf[pos], entry->streamOffset);
  pos += 8;
  for (i = 0; i < sliceCount; i++) {
    put_uint32(&buf[pos], entry->sliceOffset ? entry->sliceOffset[i] : 0);
    pos += 4;
  }
  for (i = 0; i < posTableCount; i++) {
    put_uint32(&buf[pos], entry->posTable ? (uint32_t)entry->posTable[i].numerator : 0);
    put_uint32(&buf[pos + 4], entry->posTable ? (uint32_t)entry->posTable[i].denominator : 0);
    pos += 8;
  }
  return pos;
}

static void encode_delta_entry(uint8_t *buf, const MXFDeltaEntry *entry) {
  buf[0] = (uint8_t)entry->posTableIndex;
  buf[1] = entry->slice;
  put_uint32(&buf[2], entry->elementData);
}

static uint64_t index_entry_array_len(uint32_t numIndexEntries, uint32_t entryLen) {
  return 8 + (uint64_t)numIndexEntries * entryLen;
}

static uint64_t delta_entry_array_len(uint32_t numDeltaEntries) {
  return 8 + (uint64_t)numDeltaEntries * MXF_DELTA_ENTRY_LEN;
}

static uint64_t segment_value_len(const MXFIndexTableSegment *segment, uint32_t numDeltaEntries,
                                  uint32_t numIndexEntries) {
  uint64_t len = MXF_INDEX_SEGMENT_FIXED_LEN;

  if (numDeltaEntries > 0) len += 4 + delta_entry_array_len(numDeltaEntries);
  if (numIndexEntries > 0)
    len +=
        5 + 5 /* SliceCount, PosTableCount */ + 4 +
        index_entry_array_len(numIndexEntries, mxf_get_index_entry_length(segment->sliceCount, segment->posTableCount));
  else if (segment->forceWriteSliceCount)
    len += 5;
  if (segment->extStartOffset) len += 12;
  if (segment->vbeByteCount) len += 12;
  if (segment->singleIndexLocation) len += 5;
  if (segment->singleEssenceLocation) len += 5;
  if (segment->forwardIndexDirection) len += 5;
  return len;
}

static int write_opt_bool_item(MXFFile *mxfFile, uint16_t tag, mxfOptBool value) {
  if (value == MXF_OPT_BOOL_NOT_PRESENT) return 1;
  MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, tag, 1));
  MXF_CHECK_RETURN(mxf_write_uint8(mxfFile, value == MXF_OPT_BOOL_TRUE ? 1 : 0));
  return 1;
}

/* Key, length and every item up to ForwardIndexDirection; indexDuration is passed in because the
   whole-segment writer may replace it. */
static int write_segment_header(MXFFile *mxfFile, const MXFIndexTableSegment *segment, uint32_t numDeltaEntries,
                                uint32_t numIndexEntries, int64_t indexDuration) {
  MXF_CHECK_RETURN(
      mxf_write_kl(mxfFile, &g_IndexTableSegment_key, segment_value_len(segment, numDeltaEntries, numIndexEntries)));

  MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, 0x3c0a, mxfUUID_extlen));
  MXF_CHECK_RETURN(mxf_write_uuid(mxfFile, &segment->instanceUID));
  MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, 0x3f0b, 8));
  MXF_CHECK_RETURN(mxf_write_int32(mxfFile, segment->indexEditRate.numerator));
  MXF_CHECK_RETURN(mxf_write_int32(mxfFile, segment->indexEditRate.denominator));
  MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, 0x3f0c, 8));
  MXF_CHECK_RETURN(mxf_write_int64(mxfFile, segment->indexStartPosition));
  MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, 0x3f0d, 8));
  MXF_CHECK_RETURN(mxf_write_int64(mxfFile, indexDuration));
  MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, 0x3f05, 4));
  MXF_CHECK_RETURN(mxf_write_uint32(mxfFile, segment->editUnitByteCount));
  MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, 0x3f06, 4));
  MXF_CHECK_RETURN(mxf_write_uint32(mxfFile, segment->indexSID));
  MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, 0x3f07, 4));
  MXF_CHECK_RETURN(mxf_write_uint32(mxfFile, segment->bodySID));
  if (numIndexEntries > 0 || segment->forceWriteSliceCount) {
    MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, 0x3f08, 1));
    MXF_CHECK_RETURN(mxf_write_uint8(mxfFile, segment->sliceCount));
  }
  if (numIndexEntries > 0) {
    MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, 0x3f0e, 1));
    MXF_CHECK_RETURN(mxf_write_uint8(mxfFile, segment->posTableCount));
  }
  if (segment->extStartOffset) {
    MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, 0x3f0f, 8));
    MXF_CHECK_RETURN(mxf_write_uint64(mxfFile, segment->extStartOffset));
  }
  if (segment->vbeByteCount) {
    MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, 0x3f10, 8));
    MXF_CHECK_RETURN(mxf_write_uint64(mxfFile, segment->vbeByteCount));
  }
  MXF_CHECK_RETURN(write_opt_bool_item(mxfFile, 0x3f11, segment->singleIndexLocation));
  MXF_CHECK_RETURN(write_opt_bool_item(mxfFile, 0x3f12, segment->singleEssenceLocation));
  MXF_CHECK_RETURN(write_opt_bool_item(mxfFile, 0x3f13, segment->forwardIndexDirection));

  return 1;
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
  memset(newSegment, 0, sizeof(*newSegment));

  *segment = newSegment;
  return 1;
}

void mxf_free_index_table_segment(MXFIndexTableSegment **segment) {
  MXFIndexEntry *indexEntry, *nextIndexEntry;
  MXFDeltaEntry *deltaEntry, *nextDeltaEntry;

  if (!segment || !*segment) return;

  for (indexEntry = (*segment)->indexEntryArray; indexEntry; indexEntry = nextIndexEntry) {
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
  *segment = NULL;
}

uint32_t mxf_get_index_entry_length(uint8_t sliceCount, uint8_t posTableCount) {
  return MXF_INDEX_ENTRY_BASE_LEN + 4 * (uint32_t)sliceCount + 8 * (uint32_t)posTableCount;
}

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

  APPEND_ENTRY(segment->indexEntryArray, segment->indexEntryArrayTail, newEntry);

  return 1;

fail:
  free(newEntry->sliceOffset);
  free(newEntry);
  return 0;
}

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
  MXF_CHECK_RETURN(8 + indexEntryArrayLen * indexEntryLen <= UINT16_MAX);

  if (indexEntryArrayLen == 0 && segment->forceWriteCBEDuration0)
    indexDuration = 0;
  else
    indexDuration = segment->indexDuration;

  MXF_CHECK_RETURN(write_segment_header(mxfFile, segment, (uint32_t)deltaEntryArrayLen, (uint32_t)indexEntryArrayLen,
                                        indexDuration));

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

int mxf_write_index_table_segment_header(MXFFile *mxfFile, const MXFIndexTableSegment *segment,
                                         uint32_t numDeltaEntries, uint32_t numIndexEntries) {
  return write_segment_header(mxfFile, segment, numDeltaEntries, numIndexEntries, segment->indexDuration);
}

int mxf_write_delta_entry_array_header(MXFFile *mxfFile, uint32_t numDeltaEntries) {
  uint64_t localLen = delta_entry_array_len(numDeltaEntries);

  MXF_CHECK_RETURN(localLen <= UINT16_MAX);
  MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, 0x3f09, (uint16_t)localLen));
  MXF_CHECK_RETURN(mxf_write_array_header(mxfFile, numDeltaEntries, MXF_DELTA_ENTRY_LEN));

  return 1;
}

int mxf_write_delta_entry(MXFFile *mxfFile, const MXFDeltaEntry *entry) {
  uint8_t buf[MXF_DELTA_ENTRY_LEN];

  encode_delta_entry(buf, entry);
  MXF_CHECK_RETURN(mxf_file_write(mxfFile, buf, sizeof(buf)) == sizeof(buf));

  return 1;
}

int mxf_write_index_entry_array_header(MXFFile *mxfFile, uint8_t sliceCount, uint8_t posTableCount,
                                       uint32_t numIndexEntries) {
  uint32_t indexEntryLen = mxf_get_index_entry_length(sliceCount, posTableCount);
  uint64_t localLen = index_entry_array_len(numIndexEntries, indexEntryLen);

  MXF_CHECK_RETURN(localLen <= UINT16_MAX);
  MXF_CHECK_RETURN(mxf_write_local_tl(mxfFile, 0x3f0a, (uint16_t)localLen));
  MXF_CHECK_RETURN(mxf_write_array_header(mxfFile, numIndexEntries, indexEntryLen));

  return 1;
}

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
  if (deltaEntryArrayLen > 0) MXF_CHECK_RETURN(deltaEntryLen == 6);
  MXF_CHECK_RETURN(localLen == 8 + deltaEntryArrayLen * 6);
  MXF_CHECK_RETURN(4 + (uint64_t)localLen <= bytesLeft);

  for (i = 0; i < deltaEntryArrayLen; i++) {
    MXF_CHECK_RETURN(mxf_file_read(mxfFile, buf, sizeof(buf)) == sizeof(buf));
    posTableIndex = (int8_t)buf[0];
    slice = buf[1];
    elementData = get_uint32(&buf[2]);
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
  uint32_t sliceOffsetBuf[255];
  mxfRational posTableBuf[255];
  uint8_t sliceCount = newSegment->sliceCount;
  uint8_t posTableCount = newSegment->posTableCount;
  uint32_t *sliceOffset = sliceCount ? sliceOffsetBuf : NULL;
  mxfRational *posTable = posTableCount ? posTableBuf : NULL;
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

  if (indexEntryArrayLen == 0) {
    if (!avidTolerant) MXF_CHECK_RETURN(localLen == 8);
    *itemLen = avidTolerant ? 8 : localLen;
    return 1;
  }

  /* an entry always holds the 11-byte base; a shorter one cannot be read */
  MXF_CHECK_RETURN(indexEntryLen >= MXF_INDEX_ENTRY_BASE_LEN);
  if (indexEntryLen != expectedEntryLen)
    mxf_log_warn("Index entry length %u is incorrect; it should be %u\n", indexEntryLen, expectedEntryLen);

  arrayLen = 8 + indexEntryArrayLen * indexEntryLen;
  if (!avidTolerant) MXF_CHECK_RETURN(localLen == 8 + indexEntryArrayLen * indexEntryLen);
  MXF_CHECK_RETURN(4 + arrayLen <= bytesLeft);

  /* Values that a short entry does not hold are handed on as 0; a value is read only when all
     its bytes lie inside the entry. */
  *haveIndexEntries = 1;
  readLen = indexEntryLen < expectedEntryLen ? indexEntryLen : expectedEntryLen;
  for (i = 0; i < indexEntryArrayLen; i++) {
    MXF_CHECK_RETURN(mxf_file_read(mxfFile, buf, readLen) == readLen);
    temporalOffset = (int8_t)buf[0];
    keyFrameOffset = (int8_t)buf[1];
    flags = buf[2];
    streamOffset = get_uint64(&buf[3]);
    actualEntryLen = MXF_INDEX_ENTRY_BASE_LEN;
    for (j = 0; j < sliceCount; j++) {
      if (actualEntryLen + 4 <= readLen) {
        sliceOffsetBuf[j] = get_uint32(&buf[actualEntryLen]);
        actualEntryLen += 4;
      } else {
        sliceOffsetBuf[j] = 0;
      }
    }
    for (j = 0; j < posTableCount; j++) {
      if (actualEntryLen + 8 <= readLen) {
        posTableBuf[j].numerator = (int32_t)get_uint32(&buf[actualEntryLen]);
        posTableBuf[j].denominator = (int32_t)get_uint32(&buf[actualEntryLen + 4]);
        actualEntryLen += 8;
      } else {
        posTableBuf[j].numerator = 0;
        posTableBuf[j].denominator = 0;
      }
    }
    if (addIndexEntry)
      MXF_CHECK_RETURN((*addIndexEntry)(addIndexEntryData, indexEntryArrayLen, newSegment, temporalOffset,
                                        keyFrameOffset, flags, streamOffset, sliceOffset, posTable));
    actualEntryLen = readLen; /* bytes of the entry taken from the file */
    if (indexEntryLen > actualEntryLen) MXF_CHECK_RETURN(mxf_skip(mxfFile, indexEntryLen - actualEntryLen));
  }

  *itemLen = arrayLen;
  return 1;
}

static int read_count_item(MXFFile *mxfFile, uint16_t localLen, int haveIndexEntries, uint8_t *count) {
  uint8_t value;

  MXF_CHECK_RETURN(localLen == 1);
  MXF_CHECK_RETURN(mxf_read_uint8(mxfFile, &value));
  /* entries already read were sized by the count in force; a later change would leave them short */
  MXF_CHECK_RETURN(!haveIndexEntries || value == *count);
  *count = value;

  return 1;
}

static int read_opt_bool_item(MXFFile *mxfFile, uint16_t localLen, mxfOptBool *value) {
  uint8_t byte;

  MXF_CHECK_RETURN(localLen == 1);
  MXF_CHECK_RETURN(mxf_read_uint8(mxfFile, &byte));
  *value = byte ? MXF_OPT_BOOL_TRUE : MXF_OPT_BOOL_FALSE;

  return 1;
}

int mxf_read_index_table_segment_common(MXFFile *mxfFile, uint64_t segmentLen, int avidTolerant,
                                        mxf_add_delta_entry_func addDeltaEntry, void *addDeltaEntryData,
                                        mxf_add_index_entry_func addIndexEntry, void *addIndexEntryData,
                                        MXFIndexTableSegment **segment) {
  MXFIndexTableSegment *newSegment = NULL;
  uint64_t totalLen = 0;
  uint64_t itemLen;
  uint16_t localTag;
  uint16_t localLen;
  int haveIndexEntries = 0;

  MXF_CHECK_RETURN(mxf_create_index_table_segment(&newSegment));

  while (totalLen < segmentLen) {
    MXF_CHECK_FAIL(mxf_read_local_tl(mxfFile, &localTag, &localLen));
    itemLen = localLen;
    switch (localTag) {
      case 0x3c0a:
        MXF_CHECK_FAIL(localLen == mxfUUID_extlen);
        MXF_CHECK_FAIL(mxf_read_uuid(mxfFile, &newSegment->instanceUID));
        break;
      case 0x3f0b:
        MXF_CHECK_FAIL(localLen == 8);
        MXF_CHECK_FAIL(mxf_read_int32(mxfFile, &newSegment->indexEditRate.numerator));
        MXF_CHECK_FAIL(mxf_read_int32(mxfFile, &newSegment->indexEditRate.denominator));
        break;
      case 0x3f0c:
        MXF_CHECK_FAIL(localLen == 8);
        MXF_CHECK_FAIL(mxf_read_int64(mxfFile, &newSegment->indexStartPosition));
        break;
      case 0x3f0d:
        MXF_CHECK_FAIL(localLen == 8);
        MXF_CHECK_FAIL(mxf_read_int64(mxfFile, &newSegment->indexDuration));
        break;
      case 0x3f05:
        MXF_CHECK_FAIL(localLen == 4);
        MXF_CHECK_FAIL(mxf_read_uint32(mxfFile, &newSegment->editUnitByteCount));
        break;
      case 0x3f06:
        MXF_CHECK_FAIL(localLen == 4);
        MXF_CHECK_FAIL(mxf_read_uint32(mxfFile, &newSegment->indexSID));
        break;
      case 0x3f07:
        MXF_CHECK_FAIL(localLen == 4);
        MXF_CHECK_FAIL(mxf_read_uint32(mxfFile, &newSegment->bodySID));
        break;
      case 0x3f08:
        MXF_CHECK_FAIL(read_count_item(mxfFile, localLen, haveIndexEntries, &newSegment->sliceCount));
        break;
      case 0x3f0e:
        MXF_CHECK_FAIL(read_count_item(mxfFile, localLen, haveIndexEntries, &newSegment->posTableCount));
        break;
      case 0x3f0f:
        MXF_CHECK_FAIL(localLen == 8);
        MXF_CHECK_FAIL(mxf_read_uint64(mxfFile, &newSegment->extStartOffset));
        break;
      case 0x3f10:
        MXF_CHECK_FAIL(localLen == 8);
        MXF_CHECK_FAIL(mxf_read_uint64(mxfFile, &newSegment->vbeByteCount));
        break;
      case 0x3f11:
        MXF_CHECK_FAIL(read_opt_bool_item(mxfFile, localLen, &newSegment->singleIndexLocation));
        break;
      case 0x3f12:
        MXF_CHECK_FAIL(read_opt_bool_item(mxfFile, localLen, &newSegment->singleEssenceLocation));
        break;
      case 0x3f13:
        MXF_CHECK_FAIL(read_opt_bool_item(mxfFile, localLen, &newSegment->forwardIndexDirection));
        break;
      case 0x3f09:
        MXF_CHECK_FAIL(read_delta_entry_array(mxfFile, localLen, segmentLen - totalLen, addDeltaEntry,
                                              addDeltaEntryData, newSegment));
        break;
      case 0x3f0a:
        MXF_CHECK_FAIL(read_index_entry_array(mxfFile, localLen, segmentLen - totalLen, avidTolerant, addIndexEntry,
                                              addIndexEntryData, newSegment, &itemLen, &haveIndexEntries));
        break;
      default:
        mxf_log_warn("Unknown local item (%u) in index table segment\n", localTag);
        MXF_CHECK_FAIL(mxf_skip(mxfFile, localLen));
        break;
    }
    totalLen += 4 + itemLen;
  }
  MXF_CHECK_FAIL(totalLen == segmentLen);

  *segment = newSegment;
  return 1;

fail:
  mxf_free_index_table_segment(&newSegment);
  return 0;
}

int mxf_read_index_table_segment_2(MXFFile *mxfFile, uint64_t segmentLen, mxf_add_delta_entry_func addDeltaEntry,
                                   void *addDeltaEntryData, mxf_add_index_entry_func addIndexEntry,
                                   void *addIndexEntryData, MXFIndexTableSegment **segment) {
  return mxf_read_index_table_segment_common(mxfFile, segmentLen, 0, addDeltaEntry, addDeltaEntryData, addIndexEntry,
                                             addIndexEntryData, segment);
}

int mxf_read_index_table_segment(MXFFile *mxfFile, uint64_t segmentLen, MXFIndexTableSegment **segment) {
  MXF_CHECK_RETURN(mxf_read_index_table_segment_2(mxfFile, segmentLen, mxf_default_add_delta_entry, NULL,
                                                  mxf_default_add_index_entry, NULL, segment));
  return 1;
}
