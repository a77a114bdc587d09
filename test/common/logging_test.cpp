/*
 * Checks where log messages go and how their lines look: on the console, in a log file, on one
 * chosen standard stream, or in a replacement log function. The level threshold and the current
 * log function are shared by the whole process, so the fixture resets logging around its tests.
 * Most tests run some log calls inside a capture helper and compare both standard streams, which
 * also proves that nothing reached the wrong one. Log files are read back from disk after a close
 * or a flush.
 */
#include "src/common/Logging.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <regex>
#include <string>
#include <type_traits>

#include "test/support/test_util.h"

using namespace kiv;

namespace {

struct Captured {
  std::string out;
  std::string err;
};

// Runs f with both standard streams redirected and returns what it printed. Captures cannot be
// nested, so f must not start one of its own.
template <typename F>
Captured capture(F f) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  f();
  // Text still in the stdio buffers would miss the capture and appear in a later one or on the
  // real console.
  fflush(stdout);
  fflush(stderr);
  Captured c;
  c.out = testing::internal::GetCapturedStdout();
  c.err = testing::internal::GetCapturedStderr();
  return c;
}

// A message with a source tag, as the core library's routed messages arrive.
void tagged(LogLevel level, const char *source, const char *format, ...) {
  va_list args;
  va_start(args, format);
  vlog2(level, source, format, args);
  va_end(args);
}

std::string read_text(const std::string &path) {
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

class LoggingTest : public testing::Test {
 protected:
  // Resetting before and after the test keeps a level or target left by an earlier test out of
  // this one; TearDown also runs when an ASSERT has ended the test early.
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    // Runs before a test has opened a log, so closing must also work with no log file open.
    close_log_file();
    LOG_LEVEL = INFO_LOG_LEVEL;
  }
};

// Errors go to stderr and the lower levels to stdout. A source name is put in brackets between the
// level word and the colon; a null source leaves the brackets out.
TEST_F(LoggingTest, ConsoleLineForms) {
  struct Case {
    LogLevel level;
    const char *source;
    const char *out;
    const char *err;
  } cases[] = {
      {DEBUG_LOG_LEVEL, nullptr, "", ""},  // below the default level
      {INFO_LOG_LEVEL, nullptr, "Info: x\n", ""},
      {WARN_LOG_LEVEL, nullptr, "Warning: x\n", ""},
      {ERROR_LOG_LEVEL, nullptr, "", "ERROR: x\n"},
      {INFO_LOG_LEVEL, "klvcore", "Info (klvcore): x\n", ""},
      {WARN_LOG_LEVEL, "klvcore", "Warning (klvcore): x\n", ""},
      {ERROR_LOG_LEVEL, "klvcore", "", "ERROR (klvcore): x\n"},
  };
  for (const Case &c : cases) {
    Captured got = capture([&] { tagged(c.level, c.source, "%s\n", "x"); });
    EXPECT_EQ(got.out, c.out) << c.level;
    EXPECT_EQ(got.err, c.err) << c.level;
  }

  Captured got = capture([] {
    log_debug("d\n");
    log_info("i %d\n", 1);
    log_warn("w\n");
    log_error("e\n");
    log(WARN_LOG_LEVEL, "l\n");
  });
  // The debug line is missing because the threshold is still the info level. The general log call
  // gets the same prefix as the function named after its level.
  EXPECT_EQ(got.out, "Info: i 1\nWarning: w\nWarning: l\n");
  EXPECT_EQ(got.err, "ERROR: e\n");

  LOG_LEVEL = DEBUG_LOG_LEVEL;
  got = capture([] { log_debug("d\n"); });
  EXPECT_EQ(got.out, "Debug: d\n");
  LOG_LEVEL = ERROR_LOG_LEVEL;
  got = capture([] {
    log_warn("w\n");
    log_error("e\n");
  });
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "ERROR: e\n");

  // A level above the highest one is well defined and silences every message.
  static_assert(std::is_same<std::underlying_type<LogLevel>::type, int>::value, "fixed underlying type");
  // Error messages carry the number 3, so the threshold becomes 4 and no message reaches it.
  LOG_LEVEL = (LogLevel)(ERROR_LOG_LEVEL + 1);
  got = capture([] {
    log_warn("w\n");
    log_error("e\n");
  });
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "");
}

TEST_F(LoggingTest, ErrorLineEnd) {
  Captured got = capture([] { log_error_nl("'%s' check failed", "a == b"); });
  // The caller passes no line end; the function adds it after formatting.
  EXPECT_EQ(got.err, "ERROR: 'a == b' check failed\n");

  // A log function that takes the messages elsewhere gets the line end with the message, and
  // the console gets nothing.
  static std::string taken;
  // Being static, it can be used in the lambda without a capture; a lambda with a capture does not
  // convert to a plain function pointer. It is cleared because it survives a repeated run of the
  // test in one process.
  taken.clear();
  vlog2 = [](LogLevel level, const char *, const char *format, va_list args) {
    char text[256];
    vsnprintf(text, sizeof(text), format, args);
    taken += std::to_string(level) + " " + text;
  };
  got = capture([] { log_error_nl("taken %d", 7); });
  // The level is written once per call, so a line end sent in a second call would show up as
  // another "3 ".
  EXPECT_EQ(taken, "3 taken 7\n");
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.out, "");
}

TEST_F(LoggingTest, TimePrefix) {
  // The expected texts are in UTC, so the result must not shift with the local time zone.
  EXPECT_EQ(log_time_prefix(0), "(1970-01-01 00:00:00) ");
  // The first number is midnight on 29 February 2000, a leap day, and 86399 seconds later is the
  // last second of that day.
  EXPECT_EQ(log_time_prefix(951782400 + 86399), "(2000-02-29 23:59:59) ");
  // A time whose year does not fit the broken-down form cannot be converted.
  EXPECT_EQ(log_time_prefix(static_cast<time_t>(LLONG_MAX)), "(?) ");
}

TEST_F(LoggingTest, LogFileLineForms) {
  std::string path = kiv_test::TempPath("run.log");
  // Taken on both sides of the logging, since the clock may step to the next second in between.
  time_t before = time(nullptr);
  ASSERT_TRUE(open_log_file(path));
  Captured got = capture([] {
    log_error("e\n");
    log_info("i\n");
    log_debug("d\n");
    tagged(WARN_LOG_LEVEL, "klvcore", "w %d\n", 2);
    log_error_nl("n");
  });
  close_log_file();
  time_t after = time(nullptr);
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "");

  std::string text = read_text(path);
  // The first group is the time without its brackets, the second the rest of the line without its
  // line end.
  std::regex line_re("\\((\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)\\) ([^\\n]*)\\n");
  std::vector<std::string> bodies;
  for (std::sregex_iterator it(text.begin(), text.end(), line_re), end; it != end; ++it) {
    std::string prefix = "(" + (*it)[1].str() + ") ";
    EXPECT_TRUE(prefix == log_time_prefix(before) || prefix == log_time_prefix(after)) << prefix;
    bodies.push_back((*it)[2].str());
  }
  // The debug message is absent: the threshold applies to log files too.
  EXPECT_EQ(bodies, (std::vector<std::string>{"ERROR: e", "Info: i", "Warning (klvcore): w 2", "ERROR: n"}));
  // Nothing but whole prefixed lines.
  EXPECT_EQ(std::regex_replace(text, line_re, ""), "");

  // Console logging is back after closing.
  got = capture([] { log_info("i\n"); });
  EXPECT_EQ(got.out, "Info: i\n");
}

TEST_F(LoggingTest, StandardStreamTargets) {
  set_stderr_log_file();
  Captured got = capture([] {
    log_info("i\n");
    tagged(ERROR_LOG_LEVEL, "klvcore", "e\n");
  });
  EXPECT_EQ(got.out, "");
  // With a single target the level no longer picks the stream, and these lines have no time
  // prefix.
  EXPECT_EQ(got.err, "Info: i\nERROR (klvcore): e\n");

  set_stdout_log_file();
  got = capture([] {
    log_error_nl("e");
    log_warn("w\n");
  });
  EXPECT_EQ(got.out, "ERROR: e\nWarning: w\n");
  EXPECT_EQ(got.err, "");

  set_stdio_log_file();
  got = capture([] { log_error("e\n"); });
  // The error is back on stderr although the previous target was stdout.
  EXPECT_EQ(got.err, "ERROR: e\n");
}

TEST_F(LoggingTest, OpenLogFileReplacesAndFails) {
  std::string first = kiv_test::TempPath("first.log");
  std::string second = kiv_test::TempPath("second.log");
  ASSERT_TRUE(open_log_file(first));
  log_info("one\n");
  ASSERT_TRUE(open_log_file(second));
  log_info("two\n");
  // The first file was closed (and so flushed) when the second was opened.
  std::string first_text = read_text(first);
  EXPECT_NE(first_text.find("Info: one\n"), std::string::npos);
  EXPECT_EQ(first_text.find("two"), std::string::npos);
  // The second log is still open, so its text may be sitting in a buffer until it is flushed.
  flush_log();
  EXPECT_NE(read_text(second).find("Info: two\n"), std::string::npos);

  // A folder beside the log files (TempDir() would empty the test's folder, and with it the
  // second log whose content is checked last).
  std::string dir = kiv_test::TempPath("folder");
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  Captured got = capture([&] { EXPECT_FALSE(open_log_file(dir)); });
  // This message has no "ERROR: " in front and goes straight to stderr, naming the path, the error
  // number and its text.
  EXPECT_EQ(got.err, "Failed to open log file '" + dir + "': error code " + std::to_string(EISDIR) + " (" +
                         strerror(EISDIR) + ")\n");
  // A failed open does not fall back to the log that was open before: that one is finished and
  // messages go to the console.
  got = capture([] { log_info("console\n"); });
  EXPECT_EQ(got.out, "Info: console\n");
  std::string second_text = read_text(second);
  EXPECT_NE(second_text.find("Info: two\n"), std::string::npos);
  EXPECT_EQ(second_text.find("console"), std::string::npos);
}

}  // namespace
