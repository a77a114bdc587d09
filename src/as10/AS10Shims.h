#ifndef KIV_AS10_AS10_SHIMS_H_
#define KIV_AS10_AS10_SHIMS_H_

#include <string>

namespace kiv {

// The AS-10 delivery profiles; 0 is no known shim.
enum AS10Shim : int {
  AS10_UNKNOWN_SHIM = 0,
#define KIV_AS10_SHIM(enumerator, value, name) enumerator = value,
#include "src/as10/as10_shim_names.def"
};

// The shim whose name equals the text exactly (in case too); the unknown shim for anything else.
AS10Shim get_as10_shim(const std::string &name);
// The shim's name; empty for the unknown shim and any other value.
std::string get_as10_shim_name(AS10Shim shim);
// Every name in table order, joined by ", ".
std::string get_as10_shim_names();

}  // namespace kiv

#endif
