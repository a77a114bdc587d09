#ifndef KIV_AVID_MXF_AVID_UNC_TRACK_H_
#define KIV_AVID_MXF_AVID_UNC_TRACK_H_

#include <vector>

#include "src/avid_mxf/AvidPictureTrack.h"
#include "src/mxf_helper/UncCDCIMXFDescriptorHelper.h"
#include "src/mxf_helper/UncRGBAMXFDescriptorHelper.h"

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
  uint32_t GetInputSampleSize() const { return mUncPictureHelper->GetSampleSize(mInputHeight); }

 protected:
  AvidUncPictureTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type);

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
