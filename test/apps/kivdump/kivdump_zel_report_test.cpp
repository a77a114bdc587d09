// kivdump on a hand-made archive file: the "kesta_archive" section with its catalogue records and
// events, the event timecodes taken from the frames read or read back afterwards, and the check
// for the archive's known issue.
#include <expat.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/common/MXFCoding.h"
#include "src/common/Timecode.h"
#include "test/support/apps/kivdump_run.h"
#include "test/support/apps/report_header_support.h"
#include "test/support/mxf_reader/archive_header_support.h"
#include "test/support/mxf_reader/partition_file_support.h"
#include "test/support/test_util.h"

using namespace std;
using kiv_test::ProgramResult;

namespace {

const int64_t FRAMES = 6;
const mxfKey SS1_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x14, 0x02, 0x01, 0x00};
const uint32_t PICTURE_SIZE = 40;
// The system scheme 1 element (a 24-byte timecode array item) and the picture element.
const uint32_t EDIT_UNIT_SIZE = (20 + 4 + 24) + (20 + PICTURE_SIZE);

// Frame f carries VITC 10:00:00:f and LTC 09:00:00:f.
kiv::Timecode vitc(int64_t f) { return kiv::Timecode(25, false, 10 * 3600 * 25 + f); }
kiv::Timecode ltc(int64_t f) { return kiv::Timecode(25, false, 9 * 3600 * 25 + f); }

// An archive file of six 25 Hz frames, each content package a system scheme 1 element with the
// frame's VITC and LTC and a picture element, indexed by a constant-size segment; the source
// record on a tape package, the LTO record and one event of each kind on the file package. With
// the known issue an empty descriptive metadata sequence is added; without the archive label the
// frames' timecode arrays are not the archive's kind.
void write_archive_file(const string &path, bool with_issue, bool archive_label = true) {
  kiv_test::ArchiveHeader header(true);
  kiv_test::HeaderBuilder &builder = header.builder();
  kiv_test::PictureHeader(&builder, FRAMES);
  header.SetCounts(1, 1, 1, 1);
  header.AddLocator("tape_0042.dv");
  klvobj::DMFramework *lto = header.Lorcat("LTO title", "LTO9");
  lto->setInt64Item(&MXF_ITEM_K(ZEL_LorcatFramework, ZEL_Duration), 3725);
  header.AddDMTrack(builder.source(), {header.Segment(0, lto)});
  header.AddTapeSource("Source title");
  header.AddEvents(MXF_SET_K(ZEL_VTRReplayErrorFramework), {{1, 0x21}});
  klvobj::DMFramework *pse = header.Framework(MXF_SET_K(ZEL_PSEAnalysisFramework));
  pse->setInt16Item(&MXF_ITEM_K(ZEL_PSEAnalysisFramework, ZEL_RedFlash), 0);
  pse->setInt16Item(&MXF_ITEM_K(ZEL_PSEAnalysisFramework, ZEL_SpatialPattern), 500);
  pse->setInt16Item(&MXF_ITEM_K(ZEL_PSEAnalysisFramework, ZEL_LuminanceFlash), -3);
  pse->setBooleanItem(&MXF_ITEM_K(ZEL_PSEAnalysisFramework, ZEL_ExtendedFailure), false);
  header.AddDMTrack(builder.source(), {header.Segment(2, pse)});
  header.AddEvents(MXF_SET_K(ZEL_TimecodeBreakFramework), {{4, 3}});
  header.AddEvents(MXF_SET_K(ZEL_DigiBetaDropoutFramework), {{5, -12}});
  if (with_issue) header.AddDMTrack(builder.source(), {});
  if (!archive_label) builder.preface()->setDMSchemes({});
  kiv_test::AddReportItems(&builder);

  unique_ptr<klvobj::File> file = kiv_test::StartPartitionFile(path, &builder);
  kiv_test::WritePartitionPack(file.get(), &g_ClosedComplete_Body_pp_key, 1, 0);
  for (int64_t f = 0; f < FRAMES; f++) {
    uint8_t item[28] = {0x01, 0x02, 0x00, 0x18, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x08};
    kiv::encode_smpte_timecode(vitc(f), false, &item[12], 8);
    kiv::encode_smpte_timecode(ltc(f), false, &item[20], 8);
    file->writeFixedKL(&SS1_KEY, 4, sizeof(item));
    file->write(item, sizeof(item));
    file->writeFixedKL(&kiv_test::TEST_PICTURE_KEY, 4, PICTURE_SIZE);
    vector<uint8_t> picture(PICTURE_SIZE, (uint8_t)f);
    file->write(picture.data(), PICTURE_SIZE);
  }
  klvobj::Partition *footer = kiv_test::WritePartitionPack(file.get(), &g_ClosedComplete_Footer_pp_key, 0, 2);
  kiv_test::WriteCBESegment(file.get(), footer, EDIT_UNIT_SIZE, FRAMES);
  kiv_test::FinishPartitionFile(file.get());
}

// The archive section of a text report, to the end of the clip section.
string archive_section(const string &report) {
  size_t pos = report.find("\n  KestaArchive:\n");
  if (pos == string::npos) return "<missing>\n" + report;
  size_t end = report.find("\n", report.find("\n", pos + 1) + 1);
  while (end != string::npos && report.compare(end + 1, 3, "   ") == 0) end = report.find("\n", end + 1);
  return report.substr(pos + 1, (end == string::npos ? report.size() : end + 1) - pos - 1);
}

// The event lines of the section, with or without the timecodes of their frames.
string archive_events(bool known) {
  string text;
  auto event_tcs = [&](int64_t f, size_t column) -> string {
    if (!known) return "";
    string pad(column - 4, ' ');
    string pad_ltc(column - 3, ' ');
    return "          vitc" + pad + " : " + kiv::get_timecode_string(vitc(f)) + "\n" + "          ltc" + pad_ltc +
           " : " + kiv::get_timecode_string(ltc(f)) + "\n";
  };
  text +=
      "      DigibetaDropouts: (1)\n"
      "        DigibetaDropout #0:\n"
      "          position : 00:00:00:05 (count='5')\n" +
      event_tcs(5, 8) +
      "          strength : -12\n"
      "      PSEFailures: (1)\n"
      "        PSEFailure #0:\n"
      "          position         : 00:00:00:02 (count='2')\n" +
      event_tcs(2, 16) +
      "          spatial_pattern  : 0.500000\n"
      "      TimecodeBreaks: (2)\n"
      "        TimecodeBreak #0:\n"
      "          position : 00:00:00:04 (count='4')\n" +
      event_tcs(4, 8) +
      "          type     : VITC\n"
      "        TimecodeBreak #1:\n"
      "          position : 00:00:00:04 (count='4')\n" +
      event_tcs(4, 8) +
      "          type     : LTC\n"
      "      VTRErrors: (1)\n"
      "        VTRError #0:\n"
      "          position     : 00:00:00:01 (count='1')\n" +
      event_tcs(1, 12) +
      "          error_code   : 0x21\n"
      "          video_status : Almost_Good (value='1')\n"
      "          audio_status : State_Cannot_Be_Determined (value='2')\n";
  return text;
}

const char *const ARCHIVE_HEAD =
    "  KestaArchive:\n"
    "    original_filename : tape_0042.dv\n"
    "    EventCounts:\n"
    "      vtr_errors        : 1\n"
    "      pse_failures      : 1\n"
    "      digibeta_dropouts : 1\n"
    "      timecode_breaks   : 1\n"
    "    SourceLorcat:\n"
    "      programme_title   : Source title\n"
    "      transmission_date : 1999-12-31\n"
    "      duration          : 25:00:00:00 (count='90000', rate='1')\n"
    "      spoolNumber       : SPOOL1\n"
    "      item_number       : 4\n"
    "    LTOLorcat:\n"
    "      programme_title   : LTO title\n"
    "      transmission_date : 1999-12-31\n"
    "      duration          : 01:02:05:00 (count='3725', rate='1')\n"
    "      spoolNumber       : LTO9\n"
    "      item_number       : 4\n";

}  // namespace

// The events take their timecodes from the frames the run reads and, for those it did not read,
// from frames read back after the run's own reading. A piped input can only be read on, so after
// the run has read it to the end nothing can be read back.
TEST(KivdumpZELReport, EventTimecodesFromTheFramesRead) {
  string dir = kiv_test::TempDir();
  write_archive_file(dir + "/archive.mxf", false);
  write_archive_file(dir + "/unlabelled.mxf", false, false);
  struct Case {
    string args;
    string input;
    bool piped;
    bool known;
    string warning;
  } cases[] = {
      // no read loop: every event is read back
      {"--zel-events dptv", "archive.mxf", false, true, ""},
      // the read loop gives frames 1 and 2; the events after them are read back beyond the limits
      {"--zel-events dptv --read-ess --start 1 --dur 2", "archive.mxf", false, true, ""},
      {"--zel-events dptv --read-ess", "archive.mxf", true, true, ""},
      {"--zel-events dptv --disable-tracks 0", "archive.mxf", false, false,
       "No supported tracks to allow event timecodes to be filled in"},
      {"--zel-events dptv --no-zel-events-tc --read-ess", "archive.mxf", false, false, ""},
      // timecode arrays of another kind give the events nothing, in the loop or read back
      {"--zel-events dptv --read-ess", "unlabelled.mxf", false, false,
       "System Scheme 1 timecode array metadata not present in frame"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args + " " + c.input + (c.piped ? " (piped)" : ""));
    string output;
    int status =
        kiv_test::RunCommand(string("cd '") + dir + "' && " + (c.piped ? "cat " + c.input + " | " : "") + KIVDUMP_PATH +
                                 " " + c.args + " " + (c.piped ? "-" : c.input) + " 2>/dev/null",
                             &output);
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(archive_section(output), ARCHIVE_HEAD + string("    Events:\n") + archive_events(c.known));
    EXPECT_EQ(output.find(c.warning.empty() ? "Failed to read" : c.warning) != string::npos, !c.warning.empty())
        << output;
  }

  // Without events asked for the section ends with the records.
  ProgramResult result = kiv_test::RunKivdump({"--zel", "archive.mxf"}, dir);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(archive_section(result.out), ARCHIVE_HEAD);

  // The XML form spells the section names in snake case, but the spool number as it stands.
  ProgramResult xml = kiv_test::RunKivdump({"--info-format", "xml", "--zel-events", "v", "archive.mxf"}, dir);
  ASSERT_EQ(xml.exit_code, 0) << xml.err;
  XML_Parser parser = XML_ParserCreate(nullptr);
  EXPECT_EQ(XML_Parse(parser, xml.out.data(), (int)xml.out.size(), 1), XML_STATUS_OK) << xml.out;
  XML_ParserFree(parser);
  for (const char *part : {"\n    <kesta_archive>\n      <original_filename>tape_0042.dv</original_filename>\n",
                           "\n      <lto_lorcat>\n        <programme_title>LTO title</programme_title>\n",
                           "<duration count=\"3725\" rate=\"1\">01:02:05:00</duration>\n"
                           "        <spoolNumber>LTO9</spoolNumber>\n",
                           "<vtr_errors size=\"1\">\n          <vtr_error index=\"0\">\n"
                           "            <position count=\"1\">00:00:00:01</position>\n"
                           "            <vitc>10:00:00:01</vitc>\n"})
    EXPECT_NE(xml.out.find(part), string::npos) << part << "\n" << xml.out;
}

// The check sets the exit code; its result is in the report's checks when a report is asked for.
TEST(KivdumpZELReport, CheckIssues) {
  string dir = kiv_test::TempDir();
  write_archive_file(dir + "/good.mxf", false);
  write_archive_file(dir + "/issue.mxf", true);
  struct Case {
    vector<string> args;
    int exit_code;
    string out;
    string err;
  } cases[] = {
      {{"--check-zel-issues", "good.mxf"}, 0, "", ""},
      {{"--check-zel-issues", "issue.mxf"}, 1, "", "ERROR: ZEL file has issues\n"},
      {{"-i", "--check-zel-issues", "good.mxf"}, 0, "Checks\n  no_zel_issues   : true\n", ""},
      {{"-i", "--check-zel-issues", "issue.mxf"},
       1,
       "Checks\n  no_zel_issues   : false\n",
       "ERROR: ZEL file has issues\n"},
      // over several inputs there is no check at all
      {{"-i", "--check-zel-issues", "issue.mxf", "good.mxf"}, 0, "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[c.args.size() - 2] + " " + c.args.back());
    ProgramResult result = kiv_test::RunKivdump(c.args, dir);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    if (c.out.empty())
      EXPECT_EQ(result.out.find("no_zel_issues"), string::npos) << result.out;
    else
      EXPECT_NE(result.out.find(c.out), string::npos) << result.out;
    if (c.err.empty())
      EXPECT_EQ(result.err.find("ZEL file has issues"), string::npos) << result.err;
    else
      EXPECT_NE(result.err.find(c.err), string::npos) << result.err;
  }
}
