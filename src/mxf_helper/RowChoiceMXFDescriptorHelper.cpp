#include "src/mxf_helper/RowChoiceMXFDescriptorHelper.h"

#include "objects/metadata/SetClasses.h"

namespace kiv {

void set_zero_picture_offsets(klvobj::GenericPictureEssenceDescriptor *picture_descriptor) {
  picture_descriptor->setSampledXOffset(0);
  picture_descriptor->setSampledYOffset(0);
  picture_descriptor->setDisplayXOffset(0);
  picture_descriptor->setDisplayYOffset(0);
}

}  // namespace kiv
