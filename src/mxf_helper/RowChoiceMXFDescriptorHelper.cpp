/*
 * Holds the parts of the row lookup that do not depend on a codec's table type, so the template in
 * the header can share them.
 */
#include "src/mxf_helper/RowChoiceMXFDescriptorHelper.h"

#include "src/common/RateAndPosition.h"
#include "mxf/mxf_labels_and_keys.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

// On false the four outputs are left untouched, so callers must test the result before reading
// them.
bool get_coded_picture_labels(klvobj::FileDescriptor *file_descriptor, mxfUL *pc_label, mxfUL *ec_label,
                              mxfRational *sample_rate, bool *avid_ec) {
  klvobj::GenericPictureEssenceDescriptor *picture_descriptor =
      dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(file_descriptor);
  if (!picture_descriptor || !picture_descriptor->havePictureEssenceCoding()) return false;
  *pc_label = picture_descriptor->getPictureEssenceCoding();
  *ec_label = get_essence_container_label(file_descriptor);
  *sample_rate = normalize_rate(get_descriptor_sample_rate(file_descriptor));
  *avid_ec = mxf_equals_ul_mod_regver(ec_label, &g_AvidAAFKLVEssenceContainer_esscont_label);
  return true;
}

void set_zero_picture_offsets(klvobj::GenericPictureEssenceDescriptor *picture_descriptor) {
  // Written explicitly, since an absent offset and a stored 0 are different states of the
  // descriptor.
  picture_descriptor->setSampledXOffset(0);
  picture_descriptor->setSampledYOffset(0);
  picture_descriptor->setDisplayXOffset(0);
  picture_descriptor->setDisplayYOffset(0);
}

}  // namespace kiv
