/*
 * Handles file descriptors for ANC data: it recognises them, creates them and supplies their
 * essence container label. Recognition needs both the descriptor class and the container label to
 * match. The rest of the work is left to the data descriptor base class.
 */
#include "mxf_helper/ANCDataMXFDescriptorHelper.h"

#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

EssenceType ANCDataMXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor,
                                                    mxfUL alternative_ec_label) {
  (void)alternative_ec_label;
  if (!dynamic_cast<klvobj::ANCDataDescriptor *>(file_descriptor)) return Unknown;
  mxfUL ec_label = get_essence_container_label(file_descriptor);
  // The comparison ignores the label's registry version byte, so labels that differ only there
  // still match.
  return mxf_equals_ul_mod_regver(&ec_label, &g_ANCData_esscont_label) ? ANC_Data : Unknown;
}

bool ANCDataMXFDescriptorHelper::IsSupported(EssenceType essence_type) { return essence_type == ANC_Data; }

ANCDataMXFDescriptorHelper::ANCDataMXFDescriptorHelper() { mEssenceType = ANC_Data; }

ANCDataMXFDescriptorHelper::~ANCDataMXFDescriptorHelper() {}

void ANCDataMXFDescriptorHelper::Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                            mxfUL alternative_ec_label) {
  DataMXFDescriptorHelper::Initialize(file_descriptor, mxf_version, alternative_ec_label);
  // Set after the base class has run, so the type ends as ANC_Data whatever the base assigns.
  mEssenceType = ANC_Data;
}

klvobj::FileDescriptor *ANCDataMXFDescriptorHelper::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  mFileDescriptor = new klvobj::ANCDataDescriptor(header_metadata);
  // The update takes no argument, so the member must already point to the new descriptor.
  UpdateFileDescriptor();
  return mFileDescriptor;
}

mxfUL ANCDataMXFDescriptorHelper::ChooseEssenceContainerUL() const { return g_ANCData_esscont_label; }

}  // namespace kiv
