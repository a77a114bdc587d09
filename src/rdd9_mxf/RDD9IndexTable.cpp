/*
 * Builds the VBE index in memory, one entry per content package, and writes it out as segments.
 * Registered elements are sorted and given slices by PrepareWrite, which must follow every
 * registration and precede the first UpdateIndex. Tracks then drop entries into their element's
 * cache, and UpdateIndex takes them out for the content package at mDuration, adds stream and
 * slice offsets and appends the result to the newest segment. An entry thus lives in a cache, then
 * in a current segment, and then in the file, and a late temporal offset must be applied wherever
 * it is at that time. WriteSegments empties the current list, after which indexing goes on in a
 * fresh segment.
 */
#include "src/rdd9_mxf/RDD9IndexTable.h"

#include <algorithm>
#include <cinttypes>

#include "mxf/mxf_item_values.h"
#include "objects/File.h"
#include "objects/Partition.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"

using namespace kiv;

namespace {

// A segment takes no entry once it holds more; at a GOP start it is cut within this many
// entries of the limit, so that segments tend to end where body partitions begin.
const uint32_t MAX_SEGMENT_ENTRIES_SIZE = 65000;
const uint32_t PARTITION_START_MARGIN = 15;

// Orders by the enum values, so the system item comes first, then picture, sound and data; the
// sizes given to UpdateIndex must come in this order.
bool element_type_less(const RDD9IndexTableElement *left, const RDD9IndexTableElement *right) {
  return left->element_type < right->element_type;
}

}  // namespace

RDD9IndexTableElement::RDD9IndexTableElement(uint32_t track_index_, ElementType element_type_, bool is_cbe_,
                                             bool apply_temporal_reordering_)
    : track_index(track_index_),
      element_type(element_type_),
      is_cbe(is_cbe_),
      apply_temporal_reordering(apply_temporal_reordering_),
      slice(0),
      element_size(0) {}

void RDD9IndexTableElement::CacheIndexEntry(int64_t position, const RDD9IndexEntry &entry) {
  // Entries leave the cache only through TakeIndexEntry, so this bound stops a run in which frames
  // arrive but their content packages are not indexed. A second entry for the same position
  // replaces the first.
  KIV_CHECK(mIndexEntryCache.size() <= MAX_CACHE_ENTRIES);
  mIndexEntryCache[position] = entry;
}

void RDD9IndexTableElement::UpdateIndexEntry(int64_t position, int8_t temporal_offset) {
  auto result = mIndexEntryCache.find(position);
  KIV_ASSERT(result != mIndexEntryCache.end());
  result->second.temporal_offset = temporal_offset;
}

bool RDD9IndexTableElement::CanStartPartition(int64_t position) const {
  // Fixed size elements need no cached entry and so do not hold a partition back; others must have
  // theirs cached for this position.
  if (is_cbe) return true;
  auto result = mIndexEntryCache.find(position);
  KIV_ASSERT(result != mIndexEntryCache.end());
  return result->second.can_start_partition;
}

RDD9IndexEntry RDD9IndexTableElement::TakeIndexEntry(int64_t position) {
  auto result = mIndexEntryCache.find(position);
  // Finding nothing is normal here, as for sound; UpdateIndex recognises the default entry and
  // passes over it.
  if (result == mIndexEntryCache.end()) return RDD9IndexEntry();
  RDD9IndexEntry entry = result->second;
  mIndexEntryCache.erase(result);
  return entry;
}

RDD9IndexTable::RDD9IndexTable(uint32_t index_sid, uint32_t body_sid, mxfRational edit_rate, bool repeat_index_table)
    : mSegmentSettings(index_sid, body_sid, edit_rate),
      mRepeatIndexTable(repeat_index_table),
      mSliceCount(0),
      mIndexEntrySize(11),
      mDuration(0),
      mStreamOffset(0),
      mReferenceSegmentSize(0) {}

// Elements and segments are owned through raw pointers. A segment is in just one of the two lists,
// since WriteSegments either deletes it or moves it, so nothing is deleted twice.
RDD9IndexTable::~RDD9IndexTable() {
  for (RDD9IndexTableElement *element : mIndexElements) delete element;
  for (RDD9IndexTableSegment *segment : mSegments) delete segment;
  for (RDD9IndexTableSegment *segment : mWrittenSegments) delete segment;
}

void RDD9IndexTable::SetExtensions(mxfOptBool single_index_location, mxfOptBool single_essence_location,
                                   mxfOptBool forward_index_direction) {
  mSegmentSettings.SetExtensions(single_index_location, single_essence_location, forward_index_direction);
}

void RDD9IndexTable::RegisterElement(RDD9IndexTableElement *element) {
  mIndexElements.push_back(element);
  // The system item's track index 0 is also the first track's; tracks never address it.
  if (element->element_type != RDD9IndexTableElement::SYSTEM_ITEM) mIndexElementsMap[element->track_index] = element;
}

void RDD9IndexTable::RegisterSystemItem() {
  RegisterElement(new RDD9IndexTableElement(0, RDD9IndexTableElement::SYSTEM_ITEM, true, false));
}

void RDD9IndexTable::RegisterPictureTrackElement(uint32_t track_index) {
  RegisterElement(new RDD9IndexTableElement(track_index, RDD9IndexTableElement::PICTURE_ELEMENT, false, true));
}

void RDD9IndexTable::RegisterSoundTrackElement(uint32_t track_index) {
  RegisterElement(new RDD9IndexTableElement(track_index, RDD9IndexTableElement::SOUND_ELEMENT, true, false));
}

void RDD9IndexTable::RegisterDataTrackElement(uint32_t track_index, bool is_cbe) {
  RegisterElement(new RDD9IndexTableElement(track_index, RDD9IndexTableElement::DATA_ELEMENT, is_cbe, false));
}

RDD9IndexTableElement *RDD9IndexTable::GetElement(uint32_t track_index) const {
  auto result = mIndexElementsMap.find(track_index);
  KIV_ASSERT(result != mIndexElementsMap.end());
  return result->second;
}

void RDD9IndexTable::PrepareWrite() {
  // The sort is stable, so elements of one type keep the order in which they were registered.
  std::stable_sort(mIndexElements.begin(), mIndexElements.end(), element_type_less);

  mSliceCount = 0;
  // A new slice begins after each variable size element, because what follows it has no constant
  // offset. System item, picture and two sounds get slices 0, 0, 1, 1 and a slice count of 1; a
  // variable size element in last place opens none.
  for (size_t i = 1; i < mIndexElements.size(); i++) {
    if (mIndexElements[i - 1]->is_cbe) {
      mIndexElements[i]->slice = mIndexElements[i - 1]->slice;
    } else {
      mSliceCount++;
      mIndexElements[i]->slice = mSliceCount;
    }
  }
  // The fixed part is 11 bytes: one each for temporal offset, key frame offset and flags, and
  // eight for the stream offset. Each slice offset adds 4, so one slice gives 15.
  mIndexEntrySize = 11 + 4 * mSliceCount;

  AddSegment();
}

void RDD9IndexTable::AddSegment() {
  // The segment's start position is the current mDuration, so it has to be created before the
  // entry that opens it is counted.
  mSegments.push_back(
      new RDD9IndexTableSegment(mSegmentSettings, mDuration, mIndexEntrySize, mSliceCount, false, false));
}

void RDD9IndexTable::AddIndexEntry(uint32_t track_index, int64_t position, int8_t temporal_offset,
                                   int8_t key_frame_offset, uint8_t flags, bool can_start_partition) {
  // A position below mDuration has already been indexed, and an entry cached for it would never be
  // taken out.
  KIV_ASSERT(position >= mDuration);
  GetElement(track_index)
      ->CacheIndexEntry(position, RDD9IndexEntry(temporal_offset, key_frame_offset, flags, can_start_partition));
}

void RDD9IndexTable::UpdateIndexEntry(uint32_t track_index, int64_t position, int8_t temporal_offset) {
  KIV_ASSERT(position >= 0);
  RDD9IndexTableElement *element = GetElement(track_index);

  // Not indexed yet, so the entry is still in the element's cache and must have been added before.
  if (position >= mDuration) {
    element->UpdateIndexEntry(position, temporal_offset);
    return;
  }

  // Walk back from the newest current segment; an entry before the first one is in a segment
  // that has already gone to the file.
  int64_t segment_start = mDuration;
  // With segments of 4000 and 300 entries and mDuration 4300, position 3990 lies before 4000, the
  // start of the newer one, so the walk goes on to start 0 and updates entry 3990 there.
  for (size_t i = mSegments.size(); i > 0; i--) {
    RDD9IndexTableSegment *segment = mSegments[i - 1];
    segment_start -= segment->GetDuration();
    if (position >= segment_start) {
      int64_t segment_position = position - segment_start;
      KIV_ASSERT(segment_position * mIndexEntrySize < segment->GetEntries().GetSize());
      segment->UpdateIndexEntry(segment_position, temporal_offset);
      return;
    }
  }
  log_warn("Ignoring temporal offset update for position %" PRId64 " in an index table segment already written\n",
           position);
}

// Asks about the next content package to be indexed. The answer comes from cached entries, so it
// has to be read before UpdateIndex takes them out.
bool RDD9IndexTable::CanStartPartition() const {
  for (const RDD9IndexTableElement *element : mIndexElements) {
    if (!element->CanStartPartition(mDuration)) return false;
  }
  return true;
}

void RDD9IndexTable::CreateDeltaEntries(const std::vector<uint32_t> &element_sizes) {
  DeltaEntryBuilder delta_entries(&mDeltaEntries);
  for (size_t i = 0; i < mIndexElements.size(); i++) {
    RDD9IndexTableElement *element = mIndexElements[i];
    delta_entries.Add(element->slice, element->apply_temporal_reordering, element_sizes[i]);
    // Kept so that UpdateIndex can hold later content packages to the same size.
    if (element->is_cbe) element->element_size = element_sizes[i];
  }
  delta_entries.Complete();
}

void RDD9IndexTable::UpdateIndex(uint32_t content_package_size, const std::vector<uint32_t> &element_sizes) {
  KIV_ASSERT(element_sizes.size() == mIndexElements.size());

  if (mDuration == 0) {
    CreateDeltaEntries(element_sizes);
  } else {
    for (size_t i = 0; i < mIndexElements.size(); i++) {
      // The one delta entry array describes every content package, so a fixed size element that
      // changed would put the offsets of the elements behind it wrong.
      if (mIndexElements[i]->is_cbe && mIndexElements[i]->element_size != element_sizes[i])
        KIV_THROW("The size of a fixed size element data in content package changed");
    }
  }

  // Must come before the loop below, which removes the cached entries this looks up.
  bool can_start_partition = CanStartPartition();

  RDD9IndexEntry entry;
  mSliceOffsets.clear();
  uint32_t offset = 0;
  uint8_t slice = 0;
  for (size_t i = 0; i < mIndexElements.size(); i++) {
    RDD9IndexTableElement *element = mIndexElements[i];
    RDD9IndexEntry element_entry = element->TakeIndexEntry(mDuration);
    if (!element_entry.IsDefault()) {
      // There is one index entry for the whole content package, so where several elements supply
      // one they have to agree.
      KIV_CHECK(entry.IsCompatible(element_entry));
      entry = element_entry;
    }
    // The offset is noted before this element's size is added, which makes it the start of the
    // slice. A 512 byte system item and a 100000 byte picture put slice 1 at 100512.
    if (element->slice != slice) {
      mSliceOffsets.push_back(offset);
      slice = element->slice;
    }
    offset += element_sizes[i];
  }

  if (mSegments.empty()) {
    AddSegment();
  } else {
    uint32_t entries_size = mSegments.back()->GetEntries().GetSize();
    // With 15 byte entries the margin is 225 bytes, so a segment is cut at a GOP start once it
    // holds 64775 bytes (4319 entries), and anywhere once it holds 65000 (4334 entries, 65010
    // bytes).
    if (entries_size >= MAX_SEGMENT_ENTRIES_SIZE ||
        (can_start_partition && entries_size >= MAX_SEGMENT_ENTRIES_SIZE - PARTITION_START_MARGIN * mIndexEntrySize)) {
      AddSegment();
    }
  }
  // mStreamOffset is still the start of this content package; it and mDuration move on only after
  // the entry is stored.
  mSegments.back()->AddIndexEntry(&entry, mStreamOffset, mSliceOffsets);

  mDuration++;
  mStreamOffset += content_package_size;
}

// PrepareWrite opens a segment before there is anything to index, so a list that is not empty may
// still hold no entries.
bool RDD9IndexTable::HaveSegments() const { return !mSegments.empty() && mSegments.back()->GetDuration() > 0; }

void RDD9IndexTable::WriteSegments(klvobj::File *mxf_file, klvobj::Partition *partition) {
  KIV_ASSERT(HaveSegments());
  KIV_ASSERT(mDuration > 0);

  bool is_footer = partition->isFooter();
  partition->markIndexStart(mxf_file);
  // The footer repeats the earlier segments ahead of the current ones, which keeps the whole table
  // in position order.
  if (is_footer && mRepeatIndexTable) {
    for (RDD9IndexTableSegment *segment : mWrittenSegments) WriteSegment(mxf_file, partition, segment);
  }
  for (RDD9IndexTableSegment *segment : mSegments) WriteSegment(mxf_file, partition, segment);
  partition->markIndexEnd(mxf_file);

  // Ownership: segments are deleted once written unless they must be repeated in the footer, in
  // which case they move to mWrittenSegments. Writing the footer releases both lists.
  if (is_footer || !mRepeatIndexTable) {
    for (RDD9IndexTableSegment *segment : mSegments) delete segment;
    if (is_footer) {
      for (RDD9IndexTableSegment *segment : mWrittenSegments) delete segment;
      mWrittenSegments.clear();
    }
  } else {
    mWrittenSegments.insert(mWrittenSegments.end(), mSegments.begin(), mSegments.end());
  }
  mSegments.clear();
}

void RDD9IndexTable::WriteSegment(klvobj::File *mxf_file, klvobj::Partition *partition,
                                  RDD9IndexTableSegment *segment) {
  int64_t start = mxf_file->tell();

  segment->WriteVBE(mxf_file, mDeltaEntries, mSliceCount);

  // Every segment takes at least the room of the first one.
  int64_t size = mxf_file->tell() - start;
  // The size is taken before any fill. The first segment ever written sets the reference, and it
  // stays even if a later segment is larger. With a reference of 65100 bytes, a segment of 20000
  // gets 45100 more allocated before alignment to the KAG.
  if (mReferenceSegmentSize == 0) {
    mReferenceSegmentSize = size;
    partition->fillToKag(mxf_file);
  } else if (size < mReferenceSegmentSize) {
    partition->allocateSpaceToKag(mxf_file, (uint32_t)(mReferenceSegmentSize - size));
  } else {
    partition->fillToKag(mxf_file);
  }
}
