// The file logger replaces the process-wide hooks for good, so it is tested in its own process.
#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <string>

#include "mxf/mxf.h"
#include "test/support/test_util.h"

namespace {

std::string ReadText(const std::string &path) {
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Gives fixed-width UTC text with the largest unit first, so comparing two strings also compares
// their times.
std::string UtcText(time_t t) {
  char buf[32];
  struct tm gmt;
  gmtime_r(&t, &gmt);
  strftime(buf, sizeof(buf), "%Y-%m-%d %H:%M:%S", &gmt);
  return buf;
}

TEST(FileLog, LineFormLevelsAndClose) {
  const std::string path = kiv_test::TempPath("core.log");
  ASSERT_TRUE(mxf_log_file_open(path.c_str()));
  ASSERT_NE(g_mxfFileLog, nullptr);

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // Brackets the calls with clock readings, since the exact second of a log line can't be known
  // beforehand.
  time_t before = time(nullptr);
  mxf_log_warn("x\n");
  mxf_log_error("bad %d\n", 3);
  mxf_log(MXF_DLOG, "d\n");
  mxf_log(MXF_ILOG, "i\n");
  g_mxfLogLevel = MXF_ELOG;
  mxf_log_warn("filtered\n");
  g_mxfLogLevel = MXF_DLOG;
  time_t after = time(nullptr);
  // The file is still open when it is read back, so buffered lines have to be written out first.
  mxf_log_file_flush();
  std::string text = ReadText(path);
  mxf_log_file_close();
  // After the close, messages reach neither the file nor the console, whose capture is still
  // running.
  mxf_log_error("dropped\n");
  mxf_log_info("dropped\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // regex_match has to cover the whole text, so a leftover "filtered" line would fail it.
  const std::regex form(
      "\\((\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)\\) Warning: x\n"
      "\\((\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)\\) ERROR: bad 3\n"
      "\\(.{19}\\) Debug: d\n"
      "\\(.{19}\\) Info: i\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(text, match, form)) << text;
  EXPECT_GE(match[1].str(), UtcText(before));
  EXPECT_LE(match[1].str(), UtcText(after));

  EXPECT_EQ(g_mxfFileLog, nullptr);
  EXPECT_EQ(ReadText(path), text);  // nothing after the close

  // Installing hooks again brings messages back.
  mxf_vlog = mxf_vlog_default;
  mxf_log = mxf_log_default;
  testing::internal::CaptureStdout();
  mxf_log_info("back\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Info: back\n");
}

}  // namespace
