#ifndef KIV_COMMON_ESSENCE_TYPE_H_
#define KIV_COMMON_ESSENCE_TYPE_H_

#include <cstddef>

#include "mxf/mxf_types.h"

namespace kiv {

// A fixed underlying type, so that values read from elsewhere are defined even out of range.
enum EssenceType : int {
#define KIV_ESSENCE_TYPE(name, generic, text) name,
#include "src/common/essence_type.def"
};

struct EssenceTypeInfo {
  EssenceType essence_type;
  EssenceType generic_type;
  const char *name;       // display name
  const char *enum_name;  // the enumerator's own name
};

constexpr size_t ESSENCE_TYPE_COUNT = 0
#define KIV_ESSENCE_TYPE(name, generic, text) +1
#include "src/common/essence_type.def"
    ;

// One row per essence type, in value order.
extern const EssenceTypeInfo ESSENCE_TYPE_INFO[ESSENCE_TYPE_COUNT];

// Each look-up asserts that the value names a row of the table.
const char *essence_type_to_string(EssenceType essence_type);
const char *essence_type_to_enum_string(EssenceType essence_type);
EssenceType get_generic_essence_type(EssenceType essence_type);
MXFDataDefEnum convert_essence_type_to_data_def(EssenceType essence_type);

}  // namespace kiv

#endif
