#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/AvidHeaderMetadata.h"
#include "objects/metadata/SetClasses.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "test/support/apps/program_run_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;

// The platform that kivwrap's Identification set names: the one the library was built for, and
// a fixed text in regression-test mode, so that the files of two builds compare byte for byte.

namespace {

vector<string> platforms_of(const string &path) {
  vector<string> platforms;
  MXFFileReader reader;
  EXPECT_EQ(MXFFileReader::MXF_RESULT_SUCCESS, reader.Open(path)) << path;
  if (!reader.GetHeaderMetadata()) return platforms;
  for (klvobj::Identification *identification : reader.GetHeaderMetadata()->getPreface()->getIdentifications())
    platforms.push_back(identification->getPlatform());
  return platforms;
}

TEST(KivwrapIdentificationTest, PlatformOfTheBuild) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir({"-f lavfi -i sine=sample_rate=48000 -t 0.2 -c:a pcm_s24le a.wav"});
  // this native build runs on the platform it was built for
  string machine;
  ASSERT_EQ(kiv_test::RunCommand("uname -sm", &machine), 0);
  machine = machine.substr(0, machine.find('\n'));
  EXPECT_EQ(machine.compare(0, 6, "Linux "), 0) << machine;

  const struct {
    vector<string> options;
    string platform;
  } cases[] = {
      {{}, "klvcore (" + machine + ")"},
      {{"--regtest"}, "klvcore (Linux)"},
  };
  for (const auto &c : cases) {
    vector<string> args = c.options;
    args.insert(args.end(), {"-t", "op1a", "-o", "out.mxf", "--wave", "a.wav"});
    kiv_test::ProgramResult run = kiv_test::RunInWorkDir(KIVWRAP_PATH, dir, args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(platforms_of(dir + "/out.mxf"), vector<string>{c.platform});
  }
}

}  // namespace
