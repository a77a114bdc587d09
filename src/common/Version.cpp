/*
 * Turns the build's source-control description and a pair of release numbers into the version
 * values the toolkit reports: strings, an MXF product version, a timestamp and a UID. The
 * description is parsed once, on first use, and the version getters read that cached result, so
 * they agree with each other. In regression-test mode the getters return constants instead, so
 * test output does not change from build to build.
 */
#include "src/common/Version.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "src/common/Identifiers.h"
#include "mxf/kiv_build_info.h"

namespace kiv {

namespace {

// Release numbers of this source tree; the patch number comes from source control.
const uint16_t KIV_VERSION_MAJOR = 1;
const uint16_t KIV_VERSION_MINOR = 6;

// Release type values of mxfProductVersion.
const uint16_t RELEASE_UNKNOWN = 0;
const uint16_t RELEASE_RELEASED = 1;
const uint16_t RELEASE_DEVELOPMENT = 2;

const uint8_t KIV_PRODUCT_UID[16] = {0x60, 0x90, 0x3f, 0x99, 0x63, 0xed, 0x4e, 0x86,
                                     0x9d, 0x38, 0xd7, 0xc0, 0x44, 0x21, 0xc3, 0x5e};

const KIVScmVersion &get_build_scm_version() {
  // A function-local static is set up by the first call, even when several threads arrive
  // together; later calls only hand out the reference.
  static const KIVScmVersion scm_version =
      parse_kiv_scm_version(KIV_VERSION_MAJOR, KIV_VERSION_MINOR, kiv_build_scm_version());
  return scm_version;
}

std::string format_version(const mxfProductVersion &version) {
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%d.%d.%d", version.major, version.minor, version.patch);
  return buffer;
}

}  // namespace

// The parts are cut off from the right, so a tag may itself contain dashes:
// "rel-1.6-12-gabc1234-dirty" loses its suffix, then "gabc1234", and 12 becomes the patch number,
// with the release type unknown because of the local changes. A description that does not fit the
// form still keeps its text in scm_version.
KIVScmVersion parse_kiv_scm_version(uint16_t major, uint16_t minor, const std::string &describe) {
  KIVScmVersion result;
  // The zeroed release field equals RELEASE_UNKNOWN, so the early returns below already give a
  // consistent result with patch 0.
  std::memset(&result.product_version, 0, sizeof(result.product_version));
  result.product_version.major = major;
  result.product_version.minor = minor;
  if (describe.empty() || describe == "unknown") return result;

  result.scm_version = describe;
  static const char DIRTY_SUFFIX[] = "-dirty";
  const size_t suffix_len = sizeof(DIRTY_SUFFIX) - 1;
  std::string description = describe;
  bool uncommitted_changes = false;
  if (description.size() > suffix_len &&
      description.compare(description.size() - suffix_len, suffix_len, DIRTY_SUFFIX) == 0) {
    uncommitted_changes = true;
    description.resize(description.size() - suffix_len);
  }

  // "tag-count-gcommit": the number of commits since the tag is the patch number.
  size_t last_dash = description.rfind('-');
  if (last_dash == std::string::npos || last_dash == 0) return result;
  size_t count_dash = description.rfind('-', last_dash - 1);
  if (count_dash == std::string::npos) return result;
  std::string count_text = description.substr(count_dash + 1, last_dash - count_dash - 1);
  int count;
  // The bound makes the cast to 16 bits lossless: 65535 passes, 65536 is refused.
  if (std::sscanf(count_text.c_str(), "%d", &count) != 1 || count < 0 || count >= 65536) return result;

  result.product_version.patch = (uint16_t)count;
  if (uncommitted_changes)
    result.product_version.release = RELEASE_UNKNOWN;
  else if (count != 0)
    result.product_version.release = RELEASE_DEVELOPMENT;
  else
    result.product_version.release = RELEASE_RELEASED;
  return result;
}

std::string get_kiv_library_name() { return KIV_REGRESSION_TEST ? "RegLib" : "kiv"; }

std::string get_kiv_company_name() { return KIV_REGRESSION_TEST ? "RegCo" : "Kesta"; }

std::string get_kiv_version_string() {
  if (KIV_REGRESSION_TEST) return "0.0.0";
  return format_version(get_build_scm_version().product_version);
}

mxfProductVersion get_kiv_mxf_product_version() {
  if (KIV_REGRESSION_TEST) {
    mxfProductVersion version;
    // Clears the fields not named here, among them the release type.
    std::memset(&version, 0, sizeof(version));
    version.major = 1;
    return version;
  }
  return get_build_scm_version().product_version;
}

std::string get_kiv_scm_version_string() {
  if (KIV_REGRESSION_TEST) return "regtest-head";
  return get_build_scm_version().scm_version;
}

std::string get_kiv_mxf_version_string() {
  if (KIV_REGRESSION_TEST) return "0.0.0";
  static const std::string version_string = [] {
    const KIVScmVersion &scm_version = get_build_scm_version();
    std::string text = format_version(scm_version.product_version);
    if (!scm_version.scm_version.empty()) text += " (scm " + scm_version.scm_version + ")";
    return text;
  }();
  return version_string;
}

std::string get_kiv_build_string() {
  if (KIV_REGRESSION_TEST) return "1970-01-01 00:00:00";
  return std::string(kiv_build_date()) + " " + kiv_build_time();
}

mxfTimestamp get_kiv_build_timestamp() {
  // The build time is recorded as seconds since 1970 in UTC, so no local-time step is needed.
  time_t build_time = (KIV_REGRESSION_TEST ? 0 : (time_t)kiv_build_epoch());
  struct tm gmt;
  // gmtime_r gives null when the year does not fit its result; an all-zero timestamp then stands
  // for an unknown time.
  if (!gmtime_r(&build_time, &gmt)) {
    mxfTimestamp unknown;
    std::memset(&unknown, 0, sizeof(unknown));
    return unknown;
  }
  return convert_utc_time(gmt);
}

mxfUUID get_kiv_product_uid() {
  mxfUUID uid;
  if (KIV_REGRESSION_TEST)
    std::memset(&uid, 0, sizeof(uid));
  else
    std::memcpy(&uid, KIV_PRODUCT_UID, sizeof(uid));
  return uid;
}

}  // namespace kiv
