#include "mxf_helper/VBIDataMXFDescriptorHelper.h"

#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

EssenceType VBIDataMXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor,
                                                    mxfUL alternative_ec_label) {
  (void)alternative_ec_label;
  if (!dynamic_cast<klvobj::VBIDataDescriptor *>(file_descriptor)) return Unknown;
  mxfUL ec_label = get_essence_container_label(file_descriptor);
  return mxf_equals_ul_mod_regver(&ec_label, &g_VBIData_esscont_label) ? VBI_Data : Unknown;
}

bool VBIDataMXFDescriptorHelper::IsSupported(EssenceType essence_type) { return essence_type == VBI_Data; }

VBIDataMXFDescriptorHelper::VBIDataMXFDescriptorHelper() { mEssenceType = VBI_Data; }

VBIDataMXFDescriptorHelper::~VBIDataMXFDescriptorHelper() {}

void VBIDataMXFDescriptorHelper::Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                            mxfUL alternative_ec_label) {
  DataMXFDescriptorHelper::Initialize(file_descriptor, mxf_version, alternative_ec_label);
  mEssenceType = VBI_Data;
}

klvobj::FileDescriptor *VBIDataMXFDescriptorHelper::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  mFileDescriptor = new klvobj::VBIDataDescriptor(header_metadata);
  UpdateFileDescriptor();
  return mFileDescriptor;
}

mxfUL VBIDataMXFDescriptorHelper::ChooseEssenceContainerUL() const { return g_VBIData_esscont_label; }

}  // namespace kiv
