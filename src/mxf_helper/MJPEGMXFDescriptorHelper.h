#ifndef KIV_MJPEG_MXF_DESCRIPTOR_HELPER_H_
#define KIV_MJPEG_MXF_DESCRIPTOR_HELPER_H_

#include <cstddef>

#include "src/mxf_helper/RowChoiceMXFDescriptorHelper.h"

namespace kiv {

// Avid's standard-definition MJPEG resolutions, which only Avid files carry: always clip
// wrapped, with Avid's coding labels, resolution ids and MJPEG container label. Frame sizes vary.
class MJPEGMXFDescriptorHelper : public RowChoiceMXFDescriptorHelper {
 public:
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static bool IsSupported(EssenceType essence_type);

 public:
  MJPEGMXFDescriptorHelper();
  ~MJPEGMXFDescriptorHelper() override;

  void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label) override;

  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) override;
  void UpdateFileDescriptor() override;
  using RowChoiceMXFDescriptorHelper::UpdateFileDescriptor;
  // Refuses frame wrapping.
  mxfUL ChooseEssenceContainerUL() const override;

  // The resolution stores one field per frame (4:1m, 10:1m, 15:1s).
  bool IsSingleField() const;

  void UpdateEssenceIndex() override;

 private:
  size_t mEssenceIndex;
};

}  // namespace kiv

#endif
