#ifndef KIV_AS02_AS02_PCM_TRACK_H_
#define KIV_AS02_AS02_PCM_TRACK_H_

#include <cstdint>

#include "src/as02/AS02Track.h"
#include "src/writer_helper/PCMTrackBase.h"

namespace kiv {

// PCM sound at 48 kHz, 16-bit mono by default, all samples in one clip-wrapped element whose
// length is written at completion; one edit unit per sample.
class AS02PCMTrack : public AS02Track, public PCMTrackBase {
 public:
  static const mxfKey AUDIO_ELEMENT_KEY;

 public:
  AS02PCMTrack(AS02Clip *clip, uint32_t track_index, EssenceType essence_type, klvobj::File *file,
               const std::string &rel_uri);
  ~AS02PCMTrack() override;

  void SetChannelAssignment(mxfUL label) override;

  // Whole samples of the block alignment each; bytes after them are ignored.
  void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) override;

  int64_t GetOutputDuration(bool clip_frame_rate) const override;
  int64_t ConvertClipDuration(int64_t clip_duration) const override;

 protected:
  void PreSampleWriting() override;
  void PostSampleWriting(klvobj::Partition *partition) override;
  // Samples per clip edit unit.
  void SetSampleSequence() override;

 private:
  int64_t mEssenceElementPos;
};

}  // namespace kiv

#endif
