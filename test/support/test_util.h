#ifndef KIV_TEST_UTIL_H_
#define KIV_TEST_UTIL_H_

#include <string>
#include <vector>

namespace kiv_test {

// A fresh, empty directory for the running test (under the build tree).
std::string TempDir();

// Path of a file inside TempDir().
std::string TempPath(const std::string &name);

// True when the command is on PATH (ffmpeg, ffprobe, mediainfo).
bool HaveTool(const std::string &name);

// Runs a shell command with its output captured; returns the exit status (-1 when it could
// not be run). Fixture generation only: never used with untrusted text.
int RunCommand(const std::string &command, std::string *output = nullptr);

std::vector<unsigned char> ReadFileBytes(const std::string &path);
void WriteFileBytes(const std::string &path, const std::vector<unsigned char> &bytes);

}  // namespace kiv_test

// Skips the running test when a fixture tool is absent.
#define KIV_REQUIRE_TOOL(tool)                                                  \
  do {                                                                          \
    if (!kiv_test::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed"; \
  } while (0)

#endif
