/*
 * Prints the checksums of whole files, or of standard input, to standard output, taking the inputs
 * in the order given. The first input that yields no digests ends the list with an exception,
 * which the wrapper leaves to the shared run handler to turn into an exit code.
 */
#include "apps/kivdump/FileChecksums.h"

#include <cstdio>
#include <string>

#include "apps/kivdump/CheckedOutput.h"
#include "apps/kivdump/ReportNames.h"
#include "apps/kivdump/RunHandler.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"

using namespace kiv;
using namespace std;

void calc_file_checksums(const vector<const char *> &inputs, const vector<ChecksumType> &types) {
  CheckedOutput output;
  output.AttachStdout();
  for (const char *input : inputs) {
    bool is_stdin = input[0] == '\0';
    vector<string> digests =
        is_stdin ? Checksum::CalcFileChecksums(stdin, types) : Checksum::CalcFileChecksums(input, types);
    if (digests.empty()) {
      log_error("Failed to calculate checksum for file '%s'\n", is_stdin ? "stdin:" : input);
      throw LoggedFailure();
    }
    const char *name = is_stdin ? "-" : input;
    if (types.size() == 1) {
      fprintf(output.File(), "%s  %s\n", digests[0].c_str(), name);
    } else {
      // Digests are matched to types by position; the second bound stops the loop from reading
      // past a shorter digest list.
      for (size_t i = 0; i < types.size() && i < digests.size(); i++)
        fprintf(output.File(), "%s: %s  %s\n", get_checksum_type_str(types[i]).c_str(), digests[i].c_str(), name);
    }
  }
  output.Finish("checksums");
}

int run_file_checksums_only(const vector<const char *> &inputs, const vector<ChecksumType> &types) {
  return run_with_handler(
      [&] {
        calc_file_checksums(inputs, types);
        return 0;
      },
      false);
}
