/*
 * Writes pictures frame by frame, wrapping each in its own key and length. WriteSamples cuts a
 * buffer into equal frames and passes them to WriteSample, which may first start a new partition,
 * then writes the element and updates checksum, size and duration. The running container size
 * doubles as the body offset of the next essence partition.
 */
#include "src/as02/AS02PictureTrack.h"

#include "objects/File.h"
#include "src/common/KIVException.h"
#include "src/common/MXFCoding.h"
#include "src/mxf_helper/PictureMXFDescriptorHelper.h"
#include "src/writer_helper/WriterConstants.h"

namespace kiv {

AS02PictureTrack::AS02PictureTrack(AS02Clip *clip, uint32_t track_index, EssenceType essence_type, klvobj::File *file,
                                   const std::string &rel_uri)
    : AS02Track(clip, track_index, essence_type, file, rel_uri), mPartitionInterval(0), mPartitionFrameCount(0) {
  // The setters use this pointer without testing it, so a helper of another kind has to fail here.
  mPictureDescriptorHelper = dynamic_cast<PictureMXFDescriptorHelper *>(mDescriptorHelper);
  KIV_ASSERT(mPictureDescriptorHelper);
  mPictureDescriptorHelper->SetFrameWrapped(true);
  mPictureDescriptorHelper->SetSampleRate(GetClipFrameRate());
  mPictureDescriptorHelper->SetAspectRatio(ASPECT_RATIO_16_9);
  mIsPicture = true;
}

AS02PictureTrack::~AS02PictureTrack() {}

void AS02PictureTrack::SetAspectRatio(mxfRational aspect_ratio) {
  mPictureDescriptorHelper->SetAspectRatio(aspect_ratio);
}

void AS02PictureTrack::SetAFD(uint8_t afd) { mPictureDescriptorHelper->SetAFD(afd); }

void AS02PictureTrack::SetPartitionInterval(int64_t frame_count) {
  KIV_CHECK(frame_count >= 0);
  mPartitionInterval = frame_count;
}

void AS02PictureTrack::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_CHECK(mSampleSize > 0);
  KIV_CHECK(size > 0 && num_samples > 0);
  // Multiplying in 64 bits keeps a large frame count from wrapping round and passing the test.
  KIV_CHECK(size >= (uint64_t)num_samples * mSampleSize);

  for (uint32_t i = 0; i < num_samples; i++) {
    CDataBuffer frame = {(uint8_t *)data + (uint64_t)i * mSampleSize, mSampleSize};
    WriteSample(&frame, 1);
  }
}

void AS02PictureTrack::WriteSample(const CDataBuffer *data_array, uint32_t array_size) {
  KIV_ASSERT(mMXFFile);
  KIV_CHECK(data_array && array_size > 0);

  HandlePartitionInterval(true);

  uint64_t size = 0;
  for (uint32_t i = 0; i < array_size; i++) size += data_array[i].size;
  mMXFFile->writeFixedKL(&mEssenceElementKey, mEssenceElementLLen, size);
  // Key and length count as well, because this total becomes a partition's body offset, which is
  // measured in stream bytes and not in picture data alone.
  mContainerSize += mxfKey_extlen + mEssenceElementLLen;

  for (uint32_t i = 0; i < array_size; i++) {
    KIV_CHECK(mMXFFile->write(data_array[i].data, data_array[i].size) == data_array[i].size);
    mContainerSize += data_array[i].size;
    UpdateEssenceOnlyChecksum(data_array[i].data, data_array[i].size);
  }

  mContainerDuration++;
}

void AS02PictureTrack::HandlePartitionInterval(bool may_start) {
  if (mPartitionInterval == 0) return;

  // With an interval of 2, frames one and two raise the count to 2, and frame three opens a
  // partition and leaves the count at 1. If may_start is false the count keeps growing, and the
  // partition begins at the next frame that allows it.
  if (mPartitionFrameCount >= mPartitionInterval && may_start) {
    mMXFFile->openMemoryFile(MEMORY_WRITE_CHUNK_SIZE);
    if (!HaveCBEIndexTable()) WriteVBEIndexTable(StartIndexPartition());
    StartEssencePartition(mContainerSize);
    mMXFFile->updatePartitions();
    mMXFFile->closeMemoryFile();
    mPartitionFrameCount = 0;
  }

  mPartitionFrameCount++;
}

}  // namespace kiv
