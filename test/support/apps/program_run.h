#ifndef KIV_TEST_PROGRAM_RUN_H_
#define KIV_TEST_PROGRAM_RUN_H_

#include <string>
#include <vector>

namespace kiv_test {

struct ProgramResult {
  int exit_code = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs a built program with the arguments as they stand (no shell) in the working directory,
// standard input from the named file (or /dev/null), and captures both output streams.
ProgramResult RunProgram(const std::string &path, const std::vector<std::string> &args, const std::string &work_dir,
                         const std::string &stdin_path = "/dev/null");

}  // namespace kiv_test

#endif
