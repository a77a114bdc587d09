#ifndef KIV_RDD9_MXF_RDD9_PCM_TRACK_H_
#define KIV_RDD9_MXF_RDD9_PCM_TRACK_H_

#include <vector>

#include "src/mxf_helper/TrackMCALabels.h"

#include "src/rdd9_mxf/RDD9Track.h"
#include "src/writer_helper/TrackCapabilities.h"

namespace klvobj {
class ADMSoundfieldGroupLabelSubDescriptor;
class AudioChannelLabelSubDescriptor;
class GroupOfSoundfieldGroupsLabelSubDescriptor;
class MCALabelSubDescriptor;
class SoundfieldGroupLabelSubDescriptor;
}  // namespace klvobj

namespace kiv {

class WaveMXFDescriptorHelper;

// One channel of 48 kHz PCM sound as a frame-wrapped AES3 element, with its MCA labels. What
// RDD 9 does not allow but a file can carry (other bit depths, unlocked, a reference level)
// only warns.
class RDD9PCMTrack : public RDD9Track, public PCMTrackCapability {
 public:
  RDD9PCMTrack(RDD9File *file, uint32_t track_index, uint32_t track_id, uint8_t element_number, mxfRational frame_rate,
               EssenceType essence_type);
  ~RDD9PCMTrack() override;

  // Only 48000/1.
  void SetSamplingRate(mxfRational sampling_rate) override;
  void SetQuantizationBits(uint32_t bits) override;
  // Only 1.
  void SetChannelCount(uint32_t count) override;
  void SetLocked(bool locked) override;
  void SetAudioRefLevel(int8_t level) override;
  void SetDialNorm(int8_t dial_norm) override;
  void SetSequenceOffset(uint8_t offset) override;
  void SetChannelAssignment(mxfUL label) override;

  // A new label in the file's header metadata, a copy when copy_from is given; also after the
  // header metadata is prepared. A channel label gets a new link id; a copied group keeps its own.
  klvobj::AudioChannelLabelSubDescriptor *AddAudioChannelLabel(
      klvobj::AudioChannelLabelSubDescriptor *copy_from) override;
  klvobj::SoundfieldGroupLabelSubDescriptor *AddSoundfieldGroupLabel(
      klvobj::SoundfieldGroupLabelSubDescriptor *copy_from) override;
  klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *AddGroupOfSoundfieldGroupLabel(
      klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *copy_from) override;
  klvobj::ADMSoundfieldGroupLabelSubDescriptor *AddADMSoundfieldGroupLabel(
      klvobj::ADMSoundfieldGroupLabelSubDescriptor *copy_from) override;

  // The samples per edit unit from the sequence offset on; the caller reads that many.
  std::vector<uint32_t> GetShiftedSampleSequence() const override;
  mxfRational GetSamplingRate() const;
  uint32_t GetQuantizationBits() const;
  uint32_t GetChannelCount() const override;
  const std::vector<klvobj::MCALabelSubDescriptor *> &GetMCALabels() const { return mMCALabels.GetLabels(); }
  WaveMXFDescriptorHelper *GetWaveDescriptorHelper() const { return mWaveDescriptorHelper; }

  void AddHeaderMetadata(klvobj::HeaderMetadata *header_metadata, klvobj::MaterialPackage *material_package,
                         klvobj::SourcePackage *file_source_package) override;
  void PrepareWrite(uint8_t track_count) override;
  void CompleteWrite() override;

 private:
  void SetSampleSequence();

  WaveMXFDescriptorHelper *mWaveDescriptorHelper;
  std::vector<uint32_t> mSampleSequence;
  TrackMCALabels mMCALabels;
};

}  // namespace kiv

#endif
