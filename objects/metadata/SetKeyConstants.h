#ifndef KLVOBJ_METADATA_SET_KEY_CONSTANTS_H_
#define KLVOBJ_METADATA_SET_KEY_CONSTANTS_H_

#include "mxf/mxf_data_model_keys.h"

// Compile-time copies of the built-in data model's set keys (klvobj::set_key_constant::<name>),
// for the static set key members: initialised from these they are set before any code runs,
// whatever the order of static initialisation across files.
namespace klvobj {
namespace set_key_constant {
#define MXF_SET_DEFINITION(parentName, name, key) inline constexpr mxfKey name = key;
#include "mxf/mxf_data_model.def"
}  // namespace set_key_constant
}  // namespace klvobj

#endif
