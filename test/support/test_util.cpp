/*
 * Gives the running test a scratch directory, runs shell commands for fixtures and tool checks,
 * and reads and writes whole files. TempDir() empties a directory named after the test, inside one
 * directory per process, and stores it in CurrentDir(), from which TempPath() builds its paths. A
 * gtest listener clears that stored path at a test's start and deletes the process directory after
 * a passing run.
 */
#include "test/support/test_util.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>

namespace kiv_test {

namespace {

// The running test's directory; cleared when a test starts, so a repeated test gets a new one.
std::string &CurrentDir() {
  static std::string dir;
  return dir;
}

// An empty variable counts as unset: KIV_TEST_TMPDIR="" falls through to TMPDIR, then to /tmp.
std::string MakeProcessDir() {
  const char *base = std::getenv("KIV_TEST_TMPDIR");
  if (!base || !*base) base = std::getenv("TMPDIR");
  std::string parent = base && *base ? base : "/tmp";
  // mkdtemp makes just the last folder of the path, so the parent has to exist first.
  RunCommand("mkdir -p '" + parent + "'");
  std::string pattern = parent + "/kiv_test.XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so it needs a writable, terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) {
    // no test can have a folder of its own: stop at once rather than share one
    fprintf(stderr, "Failed to make a temporary folder under %s: %s\n", parent.c_str(), std::strerror(errno));
    std::abort();
  }
  return name.data();
}

std::string &ProcessDir() {
  static std::string dir = MakeProcessDir();
  return dir;
}

class TempDirListener : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo &) override { CurrentDir().clear(); }
  // A failed run keeps its fixtures for a look.
  void OnTestProgramEnd(const ::testing::UnitTest &unit_test) override {
    // The flag is checked first because ProcessDir() would otherwise make the directory merely to
    // delete it.
    if (!ProcessDirMade() || !unit_test.Passed()) return;
    RunCommand("rm -rf '" + ProcessDir() + "'");
  }
  static bool &ProcessDirMade() {
    static bool made = false;
    return made;
  }
};

// Registered before main, so that it also sees the first test start.
const bool g_tempDirListenerAdded = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TempDirListener);
  // The value only gives the lambda a variable to initialize; gtest's listener list owns the
  // appended object.
  return true;
}();

}  // namespace

std::string TempDir() {
  std::string dir = ProcessDir();
  TempDirListener::ProcessDirMade() = true;
  const ::testing::UnitTest *unit_test = ::testing::UnitTest::GetInstance();
  // Null while a suite is being set up, when the suite's name alone serves; a test gives
  // "Suite.Name".
  const ::testing::TestInfo *info = unit_test->current_test_info();
  const ::testing::TestSuite *suite = unit_test->current_test_suite();
  if (info)
    dir += std::string("/") + info->test_suite_name() + "." + info->name();
  else if (suite)
    dir += std::string("/") + suite->name();
  for (char &c : dir)
    if (c == ' ') c = '_';
  RunCommand("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
  CurrentDir() = dir;
  return dir;
}

std::string TempPath(const std::string &name) {
  if (CurrentDir().empty()) TempDir();
  return CurrentDir() + "/" + name;
}

// February 30 comes back from timegm as March 1 or 2, so the month differs and the result is
// false; *seconds is written even then.
bool TimestampSeconds(const mxfTimestamp &stamp, time_t *seconds) {
  struct tm t = {};
  t.tm_year = stamp.year - 1900;
  t.tm_mon = stamp.month - 1;
  t.tm_mday = stamp.day;
  t.tm_hour = stamp.hour;
  t.tm_min = stamp.min;
  t.tm_sec = stamp.sec;
  *seconds = timegm(&t);
  // timegm moves fields out of their range into the next ones: compare with the fields again
  struct tm back;
  if (!gmtime_r(seconds, &back)) return false;
  return back.tm_year == t.tm_year && back.tm_mon == t.tm_mon && back.tm_mday == t.tm_mday &&
         back.tm_hour == t.tm_hour && back.tm_min == t.tm_min && back.tm_sec == t.tm_sec;
}

bool RequireAllTools() {
  const char *value = std::getenv("KIV_REQUIRE_ALL_TOOLS");
  return value && std::string(value) == "1";
}

bool HaveRequiredTool(const std::string &name) {
  if (HaveTool(name)) return true;
  if (RequireAllTools()) ADD_FAILURE() << name << " is not installed, and KIV_REQUIRE_ALL_TOOLS=1 requires it";
  return false;
}

bool HaveTool(const std::string &name) { return RunCommand("command -v " + name + " >/dev/null 2>&1") == 0; }

int RunCommand(const std::string &command, std::string *output) {
  FILE *pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buf[4096];
  size_t n;
  // Read to the end even when no output is wanted, or the command could block on a full pipe.
  while ((n = fread(buf, 1, sizeof(buf), pipe)) > 0)
    if (output) output->append(buf, n);
  int status = pclose(pipe);
  // A command ended by a signal has no exit status and gives -1 as well.
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A file that cannot be opened gives an empty vector, just like an empty file.
std::vector<unsigned char> ReadFileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces what the file held; its directory must exist already.
void WriteFileBytes(const std::string &path, const std::vector<unsigned char> &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kiv_test
