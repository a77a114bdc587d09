/*
 * Gathers picture, sound and data samples into one content package per frame and writes the
 * packages in order, each as a system item followed by its elements. Tracks are first registered
 * as elements with the manager, which owns them; PrepareWrite then sorts them and must come before
 * the first samples. Each track fills its own place in a queue of packages, so tracks may run
 * ahead of one another. The front package can go out once all its parts are there and the sound
 * sequence offset is settled, and its sizes enter the index table just before it is written.
 */
#include "src/rdd9_mxf/RDD9ContentPackage.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_item_values.h"
#include "objects/File.h"
#include "src/common/KIVException.h"
#include "src/common/MXFCoding.h"
#include "src/common/RateAndPosition.h"
#include "src/rdd9_mxf/RDD9IndexTable.h"
#include "src/writer_helper/ContentPackageHelper.h"
#include "src/writer_helper/WriterConstants.h"

using namespace kiv;

namespace {

const uint8_t LLEN = 4;
// Key and 4-byte length of an element, and the same again for the smallest fill item.
const uint32_t KL_SIZE = 16 + LLEN;

// The element types' names in the words of a failed write, in element type order.
const char *const ELEMENT_TYPE_NAMES[] = {"picture", "sound", "data"};

}  // namespace

// The sequence starts as a single entry of 1. Picture and data elements keep it, so a data element
// accepts only a count of 1 per frame.
RDD9ContentPackageElement::RDD9ContentPackageElement(uint32_t track_index_, mxfUL element_key_,
                                                     ElementType element_type_)
    : track_index(track_index_),
      element_key(element_key_),
      element_type(element_type_),
      sample_sequence(1, 1),
      sample_size(0),
      fixed_element_size(0),
      first_sample_sequence_offset(0),
      offset_set(false) {}

uint32_t RDD9ContentPackageElement::GetKAGAlignedSize(uint32_t size) {
  return (uint32_t)get_kag_aligned_size(size, KAG_SIZE, LLEN);
}

// A result of 0 means that the count is not known beforehand and the first write decides it: for
// data, and for sound until the offset is set. With the sequence 1602, 1601, 1602, 1601, 1602 and
// offset 2, position 4 gives entry (4 + 2) % 5 = 1, so 1601 samples.
uint32_t RDD9ContentPackageElement::GetNumSamples(int64_t position) const {
  if (element_type == PICTURE_ELEMENT) return 1;
  if (element_type == SOUND_ELEMENT && offset_set)
    return sample_sequence[(size_t)((position + first_sample_sequence_offset) % (int64_t)sample_sequence.size())];
  return 0;
}

bool RDD9ContentPackageElement::CheckValidSampleCount(uint32_t count) const {
  return std::find(sample_sequence.begin(), sample_sequence.end(), count) != sample_sequence.end();
}

// A fixed slot wins over the data size, which keeps the element equally long in every frame.
// Without one, the size follows the data plus its key and length, rounded up to the grid.
uint32_t RDD9ContentPackageElement::GetElementSize(uint32_t data_size) const {
  if (fixed_element_size) return fixed_element_size;
  return GetKAGAlignedSize(data_size + KL_SIZE);
}

void RDD9ContentPackageElement::SetSoundSequenceOffset(uint8_t offset) {
  first_sample_sequence_offset = offset;
  offset_set = true;
}

void RDD9ContentPackageElement::Write(klvobj::File *mxf_file, const uint8_t *data, uint32_t size,
                                      int64_t position) const {
  write_content_package_element(mxf_file, &element_key, LLEN, data, size, GetElementSize(size),
                                ELEMENT_TYPE_NAMES[element_type], position);
}

RDD9ContentPackageElementData::RDD9ContentPackageElementData(RDD9ContentPackageElement *element, int64_t position)
    : mElement(element), mNumSamples(0), mNumSamplesWritten(0) {
  Reset(position);
}

// Takes the expected count from the element as it stands now, so a sound offset settled later does
// not change a count already fetched here.
void RDD9ContentPackageElementData::Reset(int64_t position) {
  mData.SetSize(0);
  mNumSamples = mElement->GetNumSamples(position);
  mNumSamplesWritten = 0;
}

// Takes as many samples as the frame still needs and returns that number; the caller must bring
// the rest to the next package. With 1602 expected and 1000 written, an offer of 1000 takes 602.
// num_samples must not be 0, as it is a divisor.
uint32_t RDD9ContentPackageElementData::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_ASSERT(size % num_samples == 0);
  uint32_t sample_size = size / num_samples;

  // With no expected count, the first write fixes it and must match an entry of the sequence, so
  // that write has to bring the whole frame at once.
  if (mNumSamples == 0) {
    if (!mElement->CheckValidSampleCount(num_samples))
      KIV_THROW("Invalid sound sample count %u for sample sequence", num_samples);
    mNumSamples = num_samples;
  }
  // Writing to an element that is already full is a caller error; the manager picks a package
  // where the track is still incomplete.
  KIV_ASSERT(mNumSamples > mNumSamplesWritten);

  uint32_t num_taken = std::min(mNumSamples - mNumSamplesWritten, num_samples);
  uint64_t new_size = (uint64_t)mData.GetSize() + (uint64_t)num_taken * sample_size;
  // A frame beyond the fixed slot would shift every later element and stream offset.
  if (mElement->fixed_element_size && new_size + KL_SIZE > mElement->fixed_element_size) {
    KIV_THROW("Element data size %" PRIu64 " exceeds the space of %u bytes of the fixed element size %u", new_size,
              mElement->fixed_element_size - KL_SIZE, mElement->fixed_element_size);
  }
  mData.Append(data, num_taken * sample_size);
  mNumSamplesWritten += num_taken;
  return num_taken;
}

// Elements are stored in the order given, which is also the order of writing. The element data
// objects belong to the package and the map only points to them; the elements themselves stay with
// the manager.
RDD9ContentPackage::RDD9ContentPackage(klvobj::File *mxf_file, RDD9IndexTable *index_table,
                                       bool have_input_user_timecode, const SystemItemWriter &system_item,
                                       const std::vector<RDD9ContentPackageElement *> &elements, int64_t position)
    : mMXFFile(mxf_file),
      mIndexTable(index_table),
      mHaveInputUserTimecode(have_input_user_timecode),
      mSystemItem(system_item),
      mPosition(position),
      mUserTimecodeSet(false),
      mHaveUpdatedIndexTable(false) {
  for (RDD9ContentPackageElement *element : elements) {
    RDD9ContentPackageElementData *element_data = new RDD9ContentPackageElementData(element, position);
    mElementData.push_back(element_data);
    mElementTrackIndexMap[element->track_index] = element_data;
  }
}

RDD9ContentPackage::~RDD9ContentPackage() {
  for (RDD9ContentPackageElementData *element_data : mElementData) delete element_data;
}

uint32_t RDD9ContentPackage::WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size,
                                          uint32_t num_samples) {
  auto result = mElementTrackIndexMap.find(track_index);
  KIV_ASSERT(result != mElementTrackIndexMap.end());
  return result->second->WriteSamples(data, size, num_samples);
}

// When user timecodes come from the input, the package also waits for its timecode, even if all
// the samples are there.
bool RDD9ContentPackage::IsComplete() const {
  if (mHaveInputUserTimecode && !mUserTimecodeSet) return false;
  for (const RDD9ContentPackageElementData *element_data : mElementData) {
    if (!element_data->IsComplete()) return false;
  }
  return true;
}

bool RDD9ContentPackage::IsComplete(uint32_t track_index) const {
  auto result = mElementTrackIndexMap.find(track_index);
  KIV_ASSERT(result != mElementTrackIndexMap.end());
  return result->second->IsComplete();
}

void RDD9ContentPackage::WriteUserTimecode(Timecode user_timecode) {
  mUserTimecode = user_timecode;
  mUserTimecodeSet = true;
}

// The smallest count among the sound elements, so a track that lags behind is not overlooked; 0
// without sound.
uint32_t RDD9ContentPackage::GetSoundSampleCount() const {
  uint32_t count = 0;
  bool have_sound = false;
  for (const RDD9ContentPackageElementData *element_data : mElementData) {
    if (element_data->GetElement()->element_type != RDD9ContentPackageElement::SOUND_ELEMENT) continue;
    // The flag lets the first sound element set the count, since nothing could be below the
    // initial 0.
    if (!have_sound || element_data->GetNumSamplesWritten() < count) count = element_data->GetNumSamplesWritten();
    have_sound = true;
  }
  return count;
}

// Enters the package's total size and element sizes in the index once per frame; repeated calls do
// nothing until Reset.
void RDD9ContentPackage::UpdateIndexTable() {
  if (mHaveUpdatedIndexTable) return;

  uint64_t size = list_content_package_sizes(
      mSystemItem.GetItemSize(), mElementData,
      [](const RDD9ContentPackageElementData &element_data) { return element_data.GetElementSize(); }, &mElementSizes);
  mIndexTable->UpdateIndex((uint32_t)size, mElementSizes);
  mHaveUpdatedIndexTable = true;
}

// UpdateIndexTable must have run for this frame, so that no package is written without its index
// entry.
void RDD9ContentPackage::Write() {
  KIV_ASSERT(mHaveUpdatedIndexTable);
  WriteSystemItem();
  for (const RDD9ContentPackageElementData *element_data : mElementData) element_data->Write(mMXFFile, mPosition);
}

// Readies the package for another frame while keeping its element data objects. Both flags must
// drop, or the new frame would pass with the old timecode and get no index entry.
void RDD9ContentPackage::Reset(int64_t position) {
  mPosition = position;
  for (RDD9ContentPackageElementData *element_data : mElementData) element_data->Reset(position);
  mUserTimecodeSet = false;
  mHaveUpdatedIndexTable = false;
}

void RDD9ContentPackage::WriteSystemItem() {
  mSystemItem.Write(mMXFFile, mPosition, mHaveInputUserTimecode ? &mUserTimecode : nullptr);
}

RDD9ContentPackageManager::RDD9ContentPackageManager(klvobj::File *mxf_file, RDD9IndexTable *index_table,
                                                     mxfRational frame_rate)
    : mMXFFile(mxf_file),
      mIndexTable(index_table),
      mHaveInputUserTimecode(false),
      mSystemItem(frame_rate),
      mSoundSequenceOffsetSet(false),
      mSoundSequenceOffset(0) {
  // The system item uses the same grid and length size as the elements that follow it.
  mSystemItem.SetKAG(KAG_SIZE, LLEN);
}

RDD9ContentPackageManager::~RDD9ContentPackageManager() {
  for (RDD9ContentPackageElement *element : mElements) delete element;
}

void RDD9ContentPackageManager::SetStartTimecode(Timecode start_timecode) {
  mSystemItem.SetStartTimecode(SystemItemWriter::StartTimecodeAtRate(start_timecode, mSystemItem.GetFrameRate()));
}

// Repeating the same offset is accepted, a different one fails. The value is only recorded here
// and PrepareWrite hands it to the elements, so it has to be set before that.
void RDD9ContentPackageManager::SetSoundSequenceOffset(uint8_t offset) {
  KIV_CHECK(!mSoundSequenceOffsetSet || offset == mSoundSequenceOffset);
  mSoundSequenceOffset = offset;
  mSoundSequenceOffsetSet = true;
}

// Takes ownership of the element. The list gives the writing order and the map finds an element by
// track index, so a track index must be used only once.
void RDD9ContentPackageManager::AddElement(RDD9ContentPackageElement *element) {
  mElements.push_back(element);
  mElementTrackIndexMap[element->track_index] = element;
}

RDD9ContentPackageElement *RDD9ContentPackageManager::GetElement(uint32_t track_index) const {
  auto result = mElementTrackIndexMap.find(track_index);
  KIV_ASSERT(result != mElementTrackIndexMap.end());
  return result->second;
}

uint32_t RDD9ContentPackageManager::GetFixedElementSize(uint32_t track_index) const {
  return GetElement(track_index)->fixed_element_size;
}

// No fixed size is set, so the picture element's size follows each frame's data.
void RDD9ContentPackageManager::RegisterPictureTrackElement(uint32_t track_index, mxfUL element_key) {
  AddElement(new RDD9ContentPackageElement(track_index, element_key, RDD9ContentPackageElement::PICTURE_ELEMENT));
  mSystemItem.AddItemBits(SystemItemWriter::PICTURE_ITEM_BIT);
}

// Reserves a slot for the longest frame of the sequence, so that shorter frames take the same
// space. With 3-byte samples and at most 1602 per frame, the slot must hold 1602 * 3 + 20 = 4826
// bytes before rounding up to the grid.
void RDD9ContentPackageManager::RegisterSoundTrackElement(uint32_t track_index, mxfUL element_key,
                                                          const std::vector<uint32_t> &sample_sequence,
                                                          uint32_t sample_size) {
  KIV_CHECK(!sample_sequence.empty());
  RDD9ContentPackageElement *element =
      new RDD9ContentPackageElement(track_index, element_key, RDD9ContentPackageElement::SOUND_ELEMENT);
  element->sample_sequence = sample_sequence;
  element->sample_size = sample_size;

  uint32_t max_count = *std::max_element(sample_sequence.begin(), sample_sequence.end());
  uint32_t min_count = *std::min_element(sample_sequence.begin(), sample_sequence.end());
  uint32_t max_size = sample_size * max_count + KL_SIZE;
  // The largest element must not fill the slot exactly when smaller ones need room for a fill item.
  if (min_count != max_count && max_size % KAG_SIZE == 0)
    element->fixed_element_size = RDD9ContentPackageElement::GetKAGAlignedSize(max_size + KL_SIZE);
  else
    element->fixed_element_size = RDD9ContentPackageElement::GetKAGAlignedSize(max_size);

  AddElement(element);
  mSystemItem.AddItemBits(SystemItemWriter::SOUND_ITEM_BIT);
}

// A constant size takes precedence over a maximum; with both 0 the element's size follows each
// frame's data.
void RDD9ContentPackageManager::RegisterDataTrackElement(uint32_t track_index, mxfUL element_key,
                                                         uint32_t constant_data_size, uint32_t max_data_size) {
  RDD9ContentPackageElement *element =
      new RDD9ContentPackageElement(track_index, element_key, RDD9ContentPackageElement::DATA_ELEMENT);
  if (constant_data_size) {
    element->fixed_element_size = RDD9ContentPackageElement::GetKAGAlignedSize(constant_data_size + KL_SIZE);
  } else if (max_data_size) {
    // If the largest data ended exactly on the grid, slightly smaller data would leave a gap too
    // short for a fill item. On a 512-byte grid, for example, a maximum of 492 gives exactly 512,
    // and 480 bytes of data would leave only 12 where 20 are needed; the added KL_SIZE moves the
    // slot to the next step.
    if ((max_data_size + KL_SIZE) % KAG_SIZE == 0)
      element->fixed_element_size = RDD9ContentPackageElement::GetKAGAlignedSize(max_data_size + 2 * KL_SIZE);
    else
      element->fixed_element_size = RDD9ContentPackageElement::GetKAGAlignedSize(max_data_size + KL_SIZE);
  }
  AddElement(element);
  mSystemItem.AddItemBits(SystemItemWriter::DATA_ITEM_BIT);
}

// Call it after all tracks are registered and before any samples, since a package copies the
// element order when it is created.
void RDD9ContentPackageManager::PrepareWrite() {
  sort_by_element_type(&mElements);

  const RDD9ContentPackageElement *first_sound =
      get_common_sound_element(mElements, RDD9ContentPackageElement::SOUND_ELEMENT);
  bool have_sound = first_sound != nullptr;
  if (have_sound) mSoundSampleSequence = first_sound->sample_sequence;

  // A one-entry sequence leaves no offset to find. A given offset beyond the sequence wraps round:
  // 7 with five entries becomes 2.
  if (mSoundSampleSequence.size() == 1)
    mSoundSequenceOffsetSet = true;
  else if (mSoundSequenceOffsetSet && mSoundSequenceOffset >= mSoundSampleSequence.size() &&
           !mSoundSampleSequence.empty())
    mSoundSequenceOffset = (uint8_t)(mSoundSequenceOffset % mSoundSampleSequence.size());
  // Without sound there is nothing to settle, and the flag must still be set or HaveContentPackage
  // would hold back every package.
  if (!have_sound) mSoundSequenceOffsetSet = true;

  // An offset still open at this point reaches the elements later, through
  // CalcSoundSequenceOffset.
  if (mSoundSequenceOffsetSet) {
    for (RDD9ContentPackageElement *element : mElements) element->SetSoundSequenceOffset(mSoundSequenceOffset);
  }

  mIndexTable->RegisterSystemItem();
}

// Finds the first package that still needs samples of this track. Each track has its own place in
// the queue, so a fast one can be several packages ahead.
size_t RDD9ContentPackageManager::GetCurrentContentPackage(uint32_t track_index) const {
  return mContentPackages.FindFirstNot(
      [track_index](const RDD9ContentPackage &content_package) { return content_package.IsComplete(track_index); });
}

// Spreads the samples over as many packages as they need, creating new ones on the way. Sound uses
// its registered sample size; for the other elements the size is divided by the count, so a
// picture frame is one sample of the full size.
uint32_t RDD9ContentPackageManager::WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size,
                                                 uint32_t num_samples) {
  KIV_ASSERT(data && size && num_samples);
  RDD9ContentPackageElement *element = GetElement(track_index);

  size_t index = GetCurrentContentPackage(track_index);
  // 64-bit, so that the check cannot wrap
  uint64_t sample_size = element->sample_size ? element->sample_size : size / num_samples;
  KIV_CHECK(size >= sample_size * num_samples);

  mContentPackages.SpreadSamples(
      index, num_samples, true, [this] { CreateContentPackage(); },
      [&](RDD9ContentPackage &content_package, uint32_t num_done, uint32_t num_remaining) {
        // The data pointer moves on by the samples already placed, and the package returns how
        // many of the remaining ones it took.
        return content_package.WriteSamples(track_index, data + num_done * sample_size,
                                            (uint32_t)(num_remaining * sample_size), num_remaining);
      });
  return num_samples;
}

// Goes to the first package still without a timecode. A timecode creates no package itself, so the
// frame's package must exist already.
void RDD9ContentPackageManager::WriteUserTimecode(Timecode user_timecode) {
  if (!mHaveInputUserTimecode) return;
  size_t index = mContentPackages.FindFirstNot(
      [](const RDD9ContentPackage &content_package) { return content_package.HaveUserTimecode(); });
  if (index < mContentPackages.size()) mContentPackages[index]->WriteUserTimecode(user_timecode);
}

// Tries to settle the offset before the package is built, because the new package asks its
// elements for their sample counts at once.
void RDD9ContentPackageManager::CreateContentPackage() {
  if (!mSoundSequenceOffsetSet) CalcSoundSequenceOffset(false);

  mContentPackages.Create([this](int64_t position) {
    return new RDD9ContentPackage(mMXFFile, mIndexTable, mHaveInputUserTimecode, mSystemItem, mElements, position);
  });
}

// Compares the sample counts of the queued packages with the sequence to find where in it the
// first frame lies. If that is not settled yet, nothing changes and a later call tries again.
void RDD9ContentPackageManager::CalcSoundSequenceOffset(bool final) {
  // a package without sound elements counts no samples
  auto count = [](const RDD9ContentPackage &content_package) { return content_package.GetSoundSampleCount(); };
  size_t offset = 0;
  if (settle_sound_sequence_offset(mContentPackages, count, mSoundSampleSequence, final,
                                   "Invalid sound sample sequence", &offset)) {
    mSoundSequenceOffset = (uint8_t)offset;
    mSoundSequenceOffsetSet = true;
    for (RDD9ContentPackageElement *element : mElements) element->SetSoundSequenceOffset(mSoundSequenceOffset);
  }
}

// A complete front package is held back while the offset is open. At the end of the input, pass
// flush so that the offset is settled from the packages there are.
bool RDD9ContentPackageManager::HaveContentPackage(bool flush) {
  if (flush && !mSoundSequenceOffsetSet) CalcSoundSequenceOffset(true);
  if (mContentPackages.empty() || !mContentPackages.front()->IsComplete()) return false;
  return mSoundSequenceOffsetSet;
}

// Needs a package that HaveContentPackage has reported; after the last samples, call that with
// flush first, as the check here does not settle the offset. The index entry must come before the
// write, which asserts it.
void RDD9ContentPackageManager::WriteNextContentPackage() {
  KIV_ASSERT(HaveContentPackage(false));
  RDD9ContentPackage *content_package = mContentPackages.front();
  content_package->UpdateIndexTable();
  content_package->Write();
  mContentPackages.PopWrittenFront();
}
