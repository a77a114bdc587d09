#ifndef KIV_OP1A_UNC_TRACK_H_
#define KIV_OP1A_UNC_TRACK_H_

#include "src/mxf_helper/UncCDCIMXFDescriptorHelper.h"
#include "src/mxf_op1a/OP1APictureTrack.h"

namespace kiv {

// Uncompressed 4:2:2 picture (Unc_SD to Unc_UHD_3840), 8-bit by default. Input frames may be
// taller than the stored picture: their top lines are dropped. A type and rate that the
// uncompressed helper cannot describe are refused when the track is created.
class OP1AUncTrack : public OP1APictureTrack {
 public:
  OP1AUncTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
               mxfRational frame_rate, EssenceType essence_type);
  ~OP1AUncTrack() override;

  void SetComponentDepth(uint32_t depth) override;
  // Lines of each input frame; 0 for the stored height.
  void SetInputHeight(uint32_t height) override { mInputHeight = height; }

  void PrepareWrite(uint8_t track_count) override;
  void WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) override;

  // Throws when the input height gives frames smaller than the stored ones.
  uint32_t GetInputSampleSize() const override;

 private:
  UncCDCIMXFDescriptorHelper *mUncDescriptorHelper;
  uint32_t mInputHeight;
  uint32_t mInputSampleSize;
  uint32_t mSkipSize;
};

}  // namespace kiv

#endif
