// The constructors of every derived set class, from the table objects/metadata/set_classes.def.

#include "objects/metadata/SetClasses.h"

using namespace klvobj;

// Creating or wrapping the core set is done in the XBase constructors; these only pass their
// arguments on.
#define KLVOBJ_SET_CLASS(name, parentClass, members)                         \
  name::name(HeaderMetadata *headerMetadata) : name##Base(headerMetadata) {} \
  name::name(HeaderMetadata *headerMetadata, MXFMetadataSet *cMetadataSet)   \
      : name##Base(headerMetadata, cMetadataSet) {}                          \
  name::~name() {}
// Items and class ends need no code here, but the table still names them, so both expand to
// nothing.
#define KLVOBJ_SET_ITEM(className, itemName, accessorType, targetClass, have, quirk)
#define KLVOBJ_SET_CLASS_END(name, members)
#include "objects/metadata/set_classes.def"
