#ifndef KIV_COMMON_VERSION_H_
#define KIV_COMMON_VERSION_H_

#include <string>

#include "mxf/mxf_types.h"

namespace kiv {

// The toolkit's identification. Every function gives a fixed value in regression-test mode.
std::string get_kiv_library_name();
std::string get_kiv_company_name();
std::string get_kiv_version_string();  // "major.minor.patch"
mxfProductVersion get_kiv_mxf_product_version();
std::string get_kiv_scm_version_string();  // empty when no source-control version is known
std::string get_kiv_mxf_version_string();  // the version followed by " (scm ...)" when known
std::string get_kiv_build_string();        // "Mmm dd yyyy hh:mm:ss"
mxfTimestamp get_kiv_build_timestamp();    // UTC
mxfUUID get_kiv_product_uid();

// What the version values are derived from: the source-control description of the build
// (a tag-relative "tag-count-gcommit" form or a bare commit, "-dirty" appended for local
// changes; "unknown" or empty when none is known).
struct KIVScmVersion {
  mxfProductVersion product_version;
  std::string scm_version;
};
KIVScmVersion parse_kiv_scm_version(uint16_t major, uint16_t minor, const std::string &describe);

}  // namespace kiv

#endif
