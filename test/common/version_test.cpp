/*
 * Checks how a source control description is turned into version numbers, and which product,
 * version and build values the library reports. The second test compares the build values with the
 * raw build information, then switches the global KIV_REGRESSION_TEST on and expects fixed values
 * from the same functions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/common/Identifiers.h"
#include "src/common/Version.h"
#include "mxf/kiv_build_info.h"

using namespace kiv;

TEST(Version, ScmDescriptions) {
  struct Case {
    const char *describe;
    uint16_t patch, release;
    const char *scm_version;
  } cases[] = {
      {"unknown", 0, 0, ""},
      {"", 0, 0, ""},
      {"4f2a9c1", 0, 0, "4f2a9c1"},
      {"4f2a9c1-dirty", 0, 0, "4f2a9c1-dirty"},
      {"v1.6-0-g4f2a9c1", 0, 1, "v1.6-0-g4f2a9c1"},
      {"v1.6-12-g4f2a9c1", 12, 2, "v1.6-12-g4f2a9c1"},
      {"v1.6-12-g4f2a9c1-dirty", 12, 0, "v1.6-12-g4f2a9c1-dirty"},
      {"release-1.6-3-g4f2a9c1", 3, 2, "release-1.6-3-g4f2a9c1"},
      {"v1.6-70000-g4f2a9c1", 0, 0, "v1.6-70000-g4f2a9c1"},
      {"v1.6", 0, 0, "v1.6"},
  };
  // The number before the -g part becomes the patch. Release is 1 for a count of zero, 2 for a
  // higher one, and 0 if the text ends in -dirty or has no usable count. Thus v1.6-12-g4f2a9c1
  // gives 12 and 2, while 70000 exceeds the 16-bit maximum of 65535 and is treated as no count.
  // Dashes inside the tag, as in release-1.6-3, must not be mistaken for the count.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.describe);
    KIVScmVersion v = parse_kiv_scm_version(1, 6, c.describe);
    EXPECT_EQ(v.product_version.major, 1);
    EXPECT_EQ(v.product_version.minor, 6);
    EXPECT_EQ(v.product_version.patch, c.patch);
    EXPECT_EQ(v.product_version.build, 0);
    EXPECT_EQ(v.product_version.release, c.release);
    EXPECT_EQ(v.scm_version, c.scm_version);
  }
}

// Build values first (they are cached), then regression-test mode, which must win over the cache.
TEST(Version, BuildAndRegressionValues) {
  ASSERT_FALSE(KIV_REGRESSION_TEST);
  EXPECT_EQ(get_kiv_library_name(), "kiv");
  EXPECT_EQ(get_kiv_company_name(), "Kesta");

  // The expectation is derived from the actual build description, so the test holds for whatever
  // state the sources were built from.
  KIVScmVersion expected = parse_kiv_scm_version(1, 6, kiv_build_scm_version());
  mxfProductVersion version = get_kiv_mxf_product_version();
  EXPECT_EQ(std::memcmp(&version, &expected.product_version, sizeof(version)), 0);
  std::string version_string =
      std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
  EXPECT_EQ(get_kiv_version_string(), version_string);
  EXPECT_EQ(get_kiv_scm_version_string(), expected.scm_version);
  if (expected.scm_version.empty())
    EXPECT_EQ(get_kiv_mxf_version_string(), version_string);
  else
    EXPECT_EQ(get_kiv_mxf_version_string(), version_string + " (scm " + expected.scm_version + ")");

  EXPECT_EQ(get_kiv_build_string(), std::string(kiv_build_date()) + " " + kiv_build_time());
  // Eleven characters of date, one blank and eight of time make 20.
  EXPECT_EQ(get_kiv_build_string().size(), 20u);
  mxfTimestamp build = get_kiv_build_timestamp();
  char date[16];
  static const char *MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // These stop the test before month - 1 could index outside MONTHS.
  ASSERT_GE(build.month, 1);
  ASSERT_LE(build.month, 12);
  snprintf(date, sizeof(date), "%s %02d %04d", MONTHS[build.month - 1], build.day, build.year);
  EXPECT_STREQ(date, kiv_build_date());
  char time_text[16];
  snprintf(time_text, sizeof(time_text), "%02d:%02d:%02d", build.hour, build.min, build.sec);
  EXPECT_STREQ(time_text, kiv_build_time());
  EXPECT_EQ(build.qmsec, 0);

  mxfUUID uid = get_kiv_product_uid();
  EXPECT_EQ(get_uuid_string(uid), "60903f99-63ed-4e86-9d38-d7c04421c35e");

  // The flag is global and would leak into later tests, so it is reset at the end. Only EXPECT
  // checks stand in between: an ASSERT would return early and leave it set.
  KIV_REGRESSION_TEST = true;
  EXPECT_EQ(get_kiv_library_name(), "RegLib");
  EXPECT_EQ(get_kiv_company_name(), "RegCo");
  EXPECT_EQ(get_kiv_version_string(), "0.0.0");
  EXPECT_EQ(get_kiv_scm_version_string(), "regtest-head");
  EXPECT_EQ(get_kiv_mxf_version_string(), "0.0.0");
  EXPECT_EQ(get_kiv_build_string(), "1970-01-01 00:00:00");
  version = get_kiv_mxf_product_version();
  // The numeric product version is fixed at 1.0.0 here, independently of the "0.0.0" in the
  // version strings.
  EXPECT_EQ(version.major, 1);
  EXPECT_EQ(version.minor, 0);
  EXPECT_EQ(version.patch, 0);
  EXPECT_EQ(version.build, 0);
  EXPECT_EQ(version.release, 0);
  build = get_kiv_build_timestamp();
  EXPECT_EQ(build.year, 1970);
  EXPECT_EQ(build.month, 1);
  EXPECT_EQ(build.day, 1);
  EXPECT_EQ(build.hour + build.min + build.sec + build.qmsec, 0);
  EXPECT_EQ(get_uuid_string(get_kiv_product_uid()), "00000000-0000-0000-0000-000000000000");
  KIV_REGRESSION_TEST = false;
}
