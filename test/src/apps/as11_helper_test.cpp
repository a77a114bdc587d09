// The AS-11 helper: segmentation and framework files, option values, and clips written through
// the clip writer facade from ffmpeg-made essence, read back by the information reader and by
// mediainfo.
#include "src/apps/AS11Helper.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mxf/mxf_utils.h"
#include "objects/AvidHeaderMetadata.h"
#include "objects/File.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/wave/WaveFileIO.h"
#include "test/support/common/failure_capture.h"
#include "test/support/as11/as11_clip_support.h"
#include "test/support/as11/ukdpp_framework_text.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;

namespace {

const mxfRational RATE_25 = {25, 1};
// The rate at which drop-frame timecodes are used in the segmentation cases.
const mxfRational RATE_2997 = {30000, 1001};
// Ten frames fit the segmentation that configure sets up: a part of 4, a gap of 2 and a last part
// of 4.
const uint32_t FRAMES = 10;

// The path comes back as a string, so callers can pass write_text(...).c_str() directly; the
// temporary outlives the call it is an argument of.
string write_text(const string &name, const string &text) {
  kiv_test::WriteFileBytes(kiv_test::TempPath(name), vector<unsigned char>(text.begin(), text.end()));
  return kiv_test::TempPath(name);
}

// Puts ';' before the frames for drop frame and ':' otherwise, so a comparison of texts also
// checks the drop-frame flag.
string timecode_text(const Timecode &tc) {
  char text[32];
  snprintf(text, sizeof(text), "%02d:%02d:%02d%c%02d", tc.GetHour(), tc.GetMinute(), tc.GetSecond(),
           tc.IsDropFrame() ? ';' : ':', tc.GetFrame());
  return text;
}

// Each segment as "<start>+<duration> <part>/<total>", then "filler" or "extend".
string segments_text(const AS11Helper &helper) {
  // Each segment is followed by ", ", so an empty list leaves just the closing word. That word is
  // "extend" when the last part runs to the end of the clip, which an 'X' line asks for, and
  // "filler" otherwise.
  string text;
  for (const AS11TCSegment &segment : helper.GetSegments())
    text += timecode_text(segment.start) + "+" + to_string(segment.duration) + " " + to_string(segment.part_number) +
            "/" + to_string(segment.part_total) + ", ";
  return text + (helper.GetFillerCompleteSegments() ? "filler" : "extend");
}

// Each case is a whole segmentation file with the frame rate used to read its timecodes.
TEST(AS11HelperTest, SegmentationFiles) {
  struct Case {
    const char *text;
    mxfRational rate;
    bool ok;
    const char *segments;  // on success
    const char *message;   // on standard error
  };
  // An 'E' gives an end that is not part of the segment and a 'D' gives a duration: E10:10:00:00
  // after 10:00:00:00 is 10 * 60 * 25 = 15000 frames. In drop frame ten minutes are 18000 numbers
  // less 2 for nine of the minutes, so 17982. An 'X' part has duration 0 until the clip's length
  // is known. Frame 25 does not exist at 25 frames a second and 70000 does not fit 16 bits, so
  // both lines fail to parse.
  const Case cases[] = {
      {"1/2 10:00:00:00 E10:10:00:00\n2/2 10:20:00:00 D00:05:00:00\n", RATE_25, true,
       "10:00:00:00+15000 1/2, 10:20:00:00+7500 2/2, filler", ""},
      // '\r', blanks and empty lines; the duration without its letter; nothing after the 'X' line
      {"\r\n \t1/3 10:00:00:00 00:00:01:00\r\n\n2/3 10:00:02:00 D00:00:00:10\n3/3 10:00:03:00 x\nnot read\n", RATE_25,
       true, "10:00:00:00+25 1/3, 10:00:02:00+10 2/3, 10:00:03:00+0 3/3, extend", ""},
      // drop frame: ten minutes are 17982 frames
      {"1/1 00:00:00;00 E00:10:00;00", RATE_2997, true, "00:00:00;00+17982 1/1, filler", ""},
      {"1/1 00:00:00;00 D00:10:00;00", RATE_2997, true, "00:00:00;00+17982 1/1, filler", ""},
      // a part past midnight
      {"1/1 23:59:59:00 D00:00:02:00\n", RATE_25, true, "23:59:59:00+50 1/1, filler", ""},
      {"", RATE_25, true, "filler", ""},
      {"1/1 10:00:00:00 E10:00:00:00\n", RATE_25, false, "",
       "Invalid end timecode on line 0 resulting in duration 0\n"},
      {"\n1/1 10:00:01:00 E10:00:00:00\n", RATE_25, false, "",
       "Invalid end timecode on line 1 resulting in duration -25\n"},
      {"1/1 10:00:00:00 D00:00:00:00\n", RATE_25, false, "", "Invalid duration on line 0 resulting in duration 0\n"},
      {"1/1 10:00:00:00 D00:00:01:00\n1/1 junk\n", RATE_25, false, "", "Failed to parse segment line 1\n"},
      {"1/1 10:00:00:25 E10:00:01:00\n", RATE_25, false, "", "Failed to parse segment line 0\n"},
      {"70000/1 10:00:00:00 E10:00:01:00", RATE_25, false, "", "Failed to parse segment line 0\n"},
  };
  for (const Case &c : cases) {
    AS11Helper helper;
    string path = write_text("segments.txt", c.text);
    testing::internal::CaptureStderr();
    bool ok = helper.ParseSegmentationFile(path.c_str(), c.rate);
    string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.ok, ok) << c.text;
    EXPECT_EQ(c.message, message) << c.text;
    if (c.ok)
      EXPECT_EQ(c.segments, segments_text(helper)) << c.text;
    else
      EXPECT_TRUE(helper.GetSegments().empty()) << c.text;
  }

  AS11Helper helper;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(helper.ParseSegmentationFile(kiv_test::TempPath("missing.txt").c_str(), RATE_25));
  EXPECT_NE(string::npos, testing::internal::GetCapturedStderr().find("Failed to open file '"));
}

// Checks names and identifiers as they are given, before there is a clip. Values are not examined
// yet: "x" is accepted for 3D here.
TEST(AS11HelperTest, OptionValues) {
  AS11Helper helper;
  EXPECT_TRUE(helper.SupportFrameworkType("as11"));
  EXPECT_TRUE(helper.SupportFrameworkType("dpp"));
  EXPECT_FALSE(helper.SupportFrameworkType("as10"));

  // names are checked where they are given, with the prefixes removed
  struct Case {
    const char *framework, *name;
    bool ok;
    const char *warning;
  };
  // The prefix is removed to find the property, but the warning repeats the name as it was typed:
  // "UKDPPTitle", not "Title".
  const Case cases[] = {
      {"as11", "AS11ProgrammeTitle", true, ""},
      {"as11", "ProgrammeTitle", true, ""},
      {"dpp", "UKDPPGenre", true, ""},
      {"dpp", "3D", true, ""},
      {"as11", "Genre", false, "Unknown framework property AS11CoreFramework::Genre\n"},
      {"dpp", "UKDPPTitle", false, "Unknown framework property UKDPPFramework::UKDPPTitle\n"},
      {"as10", "ShimName", false, "Unknown AS-11 framework type 'as10'\n"},
  };
  for (const Case &c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.ok, helper.SetFrameworkProperty(c.framework, c.name, "x")) << c.name;
    string warning = testing::internal::GetCapturedStdout();
    EXPECT_NE(string::npos, warning.find(c.warning)) << c.name << ": " << warning;
  }
  // The cases share one helper, so the title set by the first two is still there and also counts
  // as having a core framework.
  EXPECT_TRUE(helper.HaveProgrammeTitle());
  EXPECT_TRUE(helper.HaveAS11CoreFramework());

  // The accepted identifiers run from as11-x1 to as11-x9. Matching is exact: x10 is not taken for
  // x1 with something after it, and upper case is refused.
  for (int i = 1; i <= 9; i++) EXPECT_TRUE(helper.ParseSpecificationId("as11-x" + to_string(i)));
  EXPECT_FALSE(helper.ParseSpecificationId("as11-x10"));
  EXPECT_FALSE(helper.ParseSpecificationId("AS11-X1"));

  mxfUL label;
  EXPECT_FALSE(AS11Helper::ParseXMLSchemeId("AS11", &label));
  // The label is an output that is meaningful on a true return, hence the ASSERT before it is
  // compared. The comparison covers all 16 bytes.
  ASSERT_TRUE(AS11Helper::ParseXMLSchemeId("as11", &label));
  const mxfUL expected = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                          0x0d, 0x01, 0x08, 0x01, 0x04, 0x01, 0x00, 0x00};
  EXPECT_TRUE(mxf_equals_ul(&expected, &label));

  // only the UK DPP framework: no core framework, no title
  AS11Helper dpp_only;
  EXPECT_TRUE(dpp_only.SetFrameworkProperty("dpp", "Genre", "Drama"));
  EXPECT_FALSE(dpp_only.HaveAS11CoreFramework());
  EXPECT_FALSE(dpp_only.HaveProgrammeTitle());
}

// Mixes the forms the parser has to take: a '#' line without a colon, a prefixed name next to
// plain ones, and a title with a second colon that must survive. The values cover strings,
// numbers, a boolean and a version.
const char *const CORE_FILE =
    "# AS-11 core framework\n"
    "SeriesTitle: Series 7\n"
    "AS11ProgrammeTitle: Programme: one\n"
    "EpisodeTitleNumber: Episode 3\n"
    "ShimName: UK DPP HD\n"
    "ShimVersion: 1.1\n"
    "AudioTrackLayout: 26\n"
    "PrimaryAudioLanguage: eng\n"
    "ClosedCaptionsPresent: true\n"
    "ClosedCaptionsType: 1\n";

const char *const DPP_FILE = kiv_test::UKDPP_FRAMEWORK_FILE;

// The helper set up from files and options as the wrapping program does.
void configure(AS11Helper *helper, const vector<pair<string, string>> &extra_dpp) {
  // The ASSERTs here leave configure and not the test, so each caller follows it with
  // HasFatalFailure().
  ASSERT_TRUE(helper->ParseFrameworkFile("as11", write_text("core.txt", CORE_FILE).c_str()));
  ASSERT_TRUE(helper->ParseFrameworkFile("dpp", write_text("dpp.txt", DPP_FILE).c_str()));
  // These go in after the file, so they add to or replace what the file gave. The completion cases
  // use this to state totals that agree or disagree with the segmentation.
  for (const auto &property : extra_dpp)
    ASSERT_TRUE(helper->SetFrameworkProperty("dpp", property.first.c_str(), property.second.c_str()));
  ASSERT_TRUE(helper->ParseSpecificationId("as11-x5"));
  // 4 frames, a gap of 2, then a part that runs to the end of the clip
  ASSERT_TRUE(helper->ParseSegmentationFile(
      write_text("segments.txt", "1/2 10:00:00:00 D00:00:00:04\n2/2 10:00:00:06 X\n").c_str(), RATE_25));
}

// Writes the clip as the wrapping program does; the failure of Complete, "" when it succeeds.
string write_clip(const string &path, bool d10, const kiv_test::AS11Essence &essence, AS11Helper *helper) {
  // The clip is made with the AS-11 flavour in each case, and material track numbers are added
  // when there is a core framework. This has to be settled first, because the flavour is passed
  // when the clip is made.
  int flavour = OP1A_DEFAULT_FLAVOUR | OP1A_AS11_FLAVOUR;
  if (helper->HaveAS11CoreFramework()) flavour |= OP1A_MATERIAL_TRACK_NUMBER_FLAVOUR;
  unique_ptr<ClipWriter> clip = kiv_test::NewAS11Clip(path, d10, flavour);
  // The programme title doubles as the clip name and must be set before the header metadata is
  // prepared. AddMetadata follows, as it adds to that metadata, and PrepareWrite comes after both.
  if (helper->HaveProgrammeTitle()) clip->SetClipName(helper->GetProgrammeTitle());
  clip->PrepareHeaderMetadata();
  helper->AddMetadata(clip.get());
  clip->PrepareWrite();
  kiv_test::WriteAS11Essence(clip.get(), essence);
  // Totals and open-ended parts can be settled once all essence is written, so Complete runs after
  // it and before CompleteWrite. Its failure is returned for comparison and the file is then left
  // uncompleted. A failure in an earlier step is not caught here and reaches the test as an
  // exception.
  string failure = kiv_test::failure_of([&] { helper->Complete(); });
  if (failure != "(no exception)") return failure;
  clip->CompleteWrite();
  return "";
}

// The file's AS-11 metadata, read with the reader that holds it.
void read_as11(const string &path, MXFFileReader *reader, AS11Info *info) {
  // The AS-11 classes must be known to the data model before Open parses the header metadata into
  // objects.
  AS11Info::RegisterExtensions(reader->GetHeaderMetadata());
  ASSERT_EQ(MXFFileReader::MXF_RESULT_SUCCESS, reader->Open(path));
  ASSERT_TRUE(info->Read(reader->GetHeaderMetadata()));
  // Both frameworks are required, which lets the tests use info->core and info->ukdpp without a
  // check.
  ASSERT_TRUE(info->core && info->ukdpp);
}

// The parameter chooses the wrapping: true for D-10, false for OP-1A. The same expectations hold
// for both.
class AS11HelperClipTest : public testing::TestWithParam<bool> {};

// The lambda puts the wrapping in the test name, so a failure shows which of the two it belongs
// to.
INSTANTIATE_TEST_SUITE_P(OP1AAndD10, AS11HelperClipTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "D10" : "OP1A"; });

// Follows the metadata from files into a clip, back through the reader, and then through a copying
// helper into a second clip.
TEST_P(AS11HelperClipTest, FilesAndOptionsReadBack) {
  KIV_REQUIRE_TOOL("ffmpeg");
  kiv_test::AS11Essence essence;
  kiv_test::MakeAS11Essence(GetParam(), FRAMES, &essence);
  if (HasFatalFailure()) return;
  AS11Helper helper;
  configure(&helper, {});
  if (HasFatalFailure()) return;
  EXPECT_EQ("Programme: one", helper.GetProgrammeTitle());
  string path = kiv_test::TempPath("as11.mxf");
  ASSERT_EQ("", write_clip(path, GetParam(), essence, &helper));

  // The reader is declared before info and so outlives it, which info needs as it points into the
  // reader's metadata.
  MXFFileReader reader;
  AS11Info info;
  read_as11(path, &reader, &info);
  if (HasFatalFailure()) return;
  // Two specification identifiers are expected, in this order, told apart by octet13.
  ASSERT_EQ(2u, info.spec_identifiers.size());
  EXPECT_EQ(0x04, info.spec_identifiers[0].octet13);
  EXPECT_EQ(0x0c, info.spec_identifiers[1].octet13);

  EXPECT_EQ("Series 7", info.core->GetSeriesTitle());
  EXPECT_EQ("Programme: one", info.core->GetProgrammeTitle());
  EXPECT_EQ("UK DPP HD", info.core->GetShimName());
  // Version 1.1 is held with the major number in the high byte and the minor number in the low
  // byte: 1 and 1 give 0x0101.
  EXPECT_EQ(0x0101, info.core->GetShimVersion());
  EXPECT_EQ(26, info.core->GetAudioTrackLayout());
  EXPECT_TRUE(info.core->GetClosedCaptionsPresent());
  EXPECT_EQ(1, info.core->GetClosedCaptionsType());

  EXPECT_EQ("A synopsis", info.ukdpp->GetSynopsis());
  EXPECT_EQ(2026, info.ukdpp->GetCopyrightYear());
  EXPECT_EQ(16, info.ukdpp->GetPictureRatio().numerator);
  EXPECT_FALSE(info.ukdpp->Get3D());
  // positions from timecodes, against the start timecode 10:00:00:00
  EXPECT_EQ(-2, info.ukdpp->GetLineUpStart());
  // Negative positions are valid, since line-up and clock come before the programme: one frame
  // before 10:00:00:00 is 09:59:59:24, so -1.
  EXPECT_EQ(-1, info.ukdpp->GetIdentClockStart());
  // filled in at completion from the segmentation
  EXPECT_EQ(2, info.ukdpp->GetTotalNumberOfParts());
  // The sum of the parts, 4 + 4, without the gap of 2 frames between them.
  EXPECT_EQ(8, info.ukdpp->GetTotalProgrammeDuration());
  EXPECT_EQ(19, info.ukdpp->GetCompletionDate().day);

  vector<AS11SegmentInfo> segments = info.GetSegments();
  ASSERT_EQ(2u, segments.size());
  EXPECT_EQ(0, segments[0].start);
  EXPECT_EQ(4, segments[0].duration);
  // Starts are offsets from the clip's start timecode: 10:00:00:06 becomes 6. The second part was
  // given with 'X', and its duration became 10 - 6 = 4 when the clip was completed.
  EXPECT_EQ(6, segments[1].start);
  EXPECT_EQ(4, segments[1].duration);
  EXPECT_EQ(2, segments[1].part_number);

  klvobj::MaterialPackage *package = reader.GetHeaderMetadata()->getPreface()->findMaterialPackage();
  ASSERT_TRUE(package->haveName());
  EXPECT_EQ("Programme: one", package->getName());

  // the metadata of a file read in full is copied into the next file
  {
    AS11Helper partial;
    // Narrows the reader to part of the file. Copying is refused then, because positions and parts
    // describe the whole duration.
    reader.SetReadLimits(1, 5, false);
    EXPECT_EQ("Copying AS-11 descriptive metadata is currently only supported for complete file duration transfers",
              kiv_test::failure_of([&] { partial.ReadSourceInfo(&reader); }));
    // Goes back to the full duration; with the limits still in place the copier below would be
    // refused as well.
    reader.SetReadLimits();
  }
  AS11Helper copier;
  copier.ReadSourceInfo(&reader);
  EXPECT_TRUE(copier.HaveAS11CoreFramework());
  EXPECT_EQ("Programme: one", copier.GetProgrammeTitle());
  // The source file holds real durations, so the part that was open-ended arrives as +4 and the
  // list ends in "filler" and not "extend".
  EXPECT_EQ("10:00:00:00+4 1/2, 10:00:00:06+4 2/2, filler", segments_text(copier));
  string copy_path = kiv_test::TempPath("copy.mxf");
  // Completing the copy runs the totals check again, now on copied values: 2 parts and 8 frames
  // have to agree with the copied segments.
  ASSERT_EQ("", write_clip(copy_path, GetParam(), essence, &copier));
  MXFFileReader copy_reader;
  AS11Info copy_info;
  read_as11(copy_path, &copy_reader, &copy_info);
  if (HasFatalFailure()) return;
  EXPECT_EQ("Programme: one", copy_info.core->GetProgrammeTitle());
  EXPECT_EQ(0x0101, copy_info.core->GetShimVersion());
  EXPECT_EQ("A synopsis", copy_info.ukdpp->GetSynopsis());
  EXPECT_EQ(-2, copy_info.ukdpp->GetLineUpStart());
  EXPECT_EQ(2, copy_info.ukdpp->GetTotalNumberOfParts());
  EXPECT_EQ(8, copy_info.ukdpp->GetTotalProgrammeDuration());
  vector<AS11SegmentInfo> copy_segments = copy_info.GetSegments();
  ASSERT_EQ(2u, copy_segments.size());
  EXPECT_EQ(6, copy_segments[1].start);
  EXPECT_EQ(4, copy_segments[1].duration);

  if (kiv_test::HaveRequiredTool("mediainfo")) {
    string out;
    ASSERT_EQ(0, kiv_test::RunCommand("mediainfo --Full '" + path + "'", &out));
    // The output becomes a set of "name: value" fields, so each expectation matches a whole field
    // wherever it stands in the report.
    set<string> fields = kiv_test::MediainfoFields(out);
    // An independent reading of the same numbers. Part 2 starts at frame 6 and lasts 4, so it ends
    // at 10:00:00:10, and a line-up position of -2 is shown as 09:59:59:23.
    const char *expected[] = {
        "Series Title: Series 7",
        "Programme Title: Programme: one",
        "Shim Name: UK DPP HD",
        "Shim Version: 1.1",
        "Audio Track Layout: EBU R 123: 2a",
        "Part Total: 2",
        "1: 10:00:00:00 + 00:00:00:04 = 10:00:00:04",
        "2: 10:00:00:06 + 00:00:00:04 = 10:00:00:10",
        "Synopsis: A synopsis",
        "Line Up Start: 09:59:59:23",
        "Total Number Of Parts: 2",
        "Total Programme Duration: 00:00:00:08",
    };
    for (const char *field : expected) EXPECT_TRUE(fields.count(field)) << field << "\n" << out;
  }
}

// Goes through failures in the order of a clip's life: applying properties, using the wrong clip
// type or order of calls, then completing.
TEST(AS11HelperTest, Failures) {
  // at set-up, before any essence is needed
  struct SetUpCase {
    const char *framework, *name, *value;
    const char *failure;
  };
  // 256 is one more than 8 bits hold and 70000 is too large for 16. SetFrameworkProperty accepts
  // them as text, and AddMetadata reports them with the name as it was given. The last two cases
  // set a single valid property, so the framework is built but fails validation for what it lacks.
  const SetUpCase set_up_cases[] = {
      {"as11", "AudioTrackLayout", "256", "Failed to set AS11CoreFramework property 'AudioTrackLayout' to '256'"},
      {"dpp", "UKDPPCopyrightYear", "70000",
       "Failed to set UKDPPCoreFramework property 'UKDPPCopyrightYear' to '70000'"},
      {"as11", "SeriesTitle", "only", "AS11 Framework validation failed"},
      {"dpp", "Genre", "only", "UK DPP Framework validation failed"},
  };
  for (const SetUpCase &c : set_up_cases) {
    AS11Helper helper;
    ASSERT_TRUE(helper.SetFrameworkProperty(c.framework, c.name, c.value));
    unique_ptr<ClipWriter> clip(
        ClipWriter::OpenNewOP1AClip(OP1A_AS11_FLAVOUR, klvobj::File::openNew(kiv_test::TempPath("f.mxf")), RATE_25));
    clip->CreateTrack(WAVE_PCM);
    clip->PrepareHeaderMetadata();
    // Silences output from the failing call; the capture is closed in each round so that the next
    // one can open its own.
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.failure, kiv_test::failure_of([&] { helper.AddMetadata(clip.get()); })) << c.name;
    testing::internal::GetCapturedStdout();
  }

  AS11Helper helper;
  // This helper has not been given to a clip yet, so there is no writer helper for Complete to
  // work with.
  EXPECT_EQ("'mWriterHelper' assertion failed", kiv_test::failure_of([&] { helper.Complete(); }));
  unique_ptr<ClipWriter> wave(ClipWriter::OpenNewWaveClip(WaveFileIO::OpenNew(kiv_test::TempPath("a.wav"))));
  EXPECT_EQ("AS-11 is not supported in clip type 'Wave'",
            kiv_test::failure_of([&] { helper.AddMetadata(wave.get()); }));

  // at completion, against the parts written
  KIV_REQUIRE_TOOL("ffmpeg");
  // The essence is made once and used for all completion cases. The tool is required this late so
  // that the checks above do not depend on it.
  kiv_test::AS11Essence essence;
  kiv_test::MakeAS11Essence(false, FRAMES, &essence);
  if (HasFatalFailure()) return;
  struct CompleteCase {
    vector<pair<string, string>> properties;
    const char *failure;
  };
  // The segmentation has 2 parts and 8 frames. A stated part count must be equal, so 3 fails. A
  // stated duration is a lower bound check: 7 fails, while 00:00:01:00 is 25 frames and passes.
  const CompleteCase complete_cases[] = {
      {{{"TotalNumberOfParts", "3"}}, "UKDPPTotalNumberOfParts value 3 does not equal actual total part count 2"},
      {{{"TotalProgrammeDuration", "7"}},
       "UKDPPTotalProgrammeDuration value 7 is less than duration of parts in this file 8"},
      {{{"TotalNumberOfParts", "2"}, {"TotalProgrammeDuration", "00:00:01:00"}}, ""},
  };
  for (const CompleteCase &c : complete_cases) {
    AS11Helper configured;
    configure(&configured, c.properties);
    if (HasFatalFailure()) return;
    // An empty failure means that the clip was completed.
    EXPECT_EQ(c.failure, write_clip(kiv_test::TempPath("c.mxf"), false, essence, &configured));
  }
}

}  // namespace
