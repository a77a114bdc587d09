#ifndef KIV_AVID_MXF_AVID_PCM_TRACK_H_
#define KIV_AVID_MXF_AVID_PCM_TRACK_H_

#include "src/avid_mxf/AvidTrack.h"
#include "src/writer_helper/PCMTrackBase.h"

namespace kiv {

// Clip-wrapped 48 kHz PCM, one edit unit per audio sample: 16-bit mono until set.
class AvidPCMTrack : public AvidTrack, public PCMTrackBase {
 public:
  AvidPCMTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type);
  ~AvidPCMTrack() override;

  bool IsPicture() const override { return false; }
  // In clip frames: the whole frames that the samples written fill.
  int64_t GetOutputDuration(bool clip_frame_rate) const override;

 protected:
  void SetSampleSequence() override;
};

}  // namespace kiv

#endif
