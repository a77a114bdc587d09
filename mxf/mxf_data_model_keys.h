#ifndef MXF_DATA_MODEL_KEYS_H_
#define MXF_DATA_MODEL_KEYS_H_

#include "mxf/mxf_types.h"

/* Names of the key constants of data model sets and items, in the built-in model and in every
   extension: g_<set>_set_key and g_<set>_<item>_item_key. */
#define MXF_SET_K(name) g_##name##_set_key
#define MXF_ITEM_K(setName, name) g_##setName##_##name##_item_key

/* Key bytes of the built-in tables (mxf_data_model.def): local set keys with 2-byte tags and
   lengths, and item keys from the registry version byte on. */
#define MXF_SET_KEY(b11, b12, b13, b14, b15, b16) \
  { 0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01, 0x0d, 0x01, b11, b12, b13, b14, b15, b16 }
#define MXF_ITEM_KEY(b8, b9, b10, b11, b12, b13, b14, b15, b16) \
  { 0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, b8, b9, b10, b11, b12, b13, b14, b15, b16 }
#define MXF_NULL_SET_KEY \
  {}

#ifdef __cplusplus
extern "C" {
#endif

#define MXF_SET_DEFINITION(parentName, name, key) extern const mxfKey MXF_SET_K(name);
#define MXF_ITEM_DEFINITION(setName, name, key, localTag, typeId, isRequired) \
  extern const mxfKey MXF_ITEM_K(setName, name);
#include "mxf/mxf_data_model.def"

#ifdef __cplusplus
}
#endif

#endif
