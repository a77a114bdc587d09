#ifndef KIV_AVID_MXF_AVID_PCM_TRACK_H_
#define KIV_AVID_MXF_AVID_PCM_TRACK_H_

#include <vector>

#include "src/avid_mxf/AvidTrack.h"
#include "src/mxf_helper/WaveMXFDescriptorHelper.h"
#include "src/writer_helper/TrackCapabilities.h"

namespace kiv {

// Clip-wrapped 48 kHz PCM, one edit unit per audio sample: 16-bit mono until set.
class AvidPCMTrack : public AvidTrack, public PCMTrackCapability {
 public:
  AvidPCMTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type);
  ~AvidPCMTrack() override;

  void SetSamplingRate(mxfRational sampling_rate) override;
  void SetQuantizationBits(uint32_t bits) override;
  void SetChannelCount(uint32_t count) override;
  void SetLocked(bool locked) override;
  void SetAudioRefLevel(int8_t level) override;
  void SetDialNorm(int8_t dial_norm) override;
  void SetSequenceOffset(uint8_t offset) override;

  std::vector<uint32_t> GetShiftedSampleSequence() const override;
  uint32_t GetChannelCount() const override;

  bool IsPicture() const override { return false; }
  // In clip frames: the whole frames that the samples written fill.
  int64_t GetOutputDuration(bool clip_frame_rate) const override;

 private:
  void SetSampleSequence();

  WaveMXFDescriptorHelper *mWaveDescriptorHelper;
  std::vector<uint32_t> mSampleSequence;
};

}  // namespace kiv

#endif
