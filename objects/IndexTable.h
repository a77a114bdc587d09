#ifndef KLVOBJ_INDEX_TABLE_H_
#define KLVOBJ_INDEX_TABLE_H_

#include <cstdint>
#include <vector>

#include "mxf/mxf_index_table.h"

namespace klvobj {

class File;
class FillerWriter;
class Partition;

// One index table segment, owned. Written whole (its entries held in memory) or streamed: the
// header, the delta entry array and the index entry array written piece by piece, with entry
// counts that the caller keeps itself.
class IndexTableSegment {
 public:
  IndexTableSegment();
  // Takes ownership of the core segment.
  explicit IndexTableSegment(MXFIndexTableSegment *cSegment);
  virtual ~IndexTableSegment();

  IndexTableSegment(const IndexTableSegment &) = delete;
  IndexTableSegment &operator=(const IndexTableSegment &) = delete;

  // The value of a segment whose key and length the caller has just read; the caller owns the
  // result.
  static IndexTableSegment *read(File *mxfFile, uint64_t segmentLen);
  static bool isIndexTableSegment(const mxfUL *key);

  MXFIndexTableSegment *getCIndexTableSegment() const { return _cSegment; }

  mxfUUID getInstanceUID() const { return _cSegment->instanceUID; }
  mxfRational getIndexEditRate() const { return _cSegment->indexEditRate; }
  int64_t getIndexStartPosition() const { return _cSegment->indexStartPosition; }
  int64_t getIndexDuration() const { return _cSegment->indexDuration; }
  // 0 for variable bytes per edit unit
  uint32_t getEditUnitByteCount() const { return _cSegment->editUnitByteCount; }
  uint32_t getIndexSID() const { return _cSegment->indexSID; }
  uint32_t getBodySID() const { return _cSegment->bodySID; }
  uint8_t getSliceCount() const { return _cSegment->sliceCount; }
  uint8_t getPosTableCount() const { return _cSegment->posTableCount; }
  uint64_t getExtStartOffset() const { return _cSegment->extStartOffset; }
  uint64_t getVBEByteCount() const { return _cSegment->vbeByteCount; }
  mxfOptBool getSingleIndexLocation() const { return _cSegment->singleIndexLocation; }
  mxfOptBool getSingleEssenceLocation() const { return _cSegment->singleEssenceLocation; }
  mxfOptBool getForwardIndexDirection() const { return _cSegment->forwardIndexDirection; }

  void setInstanceUID(mxfUUID value) { _cSegment->instanceUID = value; }
  void setIndexEditRate(mxfRational value) { _cSegment->indexEditRate = value; }
  void setIndexStartPosition(int64_t value) { _cSegment->indexStartPosition = value; }
  void setIndexDuration(int64_t value) { _cSegment->indexDuration = value; }
  void incrementIndexDuration() { _cSegment->indexDuration++; }
  void setEditUnitByteCount(uint32_t value) { _cSegment->editUnitByteCount = value; }
  void setIndexSID(uint32_t value) { _cSegment->indexSID = value; }
  void setBodySID(uint32_t value) { _cSegment->bodySID = value; }
  void setSliceCount(uint8_t value) { _cSegment->sliceCount = value; }
  void setPosTableCount(uint8_t value) { _cSegment->posTableCount = value; }
  void setExtStartOffset(uint64_t value) { _cSegment->extStartOffset = value; }
  void setVBEByteCount(uint64_t value) { _cSegment->vbeByteCount = value; }
  void setSingleIndexLocation(mxfOptBool value) { _cSegment->singleIndexLocation = value; }
  void setSingleEssenceLocation(mxfOptBool value) { _cSegment->singleEssenceLocation = value; }
  void setForwardIndexDirection(mxfOptBool value) { _cSegment->forwardIndexDirection = value; }
  // the slice count is written even without index entries
  void forceWriteSliceCount(bool force) { _cSegment->forceWriteSliceCount = force; }
  // a segment without index entries is written with duration 0 (whole-segment writes only)
  void forceWriteCBEDuration0(bool force) { _cSegment->forceWriteCBEDuration0 = force; }

  // Delta entries are kept in the order appended; the look-ups expect ascending slices and,
  // within a slice, ascending element offsets.
  void appendDeltaEntry(int8_t posTableIndex, uint8_t slice, uint32_t elementData);
  bool haveDeltaEntryAtDelta(uint32_t delta, uint8_t slice) const;
  MXFDeltaEntry getDeltaEntryAtDelta(uint32_t delta, uint8_t slice) const;

  // The vectors hold at least the segment's slice count and pos table count values.
  void appendIndexEntry(int8_t temporalOffset, int8_t keyFrameOffset, uint8_t flags, uint64_t streamOffset,
                        const std::vector<uint32_t> &sliceOffset, const std::vector<mxfRational> &posTable);

  // The whole segment, then the filler writer's fill (KAG fill without one); the partition's
  // index byte count covers both.
  void write(File *mxfFile, Partition *partition, FillerWriter *filler);

  void writeHeader(File *mxfFile, uint32_t numDeltaEntries, uint32_t numIndexEntries);
  void writeDeltaEntryArrayHeader(File *mxfFile, uint32_t numDeltaEntries);
  void writeDeltaEntry(File *mxfFile, int8_t posTableIndex, uint8_t slice, uint32_t elementData);
  void writeIndexEntryArrayHeader(File *mxfFile, uint8_t sliceCount, uint8_t posTableCount, uint32_t numIndexEntries);
  void writeAvidIndexEntryArrayHeader(File *mxfFile, uint8_t sliceCount, uint8_t posTableCount,
                                      uint32_t numIndexEntries);
  // The slice and pos table counts are those of the vectors, not of the segment.
  void writeIndexEntry(File *mxfFile, int8_t temporalOffset, int8_t keyFrameOffset, uint8_t flags,
                       uint64_t streamOffset, const std::vector<uint32_t> &sliceOffset,
                       const std::vector<mxfRational> &posTable);

 private:
  const MXFDeltaEntry *findDeltaEntry(uint32_t delta, uint8_t slice) const;

  MXFIndexTableSegment *_cSegment;
};

}  // namespace klvobj

#endif
