#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test/support/apps/program_run_support.h"
#include "test/support/test_util.h"

using namespace std;

// A clip written to standard output, through a pipe or to a file the shell redirected it to,
// holds the bytes that the same run writes to a named file, and every log line of the run goes
// to standard error. Regression-test mode fixes the generated identifiers, so that the two runs
// can be compared byte for byte.

namespace {

enum Way {
  PIPE,      // standard output is a pipe, which a reader copies to a file
  REDIRECT,  // standard output is the file itself
};

struct Row {
  const char *name;
  vector<string> args;  // between "-o <output>" and the end; the options first
  string output;        // what "-o" names in the run through standard output
  Way way;
  string named;   // what "-o" names in the run to a named file
  string result;  // the file the run through standard output fills, and the named run's file
};

// The bytes the run writes through standard output, and its log.
kiv_test::ProgramResult run_to_standard_output(const string &dir, const Row &row) {
  vector<string> args = {"-c",
                         row.way == PIPE ? "set -o pipefail; \"$0\" \"$@\" | cat > '" + row.result + "'"
                                         : "exec \"$0\" \"$@\" > '" + row.result + "'",
                         KIVWRAP_PATH,
                         "--regtest",
                         "-o",
                         row.output};
  args.insert(args.end(), row.args.begin(), row.args.end());
  return kiv_test::RunInWorkDir("/bin/bash", dir, args);
}

}  // namespace

TEST(KivwrapStandardOutputTest, HoldsTheBytesOfANamedFileAndNoLogLine) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string fixtures = kiv_test::MakeWorkDir(
      {"-f lavfi -i testsrc=size=720x576:rate=25 -frames:v 3 -c:v vc2 -f rawvideo v.vc2",
       "-f lavfi -i testsrc=size=720x576:rate=25 -frames:v 3 -c:v dvvideo -pix_fmt yuv420p -f dv v.dv",
       "-f lavfi -i sine=sample_rate=48000 -t 0.24 -c:a pcm_s16le a.wav",
       "-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 6 -c:v mpeg2video -pix_fmt yuv422p "
       "-flags +ildct+ilme+cgop -top 1 -g 6 -bf 2 -sc_threshold 1000000000 -b:v 4M -maxrate 50M -bufsize 17825792 "
       "-f mpeg2video lg.m2v"});
  // a fresh copy of the fixtures for each run
  auto work_dir = [&](const string &name) {
    string dir = fixtures + "_" + name;
    kiv_test::Shell("rm -rf '" + dir + "' && cp -a '" + fixtures + "' '" + dir + "'");
    return dir;
  };
  const vector<string> VC2 = {"--single-pass", "--vc2", "v.vc2"};
  const vector<Row> rows = {
      {"op1a_single_pass_pipe", VC2, "/dev/stdout", PIPE, "out.mxf", "out.mxf"},
      {"op1a_single_pass_redirect", VC2, "/dev/stdout", REDIRECT, "out.mxf", "out.mxf"},
      {"op1a_redirect_by_fd", {"--vc2", "v.vc2", "--wave", "a.wav"}, "/proc/self/fd/1", REDIRECT, "out.mxf", "out.mxf"},
      {"op1a_redirect_to_the_output", {"--vc2", "v.vc2"}, "out.mxf", REDIRECT, "out.mxf", "out.mxf"},
      {"rdd9_single_pass_pipe",
       {"-t", "rdd9", "--single-pass", "--mpeg2lg_422p_hl_1080i", "lg.m2v", "--wave", "a.wav", "--wave", "a.wav"},
       "/dev/stdout",
       PIPE,
       "out.mxf",
       "out.mxf"},
      {"wave_redirect", {"-t", "wave", "--wave", "a.wav"}, "/dev/stdout", REDIRECT, "out.wav", "out.wav"},
      // the file of an Avid track is named after "-o", and stands in for standard output here
      {"avid_track_file", {"-t", "avid", "--iecdv25", "v.dv"}, "clip", REDIRECT, "clip", "clip_v1.mxf"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    string named_dir = work_dir(string(row.name) + "_named");
    vector<string> named_args = {"--regtest", "-o", row.named};
    named_args.insert(named_args.end(), row.args.begin(), row.args.end());
    kiv_test::ProgramResult named = kiv_test::RunInWorkDir(KIVWRAP_PATH, named_dir, named_args);
    ASSERT_EQ(0, named.exit_code) << named.out << named.err;
    vector<unsigned char> expected = kiv_test::ReadFileBytes(named_dir + "/" + row.result);
    ASSERT_FALSE(expected.empty());

    string dir = work_dir(row.name);
    kiv_test::ProgramResult run = run_to_standard_output(dir, row);
    EXPECT_EQ(0, run.exit_code) << run.err;
    EXPECT_TRUE(kiv_test::ReadFileBytes(dir + "/" + row.result) == expected)
        << "the file through standard output differs from the named file";
    EXPECT_NE(string::npos, run.err.find("Info: Duration: ")) << run.err;
    EXPECT_EQ(named.out, run.err) << "the log of the run through standard output differs from that of the named run";
  }
}
