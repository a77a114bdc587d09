#ifndef KIV_MXF_OP1A_INDEX_TABLE_H_
#define KIV_MXF_OP1A_INDEX_TABLE_H_

#include <cstdint>
#include <map>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/mxf_op1a/OP1AIndexTableElement.h"
#include "src/mxf_op1a/OP1AIndexTableSegment.h"

namespace klvobj {
class File;
class Partition;
}  // namespace klvobj

namespace kiv {

// The index table of an OP-1A essence container, built while the content packages are written:
// one CBE segment with an edit unit byte count and delta entries when every element has a
// constant size, else VBE segments of index entries in content package element order.
// Failures throw KIVException.
class OP1AIndexTable {
 public:
  OP1AIndexTable(uint32_t index_sid, uint32_t body_sid, mxfRational edit_rate, bool force_write_slice_count);
  ~OP1AIndexTable();

  OP1AIndexTable(const OP1AIndexTable &) = delete;
  OP1AIndexTable &operator=(const OP1AIndexTable &) = delete;

  void SetEditRate(mxfRational edit_rate);
  void SetExtensions(mxfOptBool single_index_location, mxfOptBool single_essence_location,
                     mxfOptBool forward_index_direction);
  void SetRepeatIndexTable(bool enable) { mRepeatIndexTable = enable; }
  void ForceWriteCBEDuration0(bool force) { mForceWriteCBEDuration0 = force; }
  // Known ahead in single-pass writing; -1 when unknown.
  void SetInputDuration(int64_t duration) { mInputDuration = duration; }

  void RegisterSystemItem();
  void RegisterPictureTrackElement(uint32_t track_index, bool is_cbe, bool apply_temporal_reordering);
  void RegisterAVCITrackElement(uint32_t track_index);
  void RegisterSoundTrackElement(uint32_t track_index);
  void RegisterDataTrackElement(uint32_t track_index, bool is_cbe);

  void PrepareWrite();

  void AddIndexEntry(uint32_t track_index, int64_t position, int8_t temporal_offset, int8_t key_frame_offset,
                     uint8_t flags, bool can_start_partition, bool require_update = false);
  // Updates arrive within the element cache's reach of the newest edit unit, and never for an
  // edit unit whose segment has been written.
  void UpdateIndexEntry(uint32_t track_index, int64_t position, int8_t temporal_offset);
  void UpdateIndexEntry(uint32_t track_index, int64_t position, int8_t temporal_offset, int8_t key_frame_offset,
                        uint8_t flags);

  // One frame-wrapped content package: its size and the sizes of its elements in element order.
  void UpdateIndex(uint32_t size, const std::vector<uint32_t> &element_sizes);
  // A block of clip-wrapped samples of equal size.
  void UpdateIndex(uint32_t size, uint32_t num_samples);

  bool CanStartPartition() const;
  bool RequireUpdatesAtPos(int64_t position) const;
  bool RequireUpdatesAtEnd(int64_t end_offset) const;
  bool RequireUpdatesAtEnd(uint32_t track_index, int64_t end_offset) const;
  void IgnoreRequiredUpdates();
  void IgnoreRequiredUpdates(uint32_t track_index);

  void GetCBEEditUnitSize(uint32_t *first_edit_unit_size, uint32_t *non_first_edit_unit_size) const;
  bool HaveSegments() const;
  bool HaveFooterSegments() const;
  // Without final_duration the CBE segment is being written ahead of the essence it indexes.
  void WriteSegments(klvobj::File *mxf_file, klvobj::Partition *partition, bool final_duration);

  bool IsCBE() const { return mIsCBE; }
  bool HaveAVCI() const { return mHaveAVCI; }
  int64_t GetDuration() const { return mDuration; }
  int64_t GetStreamOffset() const { return mStreamOffset; }
  bool IsRepeatIndexTable() const { return mRepeatIndexTable; }
  bool HaveWrittenSegments() const { return mHaveWrittenSegments; }

 private:
  void RegisterElement(OP1AIndexTableElement *element, bool in_map);
  OP1AIndexTableElement *GetElement(uint32_t track_index) const;
  void UpdateEntry(uint32_t track_index, int64_t position, int8_t temporal_offset, int8_t key_frame_offset,
                   uint8_t flags, bool all_values);
  OP1AIndexTableSegment *CreateSegment(int64_t start_position, bool force_write_cbe_duration0) const;

  void CreateDeltaEntries(const std::vector<uint32_t> &element_sizes);
  void CheckDeltaEntries(const std::vector<uint32_t> &element_sizes) const;
  void UpdateCBEIndex(uint32_t size);
  void UpdateVBEIndex(const std::vector<uint32_t> &element_sizes);

  void WriteCBESegments(klvobj::File *mxf_file, klvobj::Partition *partition, bool final_duration);
  void WriteVBESegments(klvobj::File *mxf_file, klvobj::Partition *partition);
  void WriteVBESegment(klvobj::File *mxf_file, klvobj::Partition *partition, OP1AIndexTableSegment *segment);

  IndexSegmentSettings mSegmentSettings;
  bool mForceWriteSliceCount;
  bool mForceWriteCBEDuration0;
  bool mRepeatIndexTable;
  int64_t mInputDuration;

  std::vector<OP1AIndexTableElement *> mIndexElements;
  std::map<uint32_t, OP1AIndexTableElement *> mIndexElementsMap;
  bool mIsCBE;
  bool mHaveAVCI;
  uint8_t mSliceCount;
  uint32_t mIndexEntrySize;
  std::vector<OP1ADeltaEntry> mDeltaEntries;

  OP1AIndexTableSegment *mAVCIFirstIndexSegment;
  std::vector<OP1AIndexTableSegment *> mIndexSegments;
  int64_t mDuration;
  int64_t mStreamOffset;
  std::vector<OP1AIndexTableSegment *> mRepeatIndexSegments;
  bool mHaveWrittenSegments;

  // Reused per edit unit so that indexing allocates only for the entry bytes.
  std::vector<uint32_t> mSliceOffsets;
  std::vector<uint32_t> mSingleElementSize;
};

}  // namespace kiv

#endif
