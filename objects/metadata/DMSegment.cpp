/*
 * Casts the referenced set's wrapper, giving null for another class.
 */
#include "objects/metadata/SetClasses.h"

using namespace klvobj;

DMFramework *DMSegment::getDMFrameworkLight() const {
  return dynamic_cast<DMFramework *>(getStrongRefItemLight(&MXF_ITEM_K(DMSegment, DMFramework)));
}
