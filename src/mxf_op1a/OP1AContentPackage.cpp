/*
 * Gathers the samples of all tracks into content packages and writes the packages in order. Tracks
 * are registered with the manager first, and PrepareWrite then fixes the element order. Samples go
 * to the first package that still lacks data for their track, so one track may run ahead of
 * another. With frame wrapping a package covers one edit unit and leaves the queue once written;
 * with clip wrapping a single package stays and its one element keeps growing until CompleteWrite.
 * Packages hold a data buffer per element but share the element descriptions, which the manager
 * owns.
 */
#include "src/mxf_op1a/OP1AContentPackage.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "src/common/KIVException.h"
#include "src/common/MXFCoding.h"
#include "src/common/RateAndPosition.h"
#include "mxf/mxf_file.h"
#include "mxf/mxf_item_values.h"
#include "mxf/mxf_labels_and_keys.h"
#include "src/mxf_op1a/OP1AIndexTable.h"
#include "src/writer_helper/ContentPackageHelper.h"
#include "objects/File.h"

using namespace kiv;

namespace {

// The system metadata bitmap bit of each element type, in element type order.
const uint8_t ELEMENT_TYPE_BITS[] = {SystemItemWriter::DATA_ITEM_BIT, SystemItemWriter::PICTURE_ITEM_BIT,
                                     SystemItemWriter::SOUND_ITEM_BIT};

const uint8_t ESSENCE_ELEMENT_LLEN = 4;

// The element types' names in the words of a failed write, in element type order.
const char *const ELEMENT_TYPE_NAMES[] = {"data", "picture", "sound"};

}  // namespace

// A fixed_element_size of 0 means that the size follows each package's own data. The Set functions
// below replace it where the size can be known ahead.
OP1AContentPackageElement::OP1AContentPackageElement(uint32_t track_index_, ElementType element_type_,
                                                     mxfUL element_key_, uint32_t kag_size_, uint8_t min_llen_)
    : track_index(track_index_),
      element_type(element_type_),
      element_key(element_key_),
      kag_size(kag_size_),
      min_llen(min_llen_),
      essence_llen(ESSENCE_ELEMENT_LLEN),
      is_cbe(true),
      is_frame_wrapped(true),
      fixed_element_size(0),
      sample_size(0),
      first_sample_size(0),
      nonfirst_sample_size(0) {}

// A frame of 16 MiB or more (lossless JPEG 2000 or JPEG XS) does not fit a 4-byte length field; it
// gets the field its value needs, and every size of the element is counted with that field.
uint8_t OP1AContentPackageElement::GetLLen(uint64_t len) const {
  uint8_t llen = mxf_get_llen(nullptr, len);
  return llen > essence_llen ? llen : essence_llen;
}

// Gives the size of key, length, value and fill together. With a 16-byte key, a 4-byte length and
// a KAG of 512, a value of 100000 bytes makes 100020, which is aligned to 100352. The sum is held
// in 64 bits and checked so that the final cast cannot cut it.
uint32_t OP1AContentPackageElement::GetAlignedKLVSize(uint64_t len) const {
  uint64_t klv_size = mxfKey_extlen + GetLLen(len) + len;
  KIV_CHECK(klv_size <= UINT32_MAX);
  int64_t aligned_size = GetKAGAlignedSize((int64_t)klv_size);
  KIV_CHECK(aligned_size <= UINT32_MAX);
  return (uint32_t)aligned_size;
}

void OP1AContentPackageElement::SetConstantEssenceLen(uint32_t len) { fixed_element_size = GetAlignedKLVSize(len); }

void OP1AContentPackageElement::SetMaxEssenceLen(uint32_t len) {
  fixed_element_size = GetAlignedKLVSize(len);
  // a shorter value must always leave room for a fill item
  if (fixed_element_size == mxfKey_extlen + GetLLen(len) + len) {
    // With a KAG of 512 and 4-byte lengths, a maximum of 492 bytes fills 16 + 4 + 492 = 512
    // exactly. A value of 490 bytes would then leave 2 bytes, too few for the key and length of a
    // fill item, so the size moves up to the next step that has room, 1024.
    int64_t aligned_size = GetKAGAlignedSize((int64_t)fixed_element_size + mxfKey_extlen + min_llen);
    KIV_CHECK(aligned_size <= UINT32_MAX);
    fixed_element_size = (uint32_t)aligned_size;
  }
}

void OP1AContentPackageElement::SetSampleSequence(const std::vector<uint32_t> &sequence, uint32_t sample_size_) {
  sample_sequence = sequence;
  sample_size = sample_size_;

  if (sequence.empty()) {
    fixed_element_size = GetAlignedKLVSize(0);
    return;
  }
  uint32_t max_samples = *std::max_element(sequence.begin(), sequence.end());
  uint64_t max_len = (uint64_t)max_samples * sample_size;
  KIV_CHECK(max_len <= UINT32_MAX);
  // If every entry equals the maximum, all packages have the same size and need no spare room. For
  // 1602, 1601, 1602, 1601, 1602 only 3 of 5 entries match, so the element is sized for 1602
  // samples with room for fill after the shorter ones.
  if (std::count(sequence.begin(), sequence.end(), max_samples) == (std::ptrdiff_t)sequence.size())
    SetConstantEssenceLen((uint32_t)max_len);
  else
    SetMaxEssenceLen((uint32_t)max_len);
}

int64_t OP1AContentPackageElement::GetKAGAlignedSize(int64_t size) const {
  return get_kag_aligned_size(size, kag_size, min_llen);
}

uint32_t OP1AContentPackageElement::GetKAGFillSize(int64_t size) const {
  return get_kag_fill_size(size, kag_size, min_llen);
}

uint32_t OP1AContentPackageElement::GetNumSamples(int64_t position) const {
  // A clip-wrapped element has no target count; IsReady goes by its buffered bytes.
  if (!is_frame_wrapped) return 0;
  if (sample_sequence.empty()) return 1;
  // The sequence repeats over the edit units: with 5 entries, position 7 uses entry 7 % 5 = 2, the
  // third.
  return sample_sequence[(size_t)(position % (int64_t)sample_sequence.size())];
}

void OP1AContentPackageElement::WriteKL(klvobj::File *mxf_file, uint64_t len) const {
  mxf_file->writeFixedKL(&element_key, GetLLen(len), len);
}

void OP1AContentPackageElement::WriteFill(klvobj::File *mxf_file, uint64_t len) const {
  // Based on the same GetLLen as WriteKL, so the fill matches the length field that is really
  // written.
  uint32_t fill_size = GetKAGFillSize((int64_t)(mxfKey_extlen + GetLLen(len) + len));
  if (fill_size > 0) mxf_file->writeFill(fill_size);
}

OP1AContentPackageElementData::OP1AContentPackageElementData(klvobj::File *mxf_file, OP1AIndexTable *index_table,
                                                             OP1AContentPackageElement *element, int64_t position)
    : mMXFFile(mxf_file),
      mIndexTable(index_table),
      mElement(element),
      mNumSamples(element->GetNumSamples(position)),
      mNumSamplesWritten(0),
      mTotalWriteSize(0),
      mElementFilePosition(0) {}

// The length field of a clip-wrapped element is written before its size is known, so every block
// is checked against it before any byte of the block is written.
void OP1AContentPackageElementData::CheckClipWrappedSize(uint64_t size) const {
  // A 4-byte field has one byte for its own size and three for the value, so the limit is 16777215
  // bytes.
  if (mxf_get_llen(nullptr, size) > mElement->essence_llen) {
    KIV_THROW("Clip wrapped essence size %" PRIu64 " exceeds the %u byte KLV length field", size,
              (unsigned)mElement->essence_llen);
  }
}

// Returns how many samples were taken, so that the caller can offer the rest to the next package.
uint32_t OP1AContentPackageElementData::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  // Needs num_samples above zero, which the manager asserts before it gets here.
  KIV_ASSERT(size % num_samples == 0);

  if (!mElement->is_frame_wrapped) {
    // The total stays 0 until Write has put the buffered start of the clip into the file. Up to
    // then samples collect in memory, and afterwards they go straight to the file.
    if (mTotalWriteSize == 0) {
      CheckClipWrappedSize((uint64_t)mData.GetSize() + size);
      mData.Append(data, size);
      mNumSamplesWritten += num_samples;
    } else {
      uint32_t write_size = size;
      CheckClipWrappedSize((uint64_t)mTotalWriteSize + write_size);
      KIV_CHECK(mMXFFile->write(data, write_size) == write_size);
      mTotalWriteSize += write_size;
      // The package updates the index table just once, for the data buffered before Write, so each
      // later block has to report its own size and samples.
      mIndexTable->UpdateIndex(write_size, num_samples);
    }
    return num_samples;
  }

  // If 1602 samples are wanted, 1600 are present and 10 are offered, 2 are taken and 8 are left
  // for the next package.
  uint32_t num_taken = std::min(mNumSamples - mNumSamplesWritten, num_samples);
  mData.Append(data, size / num_samples * num_taken);
  mNumSamplesWritten += num_taken;
  return num_taken;
}

// The pieces together form exactly one sample, whatever their number. Unlike WriteSamples, nothing
// is handed back, so the caller must pick a package that still has room for it.
void OP1AContentPackageElementData::WriteSample(const CDataBuffer *data_array, uint32_t array_size) {
  uint32_t total_size = dba_get_total_size(data_array, array_size);

  if (!mElement->is_frame_wrapped && mTotalWriteSize > 0) {
    CheckClipWrappedSize((uint64_t)mTotalWriteSize + total_size);
    for (uint32_t i = 0; i < array_size; i++) {
      if (data_array[i].size == 0) continue;
      KIV_CHECK(mMXFFile->write(data_array[i].data, data_array[i].size) == data_array[i].size);
    }
    mTotalWriteSize += total_size;
    mIndexTable->UpdateIndex(total_size, 1);
    return;
  }

  if (!mElement->is_frame_wrapped) CheckClipWrappedSize((uint64_t)mData.GetSize() + total_size);
  // Room is made first because the pieces are copied directly into the buffer's free space; the
  // size is raised only after the copy.
  mData.Grow(total_size);
  if (total_size > 0) {
    dba_copy_data(mData.GetBytesAvailable(), mData.GetSizeAvailable(), data_array, array_size);
    mData.IncrementSize(total_size);
  }
  // A sample without bytes counts too, so an edit unit with no data for this element can still
  // become ready.
  mNumSamplesWritten++;
}

bool OP1AContentPackageElementData::IsReady() const {
  // Any buffered data is enough to start the clip. Write empties the buffer, so the element
  // reports not ready from then on.
  if (!mElement->is_frame_wrapped) return mData.GetSize() > 0;
  return mNumSamplesWritten >= mNumSamples;
}

uint32_t OP1AContentPackageElementData::GetWriteSize() const {
  // Only the value's bytes are counted here, without key, length or fill.
  if (!mElement->is_frame_wrapped) return mData.GetSize();

  uint64_t klv_size = mxfKey_extlen + mElement->GetLLen(mData.GetSize()) + (uint64_t)mData.GetSize();
  KIV_CHECK(klv_size <= UINT32_MAX);
  uint32_t element_size = (uint32_t)klv_size;
  uint32_t fixed_size = mElement->fixed_element_size;
  if (fixed_size == 0) {
    int64_t aligned_size = mElement->GetKAGAlignedSize(element_size);
    KIV_CHECK(aligned_size <= UINT32_MAX);
    return (uint32_t)aligned_size;
  }

  // Either the element fits exactly or the gap must hold a whole fill item. With a fixed size of
  // 1024 and a min_llen of 4, an element of 1000 bytes leaves 24 and is accepted, while one of
  // 1010 leaves 14, less than the 20 needed, and throws.
  if (element_size == fixed_size) return fixed_size;
  if (element_size > fixed_size)
    KIV_THROW("Essence KLV element size %u exceeds fixed size %u", element_size, fixed_size);
  if ((uint64_t)fixed_size < (uint64_t)element_size + mxfKey_extlen + mElement->min_llen) {
    KIV_THROW("Essence KLV element size %u does not allow insertion of KLV fill (min %u) for fixed size %u",
              element_size, (unsigned)(mxfKey_extlen + mElement->min_llen), fixed_size);
  }
  return fixed_size;
}

uint32_t OP1AContentPackageElementData::Write(int64_t position) {
  if (!mElement->is_frame_wrapped) {
    KIV_ASSERT(mTotalWriteSize == 0);
    // Remembered so that CompleteWrite can return to the key and length.
    mElementFilePosition = mMXFFile->tell();
    // the real length is written at completion
    mElement->WriteKL(mMXFFile, 0);
    uint32_t size = mData.GetSize();
    if (mMXFFile->write(mData.GetBytes(), size) != size) {
      KIV_THROW("Failed to write %u bytes of the clip-wrapped %s element at edit unit %lld%s", size,
                ELEMENT_TYPE_NAMES[mElement->element_type], (long long)position, failed_output_words().c_str());
    }
    // A total above 0 switches WriteSamples and WriteSample to writing directly, so the buffer is
    // not needed again for this clip.
    mTotalWriteSize += size;
    mData.Clear();
    return size;
  }

  uint32_t write_size = GetWriteSize();
  write_content_package_element(mMXFFile, &mElement->element_key, mElement->GetLLen(mData.GetSize()), mData.GetBytes(),
                                mData.GetSize(), write_size, ELEMENT_TYPE_NAMES[mElement->element_type], position);
  return write_size;
}

void OP1AContentPackageElementData::CompleteWrite() {
  // Frame-wrapped elements were finished in Write, and a clip that was never started has no length
  // to correct.
  if (mElement->is_frame_wrapped || mTotalWriteSize <= 0) return;

  // The fill belongs after the value, so it is written while the file position is still at the
  // end.
  mElement->WriteFill(mMXFFile, (uint64_t)mTotalWriteSize);
  int64_t end_position = mMXFFile->tell();
  mMXFFile->seek(mElementFilePosition, SEEK_SET);
  // Overwrites the placeholder key and length in place. CheckClipWrappedSize has kept the total
  // within essence_llen, so this length field takes as many bytes as the one written for 0 and the
  // value behind it stays intact.
  mElement->WriteKL(mMXFFile, (uint64_t)mTotalWriteSize);
  mMXFFile->seek(end_position, SEEK_SET);
}

void OP1AContentPackageElementData::Reset(int64_t position) {
  // the buffer keeps its allocation for the next package
  mData.SetSize(0);
  // Looked up again because the count may differ between edit units, such as 1602 at one position
  // and 1601 at the next.
  mNumSamples = mElement->GetNumSamples(position);
  mNumSamplesWritten = 0;
  mTotalWriteSize = 0;
  mElementFilePosition = 0;
}

OP1AContentPackage::OP1AContentPackage(klvobj::File *mxf_file, OP1AIndexTable *index_table, uint32_t kag_size,
                                       uint8_t min_llen, bool have_system_item, bool have_input_user_timecode,
                                       mxfRational frame_rate, uint8_t element_type_bits,
                                       const std::vector<OP1AContentPackageElement *> &elements, int64_t position,
                                       Timecode start_timecode, bool field_mark)
    : mMXFFile(mxf_file),
      mIndexTable(index_table),
      mFrameWrapped(elements.empty() || elements[0]->is_frame_wrapped),
      // only the system item carries a user timecode, so only a package with one waits for it
      mHaveInputUserTimecode(have_system_item && have_input_user_timecode),
      mPosition(position),
      mHaveUpdatedIndexTable(false),
      mUserTimecodeSet(false) {
  if (have_system_item) {
    mSystemItem.emplace(frame_rate);
    mSystemItem->SetKAG(kag_size, min_llen);
    mSystemItem->AddItemBits(element_type_bits);
    mSystemItem->SetStartTimecode(start_timecode);
    mSystemItem->SetFieldMark(field_mark);
  }
  for (OP1AContentPackageElement *element : elements) {
    OP1AContentPackageElementData *element_data =
        new OP1AContentPackageElementData(mxf_file, index_table, element, position);
    mElementData.push_back(element_data);
    // The map points to the same objects as the list; the destructor deletes them through the list
    // alone.
    mElementTrackIndexMap[element->track_index] = element_data;
  }
  // One place more than there are elements, for the system item.
  mElementSizes.reserve(mElementData.size() + 1);
}

OP1AContentPackage::~OP1AContentPackage() {
  for (OP1AContentPackageElementData *element_data : mElementData) delete element_data;
}

// Brings a used package back to the state of a new one at the given position, so its element
// buffers can serve again.
void OP1AContentPackage::Reset(int64_t position) {
  for (OP1AContentPackageElementData *element_data : mElementData) element_data->Reset(position);
  mPosition = position;
  mHaveUpdatedIndexTable = false;
  mUserTimecodeSet = false;
}

OP1AContentPackageElementData *OP1AContentPackage::GetElementData(uint32_t track_index) const {
  KIV_ASSERT(mElementTrackIndexMap.find(track_index) != mElementTrackIndexMap.end());
  return mElementTrackIndexMap.find(track_index)->second;
}

bool OP1AContentPackage::IsReady(uint32_t track_index) const {
  // The system item is ready once its user timecode has arrived, or straight away if none is
  // awaited. Any other index must belong to a registered element, or GetElementData asserts.
  if (track_index == SYSTEM_ITEM_TRACK_INDEX && mSystemItem) return mUserTimecodeSet || !mHaveInputUserTimecode;
  return GetElementData(track_index)->IsReady();
}

bool OP1AContentPackage::IsReady() const {
  if (mHaveInputUserTimecode && !mUserTimecodeSet) return false;
  for (const OP1AContentPackageElementData *element_data : mElementData) {
    if (!element_data->IsReady()) return false;
  }
  return true;
}

void OP1AContentPackage::WriteUserTimecode(Timecode timecode) {
  mUserTimecode = timecode;
  mUserTimecodeSet = true;
}

uint32_t OP1AContentPackage::WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size,
                                          uint32_t num_samples) {
  return GetElementData(track_index)->WriteSamples(data, size, num_samples);
}

void OP1AContentPackage::WriteSample(uint32_t track_index, const CDataBuffer *data_array, uint32_t array_size) {
  GetElementData(track_index)->WriteSample(data_array, array_size);
}

void OP1AContentPackage::UpdateIndexTable() {
  // The manager may ask for the update ahead of writing and asks again when it writes the package.
  // Without this flag the edit unit would be indexed twice.
  if (mHaveUpdatedIndexTable) return;

  if (mFrameWrapped) {
    uint64_t size = list_content_package_sizes(
        mSystemItem ? mSystemItem->GetItemSize() : 0, mElementData,
        [](const OP1AContentPackageElementData &element_data) { return element_data.GetWriteSize(); }, &mElementSizes);
    // the index counts edit units in 32 bits
    KIV_CHECK(size <= UINT32_MAX);
    mIndexTable->UpdateIndex((uint32_t)size, mElementSizes);
  } else {
    // A package without elements counts as frame wrapped, and PrepareWrite refuses a second
    // clip-wrapped element, so index 0 is the one element there is.
    mIndexTable->UpdateIndex(mElementData[0]->GetWriteSize(), mElementData[0]->GetNumSamplesWritten());
  }

  mHaveUpdatedIndexTable = true;
}

uint32_t OP1AContentPackage::Write() {
  // The index needs the sizes of the buffered data, and writing a clip-wrapped element clears its
  // buffer, so the update has to come first.
  KIV_ASSERT(mHaveUpdatedIndexTable);

  uint32_t size = 0;
  if (mSystemItem) {
    WriteSystemItem();
    size += mSystemItem->GetItemSize();
  }
  for (OP1AContentPackageElementData *element_data : mElementData) size += element_data->Write(mPosition);
  return size;
}

void OP1AContentPackage::CompleteWrite() {
  for (OP1AContentPackageElementData *element_data : mElementData) element_data->CompleteWrite();
}

void OP1AContentPackage::WriteSystemItem() {
  mSystemItem->Write(mMXFFile, mPosition, mHaveInputUserTimecode ? &mUserTimecode : nullptr);
}

OP1AContentPackageManager::OP1AContentPackageManager(klvobj::File *mxf_file, OP1AIndexTable *index_table,
                                                     mxfRational frame_rate, uint32_t kag_size, uint8_t min_llen)
    : mMXFFile(mxf_file),
      mIndexTable(index_table),
      mFrameRate(frame_rate),
      mKAGSize(kag_size),
      mMinLLen(min_llen),
      mFrameWrapped(true),
      mHaveSystemItem(false),
      mHaveInputUserTimecode(false),
      mElementTypeBits(0),
      mFieldMark(false) {
  // a fill item of up to a whole KAG must fit its length in min_llen bytes
  KIV_ASSERT(min_llen >= mxf_get_llen(0, kag_size + mxfKey_extlen + min_llen));
  mStartTimecode.SetInvalid();
}

OP1AContentPackageManager::~OP1AContentPackageManager() {
  for (OP1AContentPackageElement *element : mElements) delete element;
}

void OP1AContentPackageManager::SetStartTimecode(Timecode start_timecode) {
  mStartTimecode = SystemItemWriter::StartTimecodeAtRate(start_timecode, mFrameRate);
}

// Clip wrapping and a system item exclude each other, which this function and RegisterSystemItem
// check from both sides. It has to be called before tracks are registered, because CreateElement
// copies the setting into each element.
void OP1AContentPackageManager::SetClipWrapped(bool enable) {
  KIV_ASSERT(!enable || !mHaveSystemItem);
  mFrameWrapped = !enable;
}

void OP1AContentPackageManager::RegisterSystemItem() {
  KIV_ASSERT(mFrameWrapped);
  mHaveSystemItem = true;
}

// Common part of all registrations. mElements owns the new element and the map only finds it by
// track. The type's bit is collected for the system item, which announces the kinds of element
// present.
OP1AContentPackageElement *OP1AContentPackageManager::CreateElement(uint32_t track_index,
                                                                    OP1AContentPackageElement::ElementType element_type,
                                                                    mxfKey element_key, uint8_t essence_llen,
                                                                    bool is_cbe) {
  OP1AContentPackageElement *element =
      new OP1AContentPackageElement(track_index, element_type, element_key, mKAGSize, mMinLLen);
  element->essence_llen = essence_llen;
  element->is_cbe = is_cbe;
  element->is_frame_wrapped = mFrameWrapped;
  mElements.push_back(element);
  mElementTrackIndexMap[track_index] = element;
  mElementTypeBits |= ELEMENT_TYPE_BITS[element_type];
  return element;
}

void OP1AContentPackageManager::RegisterPictureTrackElement(uint32_t track_index, mxfKey element_key, bool is_cbe) {
  // Without an explicit size, the picture's length field takes mMinLLen bytes.
  RegisterPictureTrackElement(track_index, element_key, is_cbe, mMinLLen);
}

void OP1AContentPackageManager::RegisterPictureTrackElement(uint32_t track_index, mxfKey element_key, bool is_cbe,
                                                            uint8_t essence_llen) {
  KIV_ASSERT(mFrameWrapped);
  CreateElement(track_index, OP1AContentPackageElement::PICTURE_ELEMENT, element_key, essence_llen, is_cbe);
}

void OP1AContentPackageManager::RegisterAVCITrackElement(uint32_t track_index, mxfKey element_key,
                                                         uint32_t first_sample_size, uint32_t nonfirst_sample_size) {
  KIV_ASSERT(mFrameWrapped);
  OP1AContentPackageElement *element =
      CreateElement(track_index, OP1AContentPackageElement::PICTURE_ELEMENT, element_key, ESSENCE_ELEMENT_LLEN, true);
  // The two sizes are stored on the element, but fixed_element_size stays 0, so the size written
  // follows the frame that actually arrived.
  element->first_sample_size = first_sample_size;
  element->nonfirst_sample_size = nonfirst_sample_size;
}

void OP1AContentPackageManager::RegisterSoundTrackElement(uint32_t track_index, mxfKey element_key,
                                                          const std::vector<uint32_t> &sample_sequence,
                                                          uint32_t sample_size) {
  KIV_ASSERT(mFrameWrapped);
  OP1AContentPackageElement *element =
      CreateElement(track_index, OP1AContentPackageElement::SOUND_ELEMENT, element_key, ESSENCE_ELEMENT_LLEN, true);
  element->SetSampleSequence(sample_sequence, sample_size);
}

void OP1AContentPackageManager::RegisterSoundTrackElement(uint32_t track_index, mxfKey element_key,
                                                          uint8_t essence_llen) {
  // The overload for clip wrapping. It sets no sample sequence and leaves sample_size at 0, so
  // WriteSamples works out the sample size from each call.
  KIV_ASSERT(!mFrameWrapped);
  CreateElement(track_index, OP1AContentPackageElement::SOUND_ELEMENT, element_key, essence_llen, true);
}

void OP1AContentPackageManager::RegisterDataTrackElement(uint32_t track_index, mxfKey element_key,
                                                         uint32_t constant_essence_len, uint32_t max_essence_len) {
  KIV_ASSERT(mFrameWrapped);
  OP1AContentPackageElement *element =
      CreateElement(track_index, OP1AContentPackageElement::DATA_ELEMENT, element_key, ESSENCE_ELEMENT_LLEN,
                    constant_essence_len > 0 || max_essence_len > 0);
  // A constant length takes precedence over a maximum. If both are 0, the size is free to vary and
  // the element is registered with is_cbe false.
  if (constant_essence_len > 0)
    element->SetConstantEssenceLen(constant_essence_len);
  else if (max_essence_len > 0)
    element->SetMaxEssenceLen(max_essence_len);
}

void OP1AContentPackageManager::PrepareWrite() {
  // The rest of a clip is written directly behind its start, so a second element could not grow at
  // the same time.
  if (!mFrameWrapped && mElements.size() > 1) KIV_THROW("Multiple tracks using clip wrapping is not supported");

  // System item, data, picture, sound: the content package order, whatever the registration order.
  sort_by_element_type(&mElements);
  // every sound element must share the first one's sample sequence
  get_common_sound_element(mElements, OP1AContentPackageElement::SOUND_ELEMENT);
}

void OP1AContentPackageManager::WriteUserTimecode(Timecode timecode) {
  // Ignored without a system item, since there would be nowhere to store the timecode, and also if
  // no user timecodes are expected.
  if (!mHaveSystemItem || !mHaveInputUserTimecode) return;

  // Timecodes fill the packages in order, each going to the first package without one,
  // independently of how far the tracks have come.
  size_t index = mContentPackages.FindFirstNot(
      [](const OP1AContentPackage &content_package) { return content_package.IsUserTimecodeSet(); });
  if (index >= mContentPackages.size()) index = CreateContentPackage();
  mContentPackages[index]->WriteUserTimecode(timecode);
}

void OP1AContentPackageManager::WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size,
                                             uint32_t num_samples) {
  KIV_ASSERT(data && size && num_samples);
  KIV_ASSERT(mElementTrackIndexMap.find(track_index) != mElementTrackIndexMap.end());

  // 64 bits: a wrapped product would let the packages read past the caller's buffer
  uint64_t sample_size = mElementTrackIndexMap.find(track_index)->second->sample_size;
  // An element registered with a sample sequence brings its sample size; for others it follows
  // from the call.
  if (sample_size == 0) sample_size = size / num_samples;
  // Surplus bytes are allowed and ignored: with 6-byte samples, 20 bytes for 3 samples use 18.
  KIV_CHECK(size >= sample_size * num_samples);

  // Starts at the first package that is not full for this track. The samples taken so far move the
  // read position, so with 6-byte samples and 2 done the next package reads from byte 12.
  mContentPackages.SpreadSamples(
      GetCurrentContentPackage(track_index), num_samples, mFrameWrapped, [this] { CreateContentPackage(); },
      [&](OP1AContentPackage &content_package, uint32_t num_done, uint32_t num_remaining) {
        return content_package.WriteSamples(track_index, data + sample_size * num_done,
                                            (uint32_t)(sample_size * num_remaining), num_remaining);
      });
}

void OP1AContentPackageManager::WriteSample(uint32_t track_index, const CDataBuffer *data_array, uint32_t array_size) {
  KIV_ASSERT(data_array && array_size);
  KIV_ASSERT(mElementTrackIndexMap.find(track_index) != mElementTrackIndexMap.end());

  size_t index = GetCurrentContentPackage(track_index);
  if (index >= mContentPackages.size()) index = CreateContentPackage();
  mContentPackages[index]->WriteSample(track_index, data_array, array_size);
}

bool OP1AContentPackageManager::HaveContentPackage() const {
  // Packages are written in order, so a full package further back does not count while the front
  // one waits for data.
  return !mContentPackages.empty() && mContentPackages.front()->IsReady();
}

bool OP1AContentPackageManager::HaveContentPackages(size_t num) const {
  if (num == 0) return true;
  if (mContentPackages.size() < num) return false;
  for (size_t i = 0; i < num; i++) {
    if (!mContentPackages[i]->IsReady()) return false;
  }
  return true;
}

void OP1AContentPackageManager::UpdateIndexTable(size_t num_content_packages) {
  size_t i;
  for (i = 0; i < num_content_packages && i < mContentPackages.size(); i++) {
    KIV_ASSERT(mContentPackages[i]->IsReady());
    mContentPackages[i]->UpdateIndexTable();
  }
  // Fails if fewer packages exist than were asked for, because the loop then ends early.
  KIV_ASSERT(i == num_content_packages);
}

void OP1AContentPackageManager::WriteNextContentPackage() {
  KIV_ASSERT(HaveContentPackage());

  OP1AContentPackage *content_package = mContentPackages.front();
  // Has no effect if the package was already indexed through UpdateIndexTable above.
  content_package->UpdateIndexTable();
  content_package->Write();
  // a clip-wrapped package stays in front and takes the rest of the essence straight to the file
  if (mFrameWrapped)
    mContentPackages.PopWrittenFront();
  else
    mContentPackages.CountWrittenFront();
}

void OP1AContentPackageManager::CompleteWrite() {
  // The clip-wrapped package is still at the front, where WriteNextContentPackage left it, and now
  // gets its final length.
  if (!mFrameWrapped && !mContentPackages.empty()) mContentPackages.front()->CompleteWrite();
}

size_t OP1AContentPackageManager::GetCurrentContentPackage(uint32_t track_index) const {
  // One package takes the whole clip. Index 0 is returned even before that package exists, so
  // callers compare it with the queue's size.
  if (!mFrameWrapped) return 0;
  // If every package is full for this track, the result is not below the queue's size, which tells
  // the caller to create one.
  return mContentPackages.FindFirstNot(
      [track_index](const OP1AContentPackage &content_package) { return content_package.IsReady(track_index); });
}

// The elements and settings are passed as they stand now, so registration and PrepareWrite must be
// complete before the first sample or timecode arrives.
size_t OP1AContentPackageManager::CreateContentPackage() {
  return mContentPackages.Create([this](int64_t position) {
    return new OP1AContentPackage(mMXFFile, mIndexTable, mKAGSize, mMinLLen, mHaveSystemItem, mHaveInputUserTimecode,
                                  mFrameRate, mElementTypeBits, mElements, position, mStartTimecode, mFieldMark);
  });
}
