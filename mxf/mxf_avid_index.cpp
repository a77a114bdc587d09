/*
 * Gives the shared index table routines their Avid behaviour by passing a fixed flag of 1, leaving
 * the reading and writing to them. The two segment readers differ in who receives the entries: one
 * takes the caller's callbacks, the other supplies the library's defaults.
 */
#include "mxf/mxf_avid_index.h"

#include "mxf/mxf_check.h"

int mxf_avid_write_index_entry_array_header(MXFFile *mxfFile, uint8_t sliceCount, uint8_t posTableCount,
                                            uint32_t numIndexEntries) {
  return mxf_write_index_entry_array_header_common(mxfFile, sliceCount, posTableCount, numIndexEntries, 1);
}

int mxf_avid_read_index_table_segment_2(MXFFile *mxfFile, uint64_t segmentLen, mxf_add_delta_entry_func addDeltaEntry,
                                        void *addDeltaEntryData, mxf_add_index_entry_func addIndexEntry,
                                        void *addIndexEntryData, MXFIndexTableSegment **segment) {
  // The third argument is the Avid flag; in the writer above it comes last.
  return mxf_read_index_table_segment_common(mxfFile, segmentLen, 1, addDeltaEntry, addDeltaEntryData, addIndexEntry,
                                             addIndexEntryData, segment);
}

int mxf_avid_read_index_table_segment(MXFFile *mxfFile, uint64_t segmentLen, MXFIndexTableSegment **segment) {
  // The two NULLs are the data pointers for the default callbacks.
  MXF_CHECK_RETURN(mxf_avid_read_index_table_segment_2(mxfFile, segmentLen, mxf_default_add_delta_entry, NULL,
                                                       mxf_default_add_index_entry, NULL, segment));
  return 1;
}
