/*
 * Wraps one core index table segment and gives two ways to write it. Either entries are appended
 * in memory and write sends the whole segment, counted into the partition's index bytes, or the
 * caller streams the header, the delta entry array header and its entries, then the index entry
 * array header and its entries. The streaming calls neither store entries in the segment nor touch
 * a partition's byte count. In the other direction, read builds a segment from the file.
 */
#include "objects/IndexTable.h"

#include "mxf/mxf_avid_index.h"
#include "objects/File.h"
#include "objects/FillerWriter.h"
#include "objects/MXFException.h"
#include "objects/Partition.h"

using namespace klvobj;

namespace {

// The core only reads the entry arrays it is given.
uint32_t *SliceOffsets(const std::vector<uint32_t> &values) {
  // What data() returns for an empty vector is unspecified, so the core gets a definite null
  // instead.
  return values.empty() ? 0 : const_cast<uint32_t *>(values.data());
}

mxfRational *PosTable(const std::vector<mxfRational> &values) {
  return values.empty() ? 0 : const_cast<mxfRational *>(values.data());
}

}  // namespace

IndexTableSegment::IndexTableSegment() : _cSegment(0) { KLVOBJ_CHECK(mxf_create_index_table_segment(&_cSegment)); }

IndexTableSegment::IndexTableSegment(MXFIndexTableSegment *cSegment) : _cSegment(cSegment) {}

IndexTableSegment::~IndexTableSegment() { mxf_free_index_table_segment(&_cSegment); }

// The wrapper is made only after the core read succeeded, and from then on it frees the core
// segment.
IndexTableSegment *IndexTableSegment::read(File *mxfFile, uint64_t segmentLen) {
  MXFIndexTableSegment *cSegment = 0;
  KLVOBJ_CHECK(mxf_read_index_table_segment(mxfFile->getCFile(), segmentLen, &cSegment));
  return new IndexTableSegment(cSegment);
}

bool IndexTableSegment::isIndexTableSegment(const mxfUL *key) { return mxf_is_index_table_segment(key) != 0; }

void IndexTableSegment::appendDeltaEntry(int8_t posTableIndex, uint8_t slice, uint32_t elementData) {
  KLVOBJ_CHECK(mxf_default_add_delta_entry(NULL, 0, _cSegment, posTableIndex, slice, elementData));
}

// Skips to the slice, then to its first entry at or beyond delta. With offsets 0 and 100 in slice
// 0, a search for 60 stops at 100. It is a lower bound, not a match, so callers compare the offset
// themselves.
const MXFDeltaEntry *IndexTableSegment::findDeltaEntry(uint32_t delta, uint8_t slice) const {
  const MXFDeltaEntry *entry = _cSegment->deltaEntryArray;
  while (entry && entry->slice < slice) entry = entry->next;
  if (!entry || entry->slice != slice) return 0;
  while (entry && entry->slice == slice && entry->elementData < delta) entry = entry->next;
  // When delta lies beyond the last entry of the slice, this is the first entry of the next slice,
  // or null at the end of the list. That is why callers compare the slice again.
  return entry;
}

bool IndexTableSegment::haveDeltaEntryAtDelta(uint32_t delta, uint8_t slice) const {
  const MXFDeltaEntry *entry = findDeltaEntry(delta, slice);
  return entry && entry->slice == slice && entry->elementData == delta;
}

// Throws when there is no exact match; haveDeltaEntryAtDelta asks the same question without
// throwing. The result is a copy, but its next pointer still leads into the segment's list.
MXFDeltaEntry IndexTableSegment::getDeltaEntryAtDelta(uint32_t delta, uint8_t slice) const {
  const MXFDeltaEntry *entry = findDeltaEntry(delta, slice);
  KLVOBJ_CHECK(entry && entry->slice == slice && entry->elementData == delta);
  return *entry;
}

void IndexTableSegment::appendIndexEntry(int8_t temporalOffset, int8_t keyFrameOffset, uint8_t flags,
                                         uint64_t streamOffset, const std::vector<uint32_t> &sliceOffset,
                                         const std::vector<mxfRational> &posTable) {
  // the core copies as many values as the segment's counts say
  KLVOBJ_CHECK(sliceOffset.size() >= _cSegment->sliceCount);
  // The slice and pos table counts have to be set on the segment before entries are appended.
  // Longer vectors pass: with a slice count of 2 and three offsets, the first two are used.
  KLVOBJ_CHECK(posTable.size() >= _cSegment->posTableCount);
  uint32_t *cSliceOffset = SliceOffsets(sliceOffset);
  mxfRational *cPosTable = PosTable(posTable);
  KLVOBJ_CHECK(mxf_default_add_index_entry(NULL, 0, _cSegment, temporalOffset, keyFrameOffset, flags, streamOffset,
                                           cSliceOffset, cPosTable));
}

void IndexTableSegment::write(File *mxfFile, Partition *partition, FillerWriter *filler) {
  partition->writeCounted(mxfFile, Partition::INDEX_TABLE_BYTES, filler,
                          [&] { KLVOBJ_CHECK(mxf_write_index_table_segment(mxfFile->getCFile(), _cSegment)); });
}

// Both counts go out before any entry does, so a streaming caller must know them in advance; the
// segment's own entry lists are not consulted.
void IndexTableSegment::writeHeader(File *mxfFile, uint32_t numDeltaEntries, uint32_t numIndexEntries) {
  KLVOBJ_CHECK(mxf_write_index_table_segment_header(mxfFile->getCFile(), _cSegment, numDeltaEntries, numIndexEntries));
}

void IndexTableSegment::writeDeltaEntryArrayHeader(File *mxfFile, uint32_t numDeltaEntries) {
  KLVOBJ_CHECK(mxf_write_delta_entry_array_header(mxfFile->getCFile(), numDeltaEntries));
}

void IndexTableSegment::writeDeltaEntry(File *mxfFile, int8_t posTableIndex, uint8_t slice, uint32_t elementData) {
  MXFDeltaEntry entry;
  // A single entry on the stack, linked to no list; only its values are written.
  entry.next = 0;
  entry.posTableIndex = posTableIndex;
  entry.slice = slice;
  entry.elementData = elementData;
  KLVOBJ_CHECK(mxf_write_delta_entry(mxfFile->getCFile(), &entry));
}

void IndexTableSegment::writeIndexEntryArrayHeader(File *mxfFile, uint8_t sliceCount, uint8_t posTableCount,
                                                   uint32_t numIndexEntries) {
  KLVOBJ_CHECK(mxf_write_index_entry_array_header(mxfFile->getCFile(), sliceCount, posTableCount, numIndexEntries));
}

// Takes the same arguments as writeIndexEntryArrayHeader but has the core write the Avid form of
// the array header. The entries that follow are written with writeIndexEntry in both cases.
void IndexTableSegment::writeAvidIndexEntryArrayHeader(File *mxfFile, uint8_t sliceCount, uint8_t posTableCount,
                                                       uint32_t numIndexEntries) {
  KLVOBJ_CHECK(
      mxf_avid_write_index_entry_array_header(mxfFile->getCFile(), sliceCount, posTableCount, numIndexEntries));
}

// Each entry takes its size from the vectors, so they must have as many values as the counts given
// in the array header. One slice offset and no pos table value make 11 + 4 = 15 bytes; a vector of
// another size would shift all entries after it.
void IndexTableSegment::writeIndexEntry(File *mxfFile, int8_t temporalOffset, int8_t keyFrameOffset, uint8_t flags,
                                        uint64_t streamOffset, const std::vector<uint32_t> &sliceOffset,
                                        const std::vector<mxfRational> &posTable) {
  // the counts are written as 8-bit values
  KLVOBJ_CHECK(sliceOffset.size() <= 255 && posTable.size() <= 255);
  MXFIndexEntry entry;
  entry.next = 0;
  entry.temporalOffset = temporalOffset;
  entry.keyFrameOffset = keyFrameOffset;
  entry.flags = flags;
  entry.streamOffset = streamOffset;
  // The entry borrows the vectors' storage, which is enough because it is used only during this
  // call.
  entry.sliceOffset = SliceOffsets(sliceOffset);
  entry.posTable = PosTable(posTable);
  // The size check above keeps these casts exact; 256 values would otherwise be written as a count
  // of 0.
  KLVOBJ_CHECK(
      mxf_write_index_entry(mxfFile->getCFile(), (uint8_t)sliceOffset.size(), (uint8_t)posTable.size(), &entry));
}
