#ifndef KIV_RDD9_MXF_RDD9_INDEX_TABLE_H_
#define KIV_RDD9_MXF_RDD9_INDEX_TABLE_H_

#include <cstdint>
#include <map>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/writer_helper/IndexEntry.h"
#include "src/writer_helper/IndexSegment.h"

namespace klvobj {
class File;
class Partition;
}  // namespace klvobj

namespace kiv {

// The entry, delta entry and segment kinds are those of the shared VBE indexing, whose on-disk
// form is the same.
typedef IndexEntry RDD9IndexEntry;
typedef DeltaEntry RDD9DeltaEntry;
typedef IndexSegment RDD9IndexTableSegment;

// One element of the content package as the index sees it; picture entries wait in the cache
// until their content package is indexed.
class RDD9IndexTableElement {
 public:
  enum ElementType {
    SYSTEM_ITEM = 0,
    PICTURE_ELEMENT = 1,
    SOUND_ELEMENT = 2,
    DATA_ELEMENT = 3,
  };

  RDD9IndexTableElement(uint32_t track_index_, ElementType element_type_, bool is_cbe_,
                        bool apply_temporal_reordering_);

  void CacheIndexEntry(int64_t position, const RDD9IndexEntry &entry);
  void UpdateIndexEntry(int64_t position, int8_t temporal_offset);
  bool CanStartPartition(int64_t position) const;
  // Takes the cached entry out, or gives the default one.
  RDD9IndexEntry TakeIndexEntry(int64_t position);

  uint32_t track_index;
  ElementType element_type;
  bool is_cbe;
  bool apply_temporal_reordering;
  uint8_t slice;
  uint32_t element_size;

  static constexpr size_t MAX_CACHE_ENTRIES = 250;

 private:
  std::map<int64_t, RDD9IndexEntry> mIndexEntryCache;
};

// The VBE index of an RDD 9 file: one entry per content package with the picture's reordering
// and the slice offsets, one delta entry array from the first content package. Segments are cut
// near 65000 bytes of entries at GOP starts; later segments take at least the first one's room.
// Failures throw KIVException.
class RDD9IndexTable {
 public:
  RDD9IndexTable(uint32_t index_sid, uint32_t body_sid, mxfRational edit_rate, bool repeat_index_table);
  ~RDD9IndexTable();

  RDD9IndexTable(const RDD9IndexTable &) = delete;
  RDD9IndexTable &operator=(const RDD9IndexTable &) = delete;

  void SetExtensions(mxfOptBool single_index_location, mxfOptBool single_essence_location,
                     mxfOptBool forward_index_direction);
  void SetRepeatIndexTable(bool enable) { mRepeatIndexTable = enable; }

  void RegisterSystemItem();
  void RegisterPictureTrackElement(uint32_t track_index);
  void RegisterSoundTrackElement(uint32_t track_index);
  void RegisterDataTrackElement(uint32_t track_index, bool is_cbe);

  void PrepareWrite();

  void AddIndexEntry(uint32_t track_index, int64_t position, int8_t temporal_offset, int8_t key_frame_offset,
                     uint8_t flags, bool can_start_partition);
  // An update for an entry whose segment has been written is ignored with a warning.
  void UpdateIndexEntry(uint32_t track_index, int64_t position, int8_t temporal_offset);

  bool CanStartPartition() const;
  // The sizes of the system item and the elements in element order.
  void UpdateIndex(uint32_t content_package_size, const std::vector<uint32_t> &element_sizes);

  bool HaveSegments() const;
  bool HaveWrittenSegments() const { return !mWrittenSegments.empty(); }
  void WriteSegments(klvobj::File *mxf_file, klvobj::Partition *partition);

  int64_t GetDuration() const { return mDuration; }
  int64_t GetStreamOffset() const { return mStreamOffset; }
  bool IsRepeatIndexTable() const { return mRepeatIndexTable; }
  uint32_t GetIndexEntrySize() const { return mIndexEntrySize; }
  uint8_t GetSliceCount() const { return mSliceCount; }
  const std::vector<RDD9DeltaEntry> &GetDeltaEntries() const { return mDeltaEntries; }

 private:
  void RegisterElement(RDD9IndexTableElement *element);
  RDD9IndexTableElement *GetElement(uint32_t track_index) const;
  void CreateDeltaEntries(const std::vector<uint32_t> &element_sizes);
  void AddSegment();
  void WriteSegment(klvobj::File *mxf_file, klvobj::Partition *partition, RDD9IndexTableSegment *segment);

  IndexSegmentSettings mSegmentSettings;
  bool mRepeatIndexTable;

  std::vector<RDD9IndexTableElement *> mIndexElements;
  std::map<uint32_t, RDD9IndexTableElement *> mIndexElementsMap;
  uint8_t mSliceCount;
  uint32_t mIndexEntrySize;
  std::vector<RDD9DeltaEntry> mDeltaEntries;

  std::vector<RDD9IndexTableSegment *> mSegments;
  std::vector<RDD9IndexTableSegment *> mWrittenSegments;
  int64_t mDuration;
  int64_t mStreamOffset;
  int64_t mReferenceSegmentSize;

  // Reused per content package.
  std::vector<uint32_t> mSliceOffsets;
};

}  // namespace kiv

#endif
