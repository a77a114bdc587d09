#ifndef KIV_WRITER_HELPER_INDEX_SEGMENT_H_
#define KIV_WRITER_HELPER_INDEX_SEGMENT_H_

#include <cstdint>
#include <vector>

#include "src/common/ByteArray.h"
#include "mxf/mxf_types.h"
#include "src/writer_helper/IndexEntry.h"
#include "objects/IndexTable.h"

namespace kiv {

// What the segments of one index share: the stream ids, the edit rate and the extension flags.
struct IndexSegmentSettings {
  IndexSegmentSettings(uint32_t index_sid_, uint32_t body_sid_, mxfRational edit_rate_);

  void SetExtensions(mxfOptBool single_index_location_, mxfOptBool single_essence_location_,
                     mxfOptBool forward_index_direction_);

  uint32_t index_sid;
  uint32_t body_sid;
  mxfRational edit_rate;
  mxfOptBool single_index_location;
  mxfOptBool single_essence_location;
  mxfOptBool forward_index_direction;
};

// One index table segment: the segment set, and the index entry array held as the bytes that are
// streamed into the file, so that a long VBE segment costs no allocation per entry.
class IndexSegment {
 public:
  IndexSegment(uint32_t index_sid, uint32_t body_sid, mxfRational edit_rate, int64_t start_position,
               uint32_t index_entry_size, uint32_t slice_count, bool force_write_slice_count,
               bool force_write_cbe_duration0, mxfOptBool single_index_location, mxfOptBool single_essence_location,
               mxfOptBool forward_index_direction);
  IndexSegment(const IndexSegmentSettings &settings, int64_t start_position, uint32_t index_entry_size,
               uint32_t slice_count, bool force_write_slice_count, bool force_write_cbe_duration0);
  ~IndexSegment();

  IndexSegment(const IndexSegment &) = delete;
  IndexSegment &operator=(const IndexSegment &) = delete;

  // Segments close before their entry array outgrows the 16-bit local length, and earlier where a
  // partition may begin, so that segments tend to end there.
  bool RequireNewSegment(bool can_start_partition) const;

  void AddIndexEntry(const IndexEntry *entry, int64_t stream_offset, const std::vector<uint32_t> &slice_cp_offsets);
  void UpdateIndexEntry(int64_t segment_position, int8_t temporal_offset);
  void UpdateIndexEntry(int64_t segment_position, int8_t temporal_offset, int8_t key_frame_offset, uint8_t flags);

  void AddCBEIndexEntries(uint32_t edit_unit_size, uint32_t num_entries);

  // The segment set, the delta entries and the entry bytes, without fill.
  void WriteVBE(klvobj::File *mxf_file, const std::vector<DeltaEntry> &delta_entries, uint8_t slice_count) const;

  int64_t GetDuration() const { return mSegment->getIndexDuration(); }
  klvobj::IndexTableSegment *GetSegment() const { return mSegment; }
  const ByteArray &GetEntries() const { return mEntries; }
  uint32_t GetIndexEntrySize() const { return mIndexEntrySize; }

  static constexpr uint32_t MAX_ENTRIES_SIZE = 65000;
  static constexpr uint32_t PARTITION_START_MARGIN = 30;

 private:
  uint8_t *GetEntryBytes(int64_t segment_position);

  klvobj::IndexTableSegment *mSegment;
  ByteArray mEntries;
  uint32_t mIndexEntrySize;
};

}  // namespace kiv

#endif
