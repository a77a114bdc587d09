#ifndef KIV_AVID_MXF_AVID_UNC_TRACK_H_
#define KIV_AVID_MXF_AVID_UNC_TRACK_H_

#include <vector>

#include "src/avid_mxf/AvidUncPictureTrack.h"

namespace kiv {

// Uncompressed 4:2:2 frames, 8-bit UYVY or the Avid 10-bit form (a block of the low-order bits
// of every sample, then a block of the high-order bytes); each stored frame is preceded by the
// alignment offset and missing lines are written black.
class AvidUncTrack : public AvidUncPictureTrack {
 public:
  AvidUncTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type);
  ~AvidUncTrack() override;

  void PrepareWrite() override;
  void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) override;
  uint32_t GetEditUnitSize() const override;

 private:
  bool mIs10Bit;
  uint32_t mImageStartOffset = 0;
  AvidUncLineFit mMSB;  // the whole frame for 8-bit essence
  AvidUncLineFit mLSB;
  std::vector<uint8_t> mPadding;
};

}  // namespace kiv

#endif
