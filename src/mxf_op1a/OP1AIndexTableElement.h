#ifndef KIV_MXF_OP1A_INDEX_TABLE_ELEMENT_H_
#define KIV_MXF_OP1A_INDEX_TABLE_ELEMENT_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "src/writer_helper/IndexEntry.h"

namespace kiv {

// The entries and delta entries of an OP-1A index are the shared ones.
typedef IndexEntry OP1AIndexEntry;
typedef DeltaEntry OP1ADeltaEntry;

// One element of the content package as the index sees it. Entries of edit units that are not yet
// in a segment wait in a cache, where tracks that learn their values later can still update them.
class OP1AIndexTableElement {
 public:
  // The order of the elements inside a content package.
  enum ElementType {
    SYSTEM_ELEMENT = 0,
    DATA_ELEMENT = 1,
    PICTURE_ELEMENT = 2,
    SOUND_ELEMENT = 3,
  };

  static constexpr size_t MAX_CACHE_ENTRIES = 250;

  OP1AIndexTableElement(uint32_t track_index_, ElementType element_type_, bool is_cbe_,
                        bool apply_temporal_reordering_);

  void CacheIndexEntry(int64_t position, int8_t temporal_offset, int8_t key_frame_offset, uint8_t flags,
                       bool can_start_partition, bool require_update);
  void UpdateIndexEntry(int64_t position, int8_t temporal_offset);
  void UpdateIndexEntry(int64_t position, int8_t temporal_offset, int8_t key_frame_offset, uint8_t flags);
  bool TakeIndexEntry(int64_t position, OP1AIndexEntry *entry);

  bool CanStartPartition(int64_t position) const;
  // end_offset is 0 or negative: trailing edit units that will not count.
  bool RequireUpdatesAtPos(int64_t position) const;
  bool RequireUpdatesAtEnd(int64_t end_offset) const;
  void IgnoreRequiredUpdates();
  // Called by the table when an entry already in a segment is updated.
  void ClearPendingUpdate(int64_t position) { mPendingUpdates.erase(position); }

  uint32_t track_index;
  ElementType element_type;
  bool is_cbe;
  bool apply_temporal_reordering;
  uint8_t slice_offset;
  uint32_t element_size;

 private:
  OP1AIndexEntry *GetCachedEntry(int64_t position);

  std::map<int64_t, OP1AIndexEntry> mIndexEntryCache;
  std::set<int64_t> mPendingUpdates;
  int64_t mMaxCachedPosition;
};

}  // namespace kiv

#endif
