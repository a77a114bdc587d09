#ifndef KIV_TEST_KIVDUMP_RUN_H_
#define KIV_TEST_KIVDUMP_RUN_H_

#include <map>
#include <string>
#include <vector>

#include "test/support/apps/program_run_support.h"

namespace kiv_test {

// The built kivdump (its tests get KIVDUMP_PATH) with the arguments, in the directory.
inline ProgramResult RunKivdump(const std::vector<std::string> &args, const std::string &dir) {
  return RunProgram(KIVDUMP_PATH, args, dir, MakeCaptureDir());
}

// The essence files that a kivdump run with the output prefix wrote in the directory (those named
// prefix_*), with their bytes, by their names after the prefix.
inline std::map<std::string, std::vector<unsigned char>> EssenceOutputs(const std::string &dir,
                                                                        const std::string &prefix) {
  std::map<std::string, std::vector<unsigned char>> files;
  std::string listing = Shell("cd '" + dir + "' && ls " + prefix + "_* 2>/dev/null || true");
  for (size_t start = 0, end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string name = listing.substr(start, end - start);
    files[name.substr(prefix.size())] = ReadFileBytes(dir + "/" + name);
  }
  return files;
}

}  // namespace kiv_test

#endif
