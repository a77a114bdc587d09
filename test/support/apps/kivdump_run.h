#ifndef KIV_TEST_KIVDUMP_RUN_H_
#define KIV_TEST_KIVDUMP_RUN_H_

#include <string>
#include <vector>

#include "test/support/apps/program_run_support.h"

namespace kiv_test {

// The built kivdump (its tests get KIVDUMP_PATH) with the arguments, in the directory.
inline ProgramResult RunKivdump(const std::vector<std::string> &args, const std::string &dir) {
  return RunProgram(KIVDUMP_PATH, args, dir, MakeCaptureDir());
}

}  // namespace kiv_test

#endif
