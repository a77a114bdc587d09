#ifndef KIV_D10_PCM_TRACK_H_
#define KIV_D10_PCM_TRACK_H_

#include "src/d10_mxf/D10Track.h"
#include "src/mxf_helper/SoundMXFDescriptorHelper.h"
#include "src/writer_helper/PCMTrackBase.h"

namespace kiv {

class D10PCMTrack : public D10Track, public PCMTrackBase {
 public:
  D10PCMTrack(D10File *file, uint32_t track_index, mxfRational frame_rate, EssenceType essence_type);
  ~D10PCMTrack() override {}

  void SetOutputTrackNumber(uint32_t track_number) override;
  // 16 or 24.
  void SetQuantizationBits(uint32_t bits) override;
  void SetChannelCount(uint32_t count) override;
  // The file's: every sound track of a file shares the AES-3 element and so the offset.
  void SetSequenceOffset(uint8_t offset) override;

  bool HaveSequenceOffset() const;
  // The content package manager's, once settled.
  uint8_t GetSequenceOffset() const override;
  SoundMXFDescriptorHelper *GetSoundDescriptorHelper() const { return mSoundDescriptorHelper; }

 protected:
  void PrepareWrite() override;
  void SetSampleSequence() override;
};

}  // namespace kiv

#endif
