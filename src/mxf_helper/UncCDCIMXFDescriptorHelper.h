#ifndef KIV_UNC_CDCI_MXF_DESCRIPTOR_HELPER_H_
#define KIV_UNC_CDCI_MXF_DESCRIPTOR_HELPER_H_

#include "src/mxf_helper/UncPictureMXFDescriptorHelper.h"

namespace kiv {

// Uncompressed 4:2:2 Y'CbCr video (Unc_SD to Avid_10b_Unc_HD_720p) in the generic container
// mappings and Avid's packed 10-bit layout. A support table row, chosen by type, rate and
// wrapping, gives the container label and the raster's defaults; Avid frames are padded in
// front to a multiple of 8192 bytes.
class UncCDCIMXFDescriptorHelper : public UncPictureMXFDescriptorHelper {
 public:
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static bool IsSupported(EssenceType essence_type);

 public:
  UncCDCIMXFDescriptorHelper();
  virtual ~UncCDCIMXFDescriptorHelper();

  virtual void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label);

  // Chooses the support table row again.
  virtual void SetFrameWrapped(bool frame_wrapped);
  // Only while no descriptor exists; 8 or 10.
  void SetComponentDepth(uint32_t depth);

  virtual klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata);
  virtual void UpdateFileDescriptor();
  using UncPictureMXFDescriptorHelper::UpdateFileDescriptor;
  virtual mxfUL ChooseEssenceContainerUL() const;
  virtual uint32_t GetImageStartOffset() const;

  uint32_t GetComponentDepth() const { return mComponentDepth; }

 protected:
  virtual bool UpdateEssenceIndex();
  virtual void SetDefaultDimensions();
  virtual uint64_t GetFrameSize(uint32_t height) const;

 private:
  uint32_t mComponentDepth;
};

}  // namespace kiv

#endif
