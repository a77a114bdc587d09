#ifndef MXF_AVID_METADEF_KEYS_H_
#define MXF_AVID_METADEF_KEYS_H_

#include "mxf/mxf_data_model_keys.h"

/* Key constants of the Avid meta-dictionary sets and items (mxf_avid_metadef_model.def). */

#ifdef __cplusplus
extern "C" {
#endif

#define MXF_SET_DEFINITION(parentName, name, key) extern const mxfKey MXF_SET_K(name);
#define MXF_ITEM_DEFINITION(setName, name, key, localTag, typeId, isRequired) \
  extern const mxfKey MXF_ITEM_K(setName, name);
#include "mxf/mxf_avid_metadef_model.def"

#ifdef __cplusplus
}
#endif

#endif
