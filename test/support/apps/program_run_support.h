#ifndef KIV_TEST_SUPPORT_APPS_PROGRAM_RUN_SUPPORT_H_
#define KIV_TEST_SUPPORT_APPS_PROGRAM_RUN_SUPPORT_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test/support/test_util.h"

namespace kiv_test {

struct ProgramResult {
  int exit_code = -1;  // -1 when it did not end by itself
  std::string out;
  std::string err;
};

inline std::string ReadFileText(const std::string &path) {
  std::vector<unsigned char> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// A folder of the running test's directory for the captured output streams.
inline std::string MakeCaptureDir() {
  std::string dir = TempPath("capture");
  RunCommand("mkdir -p '" + dir + "'");
  return dir;
}

// Runs a built program with the arguments as they stand (no shell) in work_dir, its standard
// output and error captured through files in capture_dir, its standard input read from the
// named file (inherited when the name is empty).
inline ProgramResult RunProgramWithInput(const std::string &path, const std::vector<std::string> &args,
                                         const std::string &work_dir, const std::string &capture_dir,
                                         const std::string &stdin_path) {
  std::string out_path = capture_dir + "/stdout";
  std::string err_path = capture_dir + "/stderr";
  pid_t pid = fork();
  if (pid == 0) {
    if (!stdin_path.empty()) {
      int in = open(stdin_path.c_str(), O_RDONLY);
      if (in < 0 || dup2(in, 0) < 0) _exit(127);
      if (in > 2) close(in);
    }
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(work_dir.c_str()) != 0) _exit(127);
    // the program gets the three standard streams only, as from a shell
    if (out > 2) close(out);
    if (err > 2) close(err);
    std::vector<char *> argv;
    argv.push_back((char *)path.c_str());
    for (const std::string &arg : args) argv.push_back((char *)arg.c_str());
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  ProgramResult result;
  int status;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  result.out = ReadFileText(out_path);
  result.err = ReadFileText(err_path);
  return result;
}

inline ProgramResult RunProgram(const std::string &path, const std::vector<std::string> &args,
                                const std::string &work_dir, const std::string &capture_dir) {
  return RunProgramWithInput(path, args, work_dir, capture_dir, "");
}

// A shell command's output; a failing command fails the test that ran it.
inline std::string Shell(const std::string &command) {
  std::string output;
  int status = RunCommand(command, &output);
  EXPECT_EQ(status, 0) << command << "\n" << output;
  return output;
}

// The ffmpeg command line start of the fixtures: quiet, overwriting, not reading the terminal.
const char *const FFMPEG_COMMAND = "ffmpeg -nostdin -v error -y ";

// A new work directory with a capture folder of its own and the inputs that the ffmpeg
// arguments make in it, one command each.
inline std::string MakeWorkDir(const std::vector<std::string> &make_inputs) {
  std::string dir = TempDir();
  Shell("mkdir -p '" + dir + "/.capture'");
  for (const std::string &make : make_inputs) Shell("cd '" + dir + "' && " + FFMPEG_COMMAND + make);
  return dir;
}

// Runs the program in a work directory made by MakeWorkDir.
inline ProgramResult RunInWorkDir(const std::string &path, const std::string &dir,
                                  const std::vector<std::string> &args) {
  return RunProgram(path, args, dir, dir + "/.capture");
}

}  // namespace kiv_test

#endif
