#ifndef KIV_VC3_MXF_DESCRIPTOR_HELPER_H_
#define KIV_VC3_MXF_DESCRIPTOR_HELPER_H_

#include <cstddef>

#include "src/mxf_helper/PictureMXFDescriptorHelper.h"

namespace kiv {

// VC-3 (DNxHD and DNxHR) in CDCI descriptors: one essence type per compression id. The fixed-size
// ids have their raster and frame size in the support table and Avid labels of their own; the
// resolution-independent DNxHR ids need the frame size from the caller and compute the frame
// size from it.
class VC3MXFDescriptorHelper : public PictureMXFDescriptorHelper {
 public:
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static bool IsSupported(EssenceType essence_type);
  // An Avid DNxHD descriptor, named by the track's Avid container label; *index is its row.
  static bool IsAvidDNxHD(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label, size_t *index);

 public:
  VC3MXFDescriptorHelper();
  ~VC3MXFDescriptorHelper() override;

  void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label) override;

  void SetEssenceType(EssenceType essence_type) override;

  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) override;
  void UpdateFileDescriptor() override;
  using PictureMXFDescriptorHelper::UpdateFileDescriptor;
  uint32_t GetSampleSize() const override;
  mxfUL ChooseEssenceContainerUL() const override;

  // The picture size of the resolution-independent types.
  virtual void SetFrameWidth(uint32_t width);
  virtual void SetFrameHeight(uint32_t height);

 private:
  void CheckFrameSize() const;

  size_t mEssenceIndex;
  OptionalValue<uint32_t> mFrameWidth;
  OptionalValue<uint32_t> mFrameHeight;
};

}  // namespace kiv

#endif
