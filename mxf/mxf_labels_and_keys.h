#ifndef MXF_LABELS_AND_KEYS_H_
#define MXF_LABELS_AND_KEYS_H_

#include "mxf/mxf_types.h"

/* The fixed labels and keys (mxf_labels_and_keys.def). The keys of the data model's sets and
   items are declared with the data model, not here. */

#ifdef __cplusplus
extern "C" {
#endif

#define MXF_NULL_VALUE(type, name) extern const type name;
#define MXF_LABEL(name, ...) extern const mxfUL name;
#define MXF_KEY(name, ...) extern const mxfKey name;
#define MXF_KEY_ALIAS(name, other) extern const mxfKey name;
/* The fill key in use: the only writable constant, set once by writers that want the
   registry-version-2 key and never set back within a run. */
#define MXF_WRITABLE_KEY(name, ...) extern mxfKey name;
#include "mxf/mxf_labels_and_keys.def"

#ifdef __cplusplus
}
#endif

#endif
