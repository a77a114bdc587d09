#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/kivdump/CommandLine.h"
#include "apps/kivdump/DumpRun.h"
#include "src/common/Logging.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "test/support/apps/kivdump_run.h"
#include "test/support/apps/program_run_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;

namespace {

typedef vector<unsigned char> Bytes;

// The duration of a complete reading of the file, or -1.
int64_t complete_duration(const string &path) {
  MXFFileReader reader;
  if (reader.Open(path) != MXFFileReader::MXF_RESULT_SUCCESS || !reader.IsComplete()) return -1;
  return reader.GetDuration();
}

// The files of a folder by name with their bytes.
map<string, Bytes> folder_files(const string &dir) {
  map<string, Bytes> files;
  DIR *d = opendir(dir.c_str());
  if (!d) return files;
  while (struct dirent *entry = readdir(d)) {
    string name = entry->d_name;
    if (name != "." && name != "..") files[name] = kiv_test::ReadFileBytes(dir + "/" + name);
  }
  closedir(d);
  return files;
}

void empty_folder(const string &dir) {
  for (const auto &file : folder_files(dir)) unlink((dir + "/" + file.first).c_str());
}

// A kivdump command line over one input, parsed as the program parses it, with the essence
// output (when asked for) going to a folder of its own.
struct Command {
  const char *name;
  vector<string> args;  // before the input; "OUT" stands for the essence output prefix
  bool writes_essence;

  vector<string> Args(const string &out_dir, const string &input) const {
    vector<string> result;
    for (const string &arg : args) result.push_back(arg == "OUT" ? out_dir + "/ess" : arg);
    result.push_back(input);
    return result;
  }

  // The options and whether a report is written, as the program decides them.
  DumpOptions Parse(const string &out_dir, const string &input, bool *do_report) const {
    vector<string> strings = Args(out_dir, input);
    vector<const char *> argv = {"kivdump"};
    for (const string &arg : strings) argv.push_back(arg.c_str());
    DumpOptions options;
    EXPECT_EQ(parse_command_line((int)argv.size(), argv.data(), &options), -1) << name;
    *do_report = options.do_report || !options.do_action;
    return options;
  }
};

}  // namespace

// Every cut of a small ffmpeg-made and a small kivwrap-made file through the checking path in
// process (with the essence written out by "-p" and the report written too), a spread of the
// cuts through the program with and without "-p", and byte flips: a clean result every time,
// exit 0 only for a complete file with all of its frames and, with "-p", all of its essence as
// the whole file gives it.
TEST(KivdumpTruncation, CutsAndFlipsEndCleanly) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir(
      {"-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i sine=sample_rate=48000 -frames:v 3 -t 0.12 "
       "-c:v mpeg2video -c:a pcm_s16le -f mxf ffmpeg.mxf",
       "-f lavfi -i sine=sample_rate=48000 -t 0.12 -c:a pcm_s16le mono.wav"});
  kiv_test::ProgramResult wrapped = kiv_test::RunInWorkDir(
      KIVWRAP_PATH, dir, {"-t", "op1a", "-o", "kivwrap.mxf", "--head-fill", "0", "--wave", "mono.wav"});
  ASSERT_EQ(wrapped.exit_code, 0) << wrapped.err;

  const Command in_process = {
      "--check-complete -p with the report", {"--check-complete", "-p", "OUT", "-i", "--info-file", "/dev/null"}, true};
  const Command programs[] = {
      {"--check-complete -p", {"--check-complete", "-p", "OUT"}, true},
      {"--check-complete", {"--check-complete"}, false},
  };
  LOG_LEVEL = (LogLevel)(ERROR_LOG_LEVEL + 1);
  connect_klvcore_logging();
  string out_dir = dir + "/out";
  kiv_test::Shell("mkdir -p '" + out_dir + "'");

  for (const char *file_name : {"ffmpeg.mxf", "kivwrap.mxf"}) {
    SCOPED_TRACE(file_name);
    string full_path = dir + "/" + file_name;
    Bytes bytes = kiv_test::ReadFileBytes(full_path);
    int64_t full_duration = complete_duration(full_path);
    ASSERT_GT(full_duration, 0);
    empty_folder(out_dir);
    bool do_report = false;
    ASSERT_EQ(run_dump(in_process.Parse(out_dir, full_path, &do_report), do_report), 0);
    map<string, Bytes> full_essence = folder_files(out_dir);
    ASSERT_FALSE(full_essence.empty());

    // Cut from the end down: one file, shortened in place.
    string cut_path = dir + "/cut.mxf";
    kiv_test::WriteFileBytes(cut_path, bytes);
    DumpOptions options = in_process.Parse(out_dir, cut_path, &do_report);
    vector<size_t> program_cuts;
    for (size_t cut = bytes.size(); cut-- > 0;) {
      ASSERT_EQ(truncate(cut_path.c_str(), (off_t)cut), 0);
      empty_folder(out_dir);
      int result = run_dump(options, do_report);
      ASSERT_TRUE(result == 0 || result == 1) << cut;
      if (result == 0) {
        EXPECT_EQ(complete_duration(cut_path), full_duration) << cut;
        EXPECT_TRUE(folder_files(out_dir) == full_essence) << cut;
      }
      if (cut % (bytes.size() / 16 + 1) == 0) program_cuts.push_back(cut);
    }

    for (const Command &command : programs) {
      SCOPED_TRACE(command.name);
      for (size_t cut : program_cuts) {
        string name = "cut" + to_string(cut) + ".mxf";
        string path = dir + "/" + name;
        kiv_test::WriteFileBytes(path, Bytes(bytes.begin(), bytes.begin() + cut));
        empty_folder(out_dir);
        kiv_test::ProgramResult result = kiv_test::RunKivdump(command.Args(out_dir, name), dir);
        ASSERT_TRUE(result.exit_code == 0 || result.exit_code == 1) << cut << result.err;
        if (result.exit_code == 0) {
          EXPECT_EQ(complete_duration(path), full_duration) << cut;
          if (command.writes_essence) {
            EXPECT_TRUE(folder_files(out_dir) == full_essence) << cut;
          }
        }
      }
    }

    // Flips of single bytes spread over the file.
    string flip_path = dir + "/flip.mxf";
    kiv_test::WriteFileBytes(flip_path, bytes);
    options = in_process.Parse(out_dir, flip_path, &do_report);
    for (size_t pos = 0; pos < bytes.size(); pos += 29) {
      Bytes flipped = bytes;
      flipped[pos] ^= (unsigned char)(0x01 << (pos % 8));
      kiv_test::WriteFileBytes(flip_path, flipped);
      int result = run_dump(options, do_report);
      ASSERT_TRUE(result == 0 || result == 1) << pos;
    }
  }
}
