#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <regex>
#include <string>

#include <sys/stat.h>

#include "mxf/kiv_build_info.h"
#include "test/support/test_util.h"

// A value of the configuration that ctest passes to the test (see test/CMakeLists.txt).
#define KIV_CONFIG_VALUE(var, name)    \
  const char *var = std::getenv(name); \
  if (!var || !*var) KIV_SKIP_MISSING(std::string(name) + " is not set (run through ctest)")

// The build information is generated at configure time; a tree without git data still has text.
// The build time is the configuration's, which SOURCE_DATE_EPOCH may have set to any epoch.
TEST(BuildInfo, HasTexts) {
  EXPECT_GT(std::strlen(kiv_build_scm_version()), 0u);
  KIV_CONFIG_VALUE(epoch_text, "KIV_BUILD_EPOCH");
  EXPECT_EQ(kiv_build_epoch(), std::atoll(epoch_text));
  time_t epoch = (time_t)kiv_build_epoch();
  struct tm utc;
  ASSERT_TRUE(gmtime_r(&epoch, &utc));
  char text[32];
  strftime(text, sizeof(text), "%b %d %Y", &utc);
  EXPECT_STREQ(kiv_build_date(), text);
  strftime(text, sizeof(text), "%H:%M:%S", &utc);
  EXPECT_STREQ(kiv_build_time(), text);
}

TEST(BuildInfo, SourceControlValues) {
  EXPECT_GT(std::strlen(klvcore_git_Describe()), 0u);
  EXPECT_GT(std::strlen(klvcore_git_DescribeTag()), 0u);
  if (!klvcore_git_IsPopulated()) {
    EXPECT_STREQ(klvcore_git_Describe(), "unknown");
    EXPECT_STREQ(klvcore_git_DescribeTag(), "unknown");
    return;
  }
  EXPECT_TRUE(std::regex_match(klvcore_git_CommitSHA1(), std::regex("[0-9a-f]{40}")));
  EXPECT_TRUE(
      std::regex_match(klvcore_git_CommitDate(), std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}")));
  EXPECT_EQ(std::string(klvcore_git_CommitSHA1()).rfind(klvcore_git_Describe(), 0), 0u);
  EXPECT_GT(std::strlen(klvcore_git_Branch()), 0u);
  const std::string tag = klvcore_git_DescribeTag();
  EXPECT_TRUE(tag == "unknown" || std::regex_match(tag, std::regex(".+-\\d+-g[0-9a-f]+"))) << tag;
}

namespace {

// A project of nothing but the build information, in a fresh folder; returns the folder.
std::string BareProject() {
  const char *source_dir = std::getenv("KIV_SOURCE_DIR");
  const std::string dir = kiv_test::TempDir();
  std::string text = "cmake_minimum_required(VERSION 3.25)\nproject(bare LANGUAGES NONE)\ninclude(" +
                     std::string(source_dir) + "/cmake/BuildInfo.cmake)\n";
  kiv_test::WriteFileBytes(dir + "/CMakeLists.txt", std::vector<unsigned char>(text.begin(), text.end()));
  return dir;
}

std::string Generated(const std::string &dir) {
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(dir + "/build/generated/kiv_build_info.cpp");
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// A tree without git data configures with the fallback values, and texts with quotes survive.
TEST(BuildInfo, FallbackWithoutGit) {
  KIV_REQUIRE_TOOL("cmake");
  KIV_CONFIG_VALUE(source_dir, "KIV_SOURCE_DIR");

  const std::string dir = BareProject();
  ASSERT_EQ(kiv_test::RunCommand("cmake -S '" + dir + "' -B '" + dir + "/build' >/dev/null"), 0);
  std::string generated = Generated(dir);
  EXPECT_NE(generated.find("klvcore_git_IsPopulated(void) { return 0; }"), std::string::npos);
  EXPECT_NE(generated.find("klvcore_git_DescribeTag(void) { return \"unknown\"; }"), std::string::npos);
  EXPECT_NE(generated.find("klvcore_git_Describe(void) { return \"unknown\"; }"), std::string::npos);
  EXPECT_NE(generated.find("kiv_build_scm_version(void) { return \"unknown\"; }"), std::string::npos);
  EXPECT_NE(generated.find("klvcore_git_CommitSHA1(void) { return \"\"; }"), std::string::npos);
}

// Configuring an unchanged tree again keeps the build time and leaves the generated source
// untouched, so that nothing that links the library is relinked.
TEST(BuildInfo, ReconfiguringAnUnchangedTreeKeepsTheFile) {
  KIV_REQUIRE_TOOL("cmake");
  KIV_CONFIG_VALUE(source_dir, "KIV_SOURCE_DIR");

  const std::string dir = BareProject();
  const std::string configure = "cmake -S '" + dir + "' -B '" + dir + "/build' >/dev/null";
  // a build time far from now, so that a second configuration that took the clock's would differ
  ASSERT_EQ(kiv_test::RunCommand("SOURCE_DATE_EPOCH=1000000000 " + configure), 0);
  const std::string first = Generated(dir);
  EXPECT_NE(first.find("kiv_build_epoch(void) { return 1000000000LL; }"), std::string::npos) << first;
  struct stat before;
  ASSERT_EQ(stat((dir + "/build/generated/kiv_build_info.cpp").c_str(), &before), 0);

  ASSERT_EQ(kiv_test::RunCommand("env -u SOURCE_DATE_EPOCH " + configure), 0);
  EXPECT_EQ(Generated(dir), first);
  struct stat after;
  ASSERT_EQ(stat((dir + "/build/generated/kiv_build_info.cpp").c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}
