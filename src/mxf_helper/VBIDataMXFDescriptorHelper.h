#ifndef KIV_VBI_DATA_MXF_DESCRIPTOR_HELPER_H_
#define KIV_VBI_DATA_MXF_DESCRIPTOR_HELPER_H_

#include "mxf_helper/DataMXFDescriptorHelper.h"

namespace kiv {

// SMPTE ST 436 VBI lines (VBI_Data): the descriptor class and the container label, for either wrapping; the
// descriptor carries no items of its own.
class VBIDataMXFDescriptorHelper : public DataMXFDescriptorHelper {
 public:
  // Only the descriptor's own label counts, never the alternative label.
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static bool IsSupported(EssenceType essence_type);

 public:
  VBIDataMXFDescriptorHelper();
  virtual ~VBIDataMXFDescriptorHelper();

  virtual void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label);
  virtual klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata);
  // Frames vary in size.
  virtual uint32_t GetSampleSize() const { return 0; }
  virtual mxfUL ChooseEssenceContainerUL() const;
};

}  // namespace kiv

#endif
