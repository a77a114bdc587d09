#ifndef KIV_ST436_DATA_MXF_DESCRIPTOR_HELPER_H_
#define KIV_ST436_DATA_MXF_DESCRIPTOR_HELPER_H_

#include "src/mxf_helper/DataMXFDescriptorHelper.h"

namespace kiv {

// The helpers of SMPTE ST 436 data (ANC and VBI): a descriptor class of their own and one
// container label for either wrapping; the descriptors carry no items beyond those of every
// file descriptor. Instantiated for the two kinds only.
template <class Descriptor, EssenceType ESSENCE_TYPE, const mxfUL *EC_LABEL>
class ST436DataMXFDescriptorHelper : public DataMXFDescriptorHelper {
 public:
  // Only the descriptor's own label counts, never the alternative label.
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static bool IsSupported(EssenceType essence_type) { return essence_type == ESSENCE_TYPE; }

 public:
  ST436DataMXFDescriptorHelper() { mEssenceType = ESSENCE_TYPE; }
  ~ST436DataMXFDescriptorHelper() override {}

  void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label) override;
  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) override;
  // Frames vary in size.
  uint32_t GetSampleSize() const override { return 0; }
  mxfUL ChooseEssenceContainerUL() const override { return *EC_LABEL; }
};

}  // namespace kiv

#endif
