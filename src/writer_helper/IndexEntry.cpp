/*
 * Holds index entry values and builds the delta entry array, carrying a running byte offset from
 * one added element to the next.
 */
#include "src/writer_helper/IndexEntry.h"

using namespace kiv;

IndexEntry::IndexEntry() : temporal_offset(0), key_frame_offset(0), flags(0x80), can_start_partition(true) {}

IndexEntry::IndexEntry(int8_t temporal_offset_, int8_t key_frame_offset_, uint8_t flags_, bool can_start_partition_)
    : temporal_offset(temporal_offset_),
      key_frame_offset(key_frame_offset_),
      flags(flags_),
      can_start_partition(can_start_partition_) {}

bool IndexEntry::IsDefault() const { return temporal_offset == 0 && key_frame_offset == 0 && flags == 0x80; }

// Not symmetric: a default entry accepts any other, but a non-default entry rejects a default one.
bool IndexEntry::IsCompatible(const IndexEntry &entry) const {
  return IsDefault() || (temporal_offset == entry.temporal_offset && key_frame_offset == entry.key_frame_offset &&
                         flags == entry.flags);
}

DeltaEntry::DeltaEntry() : pos_table_index(0), slice(0), element_delta(0) {}

DeltaEntryBuilder::DeltaEntryBuilder(std::vector<DeltaEntry> *entries) : mEntries(entries), mElementDelta(0) {
  mEntries->clear();
}

void DeltaEntryBuilder::Add(uint8_t slice, bool apply_temporal_reordering, uint32_t element_size) {
  // Offsets restart with a new slice: sizes 100, 50 and 20 in slices 0, 0 and 1 give deltas 0, 100
  // and 0.
  if (!mEntries->empty() && slice != mEntries->back().slice) mElementDelta = 0;
  DeltaEntry entry;
  entry.pos_table_index = apply_temporal_reordering ? -1 : 0;
  entry.slice = slice;
  entry.element_delta = mElementDelta;
  mEntries->push_back(entry);
  mElementDelta += element_size;
}

void DeltaEntryBuilder::Complete() {
  // A lone element that is reordered has table index -1, so its entry is kept.
  if (mEntries->size() == 1 && mEntries->front().pos_table_index == 0 && mEntries->front().slice == 0 &&
      mEntries->front().element_delta == 0) {
    mEntries->clear();
  }
}
