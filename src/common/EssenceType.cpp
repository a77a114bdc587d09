/*
 * Answers questions about essence types from one table generated from essence_type.def, the same
 * list that generates the enumeration.
 */
#include "src/common/EssenceType.h"

#include "src/common/KIVException.h"
#include "src/common/Utils.h"

namespace kiv {

const EssenceTypeInfo ESSENCE_TYPE_INFO[ESSENCE_TYPE_COUNT] = {
#define KIV_ESSENCE_TYPE(name, generic, text) {name, generic, text, #name},
#include "src/common/essence_type.def"
};

static const EssenceTypeInfo &get_essence_type_info(EssenceType essence_type) {
  // The cast turns a negative value into a huge one, so a single comparison covers both ends of
  // the range.
  KIV_ASSERT((size_t)essence_type < KIV_ARRAY_SIZE(ESSENCE_TYPE_INFO));
  // Indexing by value works only while each row sits at its enumerator's value.
  KIV_ASSERT(ESSENCE_TYPE_INFO[essence_type].essence_type == essence_type);
  return ESSENCE_TYPE_INFO[essence_type];
}

const char *essence_type_to_string(EssenceType essence_type) { return get_essence_type_info(essence_type).name; }

const char *essence_type_to_enum_string(EssenceType essence_type) {
  return get_essence_type_info(essence_type).enum_name;
}

EssenceType get_generic_essence_type(EssenceType essence_type) {
  return get_essence_type_info(essence_type).generic_type;
}

// Goes through the generic type, so a specific picture type maps like Picture itself.
MXFDataDefEnum convert_essence_type_to_data_def(EssenceType essence_type) {
  switch (get_generic_essence_type(essence_type)) {
    case Picture:
      return MXF_PICTURE_DDEF;
    case Sound:
      return MXF_SOUND_DDEF;
    case Data:
      return MXF_DATA_DDEF;
    default:
      return MXF_UNKNOWN_DDEF;
  }
}

}  // namespace kiv
