/*
 * Makes each input with ffmpeg in one work directory and compares its MD5 digest with the recorded
 * one, then runs kivwrap with "--regtest" once per case and compares the digests of the files it
 * wrote. The inputs must come first, since the cases name them as arguments. A wrong input or a
 * failed run ends the test at once, while a wrong output digest is reported and the remaining
 * files are still checked. The cases share the directory without any clearing between them, so a
 * new case needs output names of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "test/support/apps/program_run_support.h"
#include "test/support/test_util.h"

using namespace std;

// Every clip kind wrapped in regression-test mode from fixed inputs: the digests of the files
// written are known answers, so that a change to a writer that alters a single byte shows here.
// ffmpeg makes the inputs bit-exact; their own digests are checked first, because the recorded
// outputs hold only for the inputs they were made from.

namespace {

// Stands after the encoder arguments and before the output name, so it applies to the output
// container; the encoder's own bitexact flag is part of each input's arguments. Both are needed
// for bytes that do not depend on the ffmpeg build's version text. The space at the end separates
// it from the file name.
const char *const FFMPEG_BITEXACT = "-fflags +bitexact ";

struct Input {
  // Also the name of the file made, by which the cases below refer to it; renaming an input means
  // changing those arguments too.
  const char *name;
  const char *make;  // ffmpeg arguments before the output name
  const char *md5;
};

// Kept short, with lengths that matter to the cases: 0.12 s of sound is 5760 samples, or three
// frames at 25 Hz. The 0.2 s of eight16.wav is 9600 samples; at 30000/1001 Hz five edit units take
// 8008 of them, which leaves 1592, less than the 1601 or 1602 of a full edit unit. Changing any
// argument changes the input's digest and those of the outputs made from it.
const Input INPUTS[] = {
    {"video.dnxhd",
     "-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 3 -c:v dnxhd -b:v 120M -pix_fmt yuv422p -flags:v +bitexact -f dnxhd",
     "5727afae316d5b3aaad6419b6ee7ea40"},
    {"stereo24.wav",
     "-f lavfi -i sine=frequency=440:sample_rate=48000 -f lavfi -i sine=frequency=1000:sample_rate=48000 "
     "-filter_complex amerge -t 0.12 -c:a pcm_s24le -flags:a +bitexact",
     "3cf3a9ae5cc6f72a530f82516c579aab"},
    {"mono16.wav", "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 0.12 -c:a pcm_s16le -flags:a +bitexact",
     "c33616390d8d2d2faa339da03412b31a"},
    {"lg422.m2v",
     "-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 12 -c:v mpeg2video -pix_fmt yuv422p "
     "-flags +ildct+ilme+cgop+bitexact -top 1 -g 12 -bf 2 -sc_threshold 1000000000 -b:v 4M -maxrate 50M "
     "-bufsize 17825792 -f mpeg2video",
     "0aa261b389366a772692e2794aa60f30"},
    {"d10.m2v",
     "-f lavfi -i testsrc=size=720x608:rate=25 -frames:v 3 -c:v mpeg2video -g 1 -pix_fmt yuv422p -b:v 50M "
     "-minrate 50M -maxrate 50M -bufsize 2000000 -rc_init_occupancy 2000000 -intra_vlc 1 -non_linear_quant 1 "
     "-qmin 1 -qmax 12 -dc 10 -ps 1 -flags +ildct+low_delay+bitexact -top 1 -f mpeg2video",
     "20c16a474b50f269337f8ed8042508e3"},
    {"eight16.wav",
     "-f lavfi -i 'aevalsrc=sin(300*2*PI*t)|sin(400*2*PI*t)|sin(500*2*PI*t)|sin(600*2*PI*t)|sin(700*2*PI*t)|"
     "sin(800*2*PI*t)|sin(900*2*PI*t)|sin(1000*2*PI*t):s=48000:d=0.2' -c:a pcm_s16le -flags:a +bitexact",
     "b0e7c8e1ad902bb45f9491b6e4cbec32"},
    {"video.dv",
     "-f lavfi -i testsrc=size=720x576:rate=25 -frames:v 3 -c:v dvvideo -pix_fmt yuv420p -flags:v +bitexact -f dv",
     "6d0166133b5ea2917cf2e330d92d0329"},
};

struct Output {
  // Relative to the work directory, with subdirectories where the clip is a directory of files, as
  // in "as02/media/as02_v0.mxf".
  const char *path;
  const char *md5;
};

struct RegtestCase {
  const char *name;
  vector<string> args;  // after "--regtest"
  // Only the files listed are compared: the Avid case with eight channels of sound names just the
  // first and the last track's file.
  vector<Output> outputs;
};

// md5sum prints the digest, then spaces and the path, so the text before the first space is the
// digest. Empty output gives an empty string, which equals no recorded digest.
string md5_of(const string &path) {
  string out = kiv_test::Shell("md5sum '" + path + "'");
  return out.substr(0, out.find(' '));
}

}  // namespace

TEST(KivwrapRegtestBytesTest, EveryClipKindWritesTheRecordedBytes) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir({});
  for (const Input &input : INPUTS) {
    kiv_test::Shell("cd '" + dir + "' && " + kiv_test::FFMPEG_COMMAND + input.make + " " + FFMPEG_BITEXACT +
                    input.name);
    // Stops here rather than going on, because with other input bytes every output digest that
    // depends on them would differ too and hide the cause.
    ASSERT_EQ(md5_of(dir + "/" + input.name), input.md5)
        << "ffmpeg made other bytes for " << input.name
        << ": the recorded digests below hold for the inputs they were made from; record both anew with this ffmpeg";
  }

  // clang-format off
  const RegtestCase cases[] = {
      {"op1a", {"-o", "op1a.mxf", "-y", "10:00:00:00", "--vc3_1080p_1237", "video.dnxhd", "--wave", "stereo24.wav"},
       {{"op1a.mxf", "0158ce58e782308f1635a8aed2634b31"}}},
      {"op1a clip-wrapped sound", {"-o", "op1a_cw.mxf", "--clip-wrap", "--wave", "stereo24.wav"},
       {{"op1a_cw.mxf", "5d84f8fbb9c1c9c934e235b33149ef18"}}},
      {"op1a dv", {"-o", "op1a_dv.mxf", "--iecdv25", "video.dv", "--wave", "mono16.wav"},
       {{"op1a_dv.mxf", "a05561dacdb6b365ba61620d82408d15"}}},
      {"d10", {"-t", "d10", "-o", "d10.mxf", "--d10_50", "d10.m2v", "--wave", "stereo24.wav"},
       {{"d10.mxf", "57f6740e46dc8bbb3982430d469dd642"}}},
      {"rdd9", {"-t", "rdd9", "-o", "rdd9.mxf", "-y", "10:00:00:00", "--mpeg2lg_422p_hl_1080i", "lg422.m2v",
                "--wave", "stereo24.wav", "--wave", "stereo24.wav"},
       {{"rdd9.mxf", "f565740a50d5c9d190609de2345bf6bc"}}},
      {"avid", {"-t", "avid", "-o", "avid", "--vc3_1080p_1237", "video.dnxhd", "--wave", "stereo24.wav"},
       {{"avid_v1.mxf", "6857c75da37c6640e46bb51341207c5f"},
        {"avid_a1.mxf", "046ccfdc43ec583e6fff4858410deace"},
        {"avid_a2.mxf", "91e84eb582f17cc26aff25e37a6f074d"}}},
      {"as02", {"-t", "as02", "-o", "as02", "--iecdv25", "video.dv", "--wave", "stereo24.wav"},
       {{"as02/as02.mxf", "a494ad3dc092a9334260d9178dcdf332"},
        {"as02/manifest.xml", "a8e72099fbcb0e74b7168f07a834c4e5"},
        {"as02/shim.xml", "b4b68a1bd94a777f7b5bcf5c7b86fde1"},
        {"as02/media/as02_v0.mxf", "103c0413e27b540171f017cef539a99e"},
        {"as02/media/as02_a0.mxf", "c9bae121ba389c00c0d1b77f9b1f85ef"},
        {"as02/media/as02_a1.mxf", "a7b95eb67c1c0d47a38dda7aee6e6a94"}}},
      // 29.97 Hz: the audio sample sequence of five edit units, eight mono tracks, a last short block
      {"op1a eight tracks at 29.97", {"-f", "30000/1001", "-o", "op1a_8ch.mxf", "--wave", "eight16.wav"},
       {{"op1a_8ch.mxf", "e58e357c160d64c5d4756b144cde7dc0"}}},
      {"op1a clip-wrapped eight tracks", {"-o", "op1a_8ch_cw.mxf", "--clip-wrap", "--wave", "eight16.wav"},
       {{"op1a_8ch_cw.mxf", "a953886a68b2b73f27b994beeccfcb52"}}},
      {"d10 eight channels", {"-t", "d10", "-o", "d10_8ch.mxf", "--d10_50", "d10.m2v", "--wave", "eight16.wav"},
       {{"d10_8ch.mxf", "7e7dfca83a93c2ddbabfea8f82c72d75"}}},
      {"avid sound only", {"-t", "avid", "-o", "avid8", "--wave", "eight16.wav"},
       {{"avid8_a1.mxf", "f63a68e0c27c0a50b35398a807f29804"}, {"avid8_a8.mxf", "ed45e64d90549ecf24a91b08e9b4cd68"}}},
      {"wave", {"-t", "wave", "-o", "out.wav", "--wave", "stereo24.wav", "--wave", "stereo24.wav"},
       {{"out.wav", "9a5646c7cf638e03ca8cc1f3f11a034e"}}},
  };
  // clang-format on
  for (const RegtestCase &c : cases) {
    SCOPED_TRACE(c.name);
    vector<string> args = {"--regtest"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    kiv_test::ProgramResult run = kiv_test::RunInWorkDir(KIVWRAP_PATH, dir, args);
    // The digests below mean nothing if the run failed, so its error output is shown and the later
    // cases are not run.
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // A clip may be written as several files; each is checked even after a mismatch, so that a
    // failure shows which of them changed.
    for (const Output &output : c.outputs) EXPECT_EQ(md5_of(dir + "/" + output.path), output.md5) << output.path;
  }
}
