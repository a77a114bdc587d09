// The AS-10 shim names and the two validators, run by RDD 9 files over ffmpeg-made essence. The
// RDD 9 writer switches the process-wide fill key, so these tests run in a process of their own.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "objects/File.h"
#include "src/as10/AS10MPEG2Validator.h"
#include "src/as10/AS10RDD9Validator.h"
#include "src/as10/AS10Shims.h"
#include "src/common/KIVException.h"
#include "src/rdd9_mxf/RDD9File.h"
#include "src/rdd9_mxf/RDD9MPEG2LGTrack.h"
#include "src/rdd9_mxf/RDD9PCMTrack.h"
#include "test/support/common/failure_capture.h"
#include "test/support/essence_parser/essence_test_support.h"
#include "test/support/rdd9_mxf/rdd9_file_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using kiv_test::failure_of;
using rdd9_test::Frames;

namespace {

const mxfRational k25 = {25, 1};

// Picks the texts of one level in the order they were logged, so tests can compare whole
// sequences.
std::vector<std::string> messages(const essence_test::LogCapture &log, LogLevel level) {
  std::vector<std::string> texts;
  for (const auto &m : log.mMessages)
    if (m.first == level) texts.push_back(m.second);
  return texts;
}

// Counts exact matches; the text must include the line's closing newline.
size_t count(const std::vector<std::string> &texts, const std::string &text) {
  return (size_t)std::count(texts.begin(), texts.end(), text);
}

// 1440x1080i main profile at high level, 4:2:0, 16:9: the CNN_HD_2012 kind of essence.
rdd9_test::MPEG2Kind kind_1440i() {
  return {"1440i420", MPEG_2_Long_GOP_MP_HL_1440_1080i, k25, "testsrc=size=1440x1080:rate=25",
          "-pix_fmt yuv420p -profile:v 4 -level:v 4 -aspect 16:9 -flags +ildct+ilme+cgop -top 1 -g 12 -bf 2 "
          "-sc_threshold 1000000000 -b:v 4M -maxrate 35M -bufsize 9781248"};
}

// Writes the frames to an RDD 9 file whose picture track has the validator; two 16-bit tracks.
void write_validated(const rdd9_test::MPEG2Kind &kind, const Frames &frames, EssenceValidator *validator) {
  RDD9File file(RDD9File::RDD9_AS10_FLAVOUR, klvobj::File::openNew(kiv_test::TempPath("validated.mxf")), kind.rate);
  RDD9MPEG2LGTrack *picture = dynamic_cast<RDD9MPEG2LGTrack *>(file.CreateTrack(kind.type));
  picture->SetValidator(validator);
  file.CreateTrack(WAVE_PCM);
  file.CreateTrack(WAVE_PCM);
  file.PrepareWrite();
  rdd9_test::write_clip(&file, frames, frames.size());
  file.CompleteWrite();
}

// Stores the text byte for byte, so that carriage returns and a missing final newline reach the
// parser as written in the test.
std::string write_check_file(const std::string &text) {
  std::string path = kiv_test::TempPath("checks.txt");
  kiv_test::WriteFileBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
  return path;
}

}  // namespace

TEST(AS10ShimTest, NamesAndValues) {
  EXPECT_EQ(AS10_HIGH_HD_2014, get_as10_shim("HIGH_HD_2014"));
  EXPECT_EQ(AS10_JVC_HD_25_CBR_2012, get_as10_shim("JVC_HD_25_CBR_2012"));
  EXPECT_EQ(AS10_UNKNOWN_SHIM, get_as10_shim("high_hd_2014"));
  EXPECT_EQ(AS10_UNKNOWN_SHIM, get_as10_shim(""));
  EXPECT_EQ("CNN_HD_2012", get_as10_shim_name(AS10_CNN_HD_2012));
  EXPECT_EQ("", get_as10_shim_name(AS10_UNKNOWN_SHIM));
  EXPECT_EQ("", get_as10_shim_name((AS10Shim)6));
  EXPECT_EQ("HIGH_HD_2014, CNN_HD_2012, NRK_HD_2012, JVC_HD_35_VBR_2012, JVC_HD_25_CBR_2012", get_as10_shim_names());
}

// The PCM tracks against the shim: bits per sample and the total channel count.
TEST(AS10RDD9ValidatorTest, PCMTracksAgainstTheShim) {
  // Expected for a single 16-bit track; the message does not say which track it was.
  const std::string bits_error =
      "sampling rate 48000/1, bits per sample 16, is not supported by AS-10 shim "
      "'HIGH_HD_2014'\n";
  // The errors are the complete list for a loose run. A strict run is compared with the first of
  // them only.
  struct Case {
    const char *name;
    AS10Shim shim;
    std::vector<uint32_t> bits;
    std::vector<std::string> errors;
  } cases[] = {
      {"eight 24-bit tracks", AS10_HIGH_HD_2014, std::vector<uint32_t>(8, 24), {}},
      {"one 16-bit track of eight", AS10_HIGH_HD_2014, {24, 24, 24, 16, 24, 24, 24, 24}, {bits_error}},
      {"four channels",
       AS10_HIGH_HD_2014,
       {24, 24, 24, 24},
       {"8 PCM channels are required for AS-10 shim 'HIGH_HD_2014', found 4 channels\n"}},
      {"CNN with four 16-bit tracks", AS10_CNN_HD_2012, {16, 16, 16, 16}, {}},
      {"JVC with 24 bits",
       AS10_JVC_HD_35_VBR_2012,
       {24, 16},
       {"sampling rate 48000/1, bits per sample 24, is not supported by AS-10 shim 'JVC_HD_35_VBR_2012'\n"}},
      {"unknown shim with four", AS10_UNKNOWN_SHIM, {16, 16, 16, 16}, {}},
      {"unknown shim with six",
       AS10_UNKNOWN_SHIM,
       std::vector<uint32_t>(6, 16),
       {"incorrect PCM channel count for AS-10, found 6 channels\n"}},
  };
  for (const Case &c : cases) {
    // Runs each case in both modes: the loose one logs errors and carries on, the strict one logs
    // and then throws.
    for (bool loose : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (loose ? " loose" : ""));
      RDD9File file(RDD9File::RDD9_AS10_FLAVOUR, klvobj::File::openNew(kiv_test::TempPath("pcm.mxf")), k25);
      // The validator has to be set before PrepareHeaderMetadata, where the tracks are checked.
      file.SetValidator(new AS10RDD9Validator(c.shim, loose));
      file.CreateTrack(MPEG_2_Long_GOP_422P_HL_1080i);
      // Each PCM track counts as one channel, so four entries in bits give "found 4 channels". The
      // bits are set before the preparation because the validator compares them then.
      for (uint32_t bits : c.bits) dynamic_cast<RDD9PCMTrack *>(file.CreateTrack(WAVE_PCM))->SetQuantizationBits(bits);
      essence_test::LogCapture log;
      std::string failure = failure_of([&] { file.PrepareHeaderMetadata(); });
      std::vector<std::string> errors = messages(log, ERROR_LOG_LEVEL);
      // A case without errors must pass in strict mode too, so it shares this branch with the
      // loose runs.
      if (loose || c.errors.empty()) {
        EXPECT_EQ("(no exception)", failure);
        EXPECT_EQ(c.errors, errors);
        EXPECT_TRUE(file.HavePreparedHeaderMetadata());
      } else {
        // the first violation stops the preparation
        EXPECT_EQ("shim spec violation(s), incorrect essence", failure);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(c.errors[0], errors[0]);
        // The header metadata must not count as prepared after a refusal.
        EXPECT_FALSE(file.HavePreparedHeaderMetadata());
      }
    }
  }
}

class AS10MPEG2ValidatorTest : public testing::Test {
 protected:
  // The check sits in SetUp because gtest does not run the test body once SetUp has skipped or
  // failed fatally.
  void SetUp() override { KIV_REQUIRE_TOOL("ffmpeg"); }
};

// Runs the same 1440x1080 4:2:0 frames against three shims, and with strict checks, to separate
// errors that are merely logged from those that stop the writing.
TEST_F(AS10MPEG2ValidatorTest, SequenceChecksAndInferredType) {
  Frames frames = rdd9_test::make_mpeg2_frames(kind_1440i(), 12);
  ASSERT_EQ(12u, frames.size());
  // The list is compared in full and in order, so a message that is expected twice must really
  // appear twice.
  struct Case {
    AS10Shim shim;
    std::vector<std::string> errors;  // each frame with a sequence header gives them once
  } cases[] = {
      {AS10_CNN_HD_2012, {}},
      // the unknown shim takes the HIGH_HD_2014 values
      {AS10_UNKNOWN_SHIM,
       {"resolution can only be 1920x1080, but found 1440x1080...\n",
        "resolution can only be 1920x1080, but found 1440x1080...\n",
        "croma format inferred form essence (profil & level) is 420, should be 422...\n",
        "expecting croma format 422, found 420...\n"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(get_as10_shim_name(c.shim));
    essence_test::LogCapture log;
    // No check file is given, so the limits come from the shim alone. The last argument turns on
    // loose checks, under which errors are logged and writing goes on.
    write_validated(kind_1440i(), frames, new AS10MPEG2Validator(c.shim, nullptr, 3, false, true));
    EXPECT_EQ(c.errors, messages(log, ERROR_LOG_LEVEL));
  }

  // without loose checks the first frame with an error stops the writing
  EXPECT_EQ("\n\nincorrect value(s) in frame descriptior(s), possible shim/norm violation\n", failure_of([&] {
              write_validated(kind_1440i(), frames,
                              new AS10MPEG2Validator(AS10_UNKNOWN_SHIM, nullptr, 3, false, false));
            }));
  // HIGH_HD_2014 takes only 4:2:2 at high level, whatever the loose checks
  EXPECT_EQ("shim spec violation(s) in mxf descriptor(s), incorrect essence", failure_of([&] {
              write_validated(kind_1440i(), frames, new AS10MPEG2Validator(AS10_HIGH_HD_2014, nullptr, 3, false, true));
            }));
}

TEST_F(AS10MPEG2ValidatorTest, InferredTypeAndReport) {
  Frames frames = rdd9_test::make_mpeg2_frames(kind_1440i(), 12);
  ASSERT_EQ(12u, frames.size());
  RDD9File file(RDD9File::RDD9_AS10_FLAVOUR, klvobj::File::openNew(kiv_test::TempPath("report.mxf")), k25);
  RDD9MPEG2LGTrack *picture = dynamic_cast<RDD9MPEG2LGTrack *>(file.CreateTrack(kind_1440i().type));
  // Kept as a plain pointer to ask for the inferred type later; the track uses the same object, so
  // it is read while the file still exists.
  AS10MPEG2Validator *validator = new AS10MPEG2Validator(AS10_CNN_HD_2012, nullptr, 3, true, true);
  picture->SetValidator(validator);
  file.CreateTrack(WAVE_PCM);
  file.CreateTrack(WAVE_PCM);
  file.PrepareWrite();
  rdd9_test::write_clip(&file, frames, frames.size());
  // Capturing starts only now, so that the log holds what CompleteWrite reports and nothing from
  // the preparation or the frames. The index 0 and the total of 44 below depend on this.
  essence_test::LogCapture log;
  file.CompleteWrite();
  // The type worked out from the essence must agree with the type the track was created with.
  EXPECT_EQ(MPEG_2_Long_GOP_MP_HL_1440_1080i, validator->GetInferredEssenceType());
  std::vector<std::string> info = messages(log, INFO_LOG_LEVEL);
  ASSERT_FALSE(info.empty());
  // Compared letter for letter with the log text, so any change to the wording there has to be
  // repeated here.
  EXPECT_EQ(
      "checked mpeg descriptors in headers:\npicture header 01000\nsequence header 01b3\nsequence extension "
      "01b5/0001\npicture conding extension 01b5/1000\n",
      info[0]);
  for (const char *row :
       {"[mpg] StoredWidth=1440\n", "[mpg] StoredHeight=544\n", "[mpg] VideoLineMap=(21,584)\n",
        "[mpg] ProfileAndLevel=MP@HL(0x44)\n", "[mpg] PictureEssenceCodinng=MP@HL_LGOP\n", "[mpg] ClosedGOP=closed\n",
        "[mpg] FrameLayout=interlaced\n", "[std] SampledXOffset=0\n", "[mpg] AspectRatio=16/9\n"}) {
    EXPECT_EQ(1u, count(info, row)) << row;
  }
  // Covers the rows not listed above: adding or dropping a report line changes the total.
  EXPECT_EQ(44u, info.size());
}

// A counted warning is logged while its count before it is within the limit.
TEST_F(AS10MPEG2ValidatorTest, CountedWarnings) {
  // variable bit rate: every frame's vbv_delay says so
  Frames frames = rdd9_test::make_mpeg2_frames(rdd9_test::kind_1080i_422(), 12);
  ASSERT_EQ(12u, frames.size());
  // With limit 0 the first warning finds a count of 0 and is logged, while the second finds 1 and
  // is not. With limit 2 the counts 0, 1 and 2 pass, which makes three. Twelve frames are more
  // than enough to reach either limit.
  for (uint32_t limit : {0u, 2u}) {
    SCOPED_TRACE(limit);
    essence_test::LogCapture log;
    write_validated(rdd9_test::kind_1080i_422(), frames,
                    new AS10MPEG2Validator(AS10_HIGH_HD_2014, nullptr, limit, false, true));
    EXPECT_EQ(limit + 1, count(messages(log, WARN_LOG_LEVEL), "constant bitrate of mpeg essence is required...\n"));
  }
}

// Covers the format of the check file, "key: value" on each line, and the precedence of its values
// over those of the shim.
TEST_F(AS10MPEG2ValidatorTest, CheckFiles) {
  struct Case {
    const char *text;
    const char *stderr_part;  // empty: accepted
  } cases[] = {
      {"ShimName: CNN_HD_2012\nmaxgop: 12\n", ""},
      {"\n:ignored\r\nsamplerate: 25\naspectratio: 4/3\n", ""},
      {"samplerate: 30000:1001", ""},
      {"hsize 1920\n", "failed to parse line 0\n"},
      {"\n\nbitrate: 1\nhsize 1920\n", "failed to parse line 3\n"},
      {"samplerate: 29\n", "invalid sample rate 29/1, only 24, 25, 30, 50, 60 are allowed...\n"},
      {"samplerate: 25:1\n", "invalid sample rate 25/1, only 24000:1001, 30000:1001, 60000:1001 are allowed...\n"},
      {"aspectratio: 2/1\n", "invalid aspect ratio 2/1, should be 16/9 or 4/3...\n"},
      {"colour: 1\n", "unknown key colour on line 0\n"},
      {"shimname: cnn\n", "unknown shim name 'cnn', select one of these: HIGH_HD_2014, CNN_HD_2012"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    essence_test::LogCapture quiet;
    std::string path = write_check_file(c.text);
    // gtest allows one stderr capture at a time. The exception is therefore caught before the
    // capture is ended below, so that the next round can start a new one.
    testing::internal::CaptureStderr();
    std::string failure = "(no exception)";
    std::unique_ptr<AS10MPEG2Validator> validator;
    try {
      // The file is parsed in the constructor; if that throws, the pointer stays null.
      validator.reset(new AS10MPEG2Validator(AS10_HIGH_HD_2014, path.c_str(), 3, false, true));
    } catch (const KIVException &ex) {
      failure = ex.what();
    }
    std::string err = testing::internal::GetCapturedStderr();
    if (*c.stderr_part) {
      // The exception carries just a general text; the details go to stderr, which is why both are
      // checked.
      EXPECT_EQ("input error", failure);
      EXPECT_NE(std::string::npos, err.find(c.stderr_part)) << err;
    } else {
      EXPECT_EQ("(no exception)", failure) << err;
    }
  }

  // the shim named first, then a value over it
  std::string path = write_check_file("ShimName: CNN_HD_2012\nmaxgop: 12\n");
  essence_test::LogCapture log;
  AS10MPEG2Validator validator(AS10_HIGH_HD_2014, path.c_str(), 3, true, true);
  EXPECT_EQ(AS10_CNN_HD_2012, validator.GetShim());
  EXPECT_EQ(12, validator.GetValue(AS10_MAX_GOP).value);
  EXPECT_EQ(1440, validator.GetValue(AS10_HSIZE).value);
  std::vector<std::string> info = messages(log, INFO_LOG_LEVEL);
  EXPECT_EQ(1u, count(info, "using shim CNN_HD_2012\n"));
  // The log marks where a value came from: "user set" for the check file and "shim set" for the
  // shim's table.
  EXPECT_EQ(1u, count(info, "[user set] maxgop = 12\n"));
  EXPECT_EQ(1u, count(info, "[shim set] hsize = 1440\n"));
  EXPECT_EQ(1u, count(info, "[shim set] samplerate = any value\n"));
  EXPECT_EQ(1u, count(info, "[shim set] aspectratio = 16/9\n"));

  testing::internal::CaptureStderr();
  std::string failure = "(no exception)";
  try {
    // A file that cannot be opened ends in the same exception as a malformed one, and stderr gives
    // the path.
    AS10MPEG2Validator missing(AS10_HIGH_HD_2014, "/nonexistent/checks.txt", 3, false, true);
  } catch (const KIVException &ex) {
    failure = ex.what();
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ("input error", failure);
  EXPECT_NE(std::string::npos, err.find("failed to open file '/nonexistent/checks.txt'")) << err;
}
