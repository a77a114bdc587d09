/*
 * Each test makes short test media in a fresh work directory, runs kivwrap there as a separate
 * program and judges it by exit code, standard error and the MXF file written. The two read-back
 * tests open that file with MXFFileReader and let AS11Info or AS10Info collect the framework sets
 * from its header metadata; the AS-11 one can also ask mediainfo for a second opinion. The failure
 * test looks at the exit code and error text alone. Expected frame counts rest on the 12 frames at
 * 25 fps set by VIDEO_1080.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mxf/mxf_utils.h"
#include "objects/AvidHeaderMetadata.h"
#include "src/as10/AS10Info.h"
#include "src/as11/AS11Info.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "test/support/apps/program_run_support.h"
#include "test/support/d10_mxf/d10_essence_support.h"
#include "test/support/as11/ukdpp_framework_text.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;

// kivwrap's AS-11 and AS-10 clips: the framework and segmentation files and options given on the
// command line, read back from the files written.

namespace {

using Bytes = vector<unsigned char>;

// The trailing space matters, because the encoder options are appended directly to this string.
const char *const VIDEO_1080 = "-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 12 ";
const char *const MPEG2_422_1080I =
    "-c:v mpeg2video -pix_fmt yuv422p -flags +ildct+ilme+cgop -top 1 -g 12 -bf 2 -sc_threshold 1000000000 -b:v 4M "
    "-maxrate 50M -bufsize 17825792 -f mpeg2video video.m2v";
// Half a second is 24000 samples, while 12 frames at 25 fps need 23040, so the sound outlasts the
// picture and the clip is still expected to last 12 frames.
const char *const STEREO_WAVE =
    "-f lavfi -i sine=frequency=440:sample_rate=48000 -f lavfi -i sine=frequency=1000:sample_rate=48000 "
    "-filter_complex amerge -t 0.5 -c:a pcm_s24le a.wav";

// Runs inside the work directory, so arguments and the expected error messages can use bare file
// names.
kiv_test::ProgramResult run_kivwrap(const string &dir, const vector<string> &args) {
  return kiv_test::RunInWorkDir(KIVWRAP_PATH, dir, args);
}

void write_text(const string &dir, const string &name, const string &text) {
  kiv_test::WriteFileBytes(dir + "/" + name, Bytes(text.begin(), text.end()));
}

// ProgrammeTitle has a colon within its value, so the read-back shows that only the first colon
// separates name from value.
const char *const CORE_FILE =
    "# AS-11 core framework\n"
    "SeriesTitle: Series 7\n"
    "ProgrammeTitle: Programme: one\n"
    "EpisodeTitleNumber: Episode 3\n"
    "ShimName: UK DPP HD\n"
    "ShimVersion: 1.1\n"
    "AudioTrackLayout: 1\n"
    "PrimaryAudioLanguage: eng\n"
    "ClosedCaptionsPresent: false\n";

const char *const DPP_FILE = kiv_test::UKDPP_FRAMEWORK_FILE;

// Four frames, a gap of two, then a part that runs to the end of the clip.
const char *const SEGMENTATION_FILE = "1/2 10:00:00:00 D00:00:00:04\n2/2 10:00:00:06 X\n";

// Writes each segment as part/total@start+duration with a space after it, the last one included.
// Filler is not listed but shows as a jump: "1/2@0+4 2/2@6+6 " ends a part at frame 4 and starts
// the next at 6.
string segments_text(const AS11Info &info) {
  string text;
  for (const AS11SegmentInfo &segment : info.GetSegments()) {
    text += to_string(segment.part_number) + "/" + to_string(segment.part_total) + "@" + to_string(segment.start) +
            "+" + to_string(segment.duration) + " ";
  }
  return text;
}

// OP-1A, D-10 and RDD 9 AS-11 clips, 12 frames from 10:00:00:00: the frameworks, the segmentation with
// its filler, the UK DPP totals filled in at the end, the specification identifiers and the
// programme title as the clip name.
TEST(KivwrapDMTest, AS11ClipsReadBack) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir({VIDEO_1080 + string(MPEG2_422_1080I), STEREO_WAVE});
  vector<vector<uint8_t>> d10_frames = kiv_test::MakeD10Frames(kiv_test::D10_KINDS[2], 12, dir);
  Bytes d10_stream;
  // The frames are joined into one elementary stream, since the D-10 input is given as a single
  // file.
  for (const auto &frame : d10_frames) d10_stream.insert(d10_stream.end(), frame.begin(), frame.end());
  kiv_test::WriteFileBytes(dir + "/d10.m2v", d10_stream);
  write_text(dir, "core.txt", CORE_FILE);
  write_text(dir, "dpp.txt", DPP_FILE);
  write_text(dir, "seg.txt", SEGMENTATION_FILE);

  struct Case {
    const char *type;
    vector<string> input;
    const char *video_format;  // as mediainfo names it commercially
  };
  const Case cases[] = {
      {"as11op1a", {"--mpeg2lg", "video.m2v"}, "MPEG-2 Video"},
      {"as11d10", {"--d10", "d10.m2v"}, "IMX 50"},
      {"as11rdd9", {"--mpeg2lg", "video.m2v"}, "MPEG-2 Video"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    string out = string(c.type) + ".mxf";
    // Order counts here: the Genre option comes after dpp.txt so that it overrides the file's
    // value.
    vector<string> args = {
        "-t",    c.type,        "-o",        out,       "-y",        "10:00:00:00", "--dm-file",
        "as11",  "core.txt",    "--dm-file", "dpp",     "dpp.txt",   "--dm",        "dpp",
        "Genre", "Documentary", "--seg",     "seg.txt", "--spec-id", "as11-x5",     "--xml-scheme-id",
        "as11"};
    args.insert(args.end(), c.input.begin(), c.input.end());
    args.insert(args.end(), {"--wave", "a.wav"});
    kiv_test::ProgramResult run = run_kivwrap(dir, args);
    ASSERT_EQ(run.exit_code, 0) << run.err;

    MXFFileReader reader;
    // Registration comes before Open so that the AS-11 sets are already known when the header is
    // read.
    AS11Info::RegisterExtensions(reader.GetHeaderMetadata());
    ASSERT_EQ(MXFFileReader::MXF_RESULT_SUCCESS, reader.Open(dir + "/" + out));
    AS11Info info;
    ASSERT_TRUE(info.Read(reader.GetHeaderMetadata()));
    // These are assertions, not expectations, because the lines below dereference both pointers. A
    // failure here ends the whole test, including the clip types still to come.
    ASSERT_TRUE(info.core != nullptr);
    ASSERT_TRUE(info.ukdpp != nullptr);
    EXPECT_EQ("Series 7", info.core->GetSeriesTitle());
    EXPECT_EQ("Programme: one", info.core->GetProgrammeTitle());
    EXPECT_EQ("UK DPP HD", info.core->GetShimName());
    // The text "1.1" becomes one number with the major version in the high byte and the minor in
    // the low byte.
    EXPECT_EQ(0x0101, info.core->GetShimVersion());
    EXPECT_EQ("A synopsis", info.ukdpp->GetSynopsis());
    EXPECT_EQ("Documentary", info.ukdpp->GetGenre());  // the option after the file replaces its value
    EXPECT_EQ(2, info.ukdpp->GetTotalNumberOfParts());
    // The two-frame gap is not counted: 4 + 6 = 10 of the clip's 12 frames.
    EXPECT_EQ(10, info.ukdpp->GetTotalProgrammeDuration());
    // Starts are offsets from the clip's start timecode, so 10:00:00:06 becomes 6, and X resolves
    // to the frames left, 12 - 6 = 6.
    EXPECT_EQ("1/2@0+4 2/2@6+6 ", segments_text(info));
    ASSERT_EQ(2u, info.spec_identifiers.size());
    EXPECT_EQ(0x04, info.spec_identifiers[0].octet13);
    EXPECT_EQ(0x0c, info.spec_identifiers[1].octet13);
    EXPECT_EQ("Programme: one", reader.GetHeaderMetadata()->getPreface()->findMaterialPackage()->getName());
    EXPECT_EQ(12, reader.GetDuration());

    if (kiv_test::HaveRequiredTool("mediainfo")) {
      // the fields, one line per stream; the lines of the kinds asked for
      auto fields = [&](const string &inform, const string &kinds) {
        // The doubled backslash hands mediainfo a literal \n, which ends each stream's line. The
        // pattern "." then drops empty lines, while "^AS-11" keeps just the framework and
        // segmentation tracks.
        return kiv_test::Shell("mediainfo --Inform='" + inform + "\\n' '" + dir + "/" + out + "' | grep '" + kinds +
                               "'");
      };
      EXPECT_EQ("OP-1a|Programme: one\n", fields("General;%Format_Profile%|%PackageName%", "."));
      EXPECT_EQ(string(c.video_format) + "\n", fields("Video;%Format_Commercial%", "."));
      EXPECT_EQ(
          "AS-11 Core|Series 7||\n"
          "AS-11 Segmentation|||\n"
          "AS-11 UKDPP||Documentary|2\n",
          fields("Other;%Format%|%SeriesTitle%|%Genre%|%TotalNumberOfParts%", "^AS-11"));
    }
  }
}

// Failures found once the inputs are open: a segmentation file that does not parse, and
// segments longer than the clip.
TEST(KivwrapDMTest, AS11SegmentationFailures) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir({VIDEO_1080 + string(MPEG2_422_1080I)});
  // The third field, a duration or X, is left out, which makes the line unparsable.
  write_text(dir, "bad.txt", "1/1 10:00:00:00\n");
  // One second at 25 fps is 25 frames, more than the 12 in the clip.
  write_text(dir, "long.txt", "1/1 10:00:00:00 D00:00:01:00\n");
  struct Case {
    const char *seg;
    const char *error;
  };
  const Case cases[] = {
      {"bad.txt", "ERROR: Failed to parse segmentation file 'bad.txt'\n"},
      {"long.txt", "AS-11 segmentation duration (25) exceeds package duration (12)"},
  };
  for (const Case &c : cases) {
    kiv_test::ProgramResult run = run_kivwrap(
        dir, {"-t", "as11op1a", "-o", "out.mxf", "-y", "10:00:00:00", "--seg", c.seg, "--mpeg2lg", "video.m2v"});
    EXPECT_EQ(run.exit_code, 1) << c.seg;
    // The message is searched for anywhere in standard error, as the second case gives only a part
    // of its line.
    EXPECT_NE(run.err.find(c.error), string::npos) << c.seg << "\n" << run.err;
  }
}

// AS-10: the framework file and options in command-line order, the shim that they settle on used
// by the checks, and the main title as the clip name.
TEST(KivwrapDMTest, AS10FrameworkReadBack) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir({VIDEO_1080 + string(MPEG2_422_1080I), STEREO_WAVE});
  write_text(dir, "as10.txt",
             "Type: Type A\nMainTitle: News: late\nOrganizationName: Organisation\nPersonName: Person\n"
             "SpanningNumber: 3\n");
  // The shim is named twice, first by --shim-name and later by --dm, and the later one must win.
  kiv_test::ProgramResult run =
      run_kivwrap(dir, {"-t",   "as10",       "-o",    "out.mxf",   "--shim-name", "cnn_hd_2012",  "--dm-file",
                        "as10", "as10.txt",   "--dm",  "as10",      "ShimName",    "HIGH_HD_2014", "--dm",
                        "as10", "PersonName", "Other", "--mpeg2lg", "video.m2v",   "--wave",       "a.wav"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("AS-10 shim 'HIGH_HD_2014'"), string::npos) << run.err;
  EXPECT_EQ(run.err.find("CNN_HD_2012"), string::npos) << run.err;

  MXFFileReader reader;
  AS10Info::RegisterExtensions(reader.GetHeaderMetadata());
  ASSERT_EQ(MXFFileReader::MXF_RESULT_SUCCESS, reader.Open(dir + "/out.mxf"));
  AS10Info info;
  ASSERT_TRUE(info.Read(reader.GetHeaderMetadata()));
  ASSERT_TRUE(info.core != nullptr);
  EXPECT_EQ("HIGH_HD_2014", info.core->GetShimName());
  EXPECT_EQ("Type A", info.core->GetType());
  EXPECT_EQ("News: late", info.core->GetMainTitle());
  // The option replaces this one property; OrganizationName, from the same file, keeps its value.
  EXPECT_EQ("Other", info.core->GetPersonName());
  EXPECT_EQ("Organisation", info.core->GetOrganizationName());
  EXPECT_EQ(3, info.core->GetSpanningNumber());
  EXPECT_EQ("News: late", reader.GetHeaderMetadata()->getPreface()->findMaterialPackage()->getName());
}

}  // namespace
