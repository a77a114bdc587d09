#ifndef KIV_OP1A_PCM_TRACK_H_
#define KIV_OP1A_PCM_TRACK_H_

#include <memory>
#include <set>
#include <vector>

#include "src/mxf_helper/TrackMCALabels.h"

#include "src/mxf_helper/WaveMXFDescriptorHelper.h"
#include "src/mxf_op1a/OP1ATrack.h"
#include "src/wave/WaveCHNA.h"
#include "src/writer_helper/TrackCapabilities.h"

namespace klvobj {
class ADMSoundfieldGroupLabelSubDescriptor;
class AudioChannelLabelSubDescriptor;
class GroupOfSoundfieldGroupsLabelSubDescriptor;
class MCALabelSubDescriptor;
class SoundfieldGroupLabelSubDescriptor;
}  // namespace klvobj

namespace kiv {

// PCM sound (WAVE_PCM) at 48 kHz, mapped as BWF or, in the AES3 and ARD ZDF HDF flavours or when
// asked for, as AES3; frame wrapped with a sample sequence per edit unit, or clip wrapped with one
// edit unit per sample. It carries MCA labels, ADM audio identifiers and references to the WAVE
// chunks of the file.
class OP1APCMTrack : public OP1ATrack, public PCMTrackCapability {
 public:
  OP1APCMTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
               mxfRational frame_rate, EssenceType essence_type);
  ~OP1APCMTrack() override;

  // Before PrepareWrite: the descriptor and the element type follow.
  void SetAES3Mapping(bool enable) override;
  // Only 48000/1.
  void SetSamplingRate(mxfRational sampling_rate) override;
  void SetQuantizationBits(uint32_t bits) override;
  void SetChannelCount(uint32_t count) override;
  void SetLocked(bool locked) override;
  void SetAudioRefLevel(int8_t level) override;
  void SetDialNorm(int8_t dial_norm) override;
  void SetSequenceOffset(uint8_t offset) override;
  void SetChannelAssignment(mxfUL label) override;

  void AddADMAudioID(const WaveCHNA::AudioID &audio_id) override;
  // The stream id of a chunk that the file carries.
  void AddWaveChunkReference(uint32_t stream_id) override;

  // A new label in the file's header metadata, a copy when copy_from is given. A channel label
  // gets a new link id; a copied group keeps the one that copied channel labels refer to.
  klvobj::AudioChannelLabelSubDescriptor *AddAudioChannelLabel(
      klvobj::AudioChannelLabelSubDescriptor *copy_from) override;
  klvobj::SoundfieldGroupLabelSubDescriptor *AddSoundfieldGroupLabel(
      klvobj::SoundfieldGroupLabelSubDescriptor *copy_from) override;
  klvobj::ADMSoundfieldGroupLabelSubDescriptor *AddADMSoundfieldGroupLabel(
      klvobj::ADMSoundfieldGroupLabelSubDescriptor *copy_from) override;
  klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *AddGroupOfSoundfieldGroupLabel(
      klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *copy_from) override;

  const std::vector<uint32_t> &GetSampleSequence() const { return mSampleSequence; }
  std::vector<uint32_t> GetShiftedSampleSequence() const override;
  uint32_t GetChannelCount() const override;
  mxfRational GetSamplingRate() const;
  const std::vector<klvobj::MCALabelSubDescriptor *> &GetMCALabels() const { return mMCALabels.GetLabels(); }

  void AddHeaderMetadata(klvobj::HeaderMetadata *header_metadata, klvobj::MaterialPackage *material_package,
                         klvobj::SourcePackage *file_source_package) override;
  void PrepareWrite(uint8_t track_count) override;

 private:
  void SetSampleSequence();

  WaveMXFDescriptorHelper *mWaveDescriptorHelper;
  std::vector<uint32_t> mSampleSequence;
  TrackMCALabels mMCALabels;
  std::set<uint32_t> mWaveChunkReferences;
  std::unique_ptr<WaveCHNA> mADMCHNA;
};

}  // namespace kiv

#endif
