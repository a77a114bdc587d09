#include "src/mxf_op1a/OP1AIndexTableElement.h"

#include "src/common/KIVException.h"

using namespace kiv;

OP1AIndexEntry::OP1AIndexEntry() : temporal_offset(0), key_frame_offset(0), flags(0x80), can_start_partition(true) {}

OP1AIndexEntry::OP1AIndexEntry(int8_t temporal_offset_, int8_t key_frame_offset_, uint8_t flags_,
                               bool can_start_partition_)
    : temporal_offset(temporal_offset_),
      key_frame_offset(key_frame_offset_),
      flags(flags_),
      can_start_partition(can_start_partition_) {}

bool OP1AIndexEntry::IsDefault() const { return temporal_offset == 0 && key_frame_offset == 0 && flags == 0x80; }

bool OP1AIndexEntry::IsCompatible(const OP1AIndexEntry &entry) const {
  return IsDefault() || (temporal_offset == entry.temporal_offset && key_frame_offset == entry.key_frame_offset &&
                         flags == entry.flags);
}

OP1ADeltaEntry::OP1ADeltaEntry() : pos_table_index(0), slice(0), element_delta(0) {}

OP1ADeltaEntryBuilder::OP1ADeltaEntryBuilder(std::vector<OP1ADeltaEntry> *entries)
    : mEntries(entries), mElementDelta(0) {
  mEntries->clear();
}

void OP1ADeltaEntryBuilder::Add(uint8_t slice, bool apply_temporal_reordering, uint32_t element_size) {
  if (!mEntries->empty() && slice != mEntries->back().slice) mElementDelta = 0;
  OP1ADeltaEntry entry;
  entry.pos_table_index = apply_temporal_reordering ? -1 : 0;
  entry.slice = slice;
  entry.element_delta = mElementDelta;
  mEntries->push_back(entry);
  mElementDelta += element_size;
}

void OP1ADeltaEntryBuilder::Complete() {
  if (mEntries->size() == 1 && mEntries->front().pos_table_index == 0 && mEntries->front().slice == 0 &&
      mEntries->front().element_delta == 0) {
    mEntries->clear();
  }
}

OP1AIndexTableElement::OP1AIndexTableElement(uint32_t track_index_, ElementType element_type_, bool is_cbe_,
                                             bool apply_temporal_reordering_)
    : track_index(track_index_),
      element_type(element_type_),
      is_cbe(is_cbe_),
      apply_temporal_reordering(apply_temporal_reordering_),
      slice_offset(0),
      element_size(0),
      mMaxCachedPosition(-1) {}

void OP1AIndexTableElement::CacheIndexEntry(int64_t position, int8_t temporal_offset, int8_t key_frame_offset,
                                            uint8_t flags, bool can_start_partition, bool require_update) {
  // More than this many waiting entries means a track has stopped delivering its updates.
  KIV_CHECK(mIndexEntryCache.size() <= MAX_CACHE_ENTRIES);

  mIndexEntryCache[position] = OP1AIndexEntry(temporal_offset, key_frame_offset, flags, can_start_partition);
  if (require_update) mPendingUpdates.insert(position);
  if (position > mMaxCachedPosition) mMaxCachedPosition = position;
}

OP1AIndexEntry *OP1AIndexTableElement::GetCachedEntry(int64_t position) {
  KIV_ASSERT(mIndexEntryCache.find(position) != mIndexEntryCache.end());
  return &mIndexEntryCache[position];
}

void OP1AIndexTableElement::UpdateIndexEntry(int64_t position, int8_t temporal_offset) {
  GetCachedEntry(position)->temporal_offset = temporal_offset;
}

void OP1AIndexTableElement::UpdateIndexEntry(int64_t position, int8_t temporal_offset, int8_t key_frame_offset,
                                             uint8_t flags) {
  OP1AIndexEntry *entry = GetCachedEntry(position);
  entry->temporal_offset = temporal_offset;
  entry->key_frame_offset = key_frame_offset;
  entry->flags = flags;
}

bool OP1AIndexTableElement::TakeIndexEntry(int64_t position, OP1AIndexEntry *entry) {
  std::map<int64_t, OP1AIndexEntry>::iterator result = mIndexEntryCache.find(position);
  if (result == mIndexEntryCache.end()) return false;
  *entry = result->second;
  mIndexEntryCache.erase(result);
  return true;
}

bool OP1AIndexTableElement::CanStartPartition(int64_t position) const {
  if (is_cbe) return true;
  KIV_ASSERT(mIndexEntryCache.find(position) != mIndexEntryCache.end());
  return mIndexEntryCache.find(position)->second.can_start_partition;
}

bool OP1AIndexTableElement::RequireUpdatesAtPos(int64_t position) const {
  return !mPendingUpdates.empty() && *mPendingUpdates.begin() <= position;
}

bool OP1AIndexTableElement::RequireUpdatesAtEnd(int64_t end_offset) const {
  return !mPendingUpdates.empty() && *mPendingUpdates.begin() <= mMaxCachedPosition + end_offset;
}

void OP1AIndexTableElement::IgnoreRequiredUpdates() { mPendingUpdates.clear(); }
