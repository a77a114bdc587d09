#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "src/common/Utils.h"
#include "test/support/apps/program_run_support.h"
#include "test/support/apps/wave_chunk_fixtures.h"
#include "test/support/test_util.h"

// Every output kivdump writes is checked to its close: on a full device and past a file size
// limit the run fails with the output's name and the system's reason, never exits 0 with the
// output missing, and is not killed by the limit's signal.

using namespace std;
using kiv_test::ProgramResult;

namespace {

typedef vector<unsigned char> Bytes;

// Runs kivdump in dir with its standard output going to stdout_path and its standard error
// captured through a pipe (which no file size limit touches); with file_limit above 0 the
// process may write files of at most that many bytes, and gets the limit's signal as usual.
ProgramResult run_limited(const string &dir, const vector<string> &args, const string &stdout_path, rlim_t file_limit) {
  int err_pipe[2];
  ProgramResult result;
  if (pipe(err_pipe) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    close(err_pipe[0]);
    if (chdir(dir.c_str()) != 0) _exit(127);
    int out = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, 1) < 0 || dup2(err_pipe[1], 2) < 0) _exit(127);
    signal(SIGXFSZ, SIG_DFL);
    if (file_limit > 0) {
      struct rlimit limit = {file_limit, file_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    vector<char *> argv;
    argv.push_back((char *)KIVDUMP_PATH);
    for (const string &arg : args) argv.push_back((char *)arg.c_str());
    argv.push_back(nullptr);
    execv(KIVDUMP_PATH, argv.data());
    _exit(127);
  }
  close(err_pipe[1]);
  char buffer[4096];
  ssize_t count;
  while ((count = read(err_pipe[0], buffer, sizeof(buffer))) > 0) result.err.append(buffer, (size_t)count);
  close(err_pipe[0]);
  int status;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

// A DV and stereo PCM clip with an embedded document, two WAVE chunks and ADM identifiers.
const string &work_dir() {
  static string dir;
  if (!dir.empty()) return dir;
  dir =
      kiv_test::MakeWorkDir({"-f lavfi -i testsrc=size=720x576:rate=25 -frames:v 6 -pix_fmt yuv420p -c:v dvvideo "
                             "-f dv v.dv",
                             kiv_test::TITLED_TONE_WAVE});
  const string chna = kiv_test::TWO_CHANNEL_CHNA_TEXT;
  kiv_test::WriteFileBytes(dir + "/chna.txt", Bytes(chna.begin(), chna.end()));
  const string axml = "<ebuCoreMain>words</ebuCoreMain>";
  kiv_test::WriteFileBytes(dir + "/axml.xml", Bytes(axml.begin(), axml.end()));
  const string document = "<?xml version=\"1.0\"?>\n<doc xmlns=\"urn:x-test\">" + string(2000, 'x') + "</doc>\n";
  kiv_test::WriteFileBytes(dir + "/doc.xml", Bytes(document.begin(), document.end()));
  ProgramResult wrapped =
      kiv_test::RunInWorkDir(KIVWRAP_PATH, dir,
                             {"-t", "wave", "-o", "adm.wav", "--chna-audio-ids", "chna.txt", "--wave-chunk-data",
                              "axml.xml", "axml", "--wave-chunks", "LIST", "--wave", "tone.wav"});
  EXPECT_EQ(wrapped.exit_code, 0) << wrapped.err;
  wrapped = kiv_test::RunInWorkDir(
      KIVWRAP_PATH, dir,
      {"-o", "in.mxf", "--embed-xml", "doc.xml", "--dv", "v.dv", "--wave-chunks", "LIST,axml", "--wave", "adm.wav"});
  EXPECT_EQ(wrapped.exit_code, 0) << wrapped.err;
  return dir;
}

struct OutputCase {
  const char *kind;
  vector<string> args;
  const char *output;   // the file the output goes to, or null for standard output
  const char *failure;  // the error up to the reason
  rlim_t limit;         // a file size limit below the output's size
};

const OutputCase CASES[] = {
    {"report on stdout", {"-i", "in.mxf"}, nullptr, "Failed to write report to standard output: ", 256},
    {"report file", {"-i", "--info-file", "r.txt", "in.mxf"}, "r.txt", "Failed to write report to 'r.txt': ", 256},
    {"xml report file",
     {"-i", "--info-format", "xml", "--info-file", "r.xml", "in.mxf"},
     "r.xml",
     "Failed to write report to 'r.xml': ",
     256},
    {"checksum lines",
     {"--file-chksum-only", "md5", "in.mxf"},
     nullptr,
     "Failed to write checksums to standard output: ",
     16},
    {"picture essence", {"-p", "p", "in.mxf"}, "p_v0.raw", "to raw file 'p_v0.raw': ", 1000},
    {"sound essence", {"-p", "p", "--disable-video", "in.mxf"}, "p_a0.raw", "to raw file 'p_a0.raw': ", 1000},
    {"all timecodes", {"--all-tc", "tc.txt", "in.mxf"}, "tc.txt", "Failed to write all timecodes to 'tc.txt': ", 64},
    {"text object", {"--text-out", "t", "in.mxf"}, "t_0.xml", "Failed to write text object to 't_0.xml': ", 64},
    {"wave chunk",
     {"--wave-chunks-out", "w", "in.mxf"},
     "w_LIST_11",
     "Failed to write wave chunk to 'w_LIST_11': ",
     16},
    {"chna text", {"--chna-text-out", "c", "in.mxf"}, "c_1.txt", "Failed to write chna text file 'c_1.txt': ", 16},
};

void clear_outputs(const string &dir) {
  kiv_test::Shell("cd '" + dir + "' && rm -f r.txt r.xml p_* tc.txt t_* w_* c_* stdout");
}

void expect_failure(const OutputCase &c, const ProgramResult &result, int error, const string &how) {
  EXPECT_EQ(result.exit_code, 1) << c.kind << how << "\n" << result.err;
  string expected = c.failure + kiv::kiv_strerror_words(error);
  EXPECT_NE(result.err.find(expected), string::npos) << c.kind << how << ": no '" << expected << "' in\n" << result.err;
}

}  // namespace

TEST(KivdumpOutputFailure, IntactRunsWriteEveryOutput) {
  KIV_REQUIRE_TOOL("ffmpeg");
  const string &dir = work_dir();
  for (const OutputCase &c : CASES) {
    clear_outputs(dir);
    ProgramResult result = run_limited(dir, c.args, dir + "/stdout", 0);
    EXPECT_EQ(result.exit_code, 0) << c.kind << "\n" << result.err;
    string written = c.output ? c.output : "stdout";
    // above each limit of the table, so that the limited runs below cut the output itself
    EXPECT_GT(kiv_test::ReadFileBytes(dir + "/" + written).size(), (size_t)c.limit) << c.kind;
  }
}

TEST(KivdumpOutputFailure, FullDevice) {
  KIV_REQUIRE_TOOL("ffmpeg");
  const string &dir = work_dir();
  for (const OutputCase &c : CASES) {
    clear_outputs(dir);
    string stdout_path = dir + "/stdout";
    if (c.output)
      kiv_test::Shell("cd '" + dir + "' && ln -s /dev/full " + c.output);
    else
      stdout_path = "/dev/full";
    expect_failure(c, run_limited(dir, c.args, stdout_path, 0), ENOSPC, " on /dev/full");
  }
  clear_outputs(dir);
}

TEST(KivdumpOutputFailure, FileSizeLimit) {
  KIV_REQUIRE_TOOL("ffmpeg");
  const string &dir = work_dir();
  for (const OutputCase &c : CASES) {
    clear_outputs(dir);
    expect_failure(c, run_limited(dir, c.args, dir + "/stdout", c.limit), EFBIG, " past the file size limit");
  }
  clear_outputs(dir);
}
