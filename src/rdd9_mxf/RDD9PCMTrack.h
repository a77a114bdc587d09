#ifndef KIV_RDD9_MXF_RDD9_PCM_TRACK_H_
#define KIV_RDD9_MXF_RDD9_PCM_TRACK_H_

#include "src/rdd9_mxf/RDD9Track.h"
#include "src/writer_helper/PCMTrackBase.h"

namespace kiv {

// One channel of 48 kHz PCM sound as a frame-wrapped AES3 element, with its MCA labels. What
// RDD 9 does not allow but a file can carry (other bit depths, unlocked, a reference level)
// only warns.
class RDD9PCMTrack : public RDD9Track, public PCMTrackBase {
 public:
  RDD9PCMTrack(RDD9File *file, uint32_t track_index, uint32_t track_id, uint8_t element_number, mxfRational frame_rate,
               EssenceType essence_type);
  ~RDD9PCMTrack() override;

  void SetQuantizationBits(uint32_t bits) override;
  // Only 1.
  void SetChannelCount(uint32_t count) override;
  void SetLocked(bool locked) override;
  void SetAudioRefLevel(int8_t level) override;
  // Also the content package manager's, which settles the offset at completion.
  void SetSequenceOffset(uint8_t offset) override;
  void SetChannelAssignment(mxfUL label) override;

  uint32_t GetQuantizationBits() const;
  WaveMXFDescriptorHelper *GetWaveDescriptorHelper() const { return mWaveDescriptorHelper; }

  void AddHeaderMetadata(klvobj::HeaderMetadata *header_metadata, klvobj::MaterialPackage *material_package,
                         klvobj::SourcePackage *file_source_package) override;
  void PrepareWrite(uint8_t track_count) override;
  void CompleteWrite() override;

 protected:
  void SetSampleSequence() override;
  klvobj::HeaderMetadata *GetMCALabelHeaderMetadata() const override;
};

}  // namespace kiv

#endif
