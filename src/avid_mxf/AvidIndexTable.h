#ifndef KIV_AVID_MXF_AVID_INDEX_TABLE_H_
#define KIV_AVID_MXF_AVID_INDEX_TABLE_H_

#include <cstdint>
#include <deque>
#include <set>
#include <vector>

#include "mxf/mxf_types.h"

namespace klvobj {
class File;
class Partition;
}  // namespace klvobj

namespace kiv {

// Bytes of one entry in the Avid index entry coding: temporal offset, key frame offset, flags
// and the 64-bit stream offset, big-endian, without slices or a position table.
const uint32_t AVID_INDEX_ENTRY_SIZE = 11;
// The largest entry count whose array fits the 16-bit local length (5957 * 11 = 65527).
const uint32_t AVID_MAX_SEGMENT_ENTRIES = 5957;

struct AvidIndexEntry {
  int64_t stream_offset = 0;
  int8_t temporal_offset = 0;
  int8_t key_frame_offset = 0;
  uint8_t flags = 0;
  // the entry may be the first of a segment; gap entries may
  bool can_start_segment = true;
};

// Writes the 11-byte Avid coding of one entry: both offsets doubled and kept to 8 bits (the form
// Avid readers expect, even where the doubled value wraps) and the flags masked with flags_mask.
void avid_encode_index_entry(uint8_t *dest, int8_t temporal_offset, int8_t key_frame_offset, uint8_t flags,
                             uint8_t flags_mask, int64_t stream_offset);

// Writes one variable-size segment of num_entries coded entries from start_position, with the
// index duration given.
void avid_write_index_segment(klvobj::File *file, mxfRational edit_rate, uint32_t index_sid, uint32_t body_sid,
                              int64_t start_position, int64_t duration, const uint8_t *entries,
                              uint32_t num_index_entries);

// Coded entries of a whole clip in one array, for the tracks that write their index as one
// segment whatever its length; the array grows geometrically.
class AvidIndexEntryArray {
 public:
  AvidIndexEntryArray();

  void Append(int8_t temporal_offset, int8_t key_frame_offset, uint8_t flags, uint8_t flags_mask,
              int64_t stream_offset);
  // Sets the temporal offset of the count entries that start entries_back entries before the end.
  void SetTemporalOffset(size_t entries_back, size_t count, int8_t temporal_offset);

  // The whole array as one segment in the partition's index part.
  void WriteSegment(klvobj::File *file, klvobj::Partition *partition, mxfRational edit_rate, uint32_t index_sid,
                    uint32_t body_sid, int64_t duration) const;

  uint32_t GetNumEntries() const { return static_cast<uint32_t>(mEntries.size() / AVID_INDEX_ENTRY_SIZE); }
  size_t GetSize() const { return mEntries.size(); }
  const uint8_t *GetEntries() const { return mEntries.data(); }

 private:
  std::vector<uint8_t> mEntries;
};

// The variable-size index of an Avid OP-Atom file: one entry per edit unit, completed out of
// order, written as segments of at most AVID_MAX_SEGMENT_ENTRIES entries each, cut so that every
// segment begins with an entry that may start one. Failures throw KIVException.
class AvidIndexTable {
 public:
  AvidIndexTable(uint32_t index_sid, uint32_t body_sid, mxfRational edit_rate);

  // Positions never go back; a position beyond the end first adds gap entries.
  void AddIndexEntry(int64_t position, int8_t temporal_offset, int8_t key_frame_offset, uint8_t flags,
                     int64_t stream_offset, bool can_start_segment, bool offsets_pending);
  // Replaces the offsets and flags; the stream offset and can-start flag stay.
  void UpdateIndexEntry(int64_t position, int8_t temporal_offset, int8_t key_frame_offset, uint8_t flags);

  void WriteVBEIndexTable(klvobj::File *file, klvobj::Partition *partition);

  size_t GetNumIndexEntries() const { return mIndexEntries.size(); }
  const AvidIndexEntry &GetIndexEntry(size_t position) const { return mIndexEntries.at(position); }
  size_t GetNumPendingEntries() const { return mPendingPositions.size(); }

 private:
  void WriteSegment(klvobj::File *file, size_t begin, size_t end);

  uint32_t mIndexSID;
  uint32_t mBodySID;
  mxfRational mEditRate;
  std::deque<AvidIndexEntry> mIndexEntries;
  std::set<int64_t> mPendingPositions;
};

}  // namespace kiv

#endif
