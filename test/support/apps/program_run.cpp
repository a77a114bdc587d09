/*
 * Runs a program in a forked child whose standard streams are redirected to files, then waits for
 * it and loads the captured files into the result. Reading after the wait means that the output is
 * complete, and no pipe can fill up and block the child.
 */
#include "test/support/apps/program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test/support/test_util.h"

using namespace std;

namespace kiv_test {

ProgramResult RunProgram(const string &path, const vector<string> &args, const string &work_dir,
                         const string &stdin_path) {
  string capture_dir = TempPath("program_run_capture");
  RunCommand("mkdir -p '" + capture_dir + "'");
  string out_path = capture_dir + "/stdout";
  string err_path = capture_dir + "/stderr";
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(stdin_path.c_str(), O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The stream files are opened before the directory changes, so relative names for them start
    // from the caller's directory, while a relative program path starts from work_dir. Failed
    // setup or a failed execv ends as exit code 127.
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(work_dir.c_str()) != 0)
      _exit(127);
    vector<char *> argv;
    argv.push_back((char *)path.c_str());
    for (const string &arg : args) argv.push_back((char *)arg.c_str());
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  ProgramResult result;
  int status;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  vector<unsigned char> out = ReadFileBytes(out_path);
  vector<unsigned char> err = ReadFileBytes(err_path);
  result.out.assign(out.begin(), out.end());
  result.err.assign(err.begin(), err.end());
  return result;
}

}  // namespace kiv_test
