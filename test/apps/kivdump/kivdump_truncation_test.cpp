#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/kivdump/CommandLine.h"
#include "apps/kivdump/DumpRun.h"
#include "src/common/Logging.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "test/support/apps/kivdump_run.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;

namespace {

// The duration of a complete reading of the file, or -1.
int64_t complete_duration(const string &path) {
  MXFFileReader reader;
  if (reader.Open(path) != MXFFileReader::MXF_RESULT_SUCCESS || !reader.IsComplete()) return -1;
  return reader.GetDuration();
}

}  // namespace

// Every cut of a small file through the checking path in process, a spread of them through the
// program, and byte flips: a clean result every time, exit 0 only for a complete file with all
// of its frames.
TEST(KivdumpTruncation, CutsAndFlipsEndCleanly) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::TempDir();
  string full_path = dir + "/full.mxf";
  string output;
  ASSERT_EQ(kiv_test::RunCommand("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                                 "testsrc=size=64x48:rate=25 -f lavfi -i sine=sample_rate=48000 -frames:v 3 -t 0.12 "
                                 "-c:v mpeg2video -c:a pcm_s16le -f mxf '" +
                                     full_path + "'",
                                 &output),
            0)
      << output;
  vector<unsigned char> bytes = kiv_test::ReadFileBytes(full_path);
  int64_t full_duration = complete_duration(full_path);
  ASSERT_GT(full_duration, 0);

  LOG_LEVEL = (LogLevel)(ERROR_LOG_LEVEL + 1);
  connect_klvcore_logging();
  DumpOptions options;
  options.check_complete = true;
  options.info_filename = "/dev/null";
  string cut_path = dir + "/cut.mxf";
  options.inputs = {cut_path};
  vector<size_t> program_cuts;
  // Cut from the end down: one file, shortened in place.
  kiv_test::WriteFileBytes(cut_path, bytes);
  for (size_t cut = bytes.size(); cut-- > 0;) {
    ASSERT_EQ(truncate(cut_path.c_str(), (off_t)cut), 0);
    int result = run_dump(options, true);
    ASSERT_TRUE(result == 0 || result == 1) << cut;
    if (result == 0) {
      EXPECT_EQ(complete_duration(cut_path), full_duration) << cut;
    }
    if (cut % (bytes.size() / 16 + 1) == 0) program_cuts.push_back(cut);
  }

  for (size_t cut : program_cuts) {
    string path = dir + "/cut" + to_string(cut) + ".mxf";
    kiv_test::WriteFileBytes(path, vector<unsigned char>(bytes.begin(), bytes.begin() + cut));
    kiv_test::ProgramResult result = kiv_test::RunKivdump({"--check-complete", "cut" + to_string(cut) + ".mxf"}, dir);
    ASSERT_TRUE(result.exit_code == 0 || result.exit_code == 1) << cut << result.err;
    if (result.exit_code == 0) {
      EXPECT_EQ(complete_duration(path), full_duration) << cut;
    }
  }

  // Flips of single bytes spread over the file.
  string flip_path = dir + "/flip.mxf";
  options.inputs = {flip_path};
  for (size_t pos = 0; pos < bytes.size(); pos += 29) {
    vector<unsigned char> flipped = bytes;
    flipped[pos] ^= (unsigned char)(0x01 << (pos % 8));
    kiv_test::WriteFileBytes(flip_path, flipped);
    int result = run_dump(options, true);
    ASSERT_TRUE(result == 0 || result == 1) << pos;
  }
}
