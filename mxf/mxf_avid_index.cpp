#include "mxf/mxf_avid_index.h"

#include "mxf/mxf_check.h"

int mxf_avid_write_index_entry_array_header(MXFFile *mxfFile, uint8_t sliceCount, uint8_t posTableCount,
                                            uint32_t numIndexEntries) {
  uint32_t indexEntryLen = mxf_get_index_entry_length(sliceCount, posTableCount);
  uint64_t localLen = 8 + (uint64_t)numIndexEntries * indexEntryLen;

  MXF_CHECK_RETURN(mxf_write_local_tag(mxfFile, 0x3f0a));
  if (localLen > UINT16_MAX)
    MXF_CHECK_RETURN(mxf_write_uint16(mxfFile, UINT16_MAX));
  else
    MXF_CHECK_RETURN(mxf_write_uint16(mxfFile, (uint16_t)localLen));
  MXF_CHECK_RETURN(mxf_write_uint32(mxfFile, numIndexEntries));
  MXF_CHECK_RETURN(mxf_write_uint32(mxfFile, indexEntryLen));

  return 1;
}

int mxf_avid_read_index_table_segment_2(MXFFile *mxfFile, uint64_t segmentLen, mxf_add_delta_entry_func addDeltaEntry,
                                        void *addDeltaEntryData, mxf_add_index_entry_func addIndexEntry,
                                        void *addIndexEntryData, MXFIndexTableSegment **segment) {
  return mxf_read_index_table_segment_common(mxfFile, segmentLen, 1, addDeltaEntry, addDeltaEntryData, addIndexEntry,
                                             addIndexEntryData, segment);
}

int mxf_avid_read_index_table_segment(MXFFile *mxfFile, uint64_t segmentLen, MXFIndexTableSegment **segment) {
  MXF_CHECK_RETURN(mxf_avid_read_index_table_segment_2(mxfFile, segmentLen, mxf_default_add_delta_entry, NULL,
                                                       mxf_default_add_index_entry, NULL, segment));
  return 1;
}
