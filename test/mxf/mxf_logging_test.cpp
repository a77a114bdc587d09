/*
 * Checks the text, stream and level filter of the console logger, and the message a failed check
 * macro writes. Debug, info and warning lines belong on stdout and errors on stderr, so Capture
 * records the two streams separately around a callable. The log level is a global shared by the
 * tests, which is why the fixture puts it back after each one.
 */
#include <gtest/gtest.h>

#include <string>

#include "mxf/mxf.h"
#include "test/support/test_util.h"

namespace {

struct Output {
  std::string out;
  std::string err;
};

template <typename F>
Output Capture(F f) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  f();
  Output o;
  o.out = testing::internal::GetCapturedStdout();
  o.err = testing::internal::GetCapturedStderr();
  return o;
}

class ConsoleLogTest : public ::testing::Test {
 protected:
  // Without this, the warning level set by LevelFilter would hide debug and info lines from later
  // tests.
  void TearDown() override { g_mxfLogLevel = MXF_DLOG; }
};

TEST_F(ConsoleLogTest, PrefixesAndStreams) {
  Output o = Capture([] {
    mxf_log_debug("d %d\n", 1);
    mxf_log_info("i\n");
    mxf_log_warn("w %s\n", "x");
  });
  EXPECT_EQ(o.out, "Debug: d 1\nInfo: i\nWarning: w x\n");
  EXPECT_EQ(o.err, "");

  o = Capture([] { mxf_log_error("'%s' failed, in %s:%d\n", "cond", "mxf/mxf_file.cpp", 12); });
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "ERROR: 'cond' failed, in mxf/mxf_file.cpp:12\n");

  // The variadic hook and an unknown level, which gets no prefix.
  o = Capture([] {
    mxf_log(MXF_WLOG, "via hook\n");
    mxf_log((MXFLogLevel)7, "plain");
  });
  EXPECT_EQ(o.out, "Warning: via hook\nplain");
}

TEST_F(ConsoleLogTest, LevelFilter) {
  g_mxfLogLevel = MXF_WLOG;
  Output o = Capture([] {
    mxf_log_debug("d\n");
    mxf_log_info("i\n");
    mxf_log_warn("w\n");
    mxf_log_error("e\n");
  });
  EXPECT_EQ(o.out, "Warning: w\n");
  EXPECT_EQ(o.err, "ERROR: e\n");
}

TEST_F(ConsoleLogTest, FailedLogFileOpenKeepsConsole) {
  // The parent directories don't exist, so the open fails, and it must do so before replacing any
  // hook.
  EXPECT_FALSE(mxf_log_file_open((kiv_test::TempDir() + "/missing/dir/log.txt").c_str()));
  EXPECT_EQ(g_mxfFileLog, nullptr);
  EXPECT_EQ(mxf_vlog, mxf_vlog_default);
  Output o = Capture([] { mxf_log_info("still here\n"); });
  EXPECT_EQ(o.out, "Info: still here\n");
  mxf_log_file_flush();
  mxf_log_file_close();  // nothing open: no effect on the hooks
  EXPECT_EQ(mxf_log, mxf_log_default);
}

// The check macros log the condition text, the root-relative source path and the line.
int FailingCheck() {
  MXF_CHECK_RETURN(1 + 1 == 3);
  return 1;
}

TEST_F(ConsoleLogTest, CheckMessageForm) {
  int result = 1;
  Output o = Capture([&] { result = FailingCheck(); });
  // Points at the macro line in FailingCheck, seven lines up. Adding or removing a line between
  // the two means changing this number.
  const int line = __LINE__ - 7;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(o.err, "ERROR: '1 + 1 == 3' failed, in test/mxf/mxf_logging_test.cpp:" + std::to_string(line) + "\n");
}

}  // namespace
