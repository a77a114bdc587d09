/*
 * Holds the index values of one element until they are taken for a segment. Each entry is cached
 * under its edit unit position, may be updated in place while it waits, and leaves through
 * TakeIndexEntry. A separate set records positions whose values are still incomplete, and the
 * RequireUpdates queries look only at its lowest member.
 */
#include "src/mxf_op1a/OP1AIndexTableElement.h"

#include "src/common/KIVException.h"

using namespace kiv;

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
  // The position stays in this set when TakeIndexEntry removes the entry, so an entry can leave
  // the cache while still awaiting its update.
  if (require_update) mPendingUpdates.insert(position);
  if (position > mMaxCachedPosition) mMaxCachedPosition = position;
}

OP1AIndexEntry *OP1AIndexTableElement::GetCachedEntry(int64_t position) {
  // The map's operator[] would insert a default entry for an unknown position, so the lookup is
  // asserted first.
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
  // CBE elements answer without a lookup, so they need no cached entry here.
  if (is_cbe) return true;
  KIV_ASSERT(mIndexEntryCache.find(position) != mIndexEntryCache.end());
  return mIndexEntryCache.find(position)->second.can_start_partition;
}

bool OP1AIndexTableElement::RequireUpdatesAtPos(int64_t position) const {
  return !mPendingUpdates.empty() && *mPendingUpdates.begin() <= position;
}

bool OP1AIndexTableElement::RequireUpdatesAtEnd(int64_t end_offset) const {
  // With a highest cached position of 11 and end_offset -2 the limit is 9, so an update pending at
  // 10 does not count and one at 9 does.
  return !mPendingUpdates.empty() && *mPendingUpdates.begin() <= mMaxCachedPosition + end_offset;
}

void OP1AIndexTableElement::IgnoreRequiredUpdates() { mPendingUpdates.clear(); }
