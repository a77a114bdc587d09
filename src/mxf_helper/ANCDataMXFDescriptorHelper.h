/*
 * Binds the shared ST 436 helper template to the ancillary data descriptor class, essence type and
 * container label, and adds no members.
 */
#ifndef KIV_ANC_DATA_MXF_DESCRIPTOR_HELPER_H_
#define KIV_ANC_DATA_MXF_DESCRIPTOR_HELPER_H_

#include "mxf/mxf_labels_and_keys.h"
#include "src/mxf_helper/ST436DataMXFDescriptorHelper.h"

namespace klvobj {
class ANCDataDescriptor;
}

namespace kiv {

// SMPTE ST 436 ancillary data packets (ANC_Data).
class ANCDataMXFDescriptorHelper
    : public ST436DataMXFDescriptorHelper<klvobj::ANCDataDescriptor, ANC_Data, &g_ANCData_esscont_label> {};

}  // namespace kiv

#endif
