#ifndef KIV_UNC_RGBA_MXF_DESCRIPTOR_HELPER_H_
#define KIV_UNC_RGBA_MXF_DESCRIPTOR_HELPER_H_

#include "src/mxf_helper/UncPictureMXFDescriptorHelper.h"

namespace kiv {

// Avid's uncompressed alpha (key) video, Avid_Unc_Alpha_SD to Avid_Unc_Alpha_HD_720p: one 8-bit
// alpha component per pixel in an RGBA descriptor. The support table row is chosen by type and
// rate; Avid frames are padded after the image to a multiple of 8192 bytes.
class UncRGBAMXFDescriptorHelper : public UncPictureMXFDescriptorHelper {
 public:
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static bool IsSupported(EssenceType essence_type);

 public:
  UncRGBAMXFDescriptorHelper();
  ~UncRGBAMXFDescriptorHelper() override;

  void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label) override;

  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) override;
  void UpdateFileDescriptor() override;
  using UncPictureMXFDescriptorHelper::UpdateFileDescriptor;
  mxfUL ChooseEssenceContainerUL() const override;
  uint32_t GetImageEndOffset() const override;

 protected:
  bool UpdateEssenceIndex() override;
  void SetDefaultDimensions() override;
  uint64_t GetFrameSize(uint32_t height) const override;
};

}  // namespace kiv

#endif
