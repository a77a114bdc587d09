#ifndef KIV_COMMON_ENUM_INFO_H_
#define KIV_COMMON_ENUM_INFO_H_

#include <cstdint>

namespace kiv {

// One row of an enumeration table that a report prints; a table ends with a row whose name is
// null.
struct EnumInfo {
  int32_t value;
  const char *name;
};

// The name of the value's row; null when the table has no row for it.
inline const char *find_enum_name(const EnumInfo *table, int32_t value) {
  for (; table && table->name; table++)
    if (table->value == value) return table->name;
  return nullptr;
}

}  // namespace kiv

#endif
