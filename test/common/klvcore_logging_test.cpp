// Routes the core library's process-wide log hooks, so it runs in a process of its own.
#include "src/common/Logging.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "mxf/mxf_logging.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

TEST(KlvcoreLoggingTest, CoreMessagesTaggedAndLevelCopiedOnce) {
  LOG_LEVEL = WARN_LOG_LEVEL;
  connect_klvcore_logging();
  EXPECT_EQ(g_mxfLogLevel, MXF_WLOG);

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  mxf_log_info("dropped by the core level\n");
  mxf_log_warn("w %d\n", 1);
  mxf_log_error("'%s' failed, in %s:%d\n", "x", "mxf/mxf_file.cpp", 10);
  mxf_log(MXF_WLOG, "direct\n");
  // A later toolkit level does not reach the core, but still filters what the core passes on.
  LOG_LEVEL = DEBUG_LOG_LEVEL;
  mxf_log_info("still dropped\n");
  LOG_LEVEL = ERROR_LOG_LEVEL;
  mxf_log_warn("dropped by the toolkit level\n");
  fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "Warning (klvcore): w 1\nWarning (klvcore): direct\n");
  EXPECT_EQ(err, "ERROR (klvcore): 'x' failed, in mxf/mxf_file.cpp:10\n");
  EXPECT_EQ(g_mxfLogLevel, MXF_WLOG);

  // Messages follow vlog2 to wherever it currently writes.
  LOG_LEVEL = INFO_LOG_LEVEL;
  std::string path = kiv_test::TempPath("core.log");
  ASSERT_TRUE(open_log_file(path));
  mxf_log_error("e\n");
  close_log_file();
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  std::string text(bytes.begin(), bytes.end());
  ASSERT_EQ(text.size(), 22u + 19u) << text;
  EXPECT_EQ(text[0], '(');
  EXPECT_EQ(text.substr(20), ") ERROR (klvcore): e\n");
}

// The level above errors silences the core too: it is copied into the core's level, which
// must be able to hold it.
TEST(KlvcoreLoggingTest, LevelAboveErrorsSilencesTheCore) {
  static_assert(std::is_same<std::underlying_type<MXFLogLevel>::type, int>::value, "fixed underlying type");
  LOG_LEVEL = (LogLevel)(ERROR_LOG_LEVEL + 1);
  connect_klvcore_logging();
  EXPECT_EQ((int)g_mxfLogLevel, (int)MXF_ELOG + 1);

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  mxf_log_warn("w\n");
  mxf_log_error("e\n");
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  LOG_LEVEL = INFO_LOG_LEVEL;
}

}  // namespace
