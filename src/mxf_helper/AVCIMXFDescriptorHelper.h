#ifndef KIV_AVCI_MXF_DESCRIPTOR_HELPER_H_
#define KIV_AVCI_MXF_DESCRIPTOR_HELPER_H_

#include <cstdint>

#include "src/common/EssenceType.h"
#include "src/common/RateAndPosition.h"
#include "src/essence_parser/AVCIFrameSizes.h"
#include "mxf/mxf_types.h"

namespace kiv {

// Describes the AVC-Intra essence types in MXF; the frame sizes by type and rate come from the
// essence parser layer's table.
class AVCIMXFDescriptorHelper {
 public:
  static bool IsSupported(EssenceType essence_type);
  // The frame size with the header of the first row with that type and rate; 0 when none.
  static uint32_t GetSampleSize(EssenceType essence_type, mxfRational sample_rate);
};

}  // namespace kiv

#endif
