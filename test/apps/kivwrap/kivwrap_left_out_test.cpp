/*
 * Makes one set of short media files with ffmpeg, then runs kivwrap on them once per table row.
 * Each row gives a command line and the exact warning lines it must bring out. A filter picks
 * those lines from the run's combined output and the whole text is compared, so a missing, extra,
 * reworded or reordered warning fails the row. Rows with an empty list check the opposite, that
 * none of these warnings appears.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test/support/apps/program_run_support.h"
#include "test/support/test_util.h"

using namespace std;

// What a wrap leaves out by its rules is said: input options after the last input apply to no
// input, "--width" applies to VC-3 inputs alone, and a clip ends with its shortest input, so the
// longer inputs' rest is not wrapped.

namespace {

struct Row {
  const char *name;
  // In command-line order, which decides the result: "-q 24" after "--pcm x.pcm" brings a warning,
  // "-q 16" before it does not.
  vector<string> args;
  vector<string> warnings;  // every "holds more", "follows the last input" and "not used" line, in order
};

// The warning lines of the three kinds in the run's log.
string left_out_lines(const string &log) {
  string lines;
  size_t pos = 0;
  while (pos < log.size()) {
    size_t end = log.find('\n', pos);
    // A last line without a newline runs to the end of the log; pos then becomes size + 1 and the
    // loop ends.
    if (end == string::npos) end = log.size();
    string line = log.substr(pos, end - pos);
    // Matched anywhere in the line; other output is ignored. If the program's wording changes,
    // these phrases must change together with the rows, or the lines are no longer picked up.
    if (line.find("holds more than") != string::npos || line.find("follows the last input") != string::npos ||
        line.find("is not used for") != string::npos)
      lines += line + "\n";
    pos = end + 1;
  }
  return lines;
}

}  // namespace

TEST(KivwrapLeftOutTest, DroppedOptionsAndLongerInputsAreNamed) {
  KIV_REQUIRE_TOOL("ffmpeg");
  // The lengths give the numbers expected below. At 25 edit units a second v.dv has 80, long.wav
  // 3.2 * 25 = 80 and short.wav 3 * 25 = 75; in samples short.wav has 3 * 48000 = 144000.
  string dir = kiv_test::MakeWorkDir({
      "-f lavfi -i testsrc=size=720x576:rate=25 -frames:v 80 -c:v dvvideo -pix_fmt yuv420p -f dv v.dv",
      "-f lavfi -i sine=sample_rate=48000 -t 3 -c:a pcm_s16le short.wav",
      "-f lavfi -i sine=sample_rate=48000 -t 3.2 -c:a pcm_s16le long.wav",
      "-f lavfi -i sine=sample_rate=48000 -t 0.2 -f s16le x.pcm",
      "-f lavfi -i testsrc2=size=2048x1080:rate=25 -frames:v 2 -pix_fmt uyvy422 -f rawvideo w.yuv",
      "-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 2 -c:v dnxhd -b:v 120M -pix_fmt yuv422p "
      "-f rawvideo v.dnxhd",
  });
  const Row ROWS[] = {
      {"options_after_the_last_input",
       {"-o", "a.mxf", "--pcm", "x.pcm", "-q", "24", "--audio-chan", "2"},
       {"Warning: '-q 24' follows the last input and applies to none",
        "Warning: '--audio-chan 2' follows the last input and applies to none"}},
      {"options_of_an_input_are_not_dropped", {"-o", "a.mxf", "-q", "16", "--pcm", "x.pcm"}, {}},
      {"picture_longer_than_the_sound_after_it",
       {"-o", "a.mxf", "--dv", "v.dv", "--wave", "short.wav"},
       {"Warning: Input 0 ('v.dv') holds more than the clip's 75 edit units, which end with input 1 "
        "('short.wav')"}},
      {"picture_longer_than_the_sound_before_it",
       {"-t", "avid", "-o", "c", "--wave", "short.wav", "--dv", "v.dv", "--wave", "long.wav"},
       {"Warning: Input 1 ('v.dv') holds more than the clip's 75 edit units, which end with input 0 "
        "('short.wav')",
        "Warning: Input 2 ('long.wav') holds more than the clip's 75 edit units, which end with input 0 "
        "('short.wav')"}},
      {"sound_blocks",
       {"-t", "as02", "-o", "b", "--wave", "long.wav", "--wave", "short.wav"},
       {"Warning: Input 0 ('long.wav') holds more than the clip's 144000 samples, which end with input 1 "
        "('short.wav')"}},
      {"inputs_of_one_length", {"-o", "a.mxf", "--dv", "v.dv", "--wave", "long.wav"}, {}},
      {"duration_asked_for", {"-o", "a.mxf", "--dur", "10", "--dv", "v.dv", "--wave", "short.wav"}, {}},
      {"width_of_uncompressed_video",
       {"-o", "a.mxf", "--width", "2048", "--unc_1080p", "w.yuv"},
       {"Warning: '--width 2048' is not used for input 0 ('w.yuv'): only VC-3 inputs take a width, not "
        "'--unc_1080p'"}},
      {"width_beyond_every_picture",
       {"-o", "a.mxf", "--width", "99999", "--unc_1080p", "w.yuv"},
       {"Warning: '--width 99999' is not used for input 0 ('w.yuv'): only VC-3 inputs take a width, not "
        "'--unc_1080p'"}},
      {"width_of_the_dv_frame_header",
       {"-o", "a.mxf", "--dur", "2", "--vc3", "v.dnxhd", "--width", "720", "--dv", "v.dv"},
       {"Warning: '--width 720' is not used for input 1 ('v.dv'): only VC-3 inputs take a width, not '--dv'"}},
      {"width_of_vc3", {"-o", "a.mxf", "--width", "1920", "--vc3", "v.dnxhd"}, {}},
      {"width_of_an_exact_vc3_type", {"-o", "a.mxf", "--width", "1920", "--vc3_1080p_1237", "v.dnxhd"}, {}},
  };
  for (const Row &row : ROWS) {
    SCOPED_TRACE(row.name);
    // Rows share the output names a.mxf, c_*.mxf and b, so an earlier row's files are removed
    // first; the inputs stay for the next row.
    kiv_test::Shell("cd '" + dir + "' && rm -rf a.mxf c_*.mxf b");
    kiv_test::ProgramResult run = kiv_test::RunInWorkDir(KIVWRAP_PATH, dir, row.args);
    string log = run.out + run.err;
    EXPECT_EQ(0, run.exit_code) << log;
    string expected;
    for (const string &line : row.warnings) expected += line + "\n";
    // Each picked line ends with a newline, as each expected one does, so an empty list compares
    // equal only to a log without such warnings.
    EXPECT_EQ(expected, left_out_lines(log)) << log;
  }
}
