#ifndef KIV_UNC_RGBA_MXF_DESCRIPTOR_HELPER_H_
#define KIV_UNC_RGBA_MXF_DESCRIPTOR_HELPER_H_

#include <cstddef>

#include "mxf_helper/PictureMXFDescriptorHelper.h"
#include "mxf_helper/UncPictureDimensions.h"

namespace kiv {

// Avid's uncompressed alpha (key) video, Avid_Unc_Alpha_SD to Avid_Unc_Alpha_HD_720p: one 8-bit
// alpha component per pixel in an RGBA descriptor. The support table row is chosen by type and
// rate; Avid frames are padded after the image to a multiple of 8192 bytes.
class UncRGBAMXFDescriptorHelper : public PictureMXFDescriptorHelper {
 public:
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static bool IsSupported(EssenceType essence_type);

 public:
  UncRGBAMXFDescriptorHelper();
  virtual ~UncRGBAMXFDescriptorHelper();

  virtual void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label);

  // Each chooses the support table row again.
  virtual void SetEssenceType(EssenceType essence_type);
  virtual void SetSampleRate(mxfRational sample_rate);

  // Allowed at any time; the other rectangles that were not set follow the stored one.
  void SetStoredDimensions(uint32_t width, uint32_t height);
  void SetDisplayDimensions(uint32_t width, uint32_t height, int32_t x_offset, int32_t y_offset);
  void SetSampledDimensions(uint32_t width, uint32_t height, int32_t x_offset, int32_t y_offset);

  virtual klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata);
  virtual void UpdateFileDescriptor();
  using PictureMXFDescriptorHelper::UpdateFileDescriptor;

  virtual uint32_t GetSampleSize() const { return GetSampleSize(0); }
  // The frame size for a picture of height lines (0: the stored height).
  uint32_t GetSampleSize(uint32_t height) const;
  virtual mxfUL ChooseEssenceContainerUL() const;

  virtual uint32_t GetImageAlignmentOffset() const;
  virtual uint32_t GetImageEndOffset() const;

  const UncPictureDimensions &GetDimensions() const { return mDimensions; }

 private:
  uint64_t GetSampleSize64(uint32_t height) const;
  bool UpdateEssenceIndex();
  void SetDefaultDimensions();

  size_t mEssenceIndex;
  UncPictureDimensions mDimensions;
};

}  // namespace kiv

#endif
