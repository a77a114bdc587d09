#ifndef KIV_WRITER_HELPER_PCM_TRACK_BASE_H_
#define KIV_WRITER_HELPER_PCM_TRACK_BASE_H_

#include <cstdint>
#include <vector>

#include "src/mxf_helper/TrackMCALabels.h"
#include "src/writer_helper/TrackCapabilities.h"

namespace klvobj {
class HeaderMetadata;
class MCALabelSubDescriptor;
}  // namespace klvobj

namespace kiv {

class MXFDescriptorHelper;
class SoundMXFDescriptorHelper;
class WaveMXFDescriptorHelper;

// What the PCM sound tracks of every clip kind share: the sound properties kept by the track's
// descriptor helper, the audio sample sequence per edit unit and, where the kind carries them, the
// MCA labels. A kind's track overrides a setter only where it checks, warns or keeps more.
class PCMTrackBase : public PCMTrackCapability {
 public:
  ~PCMTrackBase() override;

  // Only 48000/1; the sample sequence is derived again.
  void SetSamplingRate(mxfRational sampling_rate) override;
  void SetQuantizationBits(uint32_t bits) override;
  void SetChannelCount(uint32_t count) override;
  void SetLocked(bool locked) override;
  void SetAudioRefLevel(int8_t level) override;
  void SetDialNorm(int8_t dial_norm) override;
  // The position in the sample sequence at which the file starts, kept by the WAVE helper.
  void SetSequenceOffset(uint8_t offset) override;

  // Null, adding nothing, where the kind takes no MCA labels.
  klvobj::AudioChannelLabelSubDescriptor *AddAudioChannelLabel(
      klvobj::AudioChannelLabelSubDescriptor *copy_from) override;
  klvobj::SoundfieldGroupLabelSubDescriptor *AddSoundfieldGroupLabel(
      klvobj::SoundfieldGroupLabelSubDescriptor *copy_from) override;
  klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *AddGroupOfSoundfieldGroupLabel(
      klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *copy_from) override;
  klvobj::ADMSoundfieldGroupLabelSubDescriptor *AddADMSoundfieldGroupLabel(
      klvobj::ADMSoundfieldGroupLabelSubDescriptor *copy_from) override;

  virtual uint8_t GetSequenceOffset() const;
  const std::vector<uint32_t> &GetSampleSequence() const { return mSampleSequence; }
  // The samples per edit unit from the sequence offset on; the caller reads that many.
  std::vector<uint32_t> GetShiftedSampleSequence() const override;
  uint32_t GetChannelCount() const override;
  mxfRational GetSamplingRate() const;
  const std::vector<klvobj::MCALabelSubDescriptor *> &GetMCALabels() const { return mMCALabels.GetLabels(); }

 protected:
  PCMTrackBase();

  // Take the track's descriptor helper (not owned) and give it 48 kHz, 16 bits and one channel.
  void UseWaveHelper(MXFDescriptorHelper *descriptor_helper);
  void UseSoundHelper(MXFDescriptorHelper *descriptor_helper);
  // Clip wrapping with one edit unit per sample: the descriptor's sample rate follows the
  // sampling rate.
  void SetOneEditUnitPerSample();

  // Derives mSampleSequence from the rate of the kind's edit units and the sampling rate.
  virtual void SetSampleSequence() = 0;
  // Where the kind's MCA labels are made; null where it takes none.
  virtual klvobj::HeaderMetadata *GetMCALabelHeaderMetadata() const { return nullptr; }
  // Before the labels go into the header metadata: each is complete and names a channel the
  // track has.
  void CheckMCALabels() const;

  SoundMXFDescriptorHelper *mSoundDescriptorHelper;
  // Null for a kind whose sound helper is not a WAVE helper.
  WaveMXFDescriptorHelper *mWaveDescriptorHelper;
  std::vector<uint32_t> mSampleSequence;
  TrackMCALabels mMCALabels;

 private:
  bool mOneEditUnitPerSample;
};

}  // namespace kiv

#endif
