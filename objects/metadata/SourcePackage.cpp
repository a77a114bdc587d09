/*
 * Resolves the package's descriptor reference, giving null also for a target that is no
 * GenericDescriptor.
 */
#include "objects/metadata/SetClasses.h"

using namespace klvobj;

GenericDescriptor *SourcePackage::getDescriptorLight() const {
  return dynamic_cast<GenericDescriptor *>(getStrongRefItemLight(&MXF_ITEM_K(SourcePackage, Descriptor)));
}
