/*
 * Searches one table built from the same .def list as the enum, so a row added there reaches the
 * enum and all three lookups.
 */
#include "src/as10/AS10Shims.h"

namespace kiv {

namespace {

struct ShimName {
  AS10Shim shim;
  const char *name;
};

const ShimName SHIM_NAMES_MAP[] = {
#define KIV_AS10_SHIM(enumerator, value, name) {enumerator, name},
#include "src/as10/as10_shim_names.def"
};

}  // namespace

AS10Shim get_as10_shim(const std::string &name) {
  for (const ShimName &row : SHIM_NAMES_MAP) {
    if (name == row.name) return row.shim;
  }
  return AS10_UNKNOWN_SHIM;
}

std::string get_as10_shim_name(AS10Shim shim) {
  for (const ShimName &row : SHIM_NAMES_MAP) {
    if (row.shim == shim) return row.name;
  }
  return "";
}

std::string get_as10_shim_names() {
  std::string names;
  for (const ShimName &row : SHIM_NAMES_MAP) {
    // The separator is added only when a name is already there, so none leads or trails.
    if (!names.empty()) names += ", ";
    names += row.name;
  }
  return names;
}

}  // namespace kiv
