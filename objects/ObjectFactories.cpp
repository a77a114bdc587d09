#include "objects/HeaderMetadata.h"
#include "objects/MetadataSet.h"

using namespace klvobj;

// Every built-in and Avid set definition descends from InterchangeObject, so this one factory
// wraps every set of those definitions; the set classes register under their own keys here.
void HeaderMetadata::initialiseObjectFactory() {
  registerObjectFactory(&MXF_SET_K(InterchangeObject), new MetadataSetFactory<MetadataSet>());
}
