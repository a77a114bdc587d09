/*
 * Sets up an Avid sound track whose edit unit is one audio sample, and converts its length to clip
 * frames. The constructor fixes the wrapping and element key, then works out the samples per frame
 * that GetOutputDuration needs.
 */
#include "src/avid_mxf/AvidPCMTrack.h"

#include "mxf/mxf_labels_and_keys.h"
#include "src/avid_mxf/AvidClip.h"
#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/WaveMXFDescriptorHelper.h"

namespace kiv {

namespace {

const mxfKey PCM_ELEMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                0x0d, 0x01, 0x03, 0x01, 0x16, 0x01, 0x02, 0x01};

}  // namespace

AvidPCMTrack::AvidPCMTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type)
    : AvidTrack(clip, file, track_index, essence_type) {
  UseWaveHelper(GetMXFDescriptorHelper());
  SetOneEditUnitPerSample();
  SetEssenceElementKey(PCM_ELEMENT_KEY);

  SetSampleSequence();
}

AvidPCMTrack::~AvidPCMTrack() {}

// At 25 fps and 48 kHz a frame holds 1920 samples, so 4000 samples give 2 frames; the rest is
// dropped.
int64_t AvidPCMTrack::GetOutputDuration(bool clip_frame_rate) const {
  if (clip_frame_rate) return convert_duration_lower(GetContainerDuration(), mSampleSequence, 0);
  return GetContainerDuration();
}

void AvidPCMTrack::SetSampleSequence() {
  mSampleSequence.clear();
  KIV_CHECK(get_sample_sequence(mClip->GetFrameRate(), mWaveDescriptorHelper->GetSamplingRate(), &mSampleSequence));
}

}  // namespace kiv
