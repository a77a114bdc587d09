#ifndef KIV_TEST_UTIL_H_
#define KIV_TEST_UTIL_H_

#include <ctime>
#include <string>
#include <vector>

#include "mxf/mxf_types.h"

namespace kiv_test {

// A fresh, empty directory for the running test, inside a directory of this process alone (made
// with mkdtemp under KIV_TEST_TMPDIR, else the system's temporary directory), so that runs at
// once never share fixtures. The process directory is removed at the end when every test passed.
std::string TempDir();

// Path of a file inside the running test's directory, made afresh once per test run (also when
// the test is repeated); a later TempDir() empties it again.
std::string TempPath(const std::string &name);

// True when the command is on PATH (ffmpeg, ffprobe, mediainfo).
bool HaveTool(const std::string &name);

// True when KIV_REQUIRE_ALL_TOOLS=1: a missing tool, codec library or test input then fails the
// test instead of skipping it, so that a CI run cannot pass without its real-codec coverage.
bool RequireAllTools();

// HaveTool, but when tools are required a missing one is also a test failure (for checks that
// a test makes only when the tool is there).
bool HaveRequiredTool(const std::string &name);

// The UTC seconds since the epoch that a timestamp's date and time name (the quarter
// milliseconds left out); false when a field lies outside its range.
bool TimestampSeconds(const mxfTimestamp &stamp, time_t *seconds);

// Runs a shell command with its output captured; returns the exit status (-1 when it could
// not be run). Fixture generation only: never used with untrusted text.
int RunCommand(const std::string &command, std::string *output = nullptr);

std::vector<unsigned char> ReadFileBytes(const std::string &path);
void WriteFileBytes(const std::string &path, const std::vector<unsigned char> &bytes);

}  // namespace kiv_test

// Skips the running test for something it needs that this machine lacks (a tool, a codec
// library); fails it instead when tools are required. Use it in test bodies and SetUp.
#define KIV_SKIP_MISSING(what)                                                 \
  do {                                                                         \
    if (kiv_test::RequireAllTools())                                           \
      FAIL() << what << " (missing, and KIV_REQUIRE_ALL_TOOLS=1 requires it)"; \
    else                                                                       \
      GTEST_SKIP() << what;                                                    \
  } while (0)

// Skips the running test when a fixture tool is absent (fails it when tools are required).
#define KIV_REQUIRE_TOOL(tool)                                                                \
  do {                                                                                        \
    if (!kiv_test::HaveTool(tool)) KIV_SKIP_MISSING(std::string(tool) + " is not installed"); \
  } while (0)

#endif
