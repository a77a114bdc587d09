#include <cerrno>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "apps/kivdump/CommandLine.h"
#include "apps/kivdump/DumpRun.h"
#include "apps/kivdump/FileChecksums.h"
#include "apps/kivdump/LogCapture.h"
#include "src/common/Logging.h"

using namespace kiv;
using namespace std;

int main(int argc, const char **argv) {
  // Past a file size limit a write should fail and be reported, not end the process unseen.
  signal(SIGXFSZ, SIG_IGN);

  DumpOptions options;
  int cmdline_result = parse_command_line(argc, argv, &options);
  if (cmdline_result >= 0) return cmdline_result;

  LOG_LEVEL = options.log_level;
  if (!options.log_filename.empty() && !open_log_file(options.log_filename)) return 1;

  bool do_report = options.do_report || !options.do_action;
  // Scripts read the checksum lines or the report from standard output: the log keeps out of it.
  bool output_on_stdout = !options.file_checksum_only_types.empty() || (do_report && options.info_filename.empty());
  if (options.log_filename.empty() && output_on_stdout) set_stderr_log_file();
  if (do_report) start_log_capture(!options.log_filename.empty());
  connect_klvcore_logging();

  int result;
  if (!options.file_checksum_only_types.empty()) {
    vector<const char *> inputs;
    for (const string &input : options.inputs) inputs.push_back(input.c_str());
    vector<ChecksumType> types(options.file_checksum_only_types.begin(), options.file_checksum_only_types.end());
    result = run_file_checksums_only(inputs, types);
  } else {
    result = run_dump(options, do_report);
  }

  if (!options.log_filename.empty()) {
    close_log_file();
  } else if (result != 0 && !LOG_DATA.messages.empty()) {
    // Captured messages would otherwise never be seen after a failure, in either mode.
    dump_log_messages();
  }
  return result;
}
