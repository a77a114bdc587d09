#ifndef KIV_AS02_AS02_UNC_TRACK_H_
#define KIV_AS02_AS02_UNC_TRACK_H_

#include "src/as02/AS02PictureTrack.h"

namespace kiv {

class UncCDCIMXFDescriptorHelper;

// Uncompressed 4:2:2 picture (Unc_SD to Unc_UHD_3840), 8-bit by default. Input frames may be
// taller than the stored picture: their top lines are dropped.
class AS02UncTrack : public AS02PictureTrack {
 public:
  static const mxfKey VIDEO_ELEMENT_KEY;

 public:
  AS02UncTrack(AS02Clip *clip, uint32_t track_index, EssenceType essence_type, klvobj::File *file,
               const std::string &rel_uri);
  ~AS02UncTrack() override;

  void SetComponentDepth(uint32_t depth) override;
  // Lines of each input frame; 0 for the stored height.
  void SetInputHeight(uint32_t height) override { mInputHeight = height; }

  void PrepareWrite() override;
  // Whole input frames only.
  void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) override;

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
