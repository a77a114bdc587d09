// kivdump's report path over arbitrary bytes, as the program runs it: the input goes to a file in
// a scratch folder and each command line below is parsed and run over it, writing its report
// and side files into the folder, which is emptied after every run.
#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "apps/kivdump/CommandLine.h"
#include "apps/kivdump/DumpRun.h"
#include "apps/kivdump/LogCapture.h"
#include "fuzz/fuzz_support.h"
#include "src/common/Logging.h"

namespace {

struct Setup {
  std::string dir;
  std::string input;
  std::vector<DumpOptions> runs;
};

// The XML report of the metadata sections in the index-only open, the text report of a full
// read with every checksum and side file, then the read of the file walked without its index,
// with the side files that its generic streams hold.
std::vector<std::vector<std::string>> command_lines(const std::string &dir, const std::string &input) {
  return {
      {"--info-format", "xml", "--info-file", "/dev/null", "--avid", "--zel", "--zel-events", "dptv", "--index",
       "--as11", "--as10", "--mca-detail", "--check-complete", "--check-end", "--file-chksum", "md5", input},
      {"-i",
       "--info-file",
       "/dev/null",
       "--avid",
       "--zel",
       "--index",
       "--track-chksum",
       "crc32",
       "--track-chksum",
       "md5",
       "--track-chksum",
       "sha1",
       "--check-zel-crc32",
       "--zel-crc32",
       dir + "/crc32.txt",
       "--zel-tc",
       dir + "/zel_tc.txt",
       "--all-tc",
       dir + "/all_tc.txt",
       "--rdd6",
       "0-500",
       dir + "/rdd6.xml",
       "-p",
       dir + "/ess",
       "--wrap-klv",
       "d",
       "--deint",
       "--text-out",
       dir + "/text",
       "--wave-chunks-out",
       dir + "/wave",
       "--chna-text-out",
       dir + "/chna",
       input},
      {"--disable-indexing-file", "--info-file", "/dev/null", "--check-complete", "--check-end", "--track-chksum",
       "md5", "-p", dir + "/ess", "--text-out", dir + "/text", "--wave-chunks-out", dir + "/wave", input},
  };
}

void empty_folder(const std::string &dir, const std::string &keep) {
  DIR *d = opendir(dir.c_str());
  if (!d) abort();
  while (struct dirent *entry = readdir(d)) {
    std::string name = entry->d_name;
    if (name == "." || name == ".." || dir + "/" + name == keep) continue;
    unlink((dir + "/" + name).c_str());
  }
  closedir(d);
}

Setup *the_setup = nullptr;

void remove_scratch() {
  empty_folder(the_setup->dir, "");
  rmdir(the_setup->dir.c_str());
}

const Setup &setup() {
  Setup *&s = the_setup;
  if (s) return *s;
  s = new Setup();
  const char *tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kivdump_fuzz_XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) abort();
  s->dir = name.data();
  s->input = s->dir + "/input.mxf";
  // The command line checks that the input exists.
  FILE *file = fopen(s->input.c_str(), "wb");
  if (!file) abort();
  fclose(file);
  for (const std::vector<std::string> &args : command_lines(s->dir, s->input)) {
    std::vector<const char *> argv = {"kivdump"};
    for (const std::string &arg : args) argv.push_back(arg.c_str());
    DumpOptions options;
    if (parse_command_line((int)argv.size(), argv.data(), &options) != -1) abort();
    s->runs.push_back(options);
  }
  atexit(remove_scratch);
  return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  kiv_fuzz::QuietLogging();
  const Setup &s = setup();
  FILE *file = fopen(s.input.c_str(), "wb");
  if (!file || fwrite(data, 1, size, file) != size || fclose(file) != 0) abort();

  for (const DumpOptions &options : s.runs) {
    kiv::LOG_LEVEL = options.log_level;
    start_log_capture(false);
    kiv::connect_klvcore_logging();
    LOG_DATA.messages.clear();
    run_dump(options, true);
    LOG_DATA.messages.clear();
    empty_folder(s.dir, s.input);
  }
  return 0;
}
