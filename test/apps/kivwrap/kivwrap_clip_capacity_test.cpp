/*
 * Prepares one directory with a short video and three files of zero bytes, then starts kivwrap
 * once per table row. run_limited forks, sets the limits in the child and sends both output
 * streams to files that the parent reads back. A run passes if it exits with 1, ends its standard
 * error with the row's text and leaves the directory listing as it was before the first row.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test/support/apps/program_run_support.h"
#include "test/support/test_util.h"

using namespace std;

// Channel counts and track maps beyond what a clip kind carries, and sound inputs too short for
// one edit unit, are refused in words before any output exists, in little time and memory
// whatever the count: the child runs under CPU time and address space limits of its own.

namespace {

#if defined(__SANITIZE_ADDRESS__)
const bool LIMIT_ADDRESS_SPACE = false;  // the sanitizer reserves far more than it uses
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Tested in a nested #if because a preprocessor without __has_feature could not parse the call on
// the #elif line.
const bool LIMIT_ADDRESS_SPACE = false;
#else
const bool LIMIT_ADDRESS_SPACE = true;
#endif
#else
const bool LIMIT_ADDRESS_SPACE = true;
#endif

// This is processor time, not elapsed time: a child that merely waits does not use it up.
const rlim_t CPU_SECONDS = 20;
const rlim_t ADDRESS_SPACE = 512ull << 20;

// Runs kivwrap in the work directory under the limits; the exit code is -1 when a limit (or
// any signal) ended it.
kiv_test::ProgramResult run_limited(const string &dir, const vector<string> &args) {
  string out_path = dir + "/.capture/stdout", err_path = dir + "/.capture/stderr";
  pid_t pid = fork();
  if (pid == 0) {
    struct rlimit cpu = {CPU_SECONDS, CPU_SECONDS};
    struct rlimit as = {ADDRESS_SPACE, ADDRESS_SPACE};
    // Limits set here survive execv and so hold for kivwrap. _exit leaves without running the exit
    // handlers copied from the test program, and 126 and 127 differ from the expected 1, so a
    // failed setup cannot pass for a refusal.
    if (setrlimit(RLIMIT_CPU, &cpu) != 0 || (LIMIT_ADDRESS_SPACE && setrlimit(RLIMIT_AS, &as) != 0)) _exit(126);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The capture files are opened before the directory changes, so their paths still resolve if
    // dir is relative.
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(dir.c_str()) != 0) _exit(127);
    vector<char *> argv = {(char *)KIVWRAP_PATH};
    for (const string &arg : args) argv.push_back((char *)arg.c_str());
    // execv finds the end of the arguments by this null pointer and returns only if it fails.
    argv.push_back(nullptr);
    execv(KIVWRAP_PATH, argv.data());
    _exit(127);
  }
  kiv_test::ProgramResult result;
  int status;
  // After a signal WIFEXITED is false, and the exit code keeps its initial value.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  result.out = kiv_test::ReadFileText(out_path);
  result.err = kiv_test::ReadFileText(err_path);
  return result;
}

struct Row {
  const char *name;
  vector<string> args;
  // The expected end of standard error, line break included.
  string last_line;
};

}  // namespace

TEST(KivwrapClipCapacityTest, RefusedBeforeAnyOutput) {
  KIV_REQUIRE_TOOL("ffmpeg");
  // 23040 bytes of raw PCM: 11520 16-bit samples, or 5 of 2000 channels; 2000000 bytes: 1000 of
  // 1000 channels, half a second of mono; 1500000 bytes: 2307 samples of 325 channels
  string dir = kiv_test::MakeWorkDir(
      {"-f lavfi -i testsrc=size=640x360:rate=25 -frames:v 3 -c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p "
       "-f rawvideo v.dnxhr"});
  kiv_test::Shell("cd '" + dir +
                  "' && head -c 23040 /dev/zero > small.pcm && head -c 2000000 /dev/zero > mid.pcm && "
                  "head -c 1500000 /dev/zero > big.pcm");
  // The numbers in the messages follow from the inputs. 2000 sound channels and the video give
  // 2001 tracks. 200 channels of 2 bytes make 400 bytes per sample, so 23040 bytes hold 57 whole
  // ones, below the 1920 of an edit unit. 40000 channels give 80000-byte samples. The first row
  // has just 5 samples and is also too short, yet it must be refused for its tracks. With --tape a
  // further package has to fit, and the limit falls from 324 to 162.
  const Row ROWS[] = {
      {"avid_channels_beyond_its_header",
       {"-t", "avid", "-o", "a", "--vc3", "v.dnxhr", "--audio-chan", "2000", "--pcm", "small.pcm"},
       "ERROR: The track map gives 2001 tracks, beyond the 324 whose material package fits the header metadata of an "
       "Avid track file\n"},
      {"avid_sound_without_an_edit_unit",
       {"-t", "avid", "-o", "a", "--vc3", "v.dnxhr", "--audio-chan", "200", "--pcm", "small.pcm"},
       "ERROR: Input 1 ('small.pcm') holds no essence that could be read: its 57 samples are fewer than the 1920 of an "
       "edit unit\n"},
      {"op1a_short_sound",
       {"-t", "op1a", "-o", "a.mxf", "--audio-chan", "200", "--pcm", "small.pcm"},
       "ERROR: Input 0 ('small.pcm') holds no essence that could be read: its 57 samples are fewer than the 1920 of an "
       "edit unit\n"},
      {"channels_beyond_a_wave_count",
       {"-t", "avid", "-o", "a", "--audio-chan", "65536", "--pcm", "small.pcm"},
       "Invalid value '65536' for Option '--audio-chan': a sound input has at most 65535 channels, the most any "
       "clip type takes\n"},
      {"op1a_sound_tracks",
       {"-t", "op1a", "-o", "a.mxf", "--audio-chan", "300", "--pcm", "mid.pcm"},
       "ERROR: The track map gives 300 sound tracks, beyond the 255 that clip type 'MXF OP-1A' numbers in its "
       "essence keys\n"},
      {"rdd9_sound_tracks",
       {"-t", "rdd9", "-o", "a.mxf", "--audio-chan", "256", "--pcm", "mid.pcm"},
       "ERROR: The track map gives 256 sound tracks, beyond the 255 that clip type 'RDD9 MXF' numbers in its essence "
       "keys\n"},
      {"as02_package_tracks",
       {"-t", "as02", "-o", "b", "--audio-chan", "5000", "--pcm", "mid.pcm"},
       "ERROR: The track map gives 5000 tracks, beyond the 4087 that a package of clip type 'AS-02' holds\n"},
      {"avid_header_metadata",
       {"-t", "avid", "-o", "a", "--audio-chan", "325", "--pcm", "big.pcm"},
       "ERROR: The track map gives 325 tracks, beyond the 324 whose material package fits the header metadata of an "
       "Avid track file\n"},
      {"avid_header_metadata_with_tape",
       {"-t", "avid", "-o", "a", "--tape", "TAPE01", "--audio-chan", "163", "--pcm", "big.pcm"},
       "ERROR: The track map gives 163 tracks, beyond the 162 whose material package and tape or import source "
       "package fit the header metadata of an Avid track file\n"},
      {"op1a_block_align",
       {"-t", "op1a", "-o", "a.mxf", "--track-map", "singlemca", "--audio-chan", "40000", "--pcm", "mid.pcm"},
       "ERROR: Output sound track 0 carries 40000 channels of 16 bits: its 80000-byte samples exceed the 65535 bytes "
       "of a sound descriptor's block align\n"},
      {"wave_block_align",
       {"-t", "wave", "-o", "a.wav", "--audio-chan", "40000", "--pcm", "mid.pcm"},
       "ERROR: The track map gives 80000-byte samples of all channels, beyond the 65535 bytes of a WAVE file's block "
       "align\n"},
      {"d10_channels",
       {"-t", "d10", "-o", "a.mxf", "--audio-chan", "9", "--pcm", "mid.pcm"},
       "ERROR: Input 0 ('mid.pcm') gives D-10 sound channel 9, beyond the 8 AES-3 channels of the sound element\n"},
  };
  // The listing includes hidden names, but the captures are written inside .capture and so do not
  // change it.
  string before = kiv_test::Shell("cd '" + dir + "' && ls -A");
  for (const Row &row : ROWS) {
    SCOPED_TRACE(row.name);
    kiv_test::ProgramResult run = run_limited(dir, row.args);
    string log = run.out + run.err;
    EXPECT_EQ(1, run.exit_code) << log;
    // If standard error is shorter than the expected text, the smaller size keeps the start of
    // substr in range, and the comparison fails normally.
    size_t tail = min(run.err.size(), row.last_line.size());
    EXPECT_EQ(row.last_line, run.err.substr(run.err.size() - tail)) << log;
    // An output that was made and deleted again would leave the listing unchanged, so the log is
    // searched as well.
    EXPECT_EQ(string::npos, log.find("Removed")) << "an output was made before the refusal:\n" << log;
    EXPECT_EQ(before, kiv_test::Shell("cd '" + dir + "' && ls -A"));
  }
}
