#ifndef KIV_AVID_MXF_AVID_ALPHA_TRACK_H_
#define KIV_AVID_MXF_AVID_ALPHA_TRACK_H_

#include "src/avid_mxf/AvidUncPictureTrack.h"

namespace kiv {

// Avid uncompressed RGBA with alpha: missing lines are written as zeros and each stored frame is
// followed by the alignment offset.
class AvidAlphaTrack : public AvidUncPictureTrack {
 public:
  AvidAlphaTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type);
  ~AvidAlphaTrack() override;

  virtual bool IsAlpha() const { return true; }

  void PrepareWrite() override;
  void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) override;
  uint32_t GetEditUnitSize() const override;

 private:
  uint32_t mImageEndOffset = 0;
  AvidUncLineFit mFit;
};

}  // namespace kiv

#endif
