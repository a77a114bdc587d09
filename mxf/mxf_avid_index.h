#ifndef MXF_AVID_INDEX_H_
#define MXF_AVID_INDEX_H_

#include "mxf/mxf_index_table.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The index entry array header as Avid writes it: an array of more than 65535 bytes gets the
   local length 0xffff instead of being refused; the count and entry length stay exact. */
int mxf_avid_write_index_entry_array_header(MXFFile *mxfFile, uint8_t sliceCount, uint8_t posTableCount,
                                            uint32_t numIndexEntries);

/* Segment readers that size the index entry array by its array header, whatever its local
   length says, so that Avid segments with oversized arrays are read. */
int mxf_avid_read_index_table_segment_2(MXFFile *mxfFile, uint64_t segmentLen, mxf_add_delta_entry_func addDeltaEntry,
                                        void *addDeltaEntryData, mxf_add_index_entry_func addIndexEntry,
                                        void *addIndexEntryData, MXFIndexTableSegment **segment);
int mxf_avid_read_index_table_segment(MXFFile *mxfFile, uint64_t segmentLen, MXFIndexTableSegment **segment);

#ifdef __cplusplus
}
#endif

#endif
