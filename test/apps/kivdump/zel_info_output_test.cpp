/*
 * Checks the archive section of the report: its text for a filled-in record, the names of the
 * video status codes and the matching of timecodes to events. fill_info puts the metadata in place
 * directly and leaves the event timecodes unknown. AddEventTimecodes then fills them in frame by
 * frame, in rising order, and WriteInfo prints the result. One test instead runs kivdump on a file
 * from ffmpeg that has no such metadata.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "apps/kivdump/ZELInfoOutput.h"
#include "src/common/KIVException.h"
#include "test/support/apps/kivdump_run.h"
#include "test/support/apps/text_report.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;
using kiv_test::TextReport;

namespace {

template <class T>
T *events(size_t count) {
  // calloc gives zeroed memory and runs no constructor, so T has to be a plain struct. The memory
  // pairs with free, not with delete.
  return (T *)calloc(count, sizeof(T));
}

// Archive metadata as the reader gives it: a source and an LTO record and one event of each kind
// but two timecode breaks.
void fill_info(ZELInfoOutput *output) {
  MXFZELInfo &info = output->info;
  info.original_filename = "tape.mxf";
  info.vtr_error_count = 1;
  info.pse_failure_count = 1;
  info.digibeta_dropout_count = 1;
  // The expected text counts 2 breaks but lists 3, because a break of both types prints as two
  // entries.
  info.timecode_break_count = 2;
  info.source_lorcat_data = new LorcatData();
  strcpy(info.source_lorcat_data->format, "D3");
  strcpy(info.source_lorcat_data->spoolNo, "SP1");
  info.source_lorcat_data->txDate = {1990, 5, 6, 0, 0, 0, 0};
  // At rate 1 this is 3600 + 120 + 5 seconds, printed as 01:02:05:00.
  info.source_lorcat_data->duration = 3725;
  info.source_lorcat_data->itemNo = 7;
  info.lto_lorcat_data = new LorcatData();
  // The one field set in this record. The LTO section is expected to show just this line, so a
  // zero item number is still printed while the untouched fields are left out.
  info.lto_lorcat_data->itemNo = 0;

  info.digibeta_dropouts = events<DigiBetaDropout>(1);
  info.digibeta_dropouts_size = 1;
  info.digibeta_dropouts[0] = {3, -12};
  info.pse_failures = events<PSEFailure>(1);
  info.pse_failures_size = 1;
  // 500 prints as 0.500000 and the final 1 as extended_failure true; the 0 and the -3 give no line
  // in the expected text.
  info.pse_failures[0] = {5, 0, 500, -3, 1};
  info.timecode_breaks = events<TimecodeBreak>(2);
  info.timecode_breaks_size = 2;
  // The second value is a set of bits: 3 prints as a VITC entry and an LTC entry at the same
  // position, 2 as an LTC entry alone.
  info.timecode_breaks[0] = {5, 3};
  info.timecode_breaks[1] = {9, 2};
  info.vtr_errors = events<VTRErrorAtPos>(1);
  info.vtr_errors_size = 1;
  info.vtr_errors[0] = {9, 0xa9};  // bits 3 and 7 play no part: video 1, audio 2

  output->have_info = true;
  const ZELTimecodeInfo unknown = {{INVALID_TIMECODE_HOUR, 0, 0, 0, false}, {INVALID_TIMECODE_HOUR, 0, 0, 0, false}};
  // Each kind needs one timecode slot per event, in step with the array sizes above. The invalid
  // hour marks a slot as unknown until a frame at the event's position is passed.
  output->event_timecodes[ZELInfoOutput::PSE_TCS].assign(1, unknown);
  output->event_timecodes[ZELInfoOutput::VTR_TCS].assign(1, unknown);
  output->event_timecodes[ZELInfoOutput::DROPOUT_TCS].assign(1, unknown);
  output->event_timecodes[ZELInfoOutput::TC_BREAK_TCS].assign(2, unknown);
}

}  // namespace

TEST(ZELInfoOutput, ArchiveSectionWithEvents) {
  ZELInfoOutput output;
  fill_info(&output);
  // Frame 5 carries the PSE failure and the first break; the dropout at 3 was never passed and
  // frame 9 follows, so the dropout stays without timecodes.
  output.AddEventTimecodes(5, Timecode(25, false, 18000 + 5), Timecode(30, true, 36000));
  // Frame 9 meets the second break and the VTR error, so both take these timecodes.
  output.AddEventTimecodes(9, Timecode(25, false, 18009), Timecode(25, false, 18009));

  // The same rate as the clip's, so positions print with a count alone, whereas the duration at
  // rate 1 prints its rate too.
  output.event_edit_rate = {25, 1};
  TextReport report;
  report->SetClipEditRate({25, 1});
  output.WriteInfo(report.Get(), true);
  // Frame 5 has VITC count 18005, which is 720 seconds of 25 frames plus 5, so 00:12:00:05. Its
  // LTC is drop-frame: 36000 is two ten-minute blocks of 17982 frames plus 36, so 00:20:01;06. The
  // dropout prints no vitc or ltc line, as its slot is still unknown.
  EXPECT_EQ(report.Text(),
            "KestaArchive\n"
            "  original_filename : tape.mxf\n"
            "  EventCounts:\n"
            "    vtr_errors        : 1\n"
            "    pse_failures      : 1\n"
            "    digibeta_dropouts : 1\n"
            "    timecode_breaks   : 2\n"
            "  SourceLorcat:\n"
            "    format            : D3\n"
            "    transmission_date : 1990-05-06\n"
            "    duration          : 01:02:05:00 (count='3725', rate='1')\n"
            "    spoolNumber       : SP1\n"
            "    item_number       : 7\n"
            "  LTOLorcat:\n"
            "    item_number       : 0\n"
            "  Events:\n"
            "    DigibetaDropouts: (1)\n"
            "      DigibetaDropout #0:\n"
            "        position : 00:00:00:03 (count='3')\n"
            "        strength : -12\n"
            "    PSEFailures: (1)\n"
            "      PSEFailure #0:\n"
            "        position         : 00:00:00:05 (count='5')\n"
            "        vitc             : 00:12:00:05\n"
            "        ltc              : 00:20:01;06\n"
            "        spatial_pattern  : 0.500000\n"
            "        extended_failure : true\n"
            "    TimecodeBreaks: (3)\n"
            "      TimecodeBreak #0:\n"
            "        position : 00:00:00:05 (count='5')\n"
            "        vitc     : 00:12:00:05\n"
            "        ltc      : 00:20:01;06\n"
            "        type     : VITC\n"
            "      TimecodeBreak #1:\n"
            "        position : 00:00:00:05 (count='5')\n"
            "        vitc     : 00:12:00:05\n"
            "        ltc      : 00:20:01;06\n"
            "        type     : LTC\n"
            "      TimecodeBreak #2:\n"
            "        position : 00:00:00:09 (count='9')\n"
            "        vitc     : 00:12:00:09\n"
            "        ltc      : 00:12:00:09\n"
            "        type     : LTC\n"
            "    VTRErrors: (1)\n"
            "      VTRError #0:\n"
            "        position     : 00:00:00:09 (count='9')\n"
            "        vitc         : 00:12:00:09\n"
            "        ltc          : 00:12:00:09\n"
            "        error_code   : 0xa9\n"
            "        video_status : Almost_Good (value='1')\n"
            "        audio_status : State_Cannot_Be_Determined (value='2')\n");
}

TEST(ZELInfoOutput, StatusTableAndUnknownTimecode) {
  ArchiveTimecode unknown = {INVALID_TIMECODE_HOUR, 0, 0, 0, false};
  // An unknown timecode has no text form, so a caller has to test the hour before asking for the
  // string.
  EXPECT_THROW(get_archive_tc_string(unknown), KIVException);
  ZELInfoOutput output;
  fill_info(&output);
  for (uint8_t code : {0x05, 0x06, 0x07, 0x04, 0x03}) {
    output.info.vtr_errors[0].errorCode = code;
    // A fresh report each round, so the search below cannot match the text of an earlier code.
    TextReport report;
    output.WriteInfo(report.Get(), true);
    // The bits above the lowest three are zero in these codes, so the printed value equals the
    // code. 5, 6 and 7 share the name Good.
    const char *expected = code == 0x04 ? "No_Good" : code == 0x03 ? "State_Unclear" : "Good";
    EXPECT_NE(report.Text().find(string("video_status : ") + expected + " (value='" + to_string(code) + "')"),
              string::npos)
        << report.Text();
  }
  // Without events asked for there is no events section.
  TextReport report;
  output.WriteInfo(report.Get(), false);
  // The heading EventCounts does not contain the word Events, so it cannot upset this search.
  EXPECT_EQ(report.Text().find("Events"), string::npos);
}

// A file without archive metadata gets no section, only the warning.
TEST(ZELInfoOutput, NoArchiveMetadata) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::TempDir();
  string output;
  ASSERT_EQ(kiv_test::RunCommand("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                                 "testsrc=size=320x240:rate=25 -t 0.2 -c:v mpeg2video -f mxf '" +
                                     dir + "/in.mxf'",
                                 &output),
            0)
      << output;
  kiv_test::ProgramResult result = kiv_test::RunKivdump({"--zel", "in.mxf"}, dir);
  // Missing metadata is not an error: the program still exits with 0 and puts the warning on
  // standard output.
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out.find("KestaArchive"), string::npos);
  EXPECT_NE(result.out.find("  warning : No ZEL info present in file\n"), string::npos) << result.out;
}

// Frames of the read give the events at their positions in order: two events at one position
// both take that frame's timecodes, and an event whose frame was never passed holds back the
// later events of its kind.
TEST(ZELInfoOutput, EventTimecodesInPositionOrder) {
  // One row is a set of event positions, the frames passed in order, and whether each event ends
  // up with timecodes. In the third row the read starts at frame 3, so event 1 is not met, and
  // event 3 stays unknown although its own frame is passed.
  struct Case {
    vector<int64_t> events;
    vector<int64_t> frames;
    vector<bool> known;
  } cases[] = {
      {{2, 2, 5}, {0, 1, 2, 3}, {true, true, false}},
      {{2, 2, 5}, {2, 5}, {true, true, true}},
      {{1, 3}, {3, 4}, {false, false}},
      {{1, 3}, {1, 2, 3}, {true, true}},
  };
  for (const Case &c : cases) {
    ZELInfoOutput output;
    output.info.vtr_errors = events<VTRErrorAtPos>(c.events.size());
    output.info.vtr_errors_size = c.events.size();
    for (size_t i = 0; i < c.events.size(); i++) output.info.vtr_errors[i] = {c.events[i], 0};
    output.event_timecodes[ZELInfoOutput::VTR_TCS].assign(
        c.events.size(), {{INVALID_TIMECODE_HOUR, 0, 0, 0, false}, {INVALID_TIMECODE_HOUR, 0, 0, 0, false}});
    // The VITC repeats the frame number, so its text shows which frame an event took its timecodes
    // from. The LTC is a constant zero in drop-frame form, recognised by its semicolon.
    for (int64_t frame : c.frames) output.AddEventTimecodes(frame, Timecode(25, false, frame), Timecode(30, true, 0));
    for (size_t i = 0; i < c.events.size(); i++) {
      const ZELTimecodeInfo &tcs = output.event_timecodes[ZELInfoOutput::VTR_TCS][i];
      EXPECT_EQ(tcs.vitc.hour != INVALID_TIMECODE_HOUR, c.known[i]) << c.events[i] << " " << c.frames.size();
      if (c.known[i]) {
        // Pasting the position in as the last digit works because the positions in the table are
        // below 10.
        EXPECT_EQ(get_archive_tc_string(tcs.vitc), "00:00:00:0" + to_string(c.events[i]));
        EXPECT_EQ(get_archive_tc_string(tcs.ltc), "00:00:00;00");
      }
    }
  }
}
