#ifndef KIV_WRITER_HELPER_INDEX_ENTRY_H_
#define KIV_WRITER_HELPER_INDEX_ENTRY_H_

#include <cstdint>
#include <vector>

namespace kiv {

// The values of one index entry, with a hint for the writer that a body partition may begin at
// its edit unit (never written to the file). The OP-1A and RDD 9 indexes write them alike.
class IndexEntry {
 public:
  IndexEntry();
  IndexEntry(int8_t temporal_offset_, int8_t key_frame_offset_, uint8_t flags_, bool can_start_partition_);

  // No reordering, its own key frame, random access; the partition hint is not compared.
  bool IsDefault() const;
  // A default entry gives way to any other.
  bool IsCompatible(const IndexEntry &entry) const;

  int8_t temporal_offset;
  int8_t key_frame_offset;
  uint8_t flags;
  bool can_start_partition;
};

class DeltaEntry {
 public:
  DeltaEntry();

  int8_t pos_table_index;
  uint8_t slice;
  uint32_t element_delta;
};

// Builds the delta entries of a content package's elements, given in element order: each element's
// delta counts from the start of its slice.
class DeltaEntryBuilder {
 public:
  // Starts the entries afresh.
  explicit DeltaEntryBuilder(std::vector<DeltaEntry> *entries);

  void Add(uint8_t slice, bool apply_temporal_reordering, uint32_t element_size);
  // A single all-zero entry says nothing that no entries do not, and is dropped.
  void Complete();

 private:
  std::vector<DeltaEntry> *mEntries;
  uint32_t mElementDelta;
};

}  // namespace kiv

#endif
