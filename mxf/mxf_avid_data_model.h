#ifndef MXF_AVID_DATA_MODEL_H_
#define MXF_AVID_DATA_MODEL_H_

#include "mxf/mxf_data_model.h"
#include "mxf/mxf_avid_metadef_keys.h"

/* An identifier or key given as its 16 bytes in storage order (AAF AUIDs and labels alike). */
#define MXF_AVID_BYTES(...) \
  { __VA_ARGS__ }

#ifdef __cplusplus
extern "C" {
#endif

/* Key constants of the Avid sets and items (mxf_avid_data_model.def); those of the
   meta-definition sets come from mxf_avid_metadef_keys.h. */
#define MXF_SET_DEFINITION(parentName, name, key) extern const mxfKey MXF_SET_K(name);
#define MXF_ITEM_DEFINITION(setName, name, key, localTag, typeId, isRequired) \
  extern const mxfKey MXF_ITEM_K(setName, name);
#include "mxf/mxf_avid_data_model.def"

/* Registers the RGBColor type (id MXF_EXTENSION_TYPE + 0), the meta-definition, dictionary and
   definition object sets with their items, and the Avid items of built-in sets. Stops at the
   first failed registration, keeping what was registered before it; a model that already has
   the extensions fails at once. The caller finalises the model. */
int mxf_avid_load_extensions(MXFDataModel *dataModel);

#ifdef __cplusplus
}
#endif

#endif
