#include "mxf/mxf_data_model.h"
#include "objects/HeaderMetadata.h"
#include "objects/MXFException.h"
#include "objects/metadata/SetClasses.h"

using namespace klvobj;

// One factory per set class under its own key. A set of a kind without a class of its own gets
// the class of its nearest ancestor with one: every built-in and Avid set definition descends
// from InterchangeObject.
void HeaderMetadata::initialiseObjectFactory() {
#define KLVOBJ_SET_CLASS(name, parentClass, members) \
  registerObjectFactory(&name##Base::setKey, new MetadataSetFactory<name>());
#define KLVOBJ_SET_ITEM(className, itemName, accessorType, targetClass, have, quirk)
#define KLVOBJ_SET_CLASS_END(name, members)
#include "objects/metadata/set_classes.def"
}

Preface *HeaderMetadata::getPreface() {
  MXFMetadataSet *cSet;
  if (!mxf_find_singular_set_by_key(_cHeaderMetadata, &MXF_SET_K(Preface), &cSet))
    throw MXFException("Header metadata is missing a Preface object");
  return dynamic_cast<Preface *>(wrap(cSet));
}
