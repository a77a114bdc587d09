#include "mxf/mxf_avid_metadef_keys.h"

/* constexpr so that every key is fixed before any code runs. */
#define MXF_SET_DEFINITION(parentName, name, key) constexpr mxfKey MXF_SET_K(name) = key;
#define MXF_ITEM_DEFINITION(setName, name, key, localTag, typeId, isRequired) \
  constexpr mxfKey MXF_ITEM_K(setName, name) = key;
#include "mxf/mxf_avid_metadef_model.def"
