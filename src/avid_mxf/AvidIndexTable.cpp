/*
 * Builds and writes the index of variable-size Avid essence in two ways. AvidIndexTable keeps
 * entries as structs, so they can be corrected after they are added, and codes them when it writes
 * its segments. AvidIndexEntryArray codes each entry at once and writes the whole array as a
 * single segment. Both share the entry coder and avid_write_index_segment(), and both bracket
 * their output with the partition's index start and end marks.
 */
#include "src/avid_mxf/AvidIndexTable.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "mxf/mxf_identifiers.h"
#include "objects/File.h"
#include "objects/IndexTable.h"
#include "objects/Partition.h"
#include "src/common/KIVException.h"

namespace kiv {

// The casts to unsigned make the shift of a negative offset well defined: -1 becomes 0xff and is
// stored as 0xfe, while 64 wraps to 0x80. The stream offset follows from dest[3], highest byte
// first. dest must have room for AVID_INDEX_ENTRY_SIZE bytes.
void avid_encode_index_entry(uint8_t *dest, int8_t temporal_offset, int8_t key_frame_offset, uint8_t flags,
                             uint8_t flags_mask, int64_t stream_offset) {
  dest[0] = static_cast<uint8_t>(static_cast<uint8_t>(temporal_offset) << 1);
  dest[1] = static_cast<uint8_t>(static_cast<uint8_t>(key_frame_offset) << 1);
  dest[2] = flags & flags_mask;
  uint64_t offset = static_cast<uint64_t>(stream_offset);
  for (int i = 0; i < 8; i++) dest[3 + i] = static_cast<uint8_t>(offset >> (56 - 8 * i));
}

AvidIndexTable::AvidIndexTable(uint32_t index_sid, uint32_t body_sid, mxfRational edit_rate)
    : mIndexSID(index_sid), mBodySID(body_sid), mEditRate(edit_rate) {}

void AvidIndexTable::AddIndexEntry(int64_t position, int8_t temporal_offset, int8_t key_frame_offset, uint8_t flags,
                                   int64_t stream_offset, bool can_start_segment, bool offsets_pending) {
  KIV_ASSERT(position >= 0);
  size_t index_pos = static_cast<size_t>(position);
  // An existing position cannot be added again; UpdateIndexEntry() changes it. With 3 entries
  // stored, adding position 5 makes 6 entries, of which 3 and 4 keep the struct defaults.
  KIV_ASSERT(index_pos >= mIndexEntries.size());
  mIndexEntries.resize(index_pos + 1);

  AvidIndexEntry &entry = mIndexEntries[index_pos];
  entry.temporal_offset = temporal_offset;
  entry.key_frame_offset = key_frame_offset;
  entry.flags = flags;
  entry.stream_offset = stream_offset;
  entry.can_start_segment = can_start_segment;
  if (offsets_pending) mPendingPositions.insert(position);
}

void AvidIndexTable::UpdateIndexEntry(int64_t position, int8_t temporal_offset, int8_t key_frame_offset,
                                      uint8_t flags) {
  KIV_ASSERT(position >= 0);
  size_t index_pos = static_cast<size_t>(position);
  KIV_ASSERT(index_pos < mIndexEntries.size());

  AvidIndexEntry &entry = mIndexEntries[index_pos];
  entry.temporal_offset = temporal_offset;
  entry.key_frame_offset = key_frame_offset;
  entry.flags = flags;
  // The entry is now complete; erasing a position that was not pending changes nothing.
  mPendingPositions.erase(position);
}

void AvidIndexTable::WriteVBEIndexTable(klvobj::File *file, klvobj::Partition *partition) {
  partition->markIndexStart(file);

  size_t begin = 0;
  while (begin < mIndexEntries.size()) {
    // Example: with 10000 entries and every 12th able to start a segment, end is first 5957 and
    // the search steps back to 5952. The first segment holds entries 0 to 5951 and the second the
    // remaining 4048.
    size_t end = begin + AVID_MAX_SEGMENT_ENTRIES;
    if (end >= mIndexEntries.size()) {
      end = mIndexEntries.size();
    } else {
      // the next segment must begin with an entry that may start one; without one in reach the
      // segment stays full
      size_t cut = end;
      while (cut > begin && !mIndexEntries[cut].can_start_segment) cut--;
      if (cut > begin) end = cut;
    }
    WriteSegment(file, begin, end);
    begin = end;
  }

  // The fill comes before the end mark, so the padding counts as part of the index.
  partition->fillToKag(file);
  partition->markIndexEnd(file);
}

void AvidIndexTable::WriteSegment(klvobj::File *file, size_t begin, size_t end) {
  KIV_ASSERT(begin < end);
  KIV_ASSERT(end <= mIndexEntries.size());
  uint32_t num_index_entries = static_cast<uint32_t>(end - begin);

  std::vector<uint8_t> buffer(static_cast<size_t>(num_index_entries) * AVID_INDEX_ENTRY_SIZE);
  uint8_t *dest = buffer.data();
  for (size_t i = begin; i < end; i++, dest += AVID_INDEX_ENTRY_SIZE) {
    const AvidIndexEntry &entry = mIndexEntries[i];
    // The mask 0x80 lets only the top flag bit into the file, so flags of 0xc0 are stored as 0x80.
    // The other bits remain in mIndexEntries.
    avid_encode_index_entry(dest, entry.temporal_offset, entry.key_frame_offset, entry.flags, 0x80,
                            entry.stream_offset);
  }
  avid_write_index_segment(file, mEditRate, mIndexSID, mBodySID, static_cast<int64_t>(begin), num_index_entries,
                           buffer.data(), num_index_entries);
}

// The entries must already be coded, as they are written unchanged after the segment header and
// the array header. The duration is separate from the entry count because a caller may add a
// closing entry that stands for no edit unit. An edit unit byte count of 0 marks the units as
// variable in size.
void avid_write_index_segment(klvobj::File *file, mxfRational edit_rate, uint32_t index_sid, uint32_t body_sid,
                              int64_t start_position, int64_t duration, const uint8_t *entries,
                              uint32_t num_index_entries) {
  KIV_ASSERT(num_index_entries >= 1);

  mxfUUID uuid;
  mxf_generate_uuid(&uuid);

  klvobj::IndexTableSegment segment;
  segment.setInstanceUID(uuid);
  segment.setIndexEditRate(edit_rate);
  segment.setIndexStartPosition(start_position);
  segment.setIndexDuration(duration);
  segment.setIndexSID(index_sid);
  segment.setBodySID(body_sid);
  segment.setEditUnitByteCount(0);
  segment.writeHeader(file, 0, num_index_entries);
  segment.writeAvidIndexEntryArrayHeader(file, 0, 0, num_index_entries);

  // Multiplied in 64 bits so that the check sees the true size before it is narrowed for write().
  uint64_t size = static_cast<uint64_t>(num_index_entries) * AVID_INDEX_ENTRY_SIZE;
  KIV_CHECK(size <= UINT32_MAX);
  KIV_CHECK(file->write(entries, static_cast<uint32_t>(size)) == size);
}

namespace {

// 250 entries: the least the array grows by
const size_t ENTRY_ARRAY_MIN_STEP = 2750;

}  // namespace

AvidIndexEntryArray::AvidIndexEntryArray() { mEntries.reserve(ENTRY_ARRAY_MIN_STEP); }

void AvidIndexEntryArray::Append(int8_t temporal_offset, int8_t key_frame_offset, uint8_t flags, uint8_t flags_mask,
                                 int64_t stream_offset) {
  // Reserves at least double the capacity when the next entry does not fit, so appending seldom
  // copies the array. From a capacity of 2750 bytes, entry 251 raises it to at least 5500.
  if (mEntries.size() + AVID_INDEX_ENTRY_SIZE > mEntries.capacity())
    mEntries.reserve(mEntries.capacity() + std::max(mEntries.capacity(), ENTRY_ARRAY_MIN_STEP));
  size_t pos = mEntries.size();
  mEntries.resize(pos + AVID_INDEX_ENTRY_SIZE);
  avid_encode_index_entry(&mEntries[pos], temporal_offset, key_frame_offset, flags, flags_mask, stream_offset);
}

// Patches the first byte of entries already coded. With 10 entries, entries_back 3 and count 2,
// pos starts at 110 - 33 = 77 and entries 7 and 8 change.
void AvidIndexEntryArray::SetTemporalOffset(size_t entries_back, size_t count, int8_t temporal_offset) {
  KIV_ASSERT(count <= entries_back && entries_back * AVID_INDEX_ENTRY_SIZE <= mEntries.size());
  size_t pos = mEntries.size() - entries_back * AVID_INDEX_ENTRY_SIZE;
  for (size_t i = 0; i < count; i++, pos += AVID_INDEX_ENTRY_SIZE)
    mEntries[pos] = static_cast<uint8_t>(static_cast<uint8_t>(temporal_offset) << 1);
}

// The segment starts at position 0 and needs at least one entry, which avid_write_index_segment()
// asserts.
void AvidIndexEntryArray::WriteSegment(klvobj::File *file, klvobj::Partition *partition, mxfRational edit_rate,
                                       uint32_t index_sid, uint32_t body_sid, int64_t duration) const {
  partition->markIndexStart(file);
  avid_write_index_segment(file, edit_rate, index_sid, body_sid, 0, duration, mEntries.data(), GetNumEntries());
  partition->fillToKag(file);
  partition->markIndexEnd(file);
}

}  // namespace kiv
