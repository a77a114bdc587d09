#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test/support/apps/program_run_support.h"
#include "test/support/d10_mxf/d10_essence_support.h"
#include "test/support/test_util.h"

using namespace std;

// Runs that a user's options or inputs make impossible, which the writers' internal checks used
// to end: each ends with one line in words that names the input or the option, exits with 1 and
// leaves the directory as it was. Outputs that would hold nothing to play are among them.

namespace {

string sh(const string &command) { return kiv_test::Shell(command); }

// Six frames of 1080i long GOP and of DV, 16-bit stereo and six-channel WAVE, 24-bit stereo
// WAVE, and two frames of IMX 50.
string make_fixture_dir() {
  string dir = kiv_test::MakeWorkDir(
      {"-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 6 -c:v mpeg2video -pix_fmt yuv422p "
       "-flags +ildct+ilme+cgop -top 1 -g 6 -bf 2 -sc_threshold 1000000000 -b:v 4M -maxrate 50M -bufsize 17825792 "
       "-f mpeg2video lg.m2v",
       "-f lavfi -i testsrc=size=720x576:rate=25 -frames:v 6 -c:v dvvideo -pix_fmt yuv420p -f dv in.dv",
       "-f lavfi -i sine=sample_rate=48000 -t 0.3 -ac 2 -c:a pcm_s16le a16.wav",
       "-f lavfi -i sine=sample_rate=48000 -t 0.3 -ac 6 -c:a pcm_s16le six.wav",
       "-f lavfi -i sine=sample_rate=48000 -t 0.3 -ac 2 -c:a pcm_s24le a24.wav"});
  string d10_dir = dir + "/.d10";
  sh("mkdir -p '" + d10_dir + "'");
  kiv_test::MakeD10Frames(kiv_test::D10_KINDS[2], 2, d10_dir);
  sh("cat '" + d10_dir + "'/f*.m2v > '" + dir + "/d10.m2v' && rm -r '" + d10_dir + "'");
  return dir;
}

// Every file and folder under the directory with an MD5 per file, the capture folder aside.
string snapshot(const string &dir) {
  return sh("cd '" + dir + "' && find . -path ./.capture -prune -o -print | LC_ALL=C sort | " +
            "while read -r f; do if [ -f \"$f\" ]; then echo \"$f $(md5sum < \"$f\")\"; else echo \"$f\"; fi; done");
}

// The last line of the standard error.
string last_line(const string &err) {
  size_t end = err.find_last_not_of('\n');
  if (end == string::npos) return "";
  size_t start = err.rfind('\n', end);
  return err.substr(start == string::npos ? 0 : start + 1, end + 1 - (start == string::npos ? 0 : start + 1));
}

struct Case {
  const char *name;
  vector<string> args;
  string last;          // the last line of the standard error
  string held = "";     // a line the standard error holds before it
  int size_blocks = 0;  // a write limit standing in for a full disk
};

}  // namespace

TEST(KivwrapUserFaultTest, EndsWithTheInputOrOptionInWords) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = make_fixture_dir();
  const string before = snapshot(dir);
  const vector<string> LG_SOUND = {"--mpeg2lg_422p_hl_1080i", "lg.m2v", "--wave", "a24.wav"};
  const string NOTHING_LEFT =
      "ERROR: The output start offset %s ('--out-start') is at or beyond the end of the "
      "clip's 6 edit units, which leaves nothing to play";
  auto nothing_left = [&](const char *offset) {
    string text = NOTHING_LEFT;
    return text.replace(text.find("%s"), 2, offset);
  };
  auto with = [](vector<string> head, const vector<string> &tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const string NO_PICTURE = " clip needs a D-10 picture input ('--d10', '--d10_30', '--d10_40' or '--d10_50')";
  const vector<Case> cases = {
      // an output start offset at or past the end of the essence, whatever the clip type
      {"rdd9 at the end", with({"-t", "rdd9", "-o", "out.mxf", "--out-start", "6"}, LG_SOUND), nothing_left("6")},
      {"rdd9 past the end", with({"-t", "rdd9", "-o", "out.mxf", "--out-start", "7"}, LG_SOUND), nothing_left("7")},
      {"as11rdd9", with({"-t", "as11rdd9", "-o", "out.mxf", "--out-start", "6"}, LG_SOUND), nothing_left("6")},
      {"as10",
       with({"-t", "as10", "--shim-name", "HIGH_HD_2014", "-o", "out.mxf", "--out-start", "6"},
            with(LG_SOUND, {"--wave", "a24.wav", "--wave", "a24.wav", "--wave", "a24.wav"})),
       nothing_left("6")},
      {"op1a", with({"-t", "op1a", "-o", "out.mxf", "--out-start", "6"}, LG_SOUND), nothing_left("6")},
      {"op1a past the end", with({"-t", "op1a", "-o", "out.mxf", "--out-start", "7"}, LG_SOUND), nothing_left("7")},
      {"as11op1a", with({"-t", "as11op1a", "-o", "out.mxf", "--out-start", "6"}, LG_SOUND), nothing_left("6")},
      {"as02 track",
       {"-t", "as02", "-o", "b", "--trk-out-start", "6", "--dv", "in.dv", "--wave", "a16.wav"},
       "ERROR: The output start offset 6 ('--trk-out-start') of output track 0 is at or beyond the end of its 6 edit "
       "units, which leaves nothing to play"},
      // D-10 clips: one picture track, and sound within the eight AES-3 channels
      {"d10 without a picture",
       {"-t", "d10", "-o", "out.mxf", "--wave", "a16.wav"},
       "ERROR: The D-10 MXF" + NO_PICTURE},
      {"as11d10 without a picture",
       {"-t", "as11d10", "-o", "out.mxf", "--wave", "a16.wav"},
       "ERROR: The AS-11 D-10 MXF" + NO_PICTURE},
      {"d10 at 50 Hz without a picture",
       {"-t", "d10", "-f", "50", "-o", "out.mxf", "--wave", "a16.wav"},
       "ERROR: The D-10 MXF" + NO_PICTURE},
      {"two pictures",
       {"-t", "d10", "-o", "out.mxf", "--d10", "d10.m2v", "--d10", "d10.m2v", "--wave", "a16.wav"},
       "ERROR: The D-10 MXF clip holds one picture track: input 1 ('d10.m2v') would be a second"},
      {"track number past the channels",
       {"-t", "d10", "-o", "out.mxf", "--d10", "d10.m2v", "--track-num", "100", "--wave", "a16.wav"},
       "ERROR: Input 1 ('a16.wav') gives D-10 sound channel 100 ('--track-num 100'), beyond the 8 AES-3 channels of "
       "the sound element"},
      {"track number 0",
       {"-t", "d10", "-o", "out.mxf", "--d10", "d10.m2v", "--track-num", "0", "--wave", "a16.wav"},
       "ERROR: Input 1 ('a16.wav') gives the D-10 sound track number 0 ('--track-num 0'); the AES-3 channels count "
       "from 1"},
      {"track numbers that overlap",
       {"-t", "d10", "-o", "out.mxf", "--track-map", "0-1;2-3", "--d10", "d10.m2v", "--track-num", "2", "--wave",
        "a16.wav", "--track-num", "3", "--wave", "a16.wav"},
       "ERROR: Input 2 ('a16.wav') gives D-10 sound channels 3 to 4 ('--track-num 3'), where another sound track has "
       "channel 3"},
      {"nine channels in tracks",
       {"-t", "d10", "-o", "out.mxf", "--d10", "d10.m2v", "--wave", "six.wav", "--wave", "six.wav"},
       "ERROR: Input 2 ('six.wav') gives D-10 sound channel 9, beyond the 8 AES-3 channels of the sound element"},
      {"twelve channels in one track",
       {"-t", "d10", "-o", "out.mxf", "--track-map", "0-11", "--d10", "d10.m2v", "--wave", "six.wav", "--wave",
        "six.wav"},
       "ERROR: Input 1 ('six.wav') gives D-10 sound channels 1 to 12, beyond the 8 AES-3 channels of the sound "
       "element"},
      // a full disk: the element that failed, with the output, before the last line
      {"op1a element",
       {"-t", "op1a", "-o", "out.mxf", "--dv", "in.dv"},
       "ERROR: Failed to write output file 'out.mxf': error code 27 (File too large)",
       "ERROR: Failed to write the 144000-byte picture element of edit unit 1 to 'out.mxf'",
       300},
      {"d10 element",
       {"-t", "d10", "-o", "out.mxf", "--d10", "d10.m2v", "--wave", "a16.wav"},
       "ERROR: Failed to write output file 'out.mxf': error code 27 (File too large)",
       "ERROR: Failed to write the 250000-byte picture element of edit unit 0 to 'out.mxf'",
       300},
      {"rdd9 element", with({"-t", "rdd9", "-o", "out.mxf"}, with(LG_SOUND, {"--wave", "a24.wav"})),
       "ERROR: Failed to write output file 'out.mxf': error code 27 (File too large)",
       "ERROR: Failed to write the 5760-byte sound element of edit unit 2 to 'out.mxf'", 300},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    kiv_test::ProgramResult run;
    if (c.size_blocks == 0) {
      run = kiv_test::RunInWorkDir(KIVWRAP_PATH, dir, c.args);
    } else {
      // beyond the limit writes fail with EFBIG, as they would on a full disk
      vector<string> args = {"-c", "trap '' XFSZ; ulimit -f " + to_string(c.size_blocks) + "; exec \"$0\" \"$@\"",
                             KIVWRAP_PATH};
      args.insert(args.end(), c.args.begin(), c.args.end());
      run = kiv_test::RunInWorkDir("/bin/sh", dir, args);
    }
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    // the removal of a failed output is told after the reason
    string err = run.err;
    while (last_line(err).compare(0, 17, "Warning: Removed ") == 0) err.resize(err.size() - last_line(err).size() - 1);
    EXPECT_EQ(last_line(err), c.last) << run.err;
    if (!c.held.empty()) {
      EXPECT_NE(run.err.find(c.held + "\n"), string::npos) << run.err;
    }
    EXPECT_EQ(snapshot(dir), before) << run.err;
  }
}
