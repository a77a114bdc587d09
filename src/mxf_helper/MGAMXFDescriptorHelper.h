#ifndef KIV_MGA_MXF_DESCRIPTOR_HELPER_H_
#define KIV_MGA_MXF_DESCRIPTOR_HELPER_H_

#include "src/mxf_helper/SoundMXFDescriptorHelper.h"

namespace kiv {

// Recognises MGA sound (MGA, and MGA_SADM with S-ADM metadata) when reading. No factory creates
// it: an MGA descriptor gets a plain sound helper, and MGA is never written.
class MGAMXFDescriptorHelper : public SoundMXFDescriptorHelper {
 public:
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static bool IsSupported(EssenceType essence_type);

 public:
  MGAMXFDescriptorHelper();
  ~MGAMXFDescriptorHelper() override;
};

}  // namespace kiv

#endif
