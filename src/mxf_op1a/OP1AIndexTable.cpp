/*
 * Builds the index of the essence as edit units arrive and writes it out as segments. Elements are
 * registered first; PrepareWrite then fixes their order and slices and creates the first segment;
 * after that each UpdateIndex call records data at mDuration and mStreamOffset and moves both on.
 * With variable sizes, AddIndexEntry supplies entries ahead of time and UpdateIndex merges them
 * into one per edit unit. mIsCBE selects the path: the CBE segment stays and grows, while VBE
 * segments leave mIndexSegments once they are written.
 */
#include "src/mxf_op1a/OP1AIndexTable.h"

#include <algorithm>

#include "src/common/KIVException.h"
#include "mxf/mxf_index_table.h"
#include "objects/File.h"
#include "objects/IndexTable.h"
#include "objects/Partition.h"

using namespace kiv;

namespace {

void delete_segments(std::vector<OP1AIndexTableSegment *> *segments) {
  for (OP1AIndexTableSegment *segment : *segments) delete segment;
  segments->clear();
}

}  // namespace

OP1AIndexTable::OP1AIndexTable(uint32_t index_sid, uint32_t body_sid, mxfRational edit_rate,
                               bool force_write_slice_count)
    : mSegmentSettings(index_sid, body_sid, edit_rate),
      mForceWriteSliceCount(force_write_slice_count),
      mForceWriteCBEDuration0(false),
      mRepeatIndexTable(false),
      mInputDuration(-1),
      mIsCBE(true),
      mHaveAVCI(false),
      mSliceCount(0),
      mIndexEntrySize(0),
      mAVCIFirstIndexSegment(nullptr),
      mDuration(0),
      mStreamOffset(0),
      mHaveWrittenSegments(false),
      mSingleElementSize(1) {}

// mIndexElementsMap points at the same elements and does not own them. A segment is in one list at
// a time, so nothing is deleted twice.
OP1AIndexTable::~OP1AIndexTable() {
  for (OP1AIndexTableElement *element : mIndexElements) delete element;
  delete mAVCIFirstIndexSegment;
  delete_segments(&mIndexSegments);
  delete_segments(&mRepeatIndexSegments);
}

void OP1AIndexTable::SetEditRate(mxfRational edit_rate) {
  // The rate goes into a segment when it is created, so it has to be final before PrepareWrite
  // makes the first one.
  KIV_ASSERT(mIndexSegments.empty());
  mSegmentSettings.edit_rate = edit_rate;
}

void OP1AIndexTable::SetExtensions(mxfOptBool single_index_location, mxfOptBool single_essence_location,
                                   mxfOptBool forward_index_direction) {
  mSegmentSettings.SetExtensions(single_index_location, single_essence_location, forward_index_direction);
}

void OP1AIndexTable::RegisterElement(OP1AIndexTableElement *element, bool in_map) {
  mIndexElements.push_back(element);
  if (in_map) mIndexElementsMap[element->track_index] = element;
}

void OP1AIndexTable::RegisterSystemItem() {
  // The index 0 names no track here. Kept out of the map, the system item cannot take the place of
  // a real track with index 0.
  RegisterElement(new OP1AIndexTableElement(0, OP1AIndexTableElement::SYSTEM_ELEMENT, true, false), false);
}

void OP1AIndexTable::RegisterPictureTrackElement(uint32_t track_index, bool is_cbe, bool apply_temporal_reordering) {
  RegisterElement(
      new OP1AIndexTableElement(track_index, OP1AIndexTableElement::PICTURE_ELEMENT, is_cbe, apply_temporal_reordering),
      true);
  // One varying element turns the whole table into VBE, and no later registration turns it back.
  mIsCBE &= is_cbe;
}

void OP1AIndexTable::RegisterAVCITrackElement(uint32_t track_index) {
  // Registered as constant size although the first frame can differ; mHaveAVCI makes PrepareWrite
  // allow for that.
  RegisterElement(new OP1AIndexTableElement(track_index, OP1AIndexTableElement::PICTURE_ELEMENT, true, false), true);
  mHaveAVCI = true;
}

void OP1AIndexTable::RegisterSoundTrackElement(uint32_t track_index) {
  RegisterElement(new OP1AIndexTableElement(track_index, OP1AIndexTableElement::SOUND_ELEMENT, true, false), true);
}

void OP1AIndexTable::RegisterDataTrackElement(uint32_t track_index, bool is_cbe) {
  RegisterElement(new OP1AIndexTableElement(track_index, OP1AIndexTableElement::DATA_ELEMENT, is_cbe, false), true);
  mIsCBE &= is_cbe;
}

OP1AIndexTableElement *OP1AIndexTable::GetElement(uint32_t track_index) const {
  KIV_ASSERT(mIndexElementsMap.find(track_index) != mIndexElementsMap.end());
  return mIndexElementsMap.find(track_index)->second;
}

OP1AIndexTableSegment *OP1AIndexTable::CreateSegment(int64_t start_position, bool force_write_cbe_duration0) const {
  return new OP1AIndexTableSegment(mSegmentSettings, start_position, mIndexEntrySize, mSliceCount,
                                   mForceWriteSliceCount, force_write_cbe_duration0);
}

void OP1AIndexTable::PrepareWrite() {
  // The element order of the content package, which slices and delta entries follow.
  std::stable_sort(mIndexElements.begin(), mIndexElements.end(),
                   [](const OP1AIndexTableElement *left, const OP1AIndexTableElement *right) {
                     return left->element_type < right->element_type;
                   });

  // A new slice starts after every element whose size varies.
  uint32_t slice_count = 0;
  // For example, a constant system item, varying picture, constant sound and varying data element,
  // in that order, get slices 0, 0, 1 and 1. The slice count is 1, as a varying element at the end
  // opens no further slice, and each index entry grows by one 4-byte slice offset.
  for (size_t i = 0; i < mIndexElements.size(); i++) {
    if (i > 0 && !mIndexElements[i - 1]->is_cbe) slice_count++;
    mIndexElements[i]->slice_offset = (uint8_t)slice_count;
  }
  // the slice count is an 8-bit item
  KIV_CHECK(slice_count <= 255);
  mSliceCount = (uint8_t)slice_count;
  mIndexEntrySize = MXF_INDEX_ENTRY_BASE_LEN + 4 * slice_count;
  KIV_ASSERT(!mIsCBE || mSliceCount == 0);

  // UpdateCBEIndex relies on this segment being there. A VBE table gets it too, still without
  // entries.
  mIndexSegments.push_back(CreateSegment(0, mForceWriteCBEDuration0));
  // The first AVC-Intra frame may carry the sequence header that later frames lack; the second
  // edit unit shows whether it needs a segment of its own.
  if (mIsCBE && mHaveAVCI) mAVCIFirstIndexSegment = CreateSegment(0, mForceWriteCBEDuration0);
}

void OP1AIndexTable::AddIndexEntry(uint32_t track_index, int64_t position, int8_t temporal_offset,
                                   int8_t key_frame_offset, uint8_t flags, bool can_start_partition,
                                   bool require_update) {
  KIV_ASSERT(!mIsCBE);
  // Edit units already indexed are changed through UpdateIndexEntry instead. A new entry waits in
  // its element until UpdateIndex reaches the position and the stream offset is known.
  KIV_ASSERT(position >= mDuration);
  GetElement(track_index)
      ->CacheIndexEntry(position, temporal_offset, key_frame_offset, flags, can_start_partition, require_update);
}

void OP1AIndexTable::UpdateIndexEntry(uint32_t track_index, int64_t position, int8_t temporal_offset) {
  UpdateEntry(track_index, position, temporal_offset, 0, 0, false);
}

void OP1AIndexTable::UpdateIndexEntry(uint32_t track_index, int64_t position, int8_t temporal_offset,
                                      int8_t key_frame_offset, uint8_t flags) {
  UpdateEntry(track_index, position, temporal_offset, key_frame_offset, flags, true);
}

void OP1AIndexTable::UpdateEntry(uint32_t track_index, int64_t position, int8_t temporal_offset,
                                 int8_t key_frame_offset, uint8_t flags, bool all_values) {
  KIV_ASSERT(!mIsCBE);
  KIV_ASSERT(position >= 0);
  OP1AIndexTableElement *element = GetElement(track_index);

  // Below mDuration the entry already sits in a segment; from mDuration on it is still cached in
  // the element.
  if (position < mDuration) {
    // Updates concern recent edit units, so the segment is searched from the last one back.
    int64_t remainder = mDuration - position;
    size_t index = mIndexSegments.size();
    // With segments of 100 and 50 entries and position 90, the remainder of 60 exceeds 50, so 10
    // is left for the first segment and the entry is at 100 - 10 = 90. Segments already written
    // are no longer in the list, so a position in one of them ends at the assertion.
    while (index > 0 && remainder > mIndexSegments[index - 1]->GetDuration()) {
      remainder -= mIndexSegments[index - 1]->GetDuration();
      index--;
    }
    KIV_ASSERT(index > 0);
    OP1AIndexTableSegment *segment = mIndexSegments[index - 1];
    if (all_values)
      segment->UpdateIndexEntry(segment->GetDuration() - remainder, temporal_offset, key_frame_offset, flags);
    else
      segment->UpdateIndexEntry(segment->GetDuration() - remainder, temporal_offset);
  } else if (all_values) {
    element->UpdateIndexEntry(position, temporal_offset, key_frame_offset, flags);
  } else {
    element->UpdateIndexEntry(position, temporal_offset);
  }
  element->ClearPendingUpdate(position);
}

void OP1AIndexTable::UpdateIndex(uint32_t size, const std::vector<uint32_t> &element_sizes) {
  KIV_ASSERT(element_sizes.size() == mIndexElements.size());

  // While a separate AVC-Intra segment exists, the delta entries are made again at the second edit
  // unit, since the first frame's sizes may not hold for the rest.
  if (mDuration == 0 || (mDuration == 1 && mAVCIFirstIndexSegment))
    CreateDeltaEntries(element_sizes);
  else
    CheckDeltaEntries(element_sizes);

  if (mIsCBE)
    UpdateCBEIndex(size);
  else
    UpdateVBEIndex(element_sizes);

  // The counters move last, because the helpers above read them as the position and offset of the
  // edit unit being added.
  mDuration++;
  mStreamOffset += size;
}

void OP1AIndexTable::UpdateIndex(uint32_t size, uint32_t num_samples) {
  if (num_samples == 1) {
    mSingleElementSize[0] = size;
    UpdateIndex(size, mSingleElementSize);
    return;
  }

  // Clip-wrapped sound, where an edit unit is one sample: the whole block in one step.
  KIV_ASSERT(mIndexElements.size() == 1);
  KIV_ASSERT(mIsCBE);
  // A block of 5760 bytes with 1920 samples becomes 1920 edit units of 3 bytes. Testing for zero
  // samples first keeps the remainder from being taken by zero.
  KIV_ASSERT(num_samples > 0 && size % num_samples == 0);
  mIndexSegments[0]->AddCBEIndexEntries(size / num_samples, num_samples);
  mDuration += num_samples;
  mStreamOffset += size;
}

void OP1AIndexTable::CreateDeltaEntries(const std::vector<uint32_t> &element_sizes) {
  DeltaEntryBuilder delta_entries(&mDeltaEntries);
  for (size_t i = 0; i < mIndexElements.size(); i++) {
    OP1AIndexTableElement *element = mIndexElements[i];
    delta_entries.Add(element->slice_offset, element->apply_temporal_reordering, element_sizes[i]);
    // CheckDeltaEntries compares later edit units with this size. With a separate AVC-Intra
    // segment the second edit unit replaces the size taken from the first.
    if (element->is_cbe) element->element_size = element_sizes[i];
  }
  delta_entries.Complete();

  // A CBE segment receives its delta entries here; VBE segments are given mDeltaEntries when they
  // are written.
  if (mIsCBE) {
    OP1AIndexTableSegment *segment =
        (mDuration == 0 && mAVCIFirstIndexSegment) ? mAVCIFirstIndexSegment : mIndexSegments[0];
    for (const OP1ADeltaEntry &entry : mDeltaEntries)
      segment->GetSegment()->appendDeltaEntry(entry.pos_table_index, entry.slice, entry.element_delta);
  }
}

void OP1AIndexTable::CheckDeltaEntries(const std::vector<uint32_t> &element_sizes) const {
  for (size_t i = 0; i < mIndexElements.size(); i++) {
    // The delta entries are built from the recorded sizes, so a fixed element that changed would
    // make them wrong for this edit unit.
    if (mIndexElements[i]->is_cbe && element_sizes[i] != mIndexElements[i]->element_size)
      KIV_THROW("Fixed size content package element data size changed");
  }
}

void OP1AIndexTable::UpdateCBEIndex(uint32_t size) {
  // With sizes 1000, 900 and 900 the separate segment covers edit unit 0 with 1000 bytes, and the
  // main segment starts at position 1 with two units of 900.
  if (mAVCIFirstIndexSegment && mDuration == 0) {
    mAVCIFirstIndexSegment->AddCBEIndexEntries(size, 1);
    mIndexSegments[0]->GetSegment()->setIndexStartPosition(1);
  } else if (mAVCIFirstIndexSegment && mDuration == 1 &&
             size == mAVCIFirstIndexSegment->GetSegment()->getEditUnitByteCount()) {
    // the first edit unit is no different from the others after all
    delete mAVCIFirstIndexSegment;
    mAVCIFirstIndexSegment = nullptr;
    mIndexSegments[0]->GetSegment()->setIndexStartPosition(0);
    // Adds both edit units at once, because the first was counted only in the segment just
    // deleted.
    mIndexSegments[0]->AddCBEIndexEntries(size, 2);
  } else {
    mIndexSegments[0]->AddCBEIndexEntries(size, 1);
  }
}

void OP1AIndexTable::UpdateVBEIndex(const std::vector<uint32_t> &element_sizes) {
  bool can_start_partition = CanStartPartition();

  OP1AIndexEntry entry;
  for (OP1AIndexTableElement *element : mIndexElements) {
    OP1AIndexEntry element_entry;
    if (element->TakeIndexEntry(mDuration, &element_entry) && !element_entry.IsDefault()) {
      // An edit unit has a single index entry, so elements that fill one in must not contradict
      // each other. Default entries are skipped, as they would overwrite a real one.
      KIV_CHECK(entry.IsCompatible(element_entry));
      entry = element_entry;
    }
  }

  mSliceOffsets.clear();
  uint32_t offset = 0;
  for (size_t i = 0; i < mIndexElements.size(); i++) {
    // Sizes of 100, 5000 and 2000 in slices 0, 0 and 1 store one offset, 5100. Slice 0 starts at
    // the edit unit itself and needs none, so the number of offsets equals mSliceCount.
    if (i > 0 && mIndexElements[i]->slice_offset != mIndexElements[i - 1]->slice_offset)
      mSliceOffsets.push_back(offset);
    offset += element_sizes[i];
  }

  // The list is empty after a write has taken its segments away. The new segment starts at
  // mDuration, so positions run on without a gap.
  if (mIndexSegments.empty() || mIndexSegments.back()->RequireNewSegment(can_start_partition))
    mIndexSegments.push_back(CreateSegment(mDuration, false));
  mIndexSegments.back()->AddIndexEntry(&entry, mStreamOffset, mSliceOffsets);
}

bool OP1AIndexTable::CanStartPartition() const {
  if (mIsCBE) return true;
  for (const OP1AIndexTableElement *element : mIndexElements) {
    // One element that cannot start a partition at this edit unit is enough to rule it out.
    if (!element->CanStartPartition(mDuration)) return false;
  }
  return true;
}

bool OP1AIndexTable::RequireUpdatesAtPos(int64_t position) const {
  for (const OP1AIndexTableElement *element : mIndexElements) {
    if (element->RequireUpdatesAtPos(position)) return true;
  }
  return false;
}

bool OP1AIndexTable::RequireUpdatesAtEnd(int64_t end_offset) const {
  for (const OP1AIndexTableElement *element : mIndexElements) {
    if (element->RequireUpdatesAtEnd(end_offset)) return true;
  }
  return false;
}

bool OP1AIndexTable::RequireUpdatesAtEnd(uint32_t track_index, int64_t end_offset) const {
  return GetElement(track_index)->RequireUpdatesAtEnd(end_offset);
}

void OP1AIndexTable::IgnoreRequiredUpdates() {
  for (OP1AIndexTableElement *element : mIndexElements) element->IgnoreRequiredUpdates();
}

void OP1AIndexTable::IgnoreRequiredUpdates(uint32_t track_index) { GetElement(track_index)->IgnoreRequiredUpdates(); }

void OP1AIndexTable::GetCBEEditUnitSize(uint32_t *first_edit_unit_size, uint32_t *non_first_edit_unit_size) const {
  KIV_ASSERT(mIsCBE);
  // Before PrepareWrite there is no segment and both sizes are 0. They can differ only while the
  // separate first segment exists.
  KIV_ASSERT(mIndexSegments.size() <= 1);
  *non_first_edit_unit_size = mIndexSegments.empty() ? 0 : mIndexSegments[0]->GetSegment()->getEditUnitByteCount();
  if (mAVCIFirstIndexSegment)
    *first_edit_unit_size = mAVCIFirstIndexSegment->GetSegment()->getEditUnitByteCount();
  else
    *first_edit_unit_size = *non_first_edit_unit_size;
}

bool OP1AIndexTable::HaveSegments() const {
  if (mIsCBE) return true;
  // PrepareWrite leaves a first segment without entries, hence the test of its duration.
  return !mIndexSegments.empty() && mIndexSegments[0]->GetDuration() > 0;
}

bool OP1AIndexTable::HaveFooterSegments() const {
  // A CBE table belongs in the footer if it has not been written before or is to be repeated. A
  // VBE table belongs there if entries are left over or earlier segments are to be repeated.
  if (mIsCBE) return mDuration > 0 && (!mHaveWrittenSegments || mRepeatIndexTable);
  if (!mIndexSegments.empty() && mIndexSegments[0]->GetDuration() > 0) return true;
  return !mRepeatIndexSegments.empty() && mRepeatIndexTable;
}

void OP1AIndexTable::WriteSegments(klvobj::File *mxf_file, klvobj::Partition *partition, bool final_duration) {
  // Even a table written ahead of its essence needs one indexed edit unit, which supplies the byte
  // count and delta entries.
  KIV_ASSERT(mDuration > 0);

  partition->markIndexStart(mxf_file);
  if (mIsCBE)
    WriteCBESegments(mxf_file, partition, final_duration);
  else
    WriteVBESegments(mxf_file, partition);
  partition->markIndexEnd(mxf_file);
  mHaveWrittenSegments = true;

  // The CBE segment stays, to be written again with a later duration.
  if (mIsCBE) return;
  // Written VBE segments are deleted unless they are to be repeated. In that case the pointers
  // move to the other list and wait for the footer, after which both lists are freed.
  if (partition->isFooter() || !mRepeatIndexTable) {
    delete_segments(&mIndexSegments);
    if (partition->isFooter()) delete_segments(&mRepeatIndexSegments);
  } else {
    mRepeatIndexSegments.insert(mRepeatIndexSegments.end(), mIndexSegments.begin(), mIndexSegments.end());
    mIndexSegments.clear();
  }
}

void OP1AIndexTable::WriteCBESegments(klvobj::File *mxf_file, klvobj::Partition *partition, bool final_duration) {
  if (mAVCIFirstIndexSegment) {
    // clang-format off
    KIV_CHECK(mxf_write_index_table_segment(mxf_file->getCFile(), mAVCIFirstIndexSegment->GetSegment()->getCIndexTableSegment()));
    // clang-format on
    if (mDuration < 2) {
      partition->fillToKag(mxf_file);
      return;
    }
  }

  klvobj::IndexTableSegment *segment = mIndexSegments[0]->GetSegment();
  // Kept and put back after the write, as later edit units are counted on from it.
  int64_t duration = segment->getIndexDuration();
  if (mInputDuration >= 0) {
    KIV_ASSERT(mInputDuration >= mDuration);
    // With an input duration of 100 and a separate first segment, that one covers edit unit 0 and
    // the main segment the 99 from position 1.
    segment->setIndexDuration(mAVCIFirstIndexSegment ? mInputDuration - 1 : mInputDuration);
  } else if (!final_duration) {
    // written ahead of the essence: the real duration follows in a later partition
    segment->setIndexDuration(0);
  }
  // clang-format off
  KIV_CHECK(mxf_write_index_table_segment(mxf_file->getCFile(), mIndexSegments[0]->GetSegment()->getCIndexTableSegment()));
  // clang-format on
  segment->setIndexDuration(duration);

  partition->fillToKag(mxf_file);
}

void OP1AIndexTable::WriteVBESegments(klvobj::File *mxf_file, klvobj::Partition *partition) {
  KIV_ASSERT(mInputDuration < 0);

  // The repeated segments are older than those still pending, so writing them first keeps the
  // footer's index in position order.
  if (partition->isFooter() && mRepeatIndexTable) {
    for (OP1AIndexTableSegment *segment : mRepeatIndexSegments) WriteVBESegment(mxf_file, partition, segment);
  }
  for (OP1AIndexTableSegment *segment : mIndexSegments) WriteVBESegment(mxf_file, partition, segment);
}

void OP1AIndexTable::WriteVBESegment(klvobj::File *mxf_file, klvobj::Partition *partition,
                                     OP1AIndexTableSegment *segment) {
  segment->WriteVBE(mxf_file, mDeltaEntries, mSliceCount);
  partition->fillToKag(mxf_file);
}
