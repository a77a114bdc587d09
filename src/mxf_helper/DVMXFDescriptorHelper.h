#ifndef KIV_DV_MXF_DESCRIPTOR_HELPER_H_
#define KIV_DV_MXF_DESCRIPTOR_HELPER_H_

#include <cstddef>

#include "src/mxf_helper/RowChoiceMXFDescriptorHelper.h"

namespace kiv {

// DV-DIF video (IEC DV25, DV-Based DV25, DV50, DV100) in CDCI descriptors. One support table
// row, chosen by type, rate and wrapping, gives the labels, the fixed frame size and the
// raster; Avid files name the generic Avid container and store DV100 with its subsampled width.
class DVMXFDescriptorHelper : public RowChoiceMXFDescriptorHelper {
 public:
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static bool IsSupported(EssenceType essence_type);

 public:
  DVMXFDescriptorHelper();
  ~DVMXFDescriptorHelper() override;

  void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label) override;

  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) override;
  void UpdateFileDescriptor() override;
  using RowChoiceMXFDescriptorHelper::UpdateFileDescriptor;
  uint32_t GetSampleSize() const override;
  mxfUL ChooseEssenceContainerUL() const override;

  // Only while no descriptor exists; 8, or 10 for DV100.
  void SetComponentDepth(uint32_t depth);

  void UpdateEssenceIndex() override;

 private:
  size_t mEssenceIndex;
  uint32_t mComponentDepth;
};

}  // namespace kiv

#endif
