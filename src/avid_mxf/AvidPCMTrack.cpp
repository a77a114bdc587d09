#include "src/avid_mxf/AvidPCMTrack.h"

#include "mxf/mxf_labels_and_keys.h"
#include "objects/ValueOperators.h"
#include "src/avid_mxf/AvidClip.h"
#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"

namespace kiv {

namespace {

const mxfKey PCM_ELEMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                0x0d, 0x01, 0x03, 0x01, 0x16, 0x01, 0x02, 0x01};

}  // namespace

AvidPCMTrack::AvidPCMTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type)
    : AvidTrack(clip, file, track_index, essence_type) {
  mWaveDescriptorHelper = dynamic_cast<WaveMXFDescriptorHelper *>(GetDescriptorHelper());
  KIV_ASSERT(mWaveDescriptorHelper);

  mWaveDescriptorHelper->SetFrameWrapped(false);
  mWaveDescriptorHelper->SetSamplingRate(SAMPLING_RATE_48K);
  mWaveDescriptorHelper->SetSampleRate(SAMPLING_RATE_48K);
  mWaveDescriptorHelper->SetQuantizationBits(16);
  mWaveDescriptorHelper->SetChannelCount(1);
  SetEssenceElementKey(PCM_ELEMENT_KEY);

  SetSampleSequence();
}

AvidPCMTrack::~AvidPCMTrack() {}

void AvidPCMTrack::SetSamplingRate(mxfRational sampling_rate) {
  KIV_CHECK(sampling_rate == SAMPLING_RATE_48K);
  mWaveDescriptorHelper->SetSamplingRate(sampling_rate);
  mWaveDescriptorHelper->SetSampleRate(sampling_rate);
  SetSampleSequence();
}

void AvidPCMTrack::SetQuantizationBits(uint32_t bits) {
  KIV_CHECK(bits > 0 && bits <= 32);
  mWaveDescriptorHelper->SetQuantizationBits(bits);
}

void AvidPCMTrack::SetChannelCount(uint32_t count) { mWaveDescriptorHelper->SetChannelCount(count); }

void AvidPCMTrack::SetLocked(bool locked) { mWaveDescriptorHelper->SetLocked(locked); }

void AvidPCMTrack::SetAudioRefLevel(int8_t level) { mWaveDescriptorHelper->SetAudioRefLevel(level); }

void AvidPCMTrack::SetDialNorm(int8_t dial_norm) { mWaveDescriptorHelper->SetDialNorm(dial_norm); }

void AvidPCMTrack::SetSequenceOffset(uint8_t offset) {
  mWaveDescriptorHelper->SetSequenceOffset(offset);
  SetSampleSequence();
}

std::vector<uint32_t> AvidPCMTrack::GetShiftedSampleSequence() const {
  std::vector<uint32_t> sequence = mSampleSequence;
  offset_sample_sequence(sequence, mWaveDescriptorHelper->GetSequenceOffset());
  return sequence;
}

uint32_t AvidPCMTrack::GetChannelCount() const { return mWaveDescriptorHelper->GetChannelCount(); }

int64_t AvidPCMTrack::GetOutputDuration(bool clip_frame_rate) const {
  if (clip_frame_rate) return convert_duration_lower(GetContainerDuration(), mSampleSequence, 0);
  return GetContainerDuration();
}

void AvidPCMTrack::SetSampleSequence() {
  mSampleSequence.clear();
  KIV_CHECK(get_sample_sequence(mClip->GetFrameRate(), mWaveDescriptorHelper->GetSamplingRate(), &mSampleSequence));
}

}  // namespace kiv
