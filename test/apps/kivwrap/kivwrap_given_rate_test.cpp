#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test/support/apps/program_run_support.h"
#include "test/support/d10_mxf/d10_essence_support.h"
#include "test/support/test_util.h"

using namespace std;

// A "-f" rate that the essence's own system or header contradicts is refused before any output
// exists; "-f" still chooses among the rates the system carries, and kinds that carry no rate
// take any.

namespace {

string sh(const string &command) { return kiv_test::Shell(command); }

string make_fixture_dir() {
  string dir = kiv_test::MakeWorkDir(
      {"-f lavfi -i testsrc=size=720x576:rate=25 -frames:v 3 -c:v dvvideo -pix_fmt yuv420p -f dv pal.dv",
       "-f lavfi -i testsrc=size=720x480:rate=30000/1001 -frames:v 3 -c:v dvvideo -pix_fmt yuv411p -f dv ntsc.dv",
       "-f lavfi -i testsrc=size=960x720:rate=50 -frames:v 2 -c:v dvvideo -pix_fmt yuv422p -f dv hd720.dv",
       "-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 3 -c:v mpeg2video -pix_fmt yuv422p "
       "-flags +ildct+ilme -b:v 4M -f mpeg2video lg25.m2v",
       "-f lavfi -i testsrc=size=1920x1080:rate=30000/1001 -frames:v 3 -c:v mpeg2video -pix_fmt yuv422p "
       "-flags +ildct+ilme -b:v 4M -f mpeg2video lg2997.m2v",
       "-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 2 -c:v dnxhd -b:v 36M -pix_fmt yuv422p -f rawvideo "
       "vc3.dnxhd"});
  // 625-line and 525-line IMX 50
  for (size_t kind : {2, 5}) {
    string frames = dir + "/.d10";
    sh("mkdir -p '" + frames + "'");
    kiv_test::MakeD10Frames(kiv_test::D10_KINDS[kind], 2, frames);
    sh("cat '" + frames + "'/f*.m2v > '" + dir + (kind == 2 ? "/d10_625.m2v'" : "/d10_525.m2v'") + " && rm -r '" +
       frames + "'");
  }
  return dir;
}

// The edit rate of the output's video stream, as ffprobe reads it.
string output_rate(const string &path) {
  return sh("ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate -of default=nw=1:nk=1 '" + path +
            "'");
}

string last_line(const string &text) {
  size_t end = text.find_last_not_of('\n');
  if (end == string::npos) return "";
  size_t start = text.rfind('\n', end);
  return text.substr(start == string::npos ? 0 : start + 1, end + 1 - (start == string::npos ? 0 : start + 1));
}

}  // namespace

TEST(KivwrapGivenRateTest, RatesTheEssenceContradictsAreRefused) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  string dir = make_fixture_dir();
  struct Case {
    const char *input_option;
    const char *input;
    const char *rate;
    const char *refusal;  // the last line, or empty when the run wraps at the rate
    const char *written;  // the output's edit rate
  };
  const Case cases[] = {
      {"--dv", "pal.dv", "2997",
       "ERROR: Input 0 ('pal.dv') holds DV frames of the 50 Hz system, at 25/1; the frame rate 30000/1001 of option "
       "'-f' contradicts it",
       nullptr},
      {"--dv", "pal.dv", "50",
       "ERROR: Input 0 ('pal.dv') holds DV frames of the 50 Hz system, at 25/1; the frame rate 50/1 of option '-f' "
       "contradicts it",
       nullptr},
      {"--dv", "pal.dv", "25", "", "25/1"},
      {"--dv", "pal.dv", "50/2", "", "25/1"},
      {"--dv", "ntsc.dv", "25",
       "ERROR: Input 0 ('ntsc.dv') holds DV frames of the 60 Hz system, at 30000/1001; the frame rate 25/1 of option "
       "'-f' contradicts it",
       nullptr},
      {"--dv", "ntsc.dv", "2997", "", "30000/1001"},
      // a 720p frame of the 50 Hz system at the field rate or repeated at half of it
      {"--dv", "hd720.dv", "25", "", "25/1"},
      {"--dv", "hd720.dv", "50", "", "50/1"},
      {"--dv", "hd720.dv", "5994",
       "ERROR: Input 0 ('hd720.dv') holds DV frames of the 50 Hz system, at 50/1 or 25/1; the frame rate "
       "60000/1001 of option '-f' contradicts it",
       nullptr},
      {"--d10", "d10_625.m2v", "2997",
       "ERROR: Input 0 ('d10_625.m2v') holds D-10 of the 625-line system, at 25/1; the frame rate 30000/1001 of "
       "option '-f' contradicts it",
       nullptr},
      {"--d10", "d10_625.m2v", "25", "", "25/1"},
      {"--d10", "d10_525.m2v", "25",
       "ERROR: Input 0 ('d10_525.m2v') holds D-10 of the 525-line system, at 30000/1001; the frame rate 25/1 of "
       "option '-f' contradicts it",
       nullptr},
      {"--d10", "d10_525.m2v", "2997", "", "30000/1001"},
      {"--mpeg2lg", "lg25.m2v", "2997",
       "ERROR: Input 0 ('lg25.m2v') states in its MPEG-2 sequence header the frame rate 25/1; the frame rate "
       "30000/1001 of option '-f' contradicts it",
       nullptr},
      {"--mpeg2lg", "lg25.m2v", "25", "", "25/1"},
      {"--mpeg2lg", "lg2997.m2v", "25",
       "ERROR: Input 0 ('lg2997.m2v') states in its MPEG-2 sequence header the frame rate 30000/1001; the frame rate "
       "25/1 of option '-f' contradicts it",
       nullptr},
      {"--mpeg2lg", "lg2997.m2v", "2997", "", "30000/1001"},
      // VC-3 carries no rate of its own
      {"--vc3", "vc3.dnxhd", "2997", "", "30000/1001"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(string(c.input) + " -f " + c.rate);
    sh("rm -f '" + dir + "/out.mxf'");
    kiv_test::ProgramResult run =
        kiv_test::RunInWorkDir(KIVWRAP_PATH, dir, {"-f", c.rate, "-o", "out.mxf", c.input_option, c.input});
    if (c.written) {
      EXPECT_EQ(0, run.exit_code) << run.out << run.err;
      EXPECT_EQ(string(c.written) + "\n", output_rate(dir + "/out.mxf"));
    } else {
      EXPECT_EQ(1, run.exit_code) << run.out << run.err;
      EXPECT_EQ(c.refusal, last_line(run.err)) << run.out << run.err;
      // refused before the clip was opened: nothing was made, and nothing was removed
      EXPECT_NE(0, kiv_test::RunCommand("test -e '" + dir + "/out.mxf'"));
      EXPECT_EQ(string::npos, run.out.find("Removed")) << run.out;
    }
  }
}
