/*
 * Checks the text and errno carried by the toolkit's exceptions, and the two-line report that the
 * KIV_CHECK, KIV_ASSERT and KIV_THROW macros write to stderr before the exception arrives.
 * capture_failure runs a failing statement and returns both texts, and near_line builds the
 * expected second line from the number of the line holding the macro. The last test replaces the
 * global log function, so it has to put the standard one back.
 */
#include "src/common/KIVException.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "src/common/Logging.h"
#include "src/common/Utils.h"

using namespace kiv;

namespace {

struct Failure {
  std::string message;
  std::string err;
};

template <typename F>
Failure capture_failure(F f) {
  Failure result;
  testing::internal::CaptureStderr();
  try {
    f();
    ADD_FAILURE() << "no exception";
  } catch (const KIVException &ex) {
    result.message = ex.what();
  }
  // Pushes buffered text into the capture before it is read.
  fflush(stderr);
  result.err = testing::internal::GetCapturedStderr();
  return result;
}

std::string near_line(int line) {
  return "ERROR:     near test/common/exception_test.cpp:" + std::to_string(line) + "\n";
}

TEST(KIVExceptionTest, Messages) {
  EXPECT_STREQ(KIVException().what(), "");
  EXPECT_STREQ(KIVException("a %d %s", 1, "b").what(), "a 1 b");
  // A std::string is taken as it stands, so a percent sign in it is not read as a format.
  EXPECT_STREQ(KIVException(std::string("100%")).what(), "100%");

  std::string long_text(2000, 'x');
  std::string cut = KIVException("%s", long_text.c_str()).what();
  // Formatted text stops at 1023 characters, which with the null makes 1024.
  EXPECT_EQ(cut, long_text.substr(0, 1023));
  // Built from a string the message is not cut.
  EXPECT_EQ(std::string(KIVException(long_text).what()), long_text);

  const std::exception &base = KIVIOException("io");
  EXPECT_STREQ(base.what(), "io");
}

TEST(KIVExceptionTest, IOExceptionKeepsErrno) {
  errno = ENOENT;
  KIVIOException ex("Failed to get file size: %s", kiv_strerror(errno).c_str());
  EXPECT_EQ(ex.GetErrno(), ENOENT);
  EXPECT_EQ(ex.GetStrError(), "error code 2");
  EXPECT_EQ(std::string(ex.what()), "Failed to get file size: error code 2");
  errno = EACCES;
  // These constructors receive no error number, so the value must come from errno at the time of
  // construction.
  EXPECT_EQ(KIVIOException().GetErrno(), EACCES);
  EXPECT_EQ(KIVIOException(std::string("s")).GetErrno(), EACCES);
}

TEST(FailureReportTest, CheckAssertAndOwnMessage) {
  int a = 1, b = 2;
  // The macro has to stay on the very next line, or the expected number no longer fits.
  int line = __LINE__ + 1;
  Failure f = capture_failure([&] { KIV_CHECK(a == b); });
  EXPECT_EQ(f.message, "'a == b' check failed");
  EXPECT_EQ(f.err, "ERROR: 'a == b' check failed\n" + near_line(line));

  line = __LINE__ + 1;
  f = capture_failure([&] { KIV_ASSERT(a > b); });
  EXPECT_EQ(f.message, "'a > b' assertion failed");
  EXPECT_EQ(f.err, "ERROR: 'a > b' assertion failed\n" + near_line(line));

  line = __LINE__ + 1;
  f = capture_failure([] { KIV_THROW("Failed to parse wave file '%s'", "in.wav"); });
  EXPECT_EQ(f.message, "Failed to parse wave file 'in.wav'");
  EXPECT_EQ(f.err, "ERROR: Failed to parse wave file 'in.wav'\n" + near_line(line));

  // A holding condition reports nothing.
  testing::internal::CaptureStderr();
  KIV_CHECK(a < b);
  KIV_ASSERT(a != b);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(FailureReportTest, IOFailureKeepsErrnoOfFailedCall) {
  // Logging that disturbs errno must not change the number the exception carries.
  vlog2 = [](LogLevel level, const char *source, const char *format, va_list args) {
    errno = EBADF;
    stdio_vlog2(level, source, format, args);
  };
  testing::internal::CaptureStderr();
  int got = 0;
  std::string message;
  try {
    errno = ENOENT;
    KIV_THROW_IO("Failed to open file '%s' for reading: %s", "x.mxf", kiv_strerror(errno).c_str());
  } catch (const KIVIOException &ex) {
    got = ex.GetErrno();
    message = ex.what();
  }
  std::string err = testing::internal::GetCapturedStderr();
  // Without this, later tests in the same program would log through the replacement.
  vlog2 = stdio_vlog2;
  EXPECT_EQ(got, ENOENT);
  EXPECT_EQ(message, "Failed to open file 'x.mxf' for reading: error code 2");
  // rfind with position 0 matches just at the start, making this a prefix test that leaves the
  // file and line open.
  EXPECT_EQ(err.rfind("ERROR: Failed to open file 'x.mxf' for reading: error code 2\nERROR:     near ", 0), 0u) << err;
}

}  // namespace
