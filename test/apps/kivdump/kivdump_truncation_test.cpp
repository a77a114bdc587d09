#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/kivdump/CommandLine.h"
#include "apps/kivdump/DumpRun.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_partition.h"
#include "src/common/Logging.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "test/support/apps/kivdump_run.h"
#include "test/support/apps/program_run_support.h"
#include "test/support/mxf_reader/essence_file_support.h"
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

// Runs check(i, worker) for every i below count, spread over child processes (the runs of one
// file are independent, and each is a whole run of the program's path), each with a folder of
// its own; a check returns what went wrong, empty when nothing did. Returns every such text,
// and one for a child that did not end normally.
vector<string> check_in_children(size_t count, const string &dir,
                                 const function<string(size_t, const string &)> &check) {
  const int WORKERS = 4;
  vector<pid_t> children;
  for (int worker = 0; worker < WORKERS; worker++) {
    string worker_dir = dir + "/worker" + to_string(worker);
    kiv_test::Shell("rm -rf '" + worker_dir + "' && mkdir -p '" + worker_dir + "/out'");
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      string failures;
      // from the last down, so that each cut only shortens the one before
      for (size_t i = count - 1 - (size_t)worker; i < count; i -= WORKERS) {
        string failure = check(i, worker_dir);
        if (!failure.empty()) failures += failure + "\n";
      }
      FILE *file = fopen((worker_dir + "/failures").c_str(), "wb");
      bool written = file && fwrite(failures.data(), 1, failures.size(), file) == failures.size();
      if (file) written = fclose(file) == 0 && written;
      _exit(written ? 0 : 2);
    }
    children.push_back(pid);
  }
  vector<string> failures;
  for (size_t worker = 0; worker < children.size(); worker++) {
    int status = 0;
    if (children[worker] < 0 || waitpid(children[worker], &status, 0) != children[worker] || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      failures.push_back("worker " + to_string(worker) + " did not end normally, status " + to_string(status));
      continue;
    }
    string text = kiv_test::ReadFileText(dir + "/worker" + to_string(worker) + "/failures");
    for (size_t start = 0, end; (end = text.find('\n', start)) != string::npos; start = end + 1)
      failures.push_back(text.substr(start, end - start));
  }
  return failures;
}

}  // namespace

// Every cut of a small ffmpeg-made and a small kivwrap-made file through the extraction path in
// process (the essence written out by "-p", the track checksums and the report written too), a
// spread of the cuts through the program with and without "--check-complete", and byte flips: a
// clean result every time. Both files' headers state their duration, so a cut may exit 0 only
// when it loses no edit unit: all of the essence as the whole file gives it; with
// "--check-complete" only when the file is complete too.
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
      "-p with the report", {"-p", "OUT", "--track-chksum", "md5", "-i", "--info-file", "/dev/null"}, true};
  struct Program {
    Command command;
    bool checks_complete;
  };
  const Program programs[] = {
      {{"--check-complete -p", {"--check-complete", "-p", "OUT"}, true}, true},
      {{"--check-complete", {"--check-complete"}, false}, true},
      {{"-p", {"-p", "OUT"}, true}, false},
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

    // Every cut, and single bytes flipped over the file. A worker cuts its copy shorter in place;
    // its essence folder is emptied before each run (removing costs the file system less than
    // overwriting).
    auto run_input = [&](const string &worker_dir, const string &what, bool is_cut) {
      string path = worker_dir + "/input.mxf";
      string worker_out = worker_dir + "/out";
      bool report = false;
      DumpOptions options = in_process.Parse(worker_out, path, &report);
      empty_folder(worker_out);
      int result = run_dump(options, report);
      if (result != 0 && result != 1) return what + ": exit code " + to_string(result);
      if (result == 0 && is_cut && folder_files(worker_out) != full_essence) return what + ": exit 0 but other essence";
      return string();
    };
    vector<string> failures = check_in_children(bytes.size(), dir, [&](size_t cut, const string &worker_dir) {
      string path = worker_dir + "/input.mxf";
      struct stat st;
      if (stat(path.c_str(), &st) != 0 || (size_t)st.st_size < cut)
        kiv_test::WriteFileBytes(path, Bytes(bytes.begin(), bytes.begin() + cut));
      else if (truncate(path.c_str(), (off_t)cut) != 0)
        return "cut " + to_string(cut) + ": truncate failed";
      return run_input(worker_dir, "cut " + to_string(cut), true);
    });
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first: " << failures.front();
    size_t flips = (bytes.size() + 28) / 29;
    failures = check_in_children(flips, dir, [&](size_t i, const string &worker_dir) {
      size_t pos = i * 29;
      Bytes flipped = bytes;
      flipped[pos] ^= (unsigned char)(0x01 << (pos % 8));
      unlink((worker_dir + "/input.mxf").c_str());
      kiv_test::WriteFileBytes(worker_dir + "/input.mxf", flipped);
      return run_input(worker_dir, "flip at " + to_string(pos), false);
    });
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first: " << failures.front();

    // A spread of the cuts through the program.
    for (const Program &program : programs) {
      const Command &command = program.command;
      SCOPED_TRACE(command.name);
      for (size_t cut = 0; cut < bytes.size(); cut += bytes.size() / 16 + 1) {
        string name = "cut" + to_string(cut) + ".mxf";
        string path = dir + "/" + name;
        kiv_test::WriteFileBytes(path, Bytes(bytes.begin(), bytes.begin() + cut));
        empty_folder(out_dir);
        kiv_test::ProgramResult result = kiv_test::RunKivdump(command.Args(out_dir, name), dir);
        ASSERT_TRUE(result.exit_code == 0 || result.exit_code == 1) << cut << result.err;
        if (result.exit_code == 0) {
          if (program.checks_complete) {
            EXPECT_EQ(complete_duration(path), full_duration) << cut;
          }
          if (command.writes_essence) {
            EXPECT_TRUE(folder_files(out_dir) == full_essence) << cut;
          }
        }
      }
    }
  }
}

// Every content package of the two files copied once more right after itself, and deleted, read
// in process through the index and walked: a variant may exit 0 only with all of the intact
// file's essence. A package runs from each KLV with the key of the first essence container item
// (a system item or an element) to the next one, a partition pack or the random index pack.
TEST(KivdumpTruncation, PackagesCopiedOrDeletedEndCleanly) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir(
      {"-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i sine=sample_rate=48000 -frames:v 3 -t 0.12 "
       "-c:v mpeg2video -c:a pcm_s16le -f mxf ffmpeg.mxf",
       "-f lavfi -i sine=sample_rate=48000 -t 0.12 -c:a pcm_s16le mono.wav"});
  kiv_test::ProgramResult wrapped = kiv_test::RunInWorkDir(
      KIVWRAP_PATH, dir, {"-t", "op1a", "-o", "kivwrap.mxf", "--head-fill", "0", "--wave", "mono.wav"});
  ASSERT_EQ(wrapped.exit_code, 0) << wrapped.err;

  const Command commands[] = {
      {"-p with the report", {"-p", "OUT", "--track-chksum", "md5", "-i", "--info-file", "/dev/null"}, true},
      {"-p walked", {"-p", "OUT", "--track-chksum", "md5", "--disable-indexing-file"}, true},
  };
  LOG_LEVEL = (LogLevel)(ERROR_LOG_LEVEL + 1);
  connect_klvcore_logging();
  string out_dir = dir + "/out";
  kiv_test::Shell("mkdir -p '" + out_dir + "'");

  for (const char *file_name : {"ffmpeg.mxf", "kivwrap.mxf"}) {
    SCOPED_TRACE(file_name);
    string full_path = dir + "/" + file_name;
    Bytes bytes = kiv_test::ReadFileBytes(full_path);
    vector<pair<size_t, size_t>> packages;
    vector<kiv_test::FileKLV> klvs = kiv_test::ReadFileKLVs(full_path);
    const mxfKey *start_key = nullptr;
    for (const kiv_test::FileKLV &klv : klvs) {
      bool item = klv.key.octet8 == 0x0d && klv.key.octet9 == 0x01 && klv.key.octet10 == 0x03 &&
                  klv.key.octet11 == 0x01 && (!start_key || mxf_equals_key(&klv.key, start_key));
      bool ends = item || mxf_is_partition_pack(&klv.key) || mxf_equals_key(&klv.key, &g_RandomIndexPack_key);
      if (ends && !packages.empty() && packages.back().second == 0) packages.back().second = (size_t)klv.position;
      if (!item) continue;
      if (!start_key) start_key = &klv.key;
      packages.push_back({(size_t)klv.position, 0});
    }
    ASSERT_FALSE(packages.empty());
    ASSERT_NE(packages.back().second, 0u);

    for (const Command &command : commands) {
      SCOPED_TRACE(command.name);
      empty_folder(out_dir);
      bool do_report = false;
      ASSERT_EQ(run_dump(command.Parse(out_dir, full_path, &do_report), do_report), 0);
      map<string, Bytes> full_essence = folder_files(out_dir);
      ASSERT_FALSE(full_essence.empty());
      for (size_t i = 0; i < packages.size(); i++) {
        for (bool copied : {true, false}) {
          SCOPED_TRACE(string(copied ? "copied " : "deleted ") + to_string(i));
          Bytes variant = bytes;
          Bytes package(bytes.begin() + packages[i].first, bytes.begin() + packages[i].second);
          if (copied)
            variant.insert(variant.begin() + packages[i].second, package.begin(), package.end());
          else
            variant.erase(variant.begin() + packages[i].first, variant.begin() + packages[i].second);
          string path = dir + "/variant.mxf";
          kiv_test::WriteFileBytes(path, variant);
          empty_folder(out_dir);
          int result = run_dump(command.Parse(out_dir, path, &do_report), do_report);
          EXPECT_TRUE(result == 0 || result == 1) << result;
          if (result == 0) {
            EXPECT_TRUE(folder_files(out_dir) == full_essence);
          }
        }
      }
    }
  }
}
