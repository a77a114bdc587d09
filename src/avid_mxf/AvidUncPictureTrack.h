#ifndef KIV_AVID_MXF_AVID_UNC_PICTURE_TRACK_H_
#define KIV_AVID_MXF_AVID_UNC_PICTURE_TRACK_H_

#include <vector>

#include "src/avid_mxf/AvidPictureTrack.h"
#include "src/mxf_helper/UncPictureMXFDescriptorHelper.h"

namespace kiv {

// How input frames of another height fit the stored frame: the first lines dropped when the
// input has more, lines added at the start when it has fewer.
struct AvidUncLineFit {
  uint32_t stored_size = 0;
  uint32_t skip_size = 0;
  uint32_t padding_size = 0;
};

// What the uncompressed tracks share: input frames of a height of their own fitted to the stored
// frame, and a stored frame written as zeros, padding lines, the input lines and zeros.
class AvidUncPictureTrack : public AvidPictureTrack {
 public:
  ~AvidUncPictureTrack() override;

  // The lines of each input frame; 0 for the stored height.
  void SetInputHeight(uint32_t height) override { mInputHeight = height; }
  uint32_t GetInputSampleSize() const override { return mUncPictureHelper->GetSampleSize(mInputHeight); }

 protected:
  AvidUncPictureTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type);

  // The fit of input_size bytes of lines to stored_size bytes.
  static AvidUncLineFit FitLines(uint32_t input_size, uint32_t stored_size);
  // Each frame of the input checked against the input sample size.
  void CheckInput(const uint8_t *data, uint32_t size, uint32_t num_samples);
  // Writes zeros_before zero bytes, the fit's padding (the padding buffer, or zeros without one),
  // the stored part of the input and zeros_after zero bytes; returns the bytes written.
  int64_t WriteLines(const uint8_t *input, const AvidUncLineFit &fit, const std::vector<uint8_t> *padding,
                     uint32_t zeros_before, uint32_t zeros_after);

  UncPictureMXFDescriptorHelper *mUncPictureHelper;
  uint32_t mInputHeight = 0;
  uint32_t mInputSampleSize = 0;
};

}  // namespace kiv

#endif
