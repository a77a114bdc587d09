#ifndef KIV_D10_PCM_TRACK_H_
#define KIV_D10_PCM_TRACK_H_

#include <vector>

#include "src/d10_mxf/D10Track.h"
#include "src/mxf_helper/SoundMXFDescriptorHelper.h"
#include "src/writer_helper/TrackCapabilities.h"

namespace kiv {

class D10PCMTrack : public D10Track, public PCMTrackCapability {
 public:
  D10PCMTrack(D10File *file, uint32_t track_index, mxfRational frame_rate, EssenceType essence_type);
  ~D10PCMTrack() override {}

  void SetOutputTrackNumber(uint32_t track_number) override;
  void SetSamplingRate(mxfRational sampling_rate) override;
  void SetQuantizationBits(uint32_t bits) override;
  void SetChannelCount(uint32_t count) override;
  void SetLocked(bool locked) override;
  void SetAudioRefLevel(int8_t level) override;
  void SetDialNorm(int8_t dial_norm) override;
  void SetSequenceOffset(uint8_t offset) override;

  bool HaveSequenceOffset() const;
  uint8_t GetSequenceOffset() const;
  std::vector<uint32_t> GetShiftedSampleSequence() const override;
  uint32_t GetChannelCount() const override { return mSoundDescriptorHelper->GetChannelCount(); }
  SoundMXFDescriptorHelper *GetSoundDescriptorHelper() const { return mSoundDescriptorHelper; }

 protected:
  void PrepareWrite() override;

 private:
  void SetSampleSequence();

  SoundMXFDescriptorHelper *mSoundDescriptorHelper;
  std::vector<uint32_t> mSampleSequence;
};

}  // namespace kiv

#endif
