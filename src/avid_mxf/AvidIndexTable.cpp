#include "src/avid_mxf/AvidIndexTable.h"

#include <vector>

#include "mxf/mxf_identifiers.h"
#include "objects/File.h"
#include "objects/IndexTable.h"
#include "objects/Partition.h"
#include "src/common/KIVException.h"

namespace kiv {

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
  mPendingPositions.erase(position);
}

void AvidIndexTable::WriteVBEIndexTable(klvobj::File *file, klvobj::Partition *partition) {
  partition->markIndexStart(file);

  size_t begin = 0;
  while (begin < mIndexEntries.size()) {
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

  partition->fillToKag(file);
  partition->markIndexEnd(file);
}

void AvidIndexTable::WriteSegment(klvobj::File *file, size_t begin, size_t end) {
  KIV_ASSERT(begin < end);
  KIV_ASSERT(end <= mIndexEntries.size());
  uint32_t num_index_entries = static_cast<uint32_t>(end - begin);
  KIV_ASSERT(num_index_entries >= 1);

  mxfUUID uuid;
  mxf_generate_uuid(&uuid);

  klvobj::IndexTableSegment segment;
  segment.setInstanceUID(uuid);
  segment.setIndexEditRate(mEditRate);
  segment.setIndexStartPosition(static_cast<int64_t>(begin));
  segment.setIndexDuration(num_index_entries);
  segment.setIndexSID(mIndexSID);
  segment.setBodySID(mBodySID);
  segment.setEditUnitByteCount(0);
  segment.writeHeader(file, 0, num_index_entries);
  segment.writeAvidIndexEntryArrayHeader(file, 0, 0, num_index_entries);

  std::vector<uint8_t> buffer(static_cast<size_t>(num_index_entries) * AVID_INDEX_ENTRY_SIZE);
  uint8_t *dest = buffer.data();
  for (size_t i = begin; i < end; i++, dest += AVID_INDEX_ENTRY_SIZE) {
    const AvidIndexEntry &entry = mIndexEntries[i];
    avid_encode_index_entry(dest, entry.temporal_offset, entry.key_frame_offset, entry.flags, 0x80,
                            entry.stream_offset);
  }
  KIV_CHECK(file->write(buffer.data(), static_cast<uint32_t>(buffer.size())) == buffer.size());
}

}  // namespace kiv
