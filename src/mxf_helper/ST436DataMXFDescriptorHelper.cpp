/*
 * Implements one helper template for both ST 436 data kinds, where the template arguments supply
 * the descriptor class, essence type and container label.
 */
#include "src/mxf_helper/ST436DataMXFDescriptorHelper.h"

#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

template <class Descriptor, EssenceType ESSENCE_TYPE, const mxfUL *EC_LABEL>
EssenceType ST436DataMXFDescriptorHelper<Descriptor, ESSENCE_TYPE, EC_LABEL>::IsSupported(
    klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  (void)alternative_ec_label;
  // The class is tested before the label, so a descriptor of another class is rejected whatever
  // its label.
  if (!dynamic_cast<Descriptor *>(file_descriptor)) return Unknown;
  mxfUL ec_label = get_essence_container_label(file_descriptor);
  return mxf_equals_ul_mod_regver(&ec_label, EC_LABEL) ? ESSENCE_TYPE : Unknown;
}

template <class Descriptor, EssenceType ESSENCE_TYPE, const mxfUL *EC_LABEL>
void ST436DataMXFDescriptorHelper<Descriptor, ESSENCE_TYPE, EC_LABEL>::Initialize(
    klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label) {
  DataMXFDescriptorHelper::Initialize(file_descriptor, mxf_version, alternative_ec_label);
  // Set after the base class call, so the template's type is what remains.
  mEssenceType = ESSENCE_TYPE;
}

template <class Descriptor, EssenceType ESSENCE_TYPE, const mxfUL *EC_LABEL>
klvobj::FileDescriptor *ST436DataMXFDescriptorHelper<Descriptor, ESSENCE_TYPE, EC_LABEL>::CreateFileDescriptor(
    klvobj::HeaderMetadata *header_metadata) {
  // Assigned first because UpdateFileDescriptor works on this member.
  mFileDescriptor = new Descriptor(header_metadata);
  UpdateFileDescriptor();
  return mFileDescriptor;
}

// The member bodies are visible only in this source, so a further kind needs its own instantiation
// here or it will not link.
template class ST436DataMXFDescriptorHelper<klvobj::ANCDataDescriptor, ANC_Data, &g_ANCData_esscont_label>;
template class ST436DataMXFDescriptorHelper<klvobj::VBIDataDescriptor, VBI_Data, &g_VBIData_esscont_label>;

}  // namespace kiv
