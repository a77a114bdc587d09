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
  ~UncCDCIMXFDescriptorHelper() override;

  void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label) override;

  // Chooses the support table row again.
  void SetFrameWrapped(bool frame_wrapped) override;
  // Only while no descriptor exists; 8 or 10.
  void SetComponentDepth(uint32_t depth);

  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) override;
  void UpdateFileDescriptor() override;
  using UncPictureMXFDescriptorHelper::UpdateFileDescriptor;
  mxfUL ChooseEssenceContainerUL() const override;
  uint32_t GetImageStartOffset() const override;

  uint32_t GetComponentDepth() const { return mComponentDepth; }

 protected:
  bool UpdateEssenceIndex() override;
  void SetDefaultDimensions() override;
  uint64_t GetFrameSize(uint32_t height) const override;

 private:
  uint32_t mComponentDepth;
};

}  // namespace kiv

#endif
