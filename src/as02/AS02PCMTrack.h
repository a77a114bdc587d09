#ifndef KIV_AS02_AS02_PCM_TRACK_H_
#define KIV_AS02_AS02_PCM_TRACK_H_

#include <cstdint>
#include <vector>

#include "src/as02/AS02Track.h"
#include "src/writer_helper/TrackCapabilities.h"

namespace kiv {

class WaveMXFDescriptorHelper;

// PCM sound at 48 kHz, 16-bit mono by default, all samples in one clip-wrapped element whose
// length is written at completion; one edit unit per sample.
class AS02PCMTrack : public AS02Track, public PCMTrackCapability {
 public:
  static const mxfKey AUDIO_ELEMENT_KEY;

 public:
  AS02PCMTrack(AS02Clip *clip, uint32_t track_index, EssenceType essence_type, klvobj::File *file,
               const std::string &rel_uri);
  ~AS02PCMTrack() override;

  // Only 48000/1.
  void SetSamplingRate(mxfRational sampling_rate) override;
  void SetQuantizationBits(uint32_t bits) override;
  void SetChannelCount(uint32_t count) override;
  void SetLocked(bool locked) override;
  void SetAudioRefLevel(int8_t level) override;
  void SetDialNorm(int8_t dial_norm) override;
  void SetSequenceOffset(uint8_t offset) override;
  void SetChannelAssignment(mxfUL label) override;

  uint32_t GetChannelCount() const override;
  // Samples per clip edit unit, from the sequence offset on.
  std::vector<uint32_t> GetShiftedSampleSequence() const override;

  // Whole samples of the block alignment each; bytes after them are ignored.
  void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) override;

  int64_t GetOutputDuration(bool clip_frame_rate) const override;
  int64_t ConvertClipDuration(int64_t clip_duration) const override;

 protected:
  void PreSampleWriting() override;
  void PostSampleWriting(klvobj::Partition *partition) override;

 private:
  void SetSampleSequence();

  WaveMXFDescriptorHelper *mWaveDescriptorHelper;
  int64_t mEssenceElementPos;
  std::vector<uint32_t> mSampleSequence;
};

}  // namespace kiv

#endif
