#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/metadata/SetClasses.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "test/support/apps/program_run_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;

// kivwrap's DNxHR inputs named by their exact type: the picture size comes from the first frame
// whichever option named the type, and the reference levels written are those of the depth, as
// our reader, ffprobe and mediainfo read them back.

namespace {

kiv_test::ProgramResult run_kivwrap(const string &dir, const vector<string> &args) {
  return kiv_test::RunInWorkDir(KIVWRAP_PATH, dir, args);
}

string sh(const string &command) { return kiv_test::Shell(command); }

struct Profile {
  const char *name;  // ffmpeg's profile, and the option's suffix
  const char *pix_fmt;
  uint32_t depth, black, white, range;
};

// 8-bit DNxHR is video range like 8-bit DNxHD; HQX and 444 are written as the 12-bit ids.
const Profile PROFILES[] = {
    {"dnxhr_lb", "yuv422p", 8, 16, 235, 225},       {"dnxhr_sq", "yuv422p", 8, 16, 235, 225},
    {"dnxhr_hq", "yuv422p", 8, 16, 235, 225},       {"dnxhr_hqx", "yuv422p10le", 12, 64, 940, 897},
    {"dnxhr_444", "yuv444p10le", 12, 64, 940, 897},
};

TEST(KivwrapDNxHRTest, ExactTypeOptionsTakeTheSizeOfTheFirstFrame) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  KIV_REQUIRE_TOOL("mediainfo");
  vector<string> makes;
  for (const Profile &p : PROFILES) {
    makes.push_back(string("-f lavfi -i testsrc=size=1280x720:rate=25 -frames:v 2 -c:v dnxhd -profile:v ") + p.name +
                    " -pix_fmt " + p.pix_fmt + " -f dnxhd " + p.name + ".dnxhd");
  }
  string dir = kiv_test::MakeWorkDir(makes);

  for (const Profile &p : PROFILES) {
    // Avid is the one clip kind that takes DNxHR
    for (const string &option : {string("--vc3_") + p.name, string("--vc3")}) {
      SCOPED_TRACE(option);
      sh("rm -f '" + dir + "'/*.mxf");
      kiv_test::ProgramResult run = run_kivwrap(dir, {"-t", "avid", "-o", "clip", option, string(p.name) + ".dnxhd"});
      ASSERT_EQ(run.exit_code, 0) << run.err;
      string path = dir + "/clip_v1.mxf";

      MXFFileReader reader;
      ASSERT_EQ(MXFFileReader::MXF_RESULT_SUCCESS, reader.Open(path));
      ASSERT_EQ(reader.GetNumTrackReaders(), 1u);
      EXPECT_EQ(reader.GetDuration(), 2);
      auto *cdci = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(reader.GetTrackReader(0)->GetFileDescriptor());
      ASSERT_TRUE(cdci);
      EXPECT_EQ(cdci->getStoredWidth(), 1280u);
      EXPECT_EQ(cdci->getStoredHeight(), 720u);
      EXPECT_EQ(cdci->getComponentDepth(), p.depth);
      EXPECT_EQ(cdci->getBlackRefLevel(), p.black);
      EXPECT_EQ(cdci->getWhiteReflevel(), p.white);
      EXPECT_EQ(cdci->getColorRange(), p.range);

      EXPECT_EQ(
          sh("ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 '" +
             path + "' 2>&1"),
          "2\n");
      if (p.depth == 8) {
        // ffprobe warns of levels that are no video range ("Unrecognized CDCI color range"), and
        // mediainfo shows them as "Min: 23, Max: 149" where it names the video range
        EXPECT_EQ(sh("ffprobe -v warning -show_entries stream=color_range -of csv=p=0 '" + path + "' 2>&1"), "tv\n");
        EXPECT_EQ(sh("mediainfo --Inform='Video;%colour_range%' '" + path + "'"), "Limited\n");
      }
    }
  }
}

// Without a frame there is no size: the run names the input and the options that give it.
TEST(KivwrapDNxHRTest, NoFrameNoSize) {
  string dir = kiv_test::MakeWorkDir({});
  sh("cd '" + dir + "' && : > empty.dnxhd");
  for (const vector<string> &extra : {vector<string>{}, vector<string>{"--regtest"}}) {
    vector<string> args = extra;
    args.insert(args.end(), {"-t", "avid", "-o", "clip", "--vc3_dnxhr_lb", "empty.dnxhd"});
    kiv_test::ProgramResult run = run_kivwrap(dir, args);
    EXPECT_EQ(run.exit_code, 1);
    string error = "ERROR: The picture size of DNxHR input 'empty.dnxhd' is not known; give --width and --height\n";
    EXPECT_TRUE(run.err.size() >= error.size() &&
                run.err.compare(run.err.size() - error.size(), string::npos, error) == 0)
        << run.err;
  }
}

}  // namespace
