/*
 * Writes small sound-only MXF files with different descriptive metadata and checks how kivdump
 * reports it. write_file() builds a clip for one Metadata value, RunKivdump() runs the program on
 * it, and section() cuts the wanted part out of the report for an exact comparison. The numbers
 * set in write_file() come back as names, timecodes and durations in the expected texts, so the
 * two have to be changed together. A second test checks the table of audio track layout names
 * directly, without a file.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/File.h"
#include "src/apps/ZurInfoWriter.h"
#include "src/as10/AS10DMS.h"
#include "src/as10/AS10WriterHelper.h"
#include "src/as11/AS11DMS.h"
#include "src/as11/AS11WriterHelper.h"
#include "src/as11/UKDPPDMS.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "test/support/apps/kivdump_run.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;
using kiv_test::ProgramResult;
using kiv_test::RunKivdump;

namespace {

// At 48 kHz this rate gives 1920 samples a frame, the factor used when the sound is written.
const mxfRational RATE_25 = {25, 1};

// The report lines from the first one starting with the text to the end of the "clip" section.
string section(const string &report, const string &start) {
  // The leading newline ties the match to the start of a line, so the caller has to pass the
  // indentation as well.
  size_t pos = report.find("\n" + start);
  // Returning the report with a marker makes the failing comparison print what the program really
  // wrote.
  if (pos == string::npos) return "<missing>\n" + report;
  size_t end = report.find("\n", pos + 1);
  // The section ends at the next line indented as little as the first one.
  size_t indent = start.find_first_not_of(' ');
  while (end != string::npos && end + 1 < report.size()) {
    // Counts the spaces of the line after end. For "  AS11:" with indent 2, "    Core:" has 4 and
    // is kept, while a line with 2 or fewer ends the section. An empty line counts as 0 and ends
    // it too.
    size_t line_indent = report.find_first_not_of(' ', end + 1) - (end + 1);
    if (line_indent <= indent) break;
    end = report.find("\n", end + 1);
  }
  // Starts behind the newline that was matched and includes the section's last newline: with pos 0
  // and end 10 it returns characters 1 to 10.
  return report.substr(pos + 1, (end == string::npos ? report.size() : end) - pos);
}

// FULL_AS11 adds a specification, shim version, caption type, PSE result and segments; SPARSE_AS11
// leaves these out and takes a layout value that has no name. NONE writes the same sound without
// descriptive metadata.
enum Metadata { FULL_AS11, SPARSE_AS11, AS10, NONE };

// A sound-only OP-1A clip of 175 frames from 10:00:00:00 with the metadata.
void write_file(const string &path, Metadata metadata) {
  unique_ptr<ClipWriter> clip(
      ClipWriter::OpenNewOP1AClip(OP1A_DEFAULT_FLAVOUR | OP1A_AS11_FLAVOUR, klvobj::File::openNew(path), RATE_25));
  // Positions in the report count from here, so frame 25 appears as 10:00:01:00.
  clip->SetStartTimecode(Timecode(RATE_25, false, 10, 0, 0, 0));
  ClipWriterTrack *sound = clip->CreateTrack(WAVE_PCM);
  sound->SetChannelCount(1);
  sound->SetQuantizationBits(16);
  // The frameworks below are constructed on the clip's header metadata, so this comes before them.
  clip->PrepareHeaderMetadata();

  // Declared outside the branches because the AS-11 helper is needed again after the samples.
  // Coming after clip, the helpers are destroyed before the clip they were given.
  unique_ptr<AS11WriterHelper> as11;
  unique_ptr<AS10WriterHelper> as10;
  if (metadata == FULL_AS11 || metadata == SPARSE_AS11) {
    as11.reset(new AS11WriterHelper(clip.get()));
    AS11CoreFramework *core = new AS11CoreFramework(clip->GetHeaderMetadata());
    core->SetSeriesTitle("Series");
    core->SetProgrammeTitle("Programme");
    core->SetEpisodeTitleNumber("3");
    core->SetShimName("UK DPP HD");
    core->SetPrimaryAudioLanguage("eng");
    core->SetClosedCaptionsPresent(metadata == FULL_AS11);
    UKDPPFramework *ukdpp = new UKDPPFramework(clip->GetHeaderMetadata());
    ukdpp->SetProductionNumber("PN-1");
    ukdpp->SetSynopsis("Synopsis");
    ukdpp->SetOriginator("Originator");
    ukdpp->SetCopyrightYear(2026);
    ukdpp->Set3D(false);
    ukdpp->SetSecondaryAudioLanguage("zxx");
    ukdpp->SetTertiaryAudioLanguage("zxx");
    ukdpp->SetAudioLoudnessStandard(1);
    // A frame offset from the start of the clip: 25 frames are one second, reported as
    // 10:00:01:00, and the 50 below as 10:00:02:00.
    ukdpp->SetLineUpStart(25);
    ukdpp->SetIdentClockStart(50);
    ukdpp->SetTotalNumberOfParts(2);
    // A length and not a position, so the start timecode is not added: 150 / 25 gives 00:00:06:00.
    ukdpp->SetTotalProgrammeDuration(150);
    ukdpp->SetAudioDescriptionPresent(false);
    ukdpp->SetOpenCaptionsPresent(false);
    ukdpp->SetSigningPresent(2);
    // The report prints the date alone; the 10:30 does not appear in it.
    ukdpp->SetCompletionDate({2026, 12, 19, 10, 30, 0, 0});
    ukdpp->SetContactEmail("a@b.c");
    ukdpp->SetContactTelephoneNumber("+44 1");
    if (metadata == FULL_AS11) {
      as11->SetSpecificationId(AS11_X5_SPEC);
      // One byte for each side of the dot: 0x0101 is reported as 1.1.
      core->SetShimVersion(0x0101);
      core->SetAudioTrackLayout(26);
      core->SetClosedCaptionsType(1);
      ukdpp->SetPSEPass(2);
      as11->InsertAS11CoreFramework(core);
      as11->InsertUKDPPFramework(ukdpp);
      // Start, duration, part number and part total. The second part starts at frame 125, reported
      // as 10:00:05:00, and ends at 175, the clip's length. Frames 100 to 124 belong to no part
      // and get no segment in the report.
      as11->InsertPosSegmentation({{0, 100, 1, 2}, {125, 50, 2, 2}});
    } else {
      // A value without a row in the layout table, to see how the report shows an unknown one.
      core->SetAudioTrackLayout(200);
      as11->InsertAS11CoreFramework(core);
      as11->InsertUKDPPFramework(ukdpp);
    }
  } else if (metadata == AS10) {
    as10.reset(new AS10WriterHelper(clip.get()));
    AS10CoreFramework *core = new AS10CoreFramework(clip->GetHeaderMetadata());
    core->SetShimName("HIGH_HD_2014");
    core->SetOrganizationName("Org");
    core->SetPersonName("Person");
    core->SetSpanningNumber(2);
    // 250 frames are reported as 10 seconds although the clip lasts 7; the value is shown as it
    // was set.
    core->SetCumulativeDuration(250);
    as10->InsertAS10CoreFramework(core);
  }

  // Comes after the frameworks are inserted and before the first sample is written.
  clip->PrepareWrite();
  // 175 frames of 1920 samples of 2 bytes, 672000 bytes in one buffer. The last argument of the
  // write counts samples instead, 336000.
  vector<unsigned char> silence(175 * 1920 * 2, 0);
  clip->WriteSamples(0, silence.data(), (uint32_t)silence.size(), 175 * 1920);
  // Runs between the last sample and CompleteWrite, and just for the file that was given segments.
  if (as11 && metadata == FULL_AS11) as11->CompleteSegmentation(true);
  clip->CompleteWrite();
}

}  // namespace

TEST(KivdumpDMReport, AS11AndAS10Sections) {
  string dir = kiv_test::TempDir();
  write_file(dir + "/full.mxf", FULL_AS11);
  write_file(dir + "/sparse.mxf", SPARSE_AS11);
  write_file(dir + "/as10.mxf", AS10);
  write_file(dir + "/none.mxf", NONE);

  // Asking for both schemes in one run shows the found section and the warning for the absent one
  // side by side.
  ProgramResult full = RunKivdump({"--as11", "--as10", "full.mxf"}, dir);
  ASSERT_EQ(full.exit_code, 0) << full.err;
  // Comparing the whole section also proves that no further line is in it. Names are padded to a
  // common width within each set, so a longer name there would shift the other lines.
  EXPECT_EQ(section(full.out, "  AS11:"),
            "  AS11:\n"
            "    SpecIdentifiers:\n"
            "      spec_identifier : urn:smpte:ul:060e2b34.04010101.0d010801.03040000\n"
            "      spec_identifier : urn:smpte:ul:060e2b34.04010101.0d010801.030c0000\n"
            "    Core:\n"
            "      shim_name               : UK DPP HD\n"
            "      shim_version            : 1.1\n"
            "      series_title            : Series\n"
            "      programme_title         : Programme\n"
            "      episode_title_number    : 3\n"
            "      audio_track_layout      : EBU_R_123_2a (value='26')\n"
            "      primary_audio_language  : eng\n"
            "      closed_captions_present : true\n"
            "      closed_captions_type    : Translation (value='1')\n"
            "    UKDPP:\n"
            "      production_number         : PN-1\n"
            "      synopsis                  : Synopsis\n"
            "      originator                : Originator\n"
            "      copyright_year            : 2026\n"
            "      three_d                   : false\n"
            "      pse_pass                  : Not_Tested (value='2')\n"
            "      secondary_audio_language  : zxx\n"
            "      tertiary_audio_language   : zxx\n"
            "      audio_loudness_standard   : EBU_R_128 (value='1')\n"
            "      line_up_start             : 10:00:01:00\n"
            "      ident_clock_start         : 10:00:02:00\n"
            "      total_number_of_parts     : 2\n"
            "      total_programme_duration  : 00:00:06:00 (count='150')\n"
            "      audio_description_present : false\n"
            "      open_captions_present     : false\n"
            "      signing_present           : Signer_Only (value='2')\n"
            "      completion_date           : 2026-12-19\n"
            "      contact_email             : a@b.c\n"
            "      contact_telephone_number  : +44 1\n"
            "    Segmentation: (2)\n"
            "      Segment #0:\n"
            "        part_number : 1\n"
            "        part_total  : 2\n"
            "        som         : 10:00:00:00\n"
            "        duration    : 00:00:04:00 (count='100')\n"
            "      Segment #1:\n"
            "        part_number : 2\n"
            "        part_total  : 2\n"
            "        som         : 10:00:05:00\n"
            "        duration    : 00:00:02:00 (count='50')\n");
  // No AS-10 metadata in an AS-11 file: only the warning.
  EXPECT_EQ(full.out.find("  AS10:"), string::npos);
  // Absent metadata is a warning and no failure: the exit code was 0.
  EXPECT_NE(full.out.find("  warning : No AS-10 info present in file\n"), string::npos);

  // No shim version (1.0): neither "shim_version" nor the absent "pse_pass"; a layout outside the
  // table is the empty text with its value.
  ProgramResult sparse = RunKivdump({"--as11", "sparse.mxf"}, dir);
  ASSERT_EQ(sparse.exit_code, 0) << sparse.err;
  string sparse_section = section(sparse.out, "  AS11:");
  // Cuts just before the series title, which shows in one comparison that neither the
  // specification identifiers nor a shim version come earlier.
  EXPECT_EQ(sparse_section.substr(0, sparse_section.find("      series_title")),
            "  AS11:\n"
            "    Core:\n"
            "      shim_name               : UK DPP HD\n");
  // The empty name leaves two spaces between the colon and the bracket.
  EXPECT_NE(sparse_section.find("      audio_track_layout      :  (value='200')\n"), string::npos) << sparse_section;
  EXPECT_EQ(sparse_section.find("pse_pass"), string::npos) << sparse_section;
  EXPECT_EQ(sparse_section.find("Segmentation"), string::npos) << sparse_section;

  ProgramResult as10 = RunKivdump({"--as10", "as10.mxf"}, dir);
  ASSERT_EQ(as10.exit_code, 0) << as10.err;
  // Names here are padded to 15 characters, the length of spanning_number; a longer one such as
  // organization_name pushes its colon to the right.
  EXPECT_EQ(section(as10.out, "  AS10:"),
            "  AS10:\n"
            "    Core:\n"
            "      shim_name       : HIGH_HD_2014\n"
            "      person_name     : Person\n"
            "      organization_name : Org\n"
            "      spanning_number : 2\n"
            "      cumulative_duration : 00:00:10:00 (count='250')\n");

  ProgramResult none = RunKivdump({"--as11", "--as10", "none.mxf"}, dir);
  ASSERT_EQ(none.exit_code, 0) << none.err;
  EXPECT_EQ(none.out.find("  AS11:"), string::npos);
  EXPECT_EQ(none.out.find("  AS10:"), string::npos);
  // The count of 2 proves that nothing else was logged, and the AS-11 warning comes first.
  EXPECT_NE(none.out.find("LogMessages: (2)\n  warning : No AS-11 info present in file\n"
                          "  warning : No AS-10 info present in file\n"),
            string::npos)
      << none.out;

  // The XML form carries the same section.
  ProgramResult xml = RunKivdump({"--as11", "--info-format", "xml", "full.mxf"}, dir);
  ASSERT_EQ(xml.exit_code, 0) << xml.err;
  EXPECT_NE(xml.out.find("    <as11>\n      <spec_identifiers>\n"), string::npos) << xml.out;
  // What the text form puts in words, "(2)" and "#0", becomes the attributes size and index here.
  EXPECT_NE(xml.out.find("      <segmentation size=\"2\">\n        <segment index=\"0\">\n"), string::npos);
  EXPECT_NE(xml.out.find("<audio_track_layout value=\"26\">EBU_R_123_2a</audio_track_layout>"), string::npos);
}

TEST(KivdumpDMReport, AudioTrackLayoutNames) {
  struct Case {
    int value;
    const char *name;
  } cases[] = {{0, "EBU_R_48_1a"},
               {25, "EBU_R_48_11c"},
               {26, "EBU_R_123_2a"},
               {40, "EBU_R_123_12b"},
               {52, "EBU_R_123_16f"},
               {255, "Undefined"},
               {53, ""},
               {200, ""}};
  // The empty third argument is what comes back for a value without a row, such as 53, the first
  // one after the run that ends at 52. The value 255 has a row of its own.
  for (const Case &c : cases) EXPECT_EQ(info_enum_name(AUDIO_TRACK_LAYOUT_EINFO, c.value, ""), c.name) << c.value;
  // The table ends with a row whose name is null, so the loop needs no size. The 54 fits one row
  // for each value from 0 to 52 and one for 255; a row added or dropped shows here even if no case
  // above names it.
  size_t rows = 0;
  while (AUDIO_TRACK_LAYOUT_EINFO[rows].name) rows++;
  EXPECT_EQ(rows, 54u);
}
