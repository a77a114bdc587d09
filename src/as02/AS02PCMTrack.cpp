/*
 * Writes a sound track as one long element. Its key goes out with a zero length before the first
 * sample, samples are appended behind it, and the real length is filled in at completion. The base
 * class calls the two hooks from PrepareWrite and CompleteWrite, so samples belong between those
 * calls. mContainerDuration counts sound samples, and mSampleSequence converts such counts to and
 * from clip frames.
 */
#include "src/as02/AS02PCMTrack.h"

#include "objects/File.h"
#include "objects/Partition.h"
#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/WaveMXFDescriptorHelper.h"
#include "src/writer_helper/ConstantSizeSamples.h"

namespace kiv {

namespace {

// the clip-wrapped element's length is rewritten in place, so its size is fixed from the start
const uint8_t ELEMENT_LLEN = 8;

}  // namespace

const mxfKey AS02PCMTrack::AUDIO_ELEMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                                0x0d, 0x01, 0x03, 0x01, 0x16, 0x01, 0x02, 0x00};

AS02PCMTrack::AS02PCMTrack(AS02Clip *clip, uint32_t track_index, EssenceType essence_type, klvobj::File *file,
                           const std::string &rel_uri)
    : AS02Track(clip, track_index, essence_type, file, rel_uri), mEssenceElementPos(0) {
  UseWaveHelper(mDescriptorHelper);
  SetOneEditUnitPerSample();
  mIsPicture = false;
  SetEssenceElementKey(AUDIO_ELEMENT_KEY);
  // Comes after UseWaveHelper because it reads the sampling rate through the wave helper. During
  // construction the call resolves to this class's own version.
  SetSampleSequence();
}

AS02PCMTrack::~AS02PCMTrack() {}

void AS02PCMTrack::SetChannelAssignment(mxfUL label) { mWaveDescriptorHelper->SetChannelAssignment(label); }

void AS02PCMTrack::SetSampleSequence() {
  mSampleSequence.clear();
  KIV_CHECK(get_sample_sequence(GetClipFrameRate(), mWaveDescriptorHelper->GetSamplingRate(), &mSampleSequence));
}

void AS02PCMTrack::PreSampleWriting() {
  mEssenceElementPos = mMXFFile->tell();
  mMXFFile->writeFixedKL(&mEssenceElementKey, ELEMENT_LLEN, 0);
}

void AS02PCMTrack::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_ASSERT(mMXFFile);
  uint32_t write_size = write_constant_size_samples(mMXFFile, data, size, num_samples, mSampleSize);
  // The checksum takes the bytes reported as written, so ignored trailing input stays out of the
  // digest and of mContainerSize.
  UpdateEssenceOnlyChecksum(data, write_size);

  mContainerDuration += num_samples;
  mContainerSize += write_size;
}

void AS02PCMTrack::PostSampleWriting(klvobj::Partition *partition) {
  int64_t end_pos = mMXFFile->tell();
  mMXFFile->seek(mEssenceElementPos, SEEK_SET);
  // The cast makes the product 64-bit, as long recordings pass 4 GiB. With 2-byte samples, 48000
  // of them give a length of 96000.
  mMXFFile->writeFixedKL(&mEssenceElementKey, ELEMENT_LLEN, (uint64_t)mSampleSize * mContainerDuration);
  mMXFFile->seek(end_pos, SEEK_SET);

  partition->fillToKag(mMXFFile);
}

int64_t AS02PCMTrack::GetOutputDuration(bool clip_frame_rate) const {
  int64_t sample_count = mContainerDuration + mOutputEndOffset - mOutputStartOffset;
  // Offsets that remove everything end here, so the conversion below gets a positive count.
  if (sample_count <= 0) return 0;
  if (!clip_frame_rate) return sample_count;
  return convert_duration_lower(sample_count, mSampleSequence, get_sequence_size(mSampleSequence));
}

int64_t AS02PCMTrack::ConvertClipDuration(int64_t clip_duration) const {
  return convert_duration_higher(clip_duration, mSampleSequence, get_sequence_size(mSampleSequence));
}

}  // namespace kiv
