// The AS-10 helper: its framework file, the shim name it reports, and an RDD 9 clip written
// through the clip writer facade from ffmpeg-made MPEG-2, read back by the information reader
// and by mediainfo.
#include "src/apps/AS10Helper.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "objects/AvidHeaderMetadata.h"
#include "objects/File.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "test/support/common/failure_capture.h"
#include "test/support/rdd9_mxf/rdd9_file_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;

namespace {

// The frame rate of the test clips. At 25 frames a second the 1920 sound samples written with each
// picture amount to 48000 samples a second.
const mxfRational RATE_25 = {25, 1};

// Returns the path, so a call can stand inside the argument of a parse call. The returned string
// is a temporary that lives until the end of that full expression, which keeps its c_str() valid
// for the duration of the parse.
string write_text(const string &name, const string &text) {
  kiv_test::WriteFileBytes(kiv_test::TempPath(name), vector<unsigned char>(text.begin(), text.end()));
  return kiv_test::TempPath(name);
}

// The file's AS-10 core framework, read with the reader that holds it.
void read_as10(const string &path, MXFFileReader *reader, AS10Info *info) {
  // Registration comes before Open, because opening is what parses the header metadata, and the
  // AS-10 sets can be built as their own classes only when the data model already knows them.
  AS10Info::RegisterExtensions(reader->GetHeaderMetadata());
  // A failed ASSERT leaves this function but not the test that called it, so callers check
  // HasFatalFailure() before they touch info.
  ASSERT_EQ(MXFFileReader::MXF_RESULT_SUCCESS, reader->Open(path));
  ASSERT_TRUE(info->Read(reader->GetHeaderMetadata()));
}

// An RDD 9 clip of picture and two sound tracks, its header metadata prepared.
unique_ptr<ClipWriter> new_rdd9_clip(const string &path, int flavour) {
  unique_ptr<ClipWriter> clip(ClipWriter::OpenNewRDD9Clip(flavour, klvobj::File::openNew(path), RATE_25));
  // Starts the clip at 10:00:00:00, non-drop. A framework value given as a timecode is counted
  // from here: a cumulative duration of 10:00:01:00 reads back as 25 frames.
  clip->SetStartTimecode(Timecode(RATE_25, false, 10, 0, 0, 0));
  // The order of creation fixes the track indexes that write_frames uses: 0 for picture, 1 and 2
  // for sound.
  clip->CreateTrack(MPEG_2_Long_GOP_422P_HL_1080i);
  clip->CreateTrack(WAVE_PCM);
  clip->CreateTrack(WAVE_PCM);
  return clip;
}

// Expects a clip whose header metadata is prepared and already holds the framework, since
// PrepareWrite starts the writing stage. It stops short of CompleteWrite, so that the caller can
// run the helper's Complete in between.
void write_frames(ClipWriter *clip, const rdd9_test::Frames &frames) {
  clip->PrepareWrite();
  // One block of sound serves both tracks and each frame, as the tests look at metadata and not at
  // the sound. The last argument of WriteSamples counts samples: 1 picture against 1920 sound
  // samples per frame.
  vector<uint8_t> audio = rdd9_test::sound_unit(1920, 2);
  for (const auto &frame : frames) {
    clip->WriteSamples(0, frame.data(), (uint32_t)frame.size(), 1);
    clip->WriteSamples(1, audio.data(), (uint32_t)audio.size(), 1920);
    clip->WriteSamples(2, audio.data(), (uint32_t)audio.size(), 1920);
  }
}

// Covers parsing and name checks without making a clip. Parse failures are expected on standard
// error, refused types and property names on standard output.
TEST(AS10HelperTest, FrameworkFilesAndShimName) {
  struct Case {
    const char *text;
    bool ok;
    const char *main_title;  // "-" for none
    const char *shim_name;   // "-" for none
    const char *message;
  };
  const Case cases[] = {
      {"MainTitle: News: late\n", true, "News: late", "-", ""},
      // '\r', empty lines and empty names skipped; the prefix removed; the last shim name counts
      {"\r\nAS10ShimName: HIGH_HD_2014\r\n: skipped\n\n MainTitle : T \nShimName: CNN_HD_2012\n", true, "T",
       "CNN_HD_2012", ""},
      // an empty value leaves the one before, as the framework does
      {"ShimName: HIGH_HD_2014\nShimName:\n", true, "-", "HIGH_HD_2014", ""},
      {"# comment\n", false, "-", "-", "Failed to parse line 0\n"},
      {"MainTitle: M\n   \n", false, "M", "-", "Failed to parse line 1\n"},
  };
  for (const Case &c : cases) {
    // A new helper for each case, because properties add up in a helper and a title from one case
    // would show in the next.
    AS10Helper helper;
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.ok, helper.ParseFrameworkFile("as10", write_text("as10.txt", c.text).c_str())) << c.text;
    EXPECT_EQ(c.message, testing::internal::GetCapturedStderr()) << c.text;
    EXPECT_EQ(string(c.main_title), helper.HaveMainTitle() ? helper.GetMainTitle() : "-") << c.text;
    // The shim name is a null pointer when none was given, so it is tested before it is compared
    // as a string.
    const char *shim_name = helper.GetShimName();
    EXPECT_EQ(string(c.shim_name), shim_name ? shim_name : "-") << c.text;
  }

  AS10Helper helper;
  EXPECT_TRUE(helper.SupportFrameworkType("as10"));
  EXPECT_FALSE(helper.SupportFrameworkType("as11"));
  testing::internal::CaptureStdout();
  // The three refused calls share one capture, so each warning is searched for in the collected
  // text instead of being compared with the whole.
  EXPECT_FALSE(helper.SetFrameworkProperty("as11", "MainTitle", "x"));
  EXPECT_FALSE(helper.SetFrameworkProperty("as10", "Title", "x"));
  EXPECT_FALSE(helper.ParseFrameworkFile("dpp", "unused"));
  string warnings = testing::internal::GetCapturedStdout();
  EXPECT_NE(string::npos, warnings.find("Unknown AS-10 framework type 'as11'\n")) << warnings;
  EXPECT_NE(string::npos, warnings.find("Unknown framework property AS10CoreFramework::Title\n")) << warnings;
  EXPECT_NE(string::npos, warnings.find("Unknown AS-10 framework type 'dpp'\n")) << warnings;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(helper.ParseFrameworkFile("as10", kiv_test::TempPath("missing.txt").c_str()));
  EXPECT_NE(string::npos, testing::internal::GetCapturedStderr().find("Failed to open file '"));
  // None of the refused calls above left a shim name behind.
  EXPECT_EQ(nullptr, helper.GetShimName());
}

// Covers what is refused after parsing: calls out of order, a clip type without AS-10 support, and
// values that parse as text but fail when AddMetadata builds the framework.
TEST(AS10HelperTest, Failures) {
  AS10Helper unused;
  // Complete needs the writer helper that AddMetadata sets up, so calling it first ends in an
  // assertion.
  EXPECT_EQ("'mWriterHelper' assertion failed", kiv_test::failure_of([&] { unused.Complete(); }));
  unique_ptr<ClipWriter> op1a(
      ClipWriter::OpenNewOP1AClip(OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(kiv_test::TempPath("o.mxf")), RATE_25));
  op1a->CreateTrack(WAVE_PCM);
  op1a->PrepareHeaderMetadata();
  EXPECT_EQ("AS-10 is not supported in clip type 'MXF OP-1A'",
            kiv_test::failure_of([&] { unused.AddMetadata(op1a.get()); }));

  struct Case {
    const char *file;
    const char *failure;
  };
  // Each text passes the parser, which looks at the form of a line. "#note: x" has a colon and so
  // counts as a property called "#note", while 65536 is one more than 16 bits can hold. Both
  // surface when the properties are applied, and the missing shim name when the finished framework
  // is validated.
  const Case cases[] = {
      // a file line that names no property is refused when the framework is made
      {"ShimName: HIGH_HD_2014\n#note: x\n", "Failed to set AS10CoreFramework property '#note' to 'x'"},
      {"ShimName: HIGH_HD_2014\nSpanningNumber: 65536\n",
       "Failed to set AS10CoreFramework property 'SpanningNumber' to '65536'"},
      {"MainTitle: no shim name\n", "AS10 Framework validation failed"},
  };
  for (const Case &c : cases) {
    AS10Helper helper;
    ASSERT_TRUE(helper.ParseFrameworkFile("as10", write_text("as10.txt", c.file).c_str()));
    unique_ptr<ClipWriter> clip(
        ClipWriter::OpenNewRDD9Clip(0, klvobj::File::openNew(kiv_test::TempPath("r.mxf")), RATE_25));
    clip->CreateTrack(WAVE_PCM);
    clip->CreateTrack(MPEG_2_Long_GOP_422P_HL_1080i);
    clip->PrepareHeaderMetadata();
    // Keeps whatever the failing call prints out of the test output. The capture has to be closed
    // before the next round, since googletest allows one capture of a stream at a time.
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.failure, kiv_test::failure_of([&] { helper.AddMetadata(clip.get()); })) << c.file;
    testing::internal::GetCapturedStdout();
  }
}

// Takes a framework through a whole round: file and options into a clip, the clip read back, then
// its metadata copied into a second clip with one value changed.
TEST(AS10HelperTest, RDD9ClipReadBack) {
  KIV_REQUIRE_TOOL("ffmpeg");
  rdd9_test::Frames frames = rdd9_test::make_mpeg2_frames(rdd9_test::kind_1080i_422(), 12);
  ASSERT_EQ(12u, frames.size());

  AS10Helper helper;
  ASSERT_TRUE(helper.ParseFrameworkFile("as10", write_text("as10.txt",
                                                           "Type: Type A\n"
                                                           "MainTitle: News: late\n"
                                                           "OrganizationName: Organisation\n"
                                                           "PersonName: Person\n"
                                                           "SpanningNumber: 3\n"
                                                           "CumulativeDuration: 10:00:01:00\n")
                                                    .c_str()));
  // the shim name option, then a property replacing it: the name reported is the name written
  ASSERT_TRUE(helper.SetFrameworkProperty("as10", "ShimName", "CNN_HD_2012"));
  // The prefixed and the plain spelling name the same property, so this value replaces CNN_HD_2012
  // from the line before.
  ASSERT_TRUE(helper.SetFrameworkProperty("as10", "AS10ShimName", "HIGH_HD_2014"));
  ASSERT_STREQ("HIGH_HD_2014", helper.GetShimName());
  ASSERT_TRUE(helper.HaveMainTitle());

  string path = kiv_test::TempPath("as10.mxf");
  {
    // The clip lives in its own block, so it is destroyed and its file released before the reader
    // opens the same path.
    unique_ptr<ClipWriter> clip = new_rdd9_clip(path, 0x20);
    clip->SetClipName(helper.GetMainTitle());
    // The order matters: the clip name is set before the header metadata is prepared, AddMetadata
    // needs that metadata to exist, and the helper's Complete has to come before CompleteWrite
    // finishes the file.
    clip->PrepareHeaderMetadata();
    helper.AddMetadata(clip.get());
    write_frames(clip.get(), frames);
    helper.Complete();
    clip->CompleteWrite();
  }

  // Declared before info, so that it is destroyed after it: info points to objects owned by the
  // reader's header metadata.
  MXFFileReader reader;
  AS10Info info;
  read_as10(path, &reader, &info);
  if (HasFatalFailure()) return;
  vector<string> lines;
  // Turns each reported item into "name=value", taking the string or the integer as the item's
  // report form says. The expected order is that of the report, not of the input: the shim name
  // was given last and comes first.
  for (const DMReportValue &value : get_dm_report_values(info.core, AS10_CORE_ITEMS, false))
    lines.push_back(string(value.info->report_name) + "=" +
                    (value.info->report_form == DM_REPORT_STRING ? value.string_value : to_string(value.int_value)));
  EXPECT_EQ((vector<string>{"shim_name=HIGH_HD_2014", "type=Type A", "main_title=News: late", "person_name=Person",
                            "organization_name=Organisation", "spanning_number=3", "cumulative_duration=25"}),
            lines);
  // The clip name ends up as the name of the material package.
  EXPECT_EQ("News: late", reader.GetHeaderMetadata()->getPreface()->findMaterialPackage()->getName());

  // the framework of a source is copied, and a property given replaces its value
  AS10Helper copier;
  // Takes the framework from the open reader. The PersonName set afterwards overrides the copied
  // value, while the organisation and shim name must come through unchanged.
  copier.ReadSourceInfo(&reader);
  EXPECT_EQ("News: late", copier.GetMainTitle());
  EXPECT_STREQ("HIGH_HD_2014", copier.GetShimName());
  ASSERT_TRUE(copier.SetFrameworkProperty("as10", "PersonName", "Other"));
  string copy_path = kiv_test::TempPath("copy.mxf");
  {
    unique_ptr<ClipWriter> clip = new_rdd9_clip(copy_path, 0x20);
    clip->PrepareHeaderMetadata();
    copier.AddMetadata(clip.get());
    write_frames(clip.get(), frames);
    copier.Complete();
    clip->CompleteWrite();
  }
  MXFFileReader copy_reader;
  AS10Info copy_info;
  read_as10(copy_path, &copy_reader, &copy_info);
  if (HasFatalFailure()) return;
  EXPECT_EQ("HIGH_HD_2014", copy_info.core->GetShimName());
  EXPECT_EQ("Other", copy_info.core->GetPersonName());
  EXPECT_EQ("Organisation", copy_info.core->GetOrganizationName());

  // The mediainfo check is an extra that runs when the tool is there; the read back above does not
  // depend on it.
  if (kiv_test::HaveRequiredTool("mediainfo")) {
    string out;
    ASSERT_EQ(0, kiv_test::RunCommand("mediainfo --Full '" + path + "'", &out));
    EXPECT_NE(string::npos, out.find("News: late")) << out;
  }
}

}  // namespace
