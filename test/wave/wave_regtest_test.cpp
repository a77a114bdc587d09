// Regression-test mode is process-wide, so these tests have a process of their own.
#include <gtest/gtest.h>

#include "src/common/Identifiers.h"
#include "test/support/test_util.h"
#include "src/wave/WaveFileIO.h"
#include "src/wave/WaveWriter.h"
#include "test/support/wave/wave_test_support.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::chunk;
using kiv_test::put_le;
using kiv_test::put_text;

namespace {

// The flag is global, so it is set before each test and cleared after it. TearDown also runs when
// a test stops at a failed ASSERT, so the mode does not stay on.
class WaveRegtestTest : public ::testing::Test {
 protected:
  void SetUp() override { KIV_REGRESSION_TEST = true; }
  void TearDown() override { KIV_REGRESSION_TEST = false; }
};

// The three text fields in front take 256 + 32 + 32 = 320 bytes. Date, time, time reference and
// version bring it to 348, and 254 zeros complete the fixed 602.
Bytes regtest_bext_body() {
  Bytes b(320, 0);
  put_text(b, "0000-00-00");
  put_text(b, "00:00:00");
  put_le(b, 0, 8);  // time reference
  put_le(b, 0, 2);  // version 0: no UMID, 254 reserved bytes
  b.resize(602, 0);
  return b;
}

TEST_F(WaveRegtestTest, BextIsVersion0WithZeros) {
  WaveBEXT bext;
  kiv_test::MemoryWaveIO io;
  bext.Write(&io);
  EXPECT_EQ(io.data, chunk("bext", regtest_bext_body()));
}

// Two mono 16-bit tracks of three samples each, written in turn.
std::string write_small_file() {
  std::string path = kiv_test::TempPath("regtest.wav");
  {
    WaveWriter writer(WaveFileIO::OpenNew(path), true);
    WaveTrackWriter *left = writer.CreateTrack();
    WaveTrackWriter *right = writer.CreateTrack();
    left->SetSamplingRate({48000, 1});
    left->SetQuantizationBits(16);
    right->SetSamplingRate({48000, 1});
    right->SetQuantizationBits(16);
    writer.PrepareWrite();
    const uint8_t l[] = {0x01, 0x10, 0x02, 0x20, 0x03, 0x30};
    const uint8_t r[] = {0xF1, 0x1F, 0xF2, 0x2F, 0xF3, 0x3F};
    left->WriteSamples(l, 4, 2);
    right->WriteSamples(r, 4, 2);
    right->WriteSamples(r + 4, 2, 1);
    left->WriteSamples(l + 4, 2, 1);
    writer.CompleteWrite();
  }
  return path;
}

// The left and right samples must alternate in the data chunk, two bytes each. The parts add up as
// 12 + 36 + 610 + 24 + 12 + 20 = 714 bytes, and the byte rate is 48000 * 4 = 192000.
TEST_F(WaveRegtestTest, SmallFileIsByteExact) {
  std::string path = write_small_file();
  Bytes fmt;
  for (uint64_t v : {1, 2}) put_le(fmt, v, 2);
  put_le(fmt, 48000, 4);
  put_le(fmt, 192000, 4);
  put_le(fmt, 4, 2);
  put_le(fmt, 16, 2);
  Bytes fact;
  put_le(fact, 3, 4);
  Bytes data = {0x01, 0x10, 0xF1, 0x1F, 0x02, 0x20, 0xF2, 0x2F, 0x03, 0x30, 0xF3, 0x3F};
  Bytes expected = kiv_test::form("RIFF", {chunk("JUNK", Bytes(28, 0)), chunk("bext", regtest_bext_body()),
                                           chunk("fmt ", fmt), chunk("fact", fact), chunk("data", data)});
  ASSERT_EQ(expected.size(), 714u);
  EXPECT_EQ(kiv_test::ReadFileBytes(path), expected);
}

// Three samples at 48000 Hz last 0.0000625 seconds, which ffprobe prints rounded to six decimals.
TEST_F(WaveRegtestTest, SmallFileReadsBackInFFprobe) {
  KIV_REQUIRE_TOOL("ffprobe");
  std::string path = write_small_file();
  std::string out;
  ASSERT_EQ(kiv_test::RunCommand("ffprobe -v error -show_entries stream=sample_rate,channels,duration_ts,duration "
                                 "-of default=nw=1 " +
                                     path,
                                 &out),
            0)
      << out;
  EXPECT_NE(out.find("sample_rate=48000"), std::string::npos) << out;
  EXPECT_NE(out.find("channels=2"), std::string::npos) << out;
  EXPECT_NE(out.find("duration_ts=3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("duration=0.000063"), std::string::npos) << out;
}

}  // namespace
