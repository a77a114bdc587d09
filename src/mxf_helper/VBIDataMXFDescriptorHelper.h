#ifndef KIV_VBI_DATA_MXF_DESCRIPTOR_HELPER_H_
#define KIV_VBI_DATA_MXF_DESCRIPTOR_HELPER_H_

#include "mxf/mxf_labels_and_keys.h"
#include "src/mxf_helper/ST436DataMXFDescriptorHelper.h"

namespace klvobj {
class VBIDataDescriptor;
}

namespace kiv {

// SMPTE ST 436 VBI lines (VBI_Data).
class VBIDataMXFDescriptorHelper
    : public ST436DataMXFDescriptorHelper<klvobj::VBIDataDescriptor, VBI_Data, &g_VBIData_esscont_label> {};

}  // namespace kiv

#endif
