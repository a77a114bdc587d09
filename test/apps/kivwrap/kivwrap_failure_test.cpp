#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "test/support/apps/program_run_support.h"
#include "test/support/d10_mxf/d10_essence_support.h"
#include "test/support/test_util.h"

using namespace std;

// kivwrap runs that fail: none destroys an input or leaves an output behind, and each says what
// the user must fix; and runs of every clip kind that succeed next to them.

namespace {

const char *const FFMPEG = kiv_test::FFMPEG_COMMAND;

string sh(const string &command) { return kiv_test::Shell(command); }

// The fixtures of every run: ffmpeg-made essence of each kind a row needs, a text file and
// the MCA label and XML files that options read.
string make_fixture_dir() {
  string dir = kiv_test::MakeWorkDir(
      {"-f lavfi -i testsrc=size=720x576:rate=25 -frames:v 3 -c:v dvvideo -pix_fmt yuv420p -f dv in.dv",
       "-f lavfi -i sine=sample_rate=48000 -t 0.2 -c:a pcm_s16le a16.wav",
       "-f lavfi -i sine=sample_rate=48000 -t 0.2 -c:a pcm_s24le a24.wav",
       "-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 6 -c:v mpeg2video -pix_fmt yuv422p "
       "-flags +ildct+ilme+cgop -top 1 -g 6 -bf 2 -sc_threshold 1000000000 -b:v 4M -maxrate 50M -bufsize 17825792 "
       "-f mpeg2video lg.m2v",
       "-f lavfi -i testsrc=size=320x240:rate=25 -frames:v 3 -c:v jpeg2000 -format j2k -pix_fmt yuv422p "
       "-f image2 j%03d.j2c"});
  string d10_dir = dir + "/.d10";
  sh("mkdir -p '" + d10_dir + "'");
  kiv_test::MakeD10Frames(kiv_test::D10_KINDS[2], 2, d10_dir);
  sh("cat '" + d10_dir + "'/f*.m2v > '" + dir + "/d10.m2v' && rm -r '" + d10_dir + "'");
  sh("cd '" + dir +
     "' && printf 'not essence\\n' > text.txt && printf '0\\nchL\\n' > labels.txt && "
     "printf '<doc/>\\n' > doc.xml && printf 'x\\n' > chna.txt && "
     // the second codestream with its SIZ marker broken, or cut inside, and a third after it
     "(cat j001.j2c && printf '\\377\\117\\000' && tail -c +4 j002.j2c && cat j003.j2c) > damaged.j2c && "
     "(cat j001.j2c && head -c 1000 j002.j2c && cat j003.j2c) > cut_inside.j2c && "
     "printf 'file: doc.xml\\nencoding: UTF-8\\nprofile: imsc1/text\\nlanguages: en\\n' > manifest.txt");
  return dir;
}

// Every file and folder under the directory, with an MD5 per file: what a run must leave as it
// was (the capture folder aside).
string snapshot(const string &dir) {
  return sh("cd '" + dir + "' && find . -path ./.capture -prune -o -print | LC_ALL=C sort | " +
            "while read -r f; do if [ -f \"$f\" ] && [ ! -L \"$f\" ]; then echo \"$f $(md5sum < \"$f\")\"; " +
            "else echo \"$f\"; fi; done");
}

// The snapshot lines for the names removed (a failed replacement) or added (what a good run
// writes), given relative to the directory.
string without(const string &snap, const vector<string> &names) {
  string kept;
  size_t pos = 0;
  while (pos < snap.size()) {
    size_t end = snap.find('\n', pos);
    string line = snap.substr(pos, end - pos);
    pos = end + 1;
    bool drop = false;
    for (const string &name : names) {
      string path = "./" + name;
      if (line == path || line.compare(0, path.size() + 1, path + " ") == 0) drop = true;
    }
    if (!drop) kept += line + "\n";
  }
  return kept;
}

struct Row {
  Row(const char *name, string setup, vector<string> args, vector<string> messages, vector<string> removed = {},
      int file_size_blocks = 0)
      : name(name),
        setup(std::move(setup)),
        args(std::move(args)),
        messages(std::move(messages)),
        removed(std::move(removed)),
        file_size_blocks(file_size_blocks) {}

  const char *name;
  string setup;  // shell commands run in the row's directory first
  vector<string> args;
  vector<string> messages;  // each in the run's output or error
  vector<string> removed;   // what existed before and is gone: failed replacements
  int file_size_blocks;     // a write limit standing in for a full disk
};

kiv_test::ProgramResult run_row(const string &dir, const Row &row) {
  if (row.file_size_blocks == 0) return kiv_test::RunInWorkDir(KIVWRAP_PATH, dir, row.args);
  // Writes beyond the limit fail with EFBIG once the signal is ignored, as they would on a full
  // disk; the program's own arguments pass through the shell untouched.
  vector<string> args = {"-c", "trap '' XFSZ; ulimit -f " + to_string(row.file_size_blocks) + "; exec \"$0\" \"$@\"",
                         KIVWRAP_PATH};
  args.insert(args.end(), row.args.begin(), row.args.end());
  return kiv_test::RunInWorkDir("/bin/sh", dir, args);
}

// A fresh copy of the fixtures per row, so that one row's outputs never meet another's.
string row_dir(const string &fixtures, const char *name) {
  string dir = fixtures + "_" + name;
  sh("rm -rf '" + dir + "' && cp -a '" + fixtures + "' '" + dir + "'");
  return dir;
}

const char *const OPEN_FAILED = "ERROR (klvcore): 'mxf_disk_file_open_new(filename.c_str(), &cFile)' failed";

// Each bad run: exit code 1, its messages, and the directory as it was before it (every input's
// bytes unchanged, no output left) but for the failed replacements it removed.
TEST(KivwrapFailureTest, FailedRunsKeepInputsAndLeaveNoOutput) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string fixtures = make_fixture_dir();
  const string removed_out = "Warning: Removed the incomplete output file 'out.mxf'\n";
  const vector<Row> rows = {
      // an output that names an input
      {"same_name",
       "",
       {"-o", "in.dv", "--dv", "in.dv"},
       {"ERROR: Output file 'in.dv' is the input file 'in.dv'; "
        "nothing was written\n"}},
      {"symlink",
       "ln -s in.dv link.dv",
       {"-o", "link.dv", "--dv", "in.dv"},
       {"ERROR: Output file 'link.dv' is the input file 'in.dv'"}},
      {"hard_link",
       "ln in.dv hard.dv",
       {"-o", "hard.dv", "--dv", "in.dv"},
       {"ERROR: Output file 'hard.dv' is the input file 'in.dv'"}},
      {"dot_dot",
       "mkdir sub",
       {"-o", "sub/../in.dv", "--dv", "in.dv"},
       {"ERROR: Output file 'sub/../in.dv' is the input file 'in.dv'"}},
      {"wave",
       "",
       {"-t", "wave", "-o", "a16.wav", "--wave", "a16.wav"},
       {"ERROR: Output file 'a16.wav' is the input file 'a16.wav'"}},
      {"avid_track_file",
       "cp in.dv clip_v1.mxf",
       {"-t", "avid", "-o", "clip", "--dv", "clip_v1.mxf", "--wave", "a16.wav"},
       {"ERROR: Output file 'clip_v1.mxf' is the input file 'clip_v1.mxf'"}},
      {"as02_media_file",
       "mkdir -p b/media && cp in.dv b/media/b_v0.mxf",
       {"-t", "as02", "-o", "b", "--dv", "b/media/b_v0.mxf"},
       {"/b/media/b_v0.mxf' is the input file 'b/media/b_v0.mxf'"}},
      {"pattern_member",
       "",
       {"-o", "j002.j2c", "--j2c_cdci", "j%03d.j2c"},
       {"ERROR: Output file 'j002.j2c' is the input file '", "/j002.j2c'"}},
      {"label_file",
       "",
       {"-o", "labels.txt", "--track-mca-labels", "as11", "labels.txt", "--wave", "a16.wav"},
       {"ERROR: Output file 'labels.txt' is the input file 'labels.txt'"}},
      {"xml_file",
       "",
       {"-o", "doc.xml", "--embed-xml", "doc.xml", "--dv", "in.dv"},
       {"ERROR: Output file 'doc.xml' is the input file 'doc.xml'"}},
      {"chna_file",
       "",
       {"-t", "wave", "-o", "chna.txt", "--chna-audio-ids", "chna.txt", "--wave", "a16.wav"},
       {"ERROR: Output file 'chna.txt' is the input file 'chna.txt'"}},
      {"timed_text_manifest",
       "",
       {"-o", "manifest.txt", "--dur", "2", "--tt", "manifest.txt"},
       {"ERROR: Output file 'manifest.txt' is the input file 'manifest.txt'"}},
      {"timed_text_document",
       "",
       {"-o", "doc.xml", "--dur", "2", "--tt", "manifest.txt"},
       {"ERROR: Output file 'doc.xml' is the input file '", "/doc.xml'"}},
      {"log_file",
       "",
       {"-l", "in.dv", "-o", "out.mxf", "--dv", "in.dv"},
       {"ERROR: Log file 'in.dv' is the input file 'in.dv'; nothing was written\n"}},
      // a failure after the output was opened removes it
      {"later_frame_damaged",
       "",
       {"-o", "out.mxf", "--j2c_cdci", "damaged.j2c"},
       {"ERROR: Reading frame 1 of input 0 ('damaged.j2c') failed: No valid frame at byte ", removed_out}},
      {"later_frame_cut_inside",
       "",
       {"-o", "out.mxf", "--j2c_cdci", "cut_inside.j2c"},
       {"ERROR: Reading frame 1 of input 0 ('cut_inside.j2c') failed: No valid frame at byte ", removed_out}},
      {"clip_wrap_video",
       "",
       {"-o", "out.mxf", "--clip-wrap", "--dv", "in.dv"},
       {"OP-1A clip wrapping only supported for a single sound track", removed_out}},
      {"rdd9_without_audio",
       "",
       {"-t", "rdd9", "-o", "out.mxf", "--mpeg2lg", "lg.m2v"},
       {"Require at least 1 sound track", removed_out}},
      {"full_disk", "", {"-o", "out.mxf", "--dv", "in.dv"}, {removed_out}, {}, 20},
      {"full_disk_wave",
       "",
       {"-t", "wave", "-o", "out.wav", "--wave", "a24.wav"},
       {"Warning: Removed the incomplete output file 'out.wav'\n"},
       {},
       20},
      {"replaced_output",
       "printf old > out.mxf",
       {"-o", "out.mxf", "--j2c_cdci", "damaged.j2c"},
       {removed_out},
       {"out.mxf"}},
      {"output_kept_before_opening",
       "printf old > out.mxf",
       {"-o", "out.mxf", "--dv", "in.dv", "--wave", "none.wav"},
       {"Failed to open wave file 'none.wav' for reading"}},
      {"avid_files",
       "",
       {"-t", "avid", "-o", "clip", "--dv", "in.dv", "--wave", "a16.wav"},
       {"Warning: Removed the incomplete output file 'clip_v1.mxf'\n",
        "Warning: Removed the incomplete output file 'clip_a1.mxf'\n"},
       {},
       20},
      {"as02_bundle_made",
       "",
       {"-t", "as02", "-o", "b", "--dv", "in.dv"},
       {"/b/b.mxf'\n", "/b/media/b_v0.mxf'\n", "Warning: Removed the incomplete bundle directory '", "/b/media'\n"},
       {},
       20},
      {"as02_bundle_existed",
       "mkdir -p b/media && printf keep > b/notes.txt",
       {"-t", "as02", "-o", "b", "--dv", "in.dv"},
       {"/b/media/b_v0.mxf'\n"},
       {},
       20},
      {"device_output", "", {"-o", "/dev/null", "--mpeg2lg", "text.txt"}, {"ERROR: "}},
      // what the user must fix
      {"missing_folder",
       "",
       {"-o", "nodir/out.mxf", "--dv", "in.dv"},
       {OPEN_FAILED, "ERROR: Failed to open output file 'nodir/out.mxf' for writing: No such file or directory\n"}},
      {"file_as_folder",
       "",
       {"-o", "text.txt/out.mxf", "--dv", "in.dv"},
       {"ERROR: Failed to open output file 'text.txt/out.mxf' for writing: Not a directory\n"}},
      {"avid_missing_folder",
       "",
       {"-t", "avid", "-o", "nodir/clip", "--dv", "in.dv"},
       {"ERROR: Failed to open output file 'nodir/clip_v1.mxf' for writing: No such file or directory\n"}},
      {"d10_sample_sizes",
       "",
       {"-t", "d10", "-o", "out.mxf", "--d10", "d10.m2v", "--wave", "a16.wav", "--wave", "a24.wav"},
       {"ERROR: The sound inputs of a D-10 clip must have one sample size: input 1 ('a16.wav') has 16 bits per sample, "
        "input 2 ('a24.wav') has 24\n"}},
      {"labels_avid",
       "",
       {"-t", "avid", "-o", "clip", "--track-mca-labels", "as11", "labels.txt", "--wave", "a16.wav"},
       {"Clip type 'Avid MXF' takes no MCA audio labels: '--track-mca-labels' is for OP-1A and RDD 9 clips\n"}},
      {"labels_d10",
       "",
       {"-t", "d10", "-o", "out.mxf", "--track-mca-labels", "as11", "labels.txt", "--d10", "d10.m2v", "--wave",
        "a16.wav"},
       {"Clip type 'D-10 MXF' takes no MCA audio labels: '--track-mca-labels' is for OP-1A and RDD 9 clips\n"}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    string dir = row_dir(fixtures, row.name);
    if (!row.setup.empty()) sh("cd '" + dir + "' && " + row.setup);
    string before = snapshot(dir);
    kiv_test::ProgramResult run = run_row(dir, row);
    string log = run.out + run.err;
    EXPECT_EQ(1, run.exit_code) << log;
    for (const string &message : row.messages) EXPECT_NE(log.find(message), string::npos) << message << "\n" << log;
    EXPECT_EQ(without(before, row.removed), snapshot(dir)) << log;
  }
  EXPECT_EQ(0, kiv_test::RunCommand("test -c /dev/null"));
}

// A disk that fills near the end of a WAVE file, the last buffered samples included: the stream
// takes those without a word, so only their flush can tell. Every limit short of the whole file
// must fail the run and leave no output.
TEST(KivwrapFailureTest, WaveThatFindsTheDiskFullNearItsEnd) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string fixtures = make_fixture_dir();
  const vector<string> args = {"-t", "wave", "-o", "out.wav", "--wave", "a24.wav"};
  string whole = row_dir(fixtures, "wave_whole");
  ASSERT_EQ(0, kiv_test::RunInWorkDir(KIVWRAP_PATH, whole, args).exit_code);
  int64_t size = (int64_t)kiv_test::ReadFileBytes(whole + "/out.wav").size();
  int last_short_limit = (int)((size - 1) / 1024);  // in the 1 KiB blocks of ulimit -f
  for (int blocks = last_short_limit; blocks > 0 && blocks > last_short_limit - 12; blocks--) {
    SCOPED_TRACE(blocks);
    Row row("wave_near_end", "", args, {"Warning: Removed the incomplete output file 'out.wav'\n"}, {}, blocks);
    string dir = row_dir(fixtures, row.name);
    string before = snapshot(dir);
    kiv_test::ProgramResult run = run_row(dir, row);
    string log = run.out + run.err;
    EXPECT_EQ(1, run.exit_code) << log;
    for (const string &message : row.messages) EXPECT_NE(log.find(message), string::npos) << message << "\n" << log;
    EXPECT_EQ(before, snapshot(dir)) << log;
  }
}

// Good runs of each clip kind: exit code 0, the files of the kind written, and the inputs as they were.
TEST(KivwrapFailureTest, GoodRunsWriteTheirFiles) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string fixtures = make_fixture_dir();
  struct GoodRow {
    const char *name;
    string setup;
    vector<string> args;
    vector<string> written;  // new files and folders, and outputs that replaced older ones
  };
  const vector<GoodRow> rows = {
      {"op1a", "", {"-o", "out.mxf", "--dv", "in.dv", "--wave", "a16.wav"}, {"out.mxf"}},
      {"op1a_replacing", "printf old > out.mxf", {"-o", "out.mxf", "--dv", "in.dv"}, {"out.mxf"}},
      {"op1a_pattern", "", {"-l", "run.log", "-o", "out.mxf", "--j2c_cdci", "j%03d.j2c"}, {"out.mxf", "run.log"}},
      {"wave", "", {"-t", "wave", "-o", "out.wav", "--wave", "a16.wav"}, {"out.wav"}},
      {"avid", "", {"-t", "avid", "-o", "clip", "--dv", "in.dv", "--wave", "a16.wav"}, {"clip_v1.mxf", "clip_a1.mxf"}},
      {"as02",
       "",
       {"-t", "as02", "-o", "b", "--dv", "in.dv", "--wave", "a16.wav"},
       {"b", "b/b.mxf", "b/media", "b/media/b_v0.mxf", "b/media/b_a0.mxf", "b/shim.xml", "b/manifest.xml"}},
      {"d10",
       "",
       {"-t", "d10", "-o", "out.mxf", "--d10", "d10.m2v", "--wave", "a24.wav", "--wave", "a24.wav"},
       {"out.mxf"}},
      {"rdd9", "", {"-t", "rdd9", "-o", "out.mxf", "--mpeg2lg", "lg.m2v", "--wave", "a16.wav"}, {"out.mxf"}},
  };
  for (const GoodRow &row : rows) {
    SCOPED_TRACE(row.name);
    string dir = row_dir(fixtures, row.name);
    if (!row.setup.empty()) sh("cd '" + dir + "' && " + row.setup);
    string before = snapshot(dir);
    kiv_test::ProgramResult run = kiv_test::RunInWorkDir(KIVWRAP_PATH, dir, row.args);
    EXPECT_EQ(0, run.exit_code) << run.out << run.err;
    string after = snapshot(dir);
    EXPECT_EQ(without(before, row.written), without(after, row.written));
    for (const string &name : row.written) {
      EXPECT_NE(without(after, {name}), after) << name << " is missing";
      EXPECT_EQ(string::npos, after.find("./" + name + " d41d8cd98f00b204e9800998ecf8427e")) << name << " is empty";
    }
  }
}

}  // namespace

namespace {

// The last line of what the run wrote to standard error: the one that tells the user.
string last_error_line(const string &err) {
  size_t end = err.find_last_not_of('\n');
  if (end == string::npos) return "";
  size_t start = err.rfind('\n', end);
  start = start == string::npos ? 0 : start + 1;
  return err.substr(start, end + 1 - start);
}

// Two bytes, little-endian, written over the file at the offset.
string patch16(const string &file, int offset, int value) {
  char bytes[64];
  snprintf(bytes, sizeof(bytes), "printf '\\%03o\\%03o'", value & 0xFF, (value >> 8) & 0xFF);
  return string(bytes) + " | dd of=" + file + " bs=1 seek=" + to_string(offset) + " conv=notrunc 2>/dev/null";
}

}  // namespace

// Every failure a user can cause ends with one line that names the file and the reason in words:
// an input that cannot be opened, an output or folder that cannot be written, a full device or a
// size limit (without a shell that ignores the signal for it), a bad option value, a damaged WAVE
// header. None leaves an output behind.
TEST(KivwrapFailureTest, FailuresEndWithTheFileAndTheReasonInWords) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string fixtures = make_fixture_dir();
  sh("cd '" + fixtures + "' && " + FFMPEG + "-f lavfi -i sine=sample_rate=48000 -t 0.2 -ac 2 -c:a pcm_s16le s16.wav");
  sh("cd '" + fixtures + "' && " + FFMPEG + "-f lavfi -i sine=sample_rate=48000 -t 0.2 -f s16le a16.pcm");
  struct WordsRow {
    const char *name;
    string setup;
    vector<string> args;
    string last_line;  // "{dir}" stands for the row's directory
    int file_size_blocks;
    bool piped_output = false;  // standard output is a pipe
  };
  const string no_file = "error code 2 (No such file or directory)";
  const string full = "error code 28 (No space left on device)";
  const string too_large = "error code 27 (File too large)";
  const string bad_wave = "ERROR: KIV exception caught: Failed to parse wave file 'bad.wav': ";
  const vector<WordsRow> rows = {
      {"missing_input",
       "",
       {"-o", "out.mxf", "--dv", "none.dv"},
       "ERROR: Failed to open input file 'none.dv' at start offset 0: " + no_file,
       0},
      {"missing_wave",
       "",
       {"-o", "out.mxf", "--wave", "none.wav"},
       "ERROR: KIV exception caught: Failed to open wave file 'none.wav' for reading: " + no_file,
       0},
      {"folder_input",
       "mkdir sub",
       {"-o", "out.mxf", "--dv", "sub"},
       "ERROR: Failed to open input file 'sub' at start offset 0: error code 21 (Is a directory)",
       0},
      {"folder_wave",
       "mkdir sub",
       {"-o", "out.mxf", "--wave", "sub"},
       "ERROR: KIV exception caught: Failed to open wave file 'sub' for reading: error code 21 (Is a directory)",
       0},
      {"missing_output_folder",
       "",
       {"-o", "nodir/out.mxf", "--dv", "in.dv"},
       "ERROR: Failed to open output file 'nodir/out.mxf' for writing: No such file or directory",
       0},
      {"missing_bundle_folder",
       "",
       {"-t", "as02", "-o", "nodir/b", "--dv", "in.dv"},
       "ERROR: KIV exception caught: Failed to create bundle directory '{dir}/nodir/b': " + no_file,
       0},
      {"missing_log_folder",
       "",
       {"-l", "nodir/run.log", "-o", "out.mxf", "--dv", "in.dv"},
       "Failed to open log file 'nodir/run.log': " + no_file,
       0},
      {"full_device",
       "",
       {"-o", "/dev/full", "--dv", "in.dv"},
       "ERROR: Failed to write output file '/dev/full': " + full,
       0},
      {"full_device_wave",
       "",
       {"-t", "wave", "-o", "/dev/full", "--wave", "a16.wav"},
       "ERROR: Failed to write output file '/dev/full': " + full,
       0},
      {"size_limit",
       "",
       {"-o", "out.mxf", "--dv", "in.dv"},
       "ERROR: Failed to write output file 'out.mxf': " + too_large,
       20},
      {"size_limit_sound",
       "",
       {"-o", "out.mxf", "--wave", "a24.wav"},
       "ERROR: Failed to write output file 'out.mxf': " + too_large,
       20},
      {"size_limit_wave",
       "",
       {"-t", "wave", "-o", "out.wav", "--wave", "a24.wav"},
       "ERROR: Failed to write output file 'out.wav': " + too_large,
       20},
      {"size_limit_avid",
       "",
       {"-t", "avid", "-o", "clip", "--dv", "in.dv"},
       "ERROR: Failed to write output file 'clip_v1.mxf': " + too_large,
       100},
      {"zero_rate", "", {"-f", "0", "-o", "out.mxf", "--dv", "in.dv"}, "Invalid value '0' for Option '-f'", 0},
      {"zero_default_rate",
       "",
       {"--dflt-rate", "0/1", "-o", "out.mxf", "--dv", "in.dv"},
       "Invalid value '0/1' for Option '--dflt-rate'",
       0},
      {"wave_zero_channels",
       "cp s16.wav bad.wav && " + patch16("bad.wav", 22, 0),
       {"-o", "out.mxf", "--wave", "bad.wav"},
       bad_wave + "No channels in Wave file",
       0},
      {"wave_block_align",
       "cp s16.wav bad.wav && " + patch16("bad.wav", 32, 5),
       {"-o", "out.mxf", "--wave", "bad.wav"},
       bad_wave + "Wave block align 5 does not match 2 channels of 16 bits",
       0},
      {"wave_bits",
       "cp s16.wav bad.wav && " + patch16("bad.wav", 34, 7),
       {"-o", "out.mxf", "--wave", "bad.wav"},
       bad_wave + "Wave block align 4 does not match 2 channels of 7 bits",
       0},
      {"klv_option_on_other_essence",
       "",
       {"-o", "out.mxf", "--klv", "s", "--dv", "in.dv"},
       "ERROR: Input 'in.dv' does not start with a KLV packet at start offset 0, as '--klv' says it does: leave "
       "'--klv' out for an input that is not KLV-wrapped",
       0},
      {"clip_wrap_with_a_system_item",
       "",
       {"-t", "op1a", "--ard-zdf-xdf", "-o", "out.mxf", "--clip-wrap", "--dv", "in.dv"},
       "ERROR: '--clip-wrap' cannot be combined with '--ard-zdf-xdf': the ARD ZDF XDF profile writes a system item "
       "with every frame, and a clip-wrapped file has no frames to carry it; leave one of the two out",
       0},
      {"imf_sound_with_a_system_item",
       "",
       {"-t", "imf", "--ard-zdf-hdf", "-o", "out.mxf", "--wave", "a16.wav"},
       "ERROR: An IMF clip of sound alone is clip wrapped, which '--ard-zdf-hdf' cannot be combined with: the ARD ZDF "
       "HDF profile writes a system item with every frame; leave '--ard-zdf-hdf' out",
       0},
      {"track_map_of_two_sample_sizes",
       "",
       {"-o", "out.mxf", "--track-map", "0-2", "--pcm", "a16.pcm", "--wave", "a24.wav"},
       "ERROR: '--track-map' puts input 0 ('a16.pcm'), of 16 bits per sample, and input 1 ('a24.wav'), of 24, into "
       "one sound track, whose channels have one sample size: map them to separate tracks, or give inputs of one "
       "sample size",
       0},
      {"clip_wrap_of_two_sample_sizes",
       "",
       {"-o", "out.mxf", "--clip-wrap", "--pcm", "a16.pcm", "--wave", "a24.wav"},
       "ERROR: Clip wrapping puts input 0 ('a16.pcm'), of 16 bits per sample, and input 1 ('a24.wav'), of 24, into "
       "its one sound track, whose channels have one sample size: give sound inputs of one sample size",
       0},
      // the writer waits a while, so that a run that opens the FIFO reads a WAVE file from it
      {"wave_from_a_fifo",
       "mkfifo fifo.wav && (timeout 10 sh -c 'cat a16.wav > fifo.wav' >/dev/null 2>&1 </dev/null &)",
       {"-o", "out.mxf", "--wave", "fifo.wav"},
       "ERROR: Wave file 'fifo.wav' is a pipe or socket, which cannot be read by seeking as a WAVE input is: give a "
       "regular file",
       0},
      {"output_to_a_pipe",
       "",
       {"-o", "/dev/stdout", "--dv", "in.dv"},
       "ERROR: Output file '/dev/stdout' is a pipe or socket, which cannot be rewound to complete the file: "
       "'--single-pass' writes the MXF OP-1A clip in one pass",
       0,
       true},
      {"rdd9_output_to_a_pipe",
       "",
       {"-t", "rdd9", "-o", "/dev/stdout", "--mpeg2lg", "lg.m2v", "--wave", "a16.wav", "--wave", "a16.wav"},
       "ERROR: Output file '/dev/stdout' is a pipe or socket, which cannot be rewound to complete the file: "
       "'--single-pass' writes the RDD9 MXF clip in one pass",
       0,
       true},
      {"clip_wrapped_output_to_a_pipe",
       "",
       {"-o", "/dev/stdout", "--clip-wrap", "--wave", "a16.wav"},
       "ERROR: Output file '/dev/stdout' is a pipe or socket, which cannot be rewound to complete the MXF OP-1A "
       "clip: write it to a regular file",
       0,
       true},
      {"wave_output_to_a_pipe",
       "",
       {"-t", "wave", "-o", "/dev/stdout", "--wave", "a16.wav"},
       "ERROR: Output file '/dev/stdout' is a pipe or socket, which cannot be rewound to complete the Wave clip: "
       "write it to a regular file",
       0,
       true},
      {"channels_beyond_any_input",
       "",
       {"-o", "out.mxf", "--audio-chan", "65536", "--pcm", "a16.pcm"},
       "Invalid value '65536' for Option '--audio-chan': a sound input has at most 65535 channels, the most any clip "
       "type takes",
       0},
  };
  for (const WordsRow &row : rows) {
    SCOPED_TRACE(row.name);
    string dir = row_dir(fixtures, row.name);
    if (!row.setup.empty()) sh("cd '" + dir + "' && " + row.setup);
    string before = snapshot(dir);
    kiv_test::ProgramResult run;
    if (row.piped_output) {
      // the program's exit code, not the reader's
      vector<string> args = {"-c", "set -o pipefail; \"$0\" \"$@\" | cat > /dev/null", KIVWRAP_PATH};
      args.insert(args.end(), row.args.begin(), row.args.end());
      run = kiv_test::RunInWorkDir("/bin/bash", dir, args);
    } else if (row.file_size_blocks == 0) {
      run = kiv_test::RunInWorkDir(KIVWRAP_PATH, dir, row.args);
    } else {
      // the signal of the limit keeps its default: the program must not die of it
      vector<string> args = {"-c", "ulimit -f " + to_string(row.file_size_blocks) + "; exec \"$0\" \"$@\"",
                             KIVWRAP_PATH};
      args.insert(args.end(), row.args.begin(), row.args.end());
      run = kiv_test::RunInWorkDir("/bin/sh", dir, args);
    }
    string expected = row.last_line;
    size_t place = expected.find("{dir}");
    if (place != string::npos) expected.replace(place, 5, dir);
    EXPECT_EQ(1, run.exit_code) << run.out << run.err;
    EXPECT_EQ(expected, last_error_line(run.err)) << run.out << run.err;
    EXPECT_EQ(before, snapshot(dir)) << run.out << run.err;
  }
  EXPECT_EQ(0, kiv_test::RunCommand("test -c /dev/full"));
}

// A duration beyond the shortest input gives the clip that input's length: the warning names
// what "--dur" asked for and what the clip holds, and ffprobe counts as many in the file.
TEST(KivwrapFailureTest, DurationBeyondTheShortestInputIsTold) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  string fixtures = make_fixture_dir();
  struct DurationRow {
    const char *name;
    vector<string> args;
    string warning;  // empty: none about the duration
    string output;
    string probe;  // the ffprobe options that count the output's edit units or samples
    string count;
  };
  const string count_frames = "-select_streams v:0 -count_packets -show_entries stream=nb_read_packets";
  const string count_samples = "-show_entries stream=duration_ts";
  const vector<DurationRow> rows = {
      {"one_input",
       {"-o", "out.mxf", "--dur", "10", "--dv", "in.dv"},
       "Warning: '--dur' asks for 10 edit units, but the clip ends with its shortest input after 3\n",
       "out.mxf",
       count_frames,
       "3"},
      {"two_inputs",
       {"-o", "out.mxf", "--dur", "10", "--dv", "in.dv", "--wave", "a16.wav"},
       "Warning: '--dur' asks for 10 edit units, but the clip ends with its shortest input after 3\n",
       "out.mxf",
       count_frames,
       "3"},
      {"sound_in_samples",
       {"-t", "wave", "-o", "out.wav", "--dur", "20000", "--wave", "a16.wav"},
       "Warning: '--dur' asks for 20000 samples, but the clip ends with its shortest input after 9600\n",
       "out.wav",
       count_samples,
       "9600"},
      {"within_the_inputs", {"-o", "out.mxf", "--dur", "2", "--dv", "in.dv"}, "", "out.mxf", count_frames, "2"},
  };
  for (const DurationRow &row : rows) {
    SCOPED_TRACE(row.name);
    string dir = row_dir(fixtures, row.name);
    kiv_test::ProgramResult run = kiv_test::RunInWorkDir(KIVWRAP_PATH, dir, row.args);
    string log = run.out + run.err;
    EXPECT_EQ(0, run.exit_code) << log;
    if (row.warning.empty())
      EXPECT_EQ(string::npos, log.find("'--dur'")) << log;
    else
      EXPECT_NE(string::npos, log.find(row.warning)) << log;
    EXPECT_EQ(row.count + "\n", sh("ffprobe -v error " + row.probe + " -of csv=p=0 '" + dir + "/" + row.output + "'"));
  }
}
