/*
 * Builds one index table segment in one of two ways. For variable sized edit units, entries are
 * serialised into a byte array as they are added, may be patched in place by position, and are
 * written out in one block by WriteVBE. For constant sized units only the unit size and the
 * duration are kept, with no entry bytes. RequireNewSegment only reports that the segment is full;
 * the caller has to ask before adding and start the next segment itself.
 */
#include "src/writer_helper/IndexSegment.h"

#include "src/common/KIVException.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_item_values.h"
#include "objects/File.h"

using namespace kiv;

namespace {

// Entry bytes grow by this many entries at a time.
const uint32_t ENTRY_ALLOC_BLOCK = 250;

}  // namespace

IndexSegmentSettings::IndexSegmentSettings(uint32_t index_sid_, uint32_t body_sid_, mxfRational edit_rate_)
    : index_sid(index_sid_),
      body_sid(body_sid_),
      edit_rate(edit_rate_),
      single_index_location(MXF_OPT_BOOL_NOT_PRESENT),
      single_essence_location(MXF_OPT_BOOL_NOT_PRESENT),
      forward_index_direction(MXF_OPT_BOOL_NOT_PRESENT) {}

void IndexSegmentSettings::SetExtensions(mxfOptBool single_index_location_, mxfOptBool single_essence_location_,
                                         mxfOptBool forward_index_direction_) {
  single_index_location = single_index_location_;
  single_essence_location = single_essence_location_;
  forward_index_direction = forward_index_direction_;
}

IndexSegment::IndexSegment(uint32_t index_sid, uint32_t body_sid, mxfRational edit_rate, int64_t start_position,
                           uint32_t index_entry_size, uint32_t slice_count, bool force_write_slice_count,
                           bool force_write_cbe_duration0, mxfOptBool single_index_location,
                           mxfOptBool single_essence_location, mxfOptBool forward_index_direction)
    : mSegment(new klvobj::IndexTableSegment()), mIndexEntrySize(index_entry_size) {
  // The block size is in bytes: 11-byte entries give blocks of 2750 bytes.
  mEntries.SetAllocBlockSize(index_entry_size * ENTRY_ALLOC_BLOCK);

  mxfUUID uuid;
  mxf_generate_uuid(&uuid);
  mSegment->setInstanceUID(uuid);
  mSegment->setIndexEditRate(edit_rate);
  mSegment->setIndexStartPosition(start_position);
  // Duration starts at zero and grows with each entry added, so it counts the edit units held so
  // far.
  mSegment->setIndexDuration(0);
  mSegment->setIndexSID(index_sid);
  mSegment->setBodySID(body_sid);
  // Zero marks the unit size as not yet known; AddCBEIndexEntries fills it in on its first call.
  mSegment->setEditUnitByteCount(0);
  mSegment->setSliceCount((uint8_t)slice_count);
  mSegment->forceWriteSliceCount(force_write_slice_count);
  mSegment->forceWriteCBEDuration0(force_write_cbe_duration0);
  mSegment->setSingleIndexLocation(single_index_location);
  mSegment->setSingleEssenceLocation(single_essence_location);
  mSegment->setForwardIndexDirection(forward_index_direction);
}

IndexSegment::IndexSegment(const IndexSegmentSettings &settings, int64_t start_position, uint32_t index_entry_size,
                           uint32_t slice_count, bool force_write_slice_count, bool force_write_cbe_duration0)
    : IndexSegment(settings.index_sid, settings.body_sid, settings.edit_rate, start_position, index_entry_size,
                   slice_count, force_write_slice_count, force_write_cbe_duration0, settings.single_index_location,
                   settings.single_essence_location, settings.forward_index_direction) {}

IndexSegment::~IndexSegment() { delete mSegment; }

bool IndexSegment::RequireNewSegment(bool can_start_partition) const {
  // With 11-byte entries this is reached at 5910 entries, 65010 bytes, which still fits a 16-bit
  // length.
  if (mEntries.GetSize() >= MAX_ENTRIES_SIZE) return true;
  // Within 30 entries of the limit, a possible partition start is taken as the place to end the
  // segment. With 11-byte entries that begins at 5880 entries, since 64680 + 330 passes 65000. The
  // sum is made in 64 bits so that it cannot wrap.
  return can_start_partition &&
         (uint64_t)mEntries.GetSize() + (uint64_t)PARTITION_START_MARGIN * mIndexEntrySize >= MAX_ENTRIES_SIZE;
}

void IndexSegment::AddIndexEntry(const IndexEntry *entry, int64_t stream_offset,
                                 const std::vector<uint32_t> &slice_cp_offsets) {
  // An entry is three single bytes, an 8-byte stream offset and 4 bytes per slice offset, so two
  // slice offsets make 19 bytes. The size fixed at construction must agree, as entries are later
  // found by multiplying position by size.
  KIV_ASSERT(mIndexEntrySize == 11 + slice_cp_offsets.size() * 4);

  // Room is made before the write pointer is taken, because growing may move the buffer. The size
  // is raised only after the bytes are filled in.
  mEntries.Grow(mIndexEntrySize);
  uint8_t *bytes = mEntries.GetBytesAvailable();
  mxf_set_int8(entry->temporal_offset, &bytes[0]);
  mxf_set_int8(entry->key_frame_offset, &bytes[1]);
  mxf_set_uint8(entry->flags, &bytes[2]);
  mxf_set_int64(stream_offset, &bytes[3]);
  for (size_t i = 0; i < slice_cp_offsets.size(); i++) mxf_set_uint32(slice_cp_offsets[i], &bytes[11 + i * 4]);
  mEntries.IncrementSize(mIndexEntrySize);

  mSegment->incrementIndexDuration();
}

uint8_t *IndexSegment::GetEntryBytes(int64_t segment_position) {
  // The position counts from the start of this segment, not of the index. The sign is checked
  // first because a negative position would pass the upper bound check below.
  KIV_ASSERT(segment_position >= 0);
  KIV_ASSERT(segment_position * mIndexEntrySize < mEntries.GetSize());
  return mEntries.GetBytes() + segment_position * mIndexEntrySize;
}

// Rewrites only the first byte of the entry, leaving the key frame offset, flags and stream offset
// as they were added.
void IndexSegment::UpdateIndexEntry(int64_t segment_position, int8_t temporal_offset) {
  mxf_set_int8(temporal_offset, GetEntryBytes(segment_position));
}

void IndexSegment::UpdateIndexEntry(int64_t segment_position, int8_t temporal_offset, int8_t key_frame_offset,
                                    uint8_t flags) {
  uint8_t *bytes = GetEntryBytes(segment_position);
  mxf_set_int8(temporal_offset, &bytes[0]);
  mxf_set_int8(key_frame_offset, &bytes[1]);
  mxf_set_uint8(flags, &bytes[2]);
}

void IndexSegment::AddCBEIndexEntries(uint32_t edit_unit_size, uint32_t num_entries) {
  // The first call fixes the edit unit size for the whole segment. A later call with another size
  // throws before the duration changes, since one byte count has to locate every edit unit.
  if (mSegment->getEditUnitByteCount() == 0)
    mSegment->setEditUnitByteCount(edit_unit_size);
  else if (mSegment->getEditUnitByteCount() != edit_unit_size)
    KIV_THROW("Failed to index variable content package size in CBE index table");

  mSegment->setIndexDuration(mSegment->getIndexDuration() + num_entries);
}

void IndexSegment::WriteVBE(klvobj::File *mxf_file, const std::vector<DeltaEntry> &delta_entries,
                            uint8_t slice_count) const {
  // Entries are appended whole, so the division is exact and yields the number of entries added.
  uint32_t num_index_entries = mEntries.GetSize() / mIndexEntrySize;
  uint32_t num_delta_entries = (uint32_t)delta_entries.size();

  mSegment->writeHeader(mxf_file, num_delta_entries, num_index_entries);
  if (num_delta_entries > 0) {
    mSegment->writeDeltaEntryArrayHeader(mxf_file, num_delta_entries);
    for (const DeltaEntry &entry : delta_entries)
      mSegment->writeDeltaEntry(mxf_file, entry.pos_table_index, entry.slice, entry.element_delta);
  }
  // The slice count passed here has to match the slice offsets stored in each entry, because the
  // header describes the layout of bytes that are already serialised. The 0 says that entries
  // carry no position table values.
  mSegment->writeIndexEntryArrayHeader(mxf_file, slice_count, 0, num_index_entries);
  KIV_CHECK(mxf_file->write(mEntries.GetBytes(), mEntries.GetSize()) == mEntries.GetSize());
}
