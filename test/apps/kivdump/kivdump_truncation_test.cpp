#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "apps/kivdump/CommandLine.h"
#include "apps/kivdump/DumpRun.h"
#include "mxf/mxf_data_model.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_partition.h"
#include "objects/DataModel.h"
#include "src/common/Logging.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "test/support/apps/kivdump_run.h"
#include "test/support/apps/mxf_set_items.h"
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

string hex_tag(uint16_t tag) {
  char text[8];
  snprintf(text, sizeof(text), "0x%04x", tag);
  return text;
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

// A work folder with a small ffmpeg-made OP-1A file ("ffmpeg.mxf": 3 frames of MPEG-2 with 16-bit
// sound), a 0.12 s mono WAVE ("mono.wav"), the files that the kivwrap command lines make from them
// and an empty "out" folder; the runs in process log errors only. Empty when a wrap failed.
string small_files(const vector<vector<string>> &wraps) {
  string dir = kiv_test::MakeWorkDir(
      {"-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i sine=sample_rate=48000 -frames:v 3 -t 0.12 "
       "-c:v mpeg2video -c:a pcm_s16le -f mxf ffmpeg.mxf",
       "-f lavfi -i sine=sample_rate=48000 -t 0.12 -c:a pcm_s16le mono.wav"});
  for (const vector<string> &wrap : wraps) {
    kiv_test::ProgramResult wrapped = kiv_test::RunInWorkDir(KIVWRAP_PATH, dir, wrap);
    EXPECT_EQ(wrapped.exit_code, 0) << wrapped.err;
    if (wrapped.exit_code != 0) return string();
  }
  LOG_LEVEL = (LogLevel)(ERROR_LOG_LEVEL + 1);
  connect_klvcore_logging();
  kiv_test::Shell("mkdir -p '" + dir + "/out'");
  return dir;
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
  string dir = small_files({{"-t", "op1a", "-o", "kivwrap.mxf", "--head-fill", "0", "--wave", "mono.wav"}});
  ASSERT_FALSE(dir.empty());
  string out_dir = dir + "/out";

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

// Every index table segment item, byte by byte, and the sound descriptor's channel count,
// quantization bits and block align, whole, each changed in a copy of a frame-wrapped and a
// clip-wrapped kivwrap file and an ffmpeg file, read through the index and walked with each
// channel to a file of its own: a clean result every time, and exit 0 only with the intact file's
// essence.
TEST(KivdumpTruncation, IndexAndSoundDescriptorItemsChangedEndCleanly) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = small_files({{"-t", "op1a", "-o", "frames.mxf", "--head-fill", "0", "--wave", "mono.wav"},
                            {"-t", "op1a", "-o", "clip.mxf", "--clip-wrap", "--head-fill", "0", "--wave", "mono.wav"}});
  ASSERT_FALSE(dir.empty());
  string out_dir = dir + "/out";
  const Command modes[] = {
      {"indexed", {"-p", "OUT", "--deint", "--track-chksum", "md5", "-i", "--info-file", "/dev/null"}, true},
      {"walked",
       {"--disable-indexing-file", "-p", "OUT", "--deint", "--track-chksum", "md5", "-i", "--info-file", "/dev/null"},
       true},
  };

  // A value written over a copy of the file.
  struct Edit {
    string what;
    size_t position;
    Bytes value;
  };
  for (const char *file_name : {"frames.mxf", "clip.mxf", "ffmpeg.mxf"}) {
    SCOPED_TRACE(file_name);
    string full_path = dir + "/" + file_name;
    Bytes bytes = kiv_test::ReadFileBytes(full_path);
    vector<map<string, Bytes>> full_essence;
    for (const Command &mode : modes) {
      empty_folder(out_dir);
      bool do_report = false;
      ASSERT_EQ(run_dump(mode.Parse(out_dir, full_path, &do_report), do_report), 0) << mode.name;
      full_essence.push_back(folder_files(out_dir));
      ASSERT_FALSE(full_essence.back().empty());
    }

    vector<Edit> edits;
    vector<kiv_test::SetItem> index_items = kiv_test::LocalSetItems(bytes, kiv_test::INDEX_SEGMENT_KEY);
    ASSERT_FALSE(index_items.empty());
    for (const kiv_test::SetItem &item : index_items) {
      for (size_t i = 0; i < item.size && i < 64; i++) {
        unsigned char old = bytes[item.position + i];
        set<unsigned char> values = {(unsigned char)(old ^ 0x01), (unsigned char)(old ^ 0x80), 0x00, 0xff};
        values.erase(old);
        for (unsigned char value : values) {
          edits.push_back({"index item " + hex_tag(item.tag) + " byte " + to_string(i) + " " + to_string(value),
                           item.position + i,
                           {value}});
        }
      }
    }
    size_t sound_items = 0;
    for (uint16_t tag : {kiv_test::CHANNEL_COUNT_TAG, kiv_test::QUANTIZATION_BITS_TAG, kiv_test::BLOCK_ALIGN_TAG}) {
      vector<kiv_test::SetItem> items = kiv_test::LocalSetItems(bytes, kiv_test::WAVE_DESCRIPTOR_KEY, tag);
      for (const kiv_test::SetItem &item : kiv_test::LocalSetItems(bytes, kiv_test::AES3_DESCRIPTOR_KEY, tag))
        items.push_back(item);
      for (const kiv_test::SetItem &item : items) {
        sound_items++;
        for (uint64_t value :
             {0ull, 1ull, 2ull, 3ull, 4ull, 6ull, 8ull, 20ull, 24ull, 32ull, 255ull, 60533ull, 0xffffffffull}) {
          Bytes copy = bytes;
          kiv_test::SetItemValue(&copy, item, value);
          Bytes encoded(copy.begin() + item.position, copy.begin() + item.position + item.size);
          if (!equal(encoded.begin(), encoded.end(), bytes.begin() + item.position))
            edits.push_back({"sound item " + hex_tag(tag) + " " + to_string(value), item.position, encoded});
        }
      }
    }
    ASSERT_EQ(sound_items, 3u);

    vector<string> failures = check_in_children(edits.size(), dir, [&](size_t i, const string &worker_dir) {
      const Edit &edit = edits[i];
      Bytes changed = bytes;
      copy(edit.value.begin(), edit.value.end(), changed.begin() + edit.position);
      string path = worker_dir + "/input.mxf";
      unlink(path.c_str());
      kiv_test::WriteFileBytes(path, changed);
      string worker_out = worker_dir + "/out";
      for (size_t m = 0; m < 2; m++) {
        bool report = false;
        DumpOptions options = modes[m].Parse(worker_out, path, &report);
        empty_folder(worker_out);
        int result = run_dump(options, report);
        string what = edit.what + " " + modes[m].name;
        if (result != 0 && result != 1) return what + ": exit code " + to_string(result);
        if (result == 0 && folder_files(worker_out) != full_essence[m]) return what + ": exit 0 but other essence";
      }
      return string();
    });
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures of " << edits.size()
                                  << ", first: " << failures.front();
  }
}

// The BER length of every essence container element (system items included) of small ffmpeg-made
// files (MPEG-2, DV and DNxHR, whose elements fill follows) and of frame-wrapped and clip-wrapped
// kivwrap-made ones, made 16 and 1 smaller
// and larger in its own size, read through the index and walked: a variant may exit 0 only with
// the intact file's essence (a clip one byte longer, less than an edit unit past the index), as
// an element's end is otherwise not where the next KLV, the index or the descriptor places it.
TEST(KivdumpTruncation, ElementLengthsChangedEndCleanly) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = small_files({{"-t", "op1a", "-o", "frames.mxf", "--head-fill", "0", "--wave", "mono.wav"},
                            {"-t", "op1a", "-o", "clip.mxf", "--clip-wrap", "--head-fill", "0", "--wave", "mono.wav"}});
  ASSERT_FALSE(dir.empty());
  kiv_test::Shell("cd '" + dir + "' && " + kiv_test::FFMPEG_COMMAND +
                  "-f lavfi -i testsrc=size=720x576:rate=25 -i mono.wav -frames:v 2 -pix_fmt yuv420p -c:v dvvideo "
                  "-c:a pcm_s16le -f mxf dv.mxf && " +
                  kiv_test::FFMPEG_COMMAND +
                  "-f lavfi -i testsrc=size=1280x720:rate=25 -frames:v 2 -c:v dnxhd -profile:v dnxhr_sq "
                  "-pix_fmt yuv422p -f mxf dnxhr.mxf");
  const Command modes[] = {
      {"indexed", {"-p", "OUT", "--track-chksum", "md5", "-i", "--info-file", "/dev/null"}, true},
      {"walked",
       {"--disable-indexing-file", "-p", "OUT", "--track-chksum", "md5", "-i", "--info-file", "/dev/null"},
       true},
  };
  for (const char *file_name : {"ffmpeg.mxf", "dv.mxf", "dnxhr.mxf", "frames.mxf", "clip.mxf"}) {
    SCOPED_TRACE(file_name);
    string full_path = dir + "/" + file_name;
    Bytes bytes = kiv_test::ReadFileBytes(full_path);
    // the position and size of each element's BER length
    vector<pair<size_t, size_t>> lengths;
    for (const kiv_test::FileKLV &klv : kiv_test::ReadFileKLVs(full_path)) {
      if (klv.key.octet8 == 0x0d && klv.key.octet9 == 0x01 && klv.key.octet10 == 0x03 && klv.key.octet11 == 0x01)
        lengths.push_back({(size_t)klv.position + 16, klv.llen});
    }
    ASSERT_GE(lengths.size(), 1u);
    vector<map<string, Bytes>> full_essence;
    for (const Command &mode : modes) {
      empty_folder(dir + "/out");
      bool do_report = false;
      ASSERT_EQ(run_dump(mode.Parse(dir + "/out", full_path, &do_report), do_report), 0) << mode.name;
      full_essence.push_back(folder_files(dir + "/out"));
    }
    const int DELTAS[] = {-16, -1, 1, 16};
    size_t count = lengths.size() * (sizeof(DELTAS) / sizeof(DELTAS[0]));
    vector<string> failures = check_in_children(count, dir, [&](size_t i, const string &worker_dir) {
      const pair<size_t, size_t> &length = lengths[i / 4];
      int delta = DELTAS[i % 4];
      Bytes changed = bytes;
      uint64_t value = 0;
      for (size_t b = 1; b < length.second; b++) value = value << 8 | changed[length.first + b];
      value += delta;
      for (size_t b = 1; b < length.second; b++)
        changed[length.first + length.second - b] = (uint8_t)(value >> 8 * (b - 1));
      string path = worker_dir + "/input.mxf";
      unlink(path.c_str());
      kiv_test::WriteFileBytes(path, changed);
      string worker_out = worker_dir + "/out";
      string failure;
      for (size_t m = 0; m < 2; m++) {
        bool report = false;
        DumpOptions options = modes[m].Parse(worker_out, path, &report);
        empty_folder(worker_out);
        int result = run_dump(options, report);
        string what = "length at " + to_string(length.first) + " " + to_string(delta) + " " + modes[m].name;
        if (result != 0 && result != 1)
          failure += what + ": exit code " + to_string(result) + "; ";
        else if (result == 0 && folder_files(worker_out) != full_essence[m])
          failure += what + ": exit 0 but other essence; ";
      }
      return failure;
    });
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures of " << count << ", first: " << failures.front();
  }
}

namespace {

// A one-byte change of the header metadata: the position and the bits flipped there.
struct HeaderDamage {
  string what;
  size_t pos;
  unsigned char bits;
};

// One byte of each reference and UUID item of every header metadata set of the file (of each
// element of an array of them: its first byte, so that it names no set), of each package UMID and
// track ID that joins packages, tracks and descriptors, and the top byte of each edit rate's
// numerator and denominator, which no rate in use has set.
vector<HeaderDamage> reference_and_rate_damage(const Bytes &bytes) {
  static const unsigned char PRIMER_KEY[16] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01,
                                               0x0d, 0x01, 0x02, 0x01, 0x01, 0x05, 0x01, 0x00};
  klvobj::DataModel data_model;
  map<uint16_t, mxfUL> primer;
  vector<HeaderDamage> damage;
  for (size_t pos = 0; pos + 17 <= bytes.size();) {
    uint64_t length = bytes[pos + 16];
    size_t value = pos + 17;
    if (length & 0x80) {
      size_t count = length & 0x7f;
      length = 0;
      for (size_t i = 0; i < count && value < bytes.size(); i++) length = length << 8 | bytes[value++];
    }
    if (value + length > bytes.size()) break;
    size_t end = value + (size_t)length;
    if (equal(PRIMER_KEY, PRIMER_KEY + 16, bytes.begin() + pos)) {
      primer.clear();
      for (size_t entry = value + 8; entry + 18 <= end; entry += 18)
        memcpy(&primer[(uint16_t)(bytes[entry] << 8 | bytes[entry + 1])], &bytes[entry + 2], 16);
    } else if (bytes[pos + 4] == 0x02 && bytes[pos + 5] == 0x53 && bytes[pos + 13] != 0x10) {
      // a local set other than an index table segment
      for (size_t item = value; item + 4 <= end;) {
        uint16_t tag = (uint16_t)(bytes[item] << 8 | bytes[item + 1]);
        size_t item_length = (size_t)(bytes[item + 2] << 8 | bytes[item + 3]);
        size_t item_value = item + 4;
        item = item_value + item_length;
        klvobj::ItemDef *item_def = nullptr;
        if (item > end || !primer.count(tag) || !data_model.findItemDef(&primer[tag], &item_def)) continue;
        unique_ptr<klvobj::ItemDef> owned(item_def);
        string name = item_def->getCItemDef()->name;
        uint32_t type = item_def->getCItemDef()->typeId;
        string what = name + " at " + to_string(item_value);
        if (type == MXF_STRONGREF_TYPE || type == MXF_WEAKREF_TYPE || type == MXF_UUID_TYPE) {
          if (item_length == 16) damage.push_back({what, item_value, 0x80});
        } else if (type == MXF_STRONGREFARRAY_TYPE || type == MXF_STRONGREFBATCH_TYPE ||
                   type == MXF_WEAKREFARRAY_TYPE || type == MXF_WEAKREFBATCH_TYPE || type == MXF_UUIDARRAY_TYPE ||
                   type == MXF_UUIDBATCH_TYPE) {
          for (size_t element = item_value + 8; element + 16 <= item; element += 16)
            damage.push_back({what + " element at " + to_string(element), element, 0x80});
        } else if (type == MXF_UMID_TYPE && item_length == 32) {
          // the last byte of the material number: a package UMID that names no package
          damage.push_back({what, item_value + 31, 0x80});
        } else if ((name == "TrackID" || name == "SourceTrackID" || name == "LinkedTrackID") && item_length == 4) {
          damage.push_back({what, item_value + 3, 0x80});
        } else if (name == "EditRate" && item_length == 8) {
          damage.push_back({what + " numerator", item_value, 0x01});
          damage.push_back({what + " denominator", item_value + 4, 0x01});
        }
      }
    }
    pos = end;
  }
  return damage;
}

}  // namespace

// One byte of each reference, UUID, UMID and track ID item of the header sets, and of each edit
// rate, in a small ffmpeg-made file and a small two-track kivwrap-made one, read through the index
// and walked: a variant may exit 0 only with the intact file's essence.
TEST(KivdumpTruncation, ReferencesAndEditRatesEndCleanly) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = small_files({{"-t", "op1a", "-o", "kivwrap.mxf", "--wave", "mono.wav", "--wave", "mono.wav"}});
  ASSERT_FALSE(dir.empty());
  string out_dir = dir + "/out";

  const Command commands[] = {
      {"indexed", {"-p", "OUT", "--track-chksum", "md5", "-i", "--info-file", "/dev/null"}, true},
      {"walked", {"--disable-indexing-file", "-p", "OUT", "--track-chksum", "md5"}, true},
  };

  for (const char *file_name : {"ffmpeg.mxf", "kivwrap.mxf"}) {
    SCOPED_TRACE(file_name);
    string full_path = dir + "/" + file_name;
    Bytes bytes = kiv_test::ReadFileBytes(full_path);
    vector<map<string, Bytes>> full_essence;
    for (const Command &command : commands) {
      empty_folder(out_dir);
      bool do_report = false;
      ASSERT_EQ(run_dump(command.Parse(out_dir, full_path, &do_report), do_report), 0) << command.name;
      full_essence.push_back(folder_files(out_dir));
      ASSERT_FALSE(full_essence.back().empty());
    }

    vector<HeaderDamage> damage = reference_and_rate_damage(bytes);
    // the preface, storage, packages, tracks, sequences, clips and descriptors each hold some
    EXPECT_GT(damage.size(), 30u);
    vector<string> failures = check_in_children(damage.size(), dir, [&](size_t i, const string &worker_dir) {
      Bytes damaged = bytes;
      damaged[damage[i].pos] ^= damage[i].bits;
      string path = worker_dir + "/input.mxf";
      unlink(path.c_str());
      kiv_test::WriteFileBytes(path, damaged);
      string worker_out = worker_dir + "/out";
      string failure;
      for (size_t c = 0; c < 2; c++) {
        bool report = false;
        DumpOptions options = commands[c].Parse(worker_out, path, &report);
        empty_folder(worker_out);
        int result = run_dump(options, report);
        if (result != 0 && result != 1)
          failure += damage[i].what + " " + commands[c].name + ": exit code " + to_string(result) + "; ";
        else if (result == 0 && folder_files(worker_out) != full_essence[c])
          failure += damage[i].what + " " + commands[c].name + ": exit 0 but other essence; ";
      }
      return failure;
    });
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first: " << failures.front();
  }
}

// Every content package of the two files copied once more right after itself, and deleted, read
// in process through the index and walked: a variant may exit 0 only with all of the intact
// file's essence. A package runs from each KLV with the key of the first essence container item
// (a system item or an element) to the next one, a partition pack or the random index pack.
TEST(KivdumpTruncation, PackagesCopiedOrDeletedEndCleanly) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = small_files({{"-t", "op1a", "-o", "kivwrap.mxf", "--head-fill", "0", "--wave", "mono.wav"}});
  ASSERT_FALSE(dir.empty());
  string out_dir = dir + "/out";

  const Command commands[] = {
      {"-p with the report", {"-p", "OUT", "--track-chksum", "md5", "-i", "--info-file", "/dev/null"}, true},
      {"-p walked", {"-p", "OUT", "--track-chksum", "md5", "--disable-indexing-file"}, true},
  };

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

// Cuts of files with timed text beside sound read from a pipe, at the start, middle and end of
// every KLV after the header partition: the essence read copies the timed text partitions it
// passes, and the walk after it takes the rest. A run exits 0 only with the timed text as the
// whole file gives it (a file written in one pass states no duration, and its essence reads as far
// as it goes); a failed run says partial each timed text output that it leaves like the whole
// file's.
TEST(KivdumpTruncation, TimedTextFromAPipeCutEndsCleanly) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = small_files({});
  ASSERT_FALSE(dir.empty());
  const Bytes document = {'<', 't', 't', '/', '>', '\n'};
  const Bytes font(3001, 0x5a);
  kiv_test::WriteFileBytes(dir + "/doc.xml", document);
  kiv_test::WriteFileBytes(dir + "/font.bin", font);
  const string manifest =
      "file: doc.xml\nencoding: UTF-8\nprofile: imsc1/text\nresource_file: font.bin\n"
      "resource_id: 0102030405060708090a0b0c0d0e0f10\nmime_type: application/x-font-opentype\n";
  kiv_test::WriteFileBytes(dir + "/manifest.txt", Bytes(manifest.begin(), manifest.end()));
  const map<string, Bytes> timed_text = {{"ess_d0.xml", document}, {"ess_d0_12.raw", font}};

  // the log, warnings and errors both, in *log
  auto read_from_pipe = [&](const string &file, string *log) {
    kiv_test::Shell("cd '" + dir + "' && rm -f out/*");
    int status = kiv_test::RunCommand("cd '" + dir + "' && cat " + file + " | " + KIVDUMP_PATH +
                                      " -p out/ess - > .capture/log 2>&1");
    *log = kiv_test::ReadFileText(dir + "/.capture/log");
    return status;
  };
  for (const char *pass : {"", "--single-pass"}) {
    SCOPED_TRACE(pass);
    vector<string> wrap = {"-t", "op1a", "-o", "tt.mxf", "--wave", "mono.wav", "--tt", "manifest.txt"};
    if (*pass) wrap.insert(wrap.begin() + 2, pass);
    kiv_test::ProgramResult wrapped = kiv_test::RunInWorkDir(KIVWRAP_PATH, dir, wrap);
    ASSERT_EQ(wrapped.exit_code, 0) << wrapped.err;
    Bytes bytes = kiv_test::ReadFileBytes(dir + "/tt.mxf");
    string log;
    ASSERT_EQ(read_from_pipe("tt.mxf", &log), 0) << log;

    vector<size_t> cuts;
    bool past_header = false;
    for (size_t pos = 0; pos + 17 <= bytes.size();) {
      size_t llen;
      uint64_t len = kiv_test::BerLength(bytes, pos + 16, &llen);
      size_t end = pos + 16 + llen + (size_t)len;
      ASSERT_LE(end, bytes.size());
      mxfKey key;
      memcpy(&key, &bytes[pos], sizeof(key));
      past_header = past_header || (pos > 0 && mxf_is_partition_pack(&key));
      if (past_header) cuts.insert(cuts.end(), {pos + 8, pos + 16 + llen + (size_t)len / 2, end - 1});
      pos = end;
    }
    ASSERT_GT(cuts.size(), 20u);
    for (size_t cut : cuts) {
      SCOPED_TRACE("cut " + to_string(cut));
      kiv_test::WriteFileBytes(dir + "/cut.mxf", Bytes(bytes.begin(), bytes.begin() + cut));
      int status = read_from_pipe("cut.mxf", &log);
      ASSERT_TRUE(status == 0 || status == 1) << status << log;
      map<string, Bytes> outputs = folder_files(dir + "/out");
      for (const auto &output : timed_text) {
        if (outputs[output.first] != output.second) {
          EXPECT_EQ(status, 1) << output.first << "\n" << log;
        } else if (status == 1) {
          EXPECT_NE(log.find("output 'out/" + output.first + "' is partial"), string::npos) << log;
        }
      }
    }
  }
}
