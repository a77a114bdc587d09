#ifndef KIV_DATA_MXF_DESCRIPTOR_HELPER_H_
#define KIV_DATA_MXF_DESCRIPTOR_HELPER_H_

#include "src/mxf_helper/MXFDescriptorHelper.h"

namespace kiv {

// The base of the data helpers and, alone, the helper of a data descriptor that none of them
// recognises (it cannot create one).
class DataMXFDescriptorHelper : public MXFDescriptorHelper {
 public:
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static DataMXFDescriptorHelper *Create(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                         mxfUL alternative_ec_label);
  static bool IsSupported(EssenceType essence_type);
  static DataMXFDescriptorHelper *Create(EssenceType essence_type);

 public:
  DataMXFDescriptorHelper();
  ~DataMXFDescriptorHelper() override;

  bool IsData() const override { return true; }

  void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label) override;
  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) override;
  uint32_t GetSampleSize() const override;
  mxfUL ChooseEssenceContainerUL() const override;
};

}  // namespace kiv

#endif
