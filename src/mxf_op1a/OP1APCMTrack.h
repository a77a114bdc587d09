#ifndef KIV_OP1A_PCM_TRACK_H_
#define KIV_OP1A_PCM_TRACK_H_

#include <memory>
#include <set>

#include "src/mxf_op1a/OP1ATrack.h"
#include "src/wave/WaveCHNA.h"
#include "src/writer_helper/PCMTrackBase.h"

namespace kiv {

// PCM sound (WAVE_PCM) at 48 kHz, mapped as BWF or, in the AES3 and ARD ZDF HDF flavours or when
// asked for, as AES3; frame wrapped with a sample sequence per edit unit, or clip wrapped with one
// edit unit per sample. It carries MCA labels, ADM audio identifiers and references to the WAVE
// chunks of the file.
class OP1APCMTrack : public OP1ATrack, public PCMTrackBase {
 public:
  OP1APCMTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
               mxfRational frame_rate, EssenceType essence_type);
  ~OP1APCMTrack() override;

  // Before PrepareWrite: the descriptor and the element type follow.
  void SetAES3Mapping(bool enable) override;
  // With clip wrapping the edit rate follows.
  void SetSamplingRate(mxfRational sampling_rate) override;
  void SetChannelAssignment(mxfUL label) override;

  void AddADMAudioID(const WaveCHNA::AudioID &audio_id) override;
  // The stream id of a chunk that the file carries.
  void AddWaveChunkReference(uint32_t stream_id) override;

  void AddHeaderMetadata(klvobj::HeaderMetadata *header_metadata, klvobj::MaterialPackage *material_package,
                         klvobj::SourcePackage *file_source_package) override;
  void PrepareWrite(uint8_t track_count) override;

 protected:
  void SetSampleSequence() override;
  klvobj::HeaderMetadata *GetMCALabelHeaderMetadata() const override;

 private:
  std::set<uint32_t> mWaveChunkReferences;
  std::unique_ptr<WaveCHNA> mADMCHNA;
};

}  // namespace kiv

#endif
