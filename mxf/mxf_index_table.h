#ifndef MXF_INDEX_TABLE_H_
#define MXF_INDEX_TABLE_H_

#include "mxf/mxf_file.h"
#include "mxf/mxf_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MXFDeltaEntry {
  struct MXFDeltaEntry *next;
  int8_t posTableIndex;
  uint8_t slice;
  uint32_t elementData; /* byte offset of the element within the edit unit or slice */
} MXFDeltaEntry;

typedef struct MXFIndexEntry {
  struct MXFIndexEntry *next;
  int8_t temporalOffset;
  int8_t keyFrameOffset;
  uint8_t flags;
  uint64_t streamOffset;
  uint32_t *sliceOffset; /* sliceCount values when added; NULL for 0 */
  mxfRational *posTable; /* posTableCount values when added; NULL for 0 */
} MXFIndexEntry;

typedef struct MXFIndexTableSegment {
  mxfUUID instanceUID;
  mxfRational indexEditRate;
  int64_t indexStartPosition;
  int64_t indexDuration;
  uint32_t editUnitByteCount; /* 0 for variable-size edit units */
  uint32_t indexSID;
  uint32_t bodySID;
  uint8_t sliceCount;
  int forceWriteSliceCount;
  int forceWriteCBEDuration0;
  uint8_t posTableCount;
  MXFDeltaEntry *deltaEntryArray; /* owned lists, in file order */
  MXFIndexEntry *indexEntryArray;
  uint64_t extStartOffset; /* written when not 0 */
  uint64_t vbeByteCount;   /* written when not 0 */
  mxfOptBool singleIndexLocation;
  mxfOptBool singleEssenceLocation;
  mxfOptBool forwardIndexDirection;

  /* Last entry of each list, so that appending stays O(1). The append functions keep them; a
     null tail is found again from the list head, so code that builds or replaces a list itself
     sets its tail to null (or to the new last entry). */
  MXFDeltaEntry *deltaEntryArrayTail;
  MXFIndexEntry *indexEntryArrayTail;
} MXFIndexTableSegment;

/* Reader callbacks; both return 1 to go on and 0 to abort the read. numEntries is the entry
   count of the array being read. The arrays hold the segment's sliceCount and posTableCount
   values (NULL when the count is 0). */
typedef int (*mxf_add_delta_entry_func)(void *data, uint32_t numEntries, MXFIndexTableSegment *segment,
                                        int8_t posTableIndex, uint8_t slice, uint32_t elementData);
typedef int (*mxf_add_index_entry_func)(void *data, uint32_t numEntries, MXFIndexTableSegment *segment,
                                        int8_t temporalOffset, int8_t keyFrameOffset, uint8_t flags,
                                        uint64_t streamOffset, uint32_t *sliceOffset, mxfRational *posTable);

/* Fixed byte sizes of the coded segment. */
#define MXF_INDEX_SEGMENT_FIXED_LEN 80 /* the seven items that are always written */
#define MXF_DELTA_ENTRY_LEN 6
#define MXF_INDEX_ENTRY_BASE_LEN 11 /* temporal offset, key frame offset, flags, stream offset */
#define MXF_INDEX_ENTRY_MAX_LEN (MXF_INDEX_ENTRY_BASE_LEN + 4 * 255 + 8 * 255)

int mxf_is_index_table_segment(const mxfKey *key);

int mxf_create_index_table_segment(MXFIndexTableSegment **segment);
void mxf_free_index_table_segment(MXFIndexTableSegment **segment);

/* Length of one index entry with the given counts: 11 + 4 x sliceCount + 8 x posTableCount. */
uint32_t mxf_get_index_entry_length(uint8_t sliceCount, uint8_t posTableCount);

int mxf_default_add_delta_entry(void *data, uint32_t numEntries, MXFIndexTableSegment *segment, int8_t posTableIndex,
                                uint8_t slice, uint32_t elementData);
int mxf_default_add_index_entry(void *data, uint32_t numEntries, MXFIndexTableSegment *segment, int8_t temporalOffset,
                                int8_t keyFrameOffset, uint8_t flags, uint64_t streamOffset, uint32_t *sliceOffset,
                                mxfRational *posTable);

int mxf_write_index_table_segment(MXFFile *mxfFile, const MXFIndexTableSegment *segment);

int mxf_read_index_table_segment(MXFFile *mxfFile, uint64_t segmentLen, MXFIndexTableSegment **segment);
int mxf_read_index_table_segment_2(MXFFile *mxfFile, uint64_t segmentLen, mxf_add_delta_entry_func addDeltaEntry,
                                   void *addDeltaEntryData, mxf_add_index_entry_func addIndexEntry,
                                   void *addIndexEntryData, MXFIndexTableSegment **segment);

/* Streaming writers: the header announces the entry counts, then the caller writes the delta
   entry array header and exactly numDeltaEntries entries (when not 0), then the index entry array
   header and exactly numIndexEntries entries (when not 0). */
int mxf_write_index_table_segment_header(MXFFile *mxfFile, const MXFIndexTableSegment *segment,
                                         uint32_t numDeltaEntries, uint32_t numIndexEntries);
int mxf_write_delta_entry_array_header(MXFFile *mxfFile, uint32_t numDeltaEntries);
int mxf_write_delta_entry(MXFFile *mxfFile, const MXFDeltaEntry *entry);
int mxf_write_index_entry_array_header(MXFFile *mxfFile, uint8_t sliceCount, uint8_t posTableCount,
                                       uint32_t numIndexEntries);
int mxf_write_index_entry(MXFFile *mxfFile, uint8_t sliceCount, uint8_t posTableCount, const MXFIndexEntry *entry);

/* The index entry array header behind both the standard and the Avid writers; avidTolerant
   writes an array of more than 65535 bytes with the local length 0xffff instead of refusing it. */
int mxf_write_index_entry_array_header_common(MXFFile *mxfFile, uint8_t sliceCount, uint8_t posTableCount,
                                              uint32_t numIndexEntries, int avidTolerant);

/* The reader behind both the standard and the Avid-tolerant segment readers; avidTolerant makes
   the index entry array's size come from its array header instead of its 16-bit local length. */
int mxf_read_index_table_segment_common(MXFFile *mxfFile, uint64_t segmentLen, int avidTolerant,
                                        mxf_add_delta_entry_func addDeltaEntry, void *addDeltaEntryData,
                                        mxf_add_index_entry_func addIndexEntry, void *addIndexEntryData,
                                        MXFIndexTableSegment **segment);

#ifdef __cplusplus
}
#endif

#endif
