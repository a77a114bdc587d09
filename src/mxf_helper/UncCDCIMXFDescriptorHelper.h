#ifndef KIV_UNC_CDCI_MXF_DESCRIPTOR_HELPER_H_
#define KIV_UNC_CDCI_MXF_DESCRIPTOR_HELPER_H_

#include <cstddef>

#include "mxf_helper/PictureMXFDescriptorHelper.h"
#include "mxf_helper/UncPictureDimensions.h"

namespace kiv {

// Uncompressed 4:2:2 Y'CbCr video (Unc_SD to Avid_10b_Unc_HD_720p) in the generic container
// mappings and Avid's packed 10-bit layout. A support table row, chosen by type, rate and
// wrapping, gives the container label and the raster's defaults; Avid frames are padded in
// front to a multiple of 8192 bytes.
class UncCDCIMXFDescriptorHelper : public PictureMXFDescriptorHelper {
 public:
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static bool IsSupported(EssenceType essence_type);

 public:
  UncCDCIMXFDescriptorHelper();
  virtual ~UncCDCIMXFDescriptorHelper();

  virtual void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label);

  // Each chooses the support table row again.
  virtual void SetEssenceType(EssenceType essence_type);
  virtual void SetSampleRate(mxfRational sample_rate);
  virtual void SetFrameWrapped(bool frame_wrapped);

  // Only while no descriptor exists; 8 or 10.
  void SetComponentDepth(uint32_t depth);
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
  virtual uint32_t GetImageStartOffset() const;

  uint32_t GetComponentDepth() const { return mComponentDepth; }
  const UncPictureDimensions &GetDimensions() const { return mDimensions; }

 private:
  uint64_t GetSampleSize64(uint32_t height) const;
  bool UpdateEssenceIndex();
  void SetDefaultDimensions();

  size_t mEssenceIndex;
  uint32_t mComponentDepth;
  UncPictureDimensions mDimensions;
};

}  // namespace kiv

#endif
