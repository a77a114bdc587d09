// AS-11 and UK DPP metadata written into OP-1A files through the clip writer facade and read
// back by the information reader and by mediainfo.
#include <gtest/gtest.h>

#include <cinttypes>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mxf/mxf_utils.h"
#include "objects/File.h"
#include "objects/AvidHeaderMetadata.h"
#include "objects/HeaderMetadata.h"
#include "src/as11/AS11Info.h"
#include "src/as11/AS11WriterHelper.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/d10_mxf/D10File.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "test/support/as11/as11_clip_support.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

const mxfRational RATE_25 = {25, 1};
// Ten frames fix the numbers used below: segments at 0 and 6, with the second one ending at 10
// after completion.
const uint32_t FRAMES = 10;

// A report value as text, in the form its report form names.
std::string value_text(const DMReportValue &value) {
  char text[128];
  // The report form selects which member of the value holds the data. Integers, durations and
  // timecodes share int_value and are printed as plain counts; a form without a case yields an
  // empty string.
  switch (value.info->report_form) {
    case DM_REPORT_STRING:
      return value.string_value;
    case DM_REPORT_INTEGER:
    case DM_REPORT_DURATION:
    case DM_REPORT_TIMECODE:
      return std::to_string(value.int_value);
    case DM_REPORT_BOOL:
      return value.bool_value ? "true" : "false";
    case DM_REPORT_ENUM: {
      // A value without a row comes back as null and is printed as a quoted number such as '200',
      // which cannot be taken for a label.
      const char *name = find_enum_name(value.info->enum_info, (int32_t)value.int_value);
      return name ? name : "'" + std::to_string(value.int_value) + "'";
    }
    case DM_REPORT_VERSION:
      // The high byte is the major and the low byte the minor number, so 0x0101 becomes "1.1" and
      // 0x0100 becomes "1.0".
      snprintf(text, sizeof(text), "%u.%u", (unsigned)(value.int_value >> 8), (unsigned)(value.int_value & 0xff));
      return text;
    case DM_REPORT_RATIONAL:
      snprintf(text, sizeof(text), "%d/%d", value.rational_value.numerator, value.rational_value.denominator);
      return text;
    case DM_REPORT_DATE_ONLY:
      // The time of day is dropped in this form, which is why the test checks hour and minute on
      // the framework itself.
      snprintf(text, sizeof(text), "%04d-%02u-%02u", value.timestamp_value.year, value.timestamp_value.month,
               value.timestamp_value.day);
      return text;
    case DM_REPORT_UMID:
      return "umid";
  }
  return "";
}

// Gives one "name=value" line per reported item in report order, so a single vector comparison
// covers selection, order and content. With later_shim set, a framework table that needs the PSE
// pass throws when it is absent.
std::vector<std::string> report(const klvobj::MetadataSet *framework, const DMItemInfo *items, bool later_shim) {
  std::vector<std::string> lines;
  for (const DMReportValue &value : get_dm_report_values(framework, items, later_shim))
    lines.push_back(std::string(value.info->report_name) + "=" + value_text(value));
  return lines;
}

void fill_core(AS11CoreFramework *core) {
  core->SetSeriesTitle("Series 7");
  // Two accented letters in UTF-8 show that text survives the conversion to UTF-16 in the file and
  // back.
  core->SetProgrammeTitle("Programme \xc3\xa9t\xc3\xa9");
  core->SetEpisodeTitleNumber("Episode 3");
  core->SetShimName("UK DPP HD");
  core->SetShimVersion(0x0101);
  // Layout 26 is reported as EBU_R_123_2a, and captions type 1 further down as Translation.
  core->SetAudioTrackLayout(26);
  core->SetPrimaryAudioLanguage("eng");
  core->SetClosedCaptionsPresent(true);
  core->SetClosedCaptionsType(1);
}

void fill_ukdpp(UKDPPFramework *ukdpp) {
  ukdpp->SetProductionNumber("PN-1");
  ukdpp->SetSynopsis("A synopsis");
  ukdpp->SetOriginator("Originator");
  ukdpp->SetCopyrightYear(2026);
  ukdpp->SetGenre("Drama");
  ukdpp->SetPictureRatio({16, 9});
  ukdpp->Set3D(false);
  // Needed because the test reads this framework with the later shim rule. Value 2 is reported as
  // Not_Tested.
  ukdpp->SetPSEPass(2);
  ukdpp->SetSecondaryAudioLanguage("zxx");
  ukdpp->SetTertiaryAudioLanguage("zxx");
  ukdpp->SetAudioLoudnessStandard(1);
  // Positions count from the start of the clip and may be negative. Two frames before 10:00:00:00
  // at 25 fps is 09:59:59:23, which mediainfo is expected to show.
  ukdpp->SetLineUpStart(-2);
  ukdpp->SetIdentClockStart(-1);
  ukdpp->SetTotalNumberOfParts(2);
  ukdpp->SetTotalProgrammeDuration(8);
  ukdpp->SetAudioDescriptionPresent(false);
  ukdpp->SetOpenCaptionsPresent(false);
  ukdpp->SetSigningPresent(1);
  ukdpp->SetCompletionDate({2026, 12, 19, 10, 30, 0, 0});
  ukdpp->SetContactEmail("a@b.c");
  ukdpp->SetContactTelephoneNumber("+44 1");
}

// Writes FRAMES frames of ffmpeg-made picture and sound with the metadata, in an OP-1A or an
// AS-11 D-10 file.
void write_as11_file(const std::string &path, bool d10) {
  kiv_test::AS11Essence essence;
  kiv_test::MakeAS11Essence(d10, FRAMES, &essence);
  // A fatal assertion in a helper leaves that helper but not its caller, so the failure has to be
  // checked for before the essence is used.
  if (testing::Test::HasFatalFailure()) return;
  std::unique_ptr<ClipWriter> clip = kiv_test::NewAS11Clip(path, d10, OP1A_DEFAULT_FLAVOUR | OP1A_AS11_FLAVOUR);
  clip->SetClipName("Programme");
  // The header metadata must exist before the writer helper is constructed, because its
  // constructor asserts it, and before the frameworks are created on it.
  clip->PrepareHeaderMetadata();

  AS11WriterHelper helper(clip.get());
  helper.SetSpecificationId(AS11_X5_SPEC);
  AS11CoreFramework *core = new AS11CoreFramework(clip->GetHeaderMetadata());
  fill_core(core);
  helper.InsertAS11CoreFramework(core);
  // Counted from the clip start of 10:00:00:00, the first segment covers frames 0 to 3 and the
  // second starts at 6 with 3 frames. The gap of 2 becomes a filler, and the last frame of the
  // clip stays uncovered until completion.
  helper.InsertTCSegmentation(
      {{Timecode(RATE_25, false, 10, 0, 0, 0), 4, 1, 2}, {Timecode(RATE_25, false, 10, 0, 0, 6), 3, 2, 2}});
  UKDPPFramework *ukdpp = new UKDPPFramework(clip->GetHeaderMetadata());
  fill_ukdpp(ukdpp);
  helper.InsertUKDPPFramework(ukdpp);

  // The specification labels, tracks and frameworks are all in place by now. Segment durations can
  // still change until CompleteWrite.
  clip->PrepareWrite();
  kiv_test::WriteAS11Essence(clip.get(), essence);
  // the last segment grows to the end of the clip
  helper.CompleteSegmentation(false);
  EXPECT_EQ(2, helper.GetTotalSegments());
  // The second segment grew from 3 to 4 frames to reach frame 10, so the total is 4 + 4. The
  // filler of 2 frames is not part of it.
  EXPECT_EQ(8, helper.GetTotalSegmentDuration());
  // Comes after the completion of the segmentation so that the final durations reach the file.
  clip->CompleteWrite();
}

}  // namespace

// The parameter is true for the D-10 file and false for OP-1A; the same expectations hold for
// both.
class AS11RoundTripTest : public testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(OP1AAndD10, AS11RoundTripTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "D10" : "OP1A"; });

TEST_P(AS11RoundTripTest, FrameworksAndSegmentationReadBack) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string path = kiv_test::TempPath("as11.mxf");
  write_as11_file(path, GetParam());
  if (HasFatalFailure()) return;

  MXFFileReader reader;
  // Has to precede Open, because the header metadata is parsed there and the AS-11 sets need their
  // definitions and classes by then.
  AS11Info::RegisterExtensions(reader.GetHeaderMetadata());
  ASSERT_EQ(MXFFileReader::MXF_RESULT_SUCCESS, reader.Open(path));
  AS11Info info;
  ASSERT_TRUE(info.Read(reader.GetHeaderMetadata()));

  std::vector<std::string> spec_ids;
  for (const mxfUL &label : info.spec_identifiers) {
    char text[16];
    // Octets 12 and 13 are enough to tell the two labels of AS11_X5_SPEC apart; the writer helper
    // tests compare the remaining octets.
    snprintf(text, sizeof(text), "%02x.%02x", label.octet12, label.octet13);
    spec_ids.push_back(text);
  }
  EXPECT_EQ((std::vector<std::string>{"03.04", "03.0c"}), spec_ids);

  ASSERT_TRUE(info.core);
  // Passed on below as the later shim condition: 0x0101 is above 0x0100, so it comes out true.
  EXPECT_EQ(0x0101, info.GetShimVersion());
  EXPECT_EQ((std::vector<std::string>{"shim_name=UK DPP HD", "shim_version=1.1", "series_title=Series 7",
                                      "programme_title=Programme \xc3\xa9t\xc3\xa9", "episode_title_number=Episode 3",
                                      "audio_track_layout=EBU_R_123_2a", "primary_audio_language=eng",
                                      "closed_captions_present=true", "closed_captions_type=Translation"}),
            report(info.core, AS11_CORE_ITEMS, info.GetShimVersion() > 0x0100));
  ASSERT_TRUE(info.ukdpp);
  // Enumerations appear under their labels here, such as signing value 1 as "No", while positions
  // and durations stay frame counts.
  EXPECT_EQ((std::vector<std::string>{"production_number=PN-1",
                                      "synopsis=A synopsis",
                                      "originator=Originator",
                                      "copyright_year=2026",
                                      "genre=Drama",
                                      "picture_ratio=16/9",
                                      "three_d=false",
                                      "pse_pass=Not_Tested",
                                      "secondary_audio_language=zxx",
                                      "tertiary_audio_language=zxx",
                                      "audio_loudness_standard=EBU_R_128",
                                      "line_up_start=-2",
                                      "ident_clock_start=-1",
                                      "total_number_of_parts=2",
                                      "total_programme_duration=8",
                                      "audio_description_present=false",
                                      "open_captions_present=false",
                                      "signing_present=No",
                                      "completion_date=2026-12-19",
                                      "contact_email=a@b.c",
                                      "contact_telephone_number=+44 1"}),
            report(info.ukdpp, UKDPP_ITEMS, true));
  mxfTimestamp completion = info.ukdpp->GetCompletionDate();
  EXPECT_EQ(10, completion.hour);
  EXPECT_EQ(30, completion.min);

  // every framework item got a dynamic local tag
  for (klvobj::MetadataSet *framework : std::vector<klvobj::MetadataSet *>{info.core, info.ukdpp}) {
    for (MXFMetadataItem *item : framework->getItems()) {
      // InstanceUID has a fixed tag from the MXF standard, below the dynamic range, so it would
      // fail the check.
      if (mxf_equals_key(&item->key, &MXF_ITEM_K(InterchangeObject, InstanceUID))) continue;
      // MXF reserves tags from 0x8000 upwards for dynamic allocation through the primer pack.
      EXPECT_GE(item->tag, 0x8000) << item->tag;
    }
  }

  std::vector<AS11SegmentInfo> segments = info.GetSegments();
  ASSERT_EQ(2u, segments.size());
  EXPECT_EQ(1, segments[0].part_number);
  EXPECT_EQ(0, segments[0].start);
  EXPECT_EQ(4, segments[0].duration);
  EXPECT_EQ(2, segments[1].part_number);
  EXPECT_EQ(2, segments[1].part_total);
  EXPECT_EQ(6, segments[1].start);
  // Written as 3 frames and read back as 4, which shows that the completed duration and not the
  // initial one is in the file.
  EXPECT_EQ(4, segments[1].duration);
  EXPECT_EQ(25, info.segmentation_rate.numerator);
  EXPECT_EQ(1, info.segmentation_rate.denominator);

  // mediainfo shows the same values, each as its own field
  if (kiv_test::HaveRequiredTool("mediainfo")) {
    std::string out;
    ASSERT_EQ(0, kiv_test::RunCommand("mediainfo --Full '" + path + "'", &out));
    // Fields are matched as whole "name: value" lines. Being a set, it merges repeated lines and
    // keeps no order, so a match does not tell which track the field came from.
    std::set<std::string> fields = kiv_test::MediainfoFields(out);
    // The track ids are 5001 for the core framework, 5002 for the segmentation and 5101 for UK
    // DPP. Segment end times are exclusive: 10:00:00:06 plus 4 frames gives 10:00:00:10, the end
    // of the ten frame clip.
    const char *expected[] = {
        "ID: 5001",
        "Format: AS-11 Core",
        "Title: AS_11_Core",
        "Series Title: Series 7",
        "Programme Title: Programme \xc3\xa9t\xc3\xa9",
        "Episode Title Number: Episode 3",
        "Shim Name: UK DPP HD",
        "Shim Version: 1.1",
        "Audio Track Layout: EBU R 123: 2a",
        "Primary Audio Language: eng",
        "Closed Captions Present: Yes",
        "ClosedCaptionType: Translation",
        "ID: 5002",
        "Format: AS-11 Segmentation",
        "Part Total: 2",
        "1: 10:00:00:00 + 00:00:00:04 = 10:00:00:04",
        "2: 10:00:00:06 + 00:00:00:04 = 10:00:00:10",
        "ID: 5101",
        "Format: AS-11 UKDPP",
        "Production Number: PN-1",
        "Synopsis: A synopsis",
        "Originator: Originator",
        "Copyright Year: 2026",
        "Genre: Drama",
        "Picture Ratio: 16:9",
        "3D: No",
        "Audio Loudness Standard: EBU R 128",
        "Line Up Start: 09:59:59:23",
        "Total Number Of Parts: 2",
        "Total Programme Duration: 00:00:00:08",
        "Audio Description Present: No",
        "Open Captions Present: No",
        "Signing Present: No",
        "Contact Email: a@b.c",
        "Contact Telephone Number: +44 1",
    };
    // Each field is checked on its own so that one run lists every absent field, along with the
    // full mediainfo output for comparison.
    for (const char *field : expected) EXPECT_TRUE(fields.count(field)) << field << "\n" << out;
  }
}
