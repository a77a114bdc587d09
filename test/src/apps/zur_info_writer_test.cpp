/*
 * Drives the text report writer through sections, arrays, annotations and single items, and
 * compares the exact text that results. TextReport gives access to the writer and returns what was
 * written through Text(). The clip edit rate has to be set before timed items are written, because
 * a position or timecode at another rate carries its rate as a note. Calls that open a level need
 * their matching end calls, since nesting sets the indent and the form of headings.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "src/apps/ZurTextInfoWriter.h"
#include "src/common/KIVException.h"
#include "test/support/apps/text_report.h"

using namespace kiv;
using namespace std;
using kiv_test::TextReport;

namespace {

const mxfRational RATE_25 = {25, 1};
const mxfRational RATE_50 = {50, 1};

// The entry with a null name ends the table, so a lookup of 7 finds no match and the value is
// printed in its place.
const EnumInfo KIND_TABLE[] = {{1, "Picture"}, {2, "Sound"}, {0, nullptr}};

}  // namespace

// The pending annotations come out ahead of the first section, and the name passed to Start does
// not appear. Top-level sections print a bare heading, while nested ones end in a colon.
TEST(ZurTextInfoWriter, LineFormsOfTheReportTree) {
  TextReport report;
  report->SetClipEditRate(RATE_25);
  report->StartAnnotations();
  report->WriteStringItem("created", "2024-01-02 03:04:05.000");
  report->EndAnnotations();
  report->Start("kiv");
  report->StartSection("clip");
  report->StartArrayItem("tracks", 2);
  report->StartArrayElement("track", 0);
  report->WriteRationalItem("edit_rate", RATE_25);
  // 1500 frames at 25 per second are 60 seconds. The rate equals the clip's, so only the count is
  // noted.
  report->WriteDurationItem("duration", 1500, RATE_25);
  // Names are padded to 16 columns. This one has 20 characters, so it pushes its colon to the
  // right instead of being cut.
  report->WriteStringItem("a_name_of_length_20x", "v");
  // A complex item keeps its name as given, whereas the section of the same name below is headed
  // McaLabels.
  report->StartComplexItem("mca_labels");
  report->WriteStringItem("empty", "");
  report->EndComplexItem();
  report->StartSection("mca_labels");
  report->EndSection();
  report->EndArrayElement();
  report->EndArrayItem();
  report->EndSection();
  report->WriteStringItem("sixteen_chars_xx", "top");
  report->WriteStringItem("short", "top");
  report->StartSection("material_package");
  report->EndSection();
  report->End();

  EXPECT_EQ(report.Text(),
            " (created='2024-01-02 03:04:05.000')\n"
            "Clip\n"
            "  Tracks: (2)\n"
            "    Track #0:\n"
            "      edit_rate       : 25/1\n"
            "      duration        : 00:01:00:00 (count='1500')\n"
            "      a_name_of_length_20x : v\n"
            "      mca_labels:\n"
            "        empty           : \n"
            "      McaLabels:\n"
            "sixteen_chars_xx: top\n"
            "short           : top\n"
            "MaterialPackage\n");
}

// Each push sets the width of the name column and each pop brings back the one before: 8, 21, 8,
// then the default 16. The extra pop leaves 16 in place.
TEST(ZurTextInfoWriter, ValueColumnStack) {
  TextReport report;
  report->StartSection("log_messages");
  report->PushItemValueIndent(8);
  report->WriteStringItem("info", "a");
  report->PushItemValueIndent(21);
  report->WriteStringItem("info", "b");
  report->PopItemValueIndent();
  report->WriteStringItem("info", "c");
  report->PopItemValueIndent();
  report->PopItemValueIndent();  // the last column is never lost
  report->WriteStringItem("info", "d");
  report->EndSection();
  EXPECT_EQ(report.Text(),
            "LogMessages\n"
            "  info    : a\n"
            "  info                 : b\n"
            "  info    : c\n"
            "  info            : d\n");
  // The only section is already closed, so one more end call has no level to leave and throws.
  EXPECT_THROW(report->EndSection(), KIVException);
}

// Each case writes one item at level 1 and compares the whole line after the name column.
TEST(ZurInfoWriter, ValueTexts) {
  struct Case {
    const char *what;
    void (*write)(ZurInfoWriter *writer);
    // The expected text after the name column. Null stands for 1023 times x, which the loop builds
    // itself.
    const char *line;
  };
  // Times are counted at the item's own rate: -25 at 25/1 is minus one second, 90000 at 25/1 is
  // one hour, and 51 at 50/1 is one second and one frame. Hex integers are padded to the width of
  // their type, so an 8-bit 5 gives 0x05. In the version type 0x0103 the high byte is 1 and the
  // low byte 3.
  const Case cases[] = {
      {"negative position at another rate", [](ZurInfoWriter *w) { w->WritePositionItem("v", -25, RATE_25); },
       "-00:00:01:00 (count='-25', rate='25')"},
      {"unknown duration", [](ZurInfoWriter *w) { w->WriteDurationItem("v", -1, RATE_50); }, "unknown (count='-1')"},
      {"timecode at another base", [](ZurInfoWriter *w) { w->WriteTimecodeItem("v", Timecode(RATE_25, false, 90000)); },
       "01:00:00:00 (rate='25')"},
      {"drop-frame timecode",
       [](ZurInfoWriter *w) {
         // The rate 60000/1001 is shown rounded to 60, and a semicolon before the frames marks
         // drop-frame counting.
         w->WriteTimecodeItem("v", Timecode(mxfRational{60000, 1001}, true, 0));
       },
       "00:00:00;00 (rate='60')"},
      {"timecode at the clip base", [](ZurInfoWriter *w) { w->WriteTimecodeItem("v", Timecode(RATE_50, false, 51)); },
       "00:00:01:01"},
      {"hex 8", [](ZurInfoWriter *w) { w->WriteIntegerItem("v", (uint8_t)5, true); }, "0x05"},
      {"hex 16", [](ZurInfoWriter *w) { w->WriteIntegerItem("v", (uint16_t)0xab, true); }, "0x00ab"},
      {"hex 32", [](ZurInfoWriter *w) { w->WriteIntegerItem("v", (uint32_t)0x15010500, true); }, "0x15010500"},
      {"hex 64", [](ZurInfoWriter *w) { w->WriteIntegerItem("v", (uint64_t)1, true); }, "0x0000000000000001"},
      {"signed 8", [](ZurInfoWriter *w) { w->WriteIntegerItem("v", (int8_t)-3); }, "-3"},
      {"byte array hex",
       [](ZurInfoWriter *w) {
         // Array bytes are not padded, so 5 gives 0x5 here and not 0x05.
         const uint8_t bytes[] = {5, 0xab, 0};
         w->WriteByteArrayItem("v", bytes, 3, true);
       },
       "0x5,0xab,0x0"},
      {"byte array decimal",
       [](ZurInfoWriter *w) {
         const uint8_t bytes[] = {5, 200};
         w->WriteByteArrayItem("v", bytes, 2, false);
       },
       "5,200"},
      {"timestamp with quarter milliseconds",
       [](ZurInfoWriter *w) {
         // The last field counts units of four milliseconds: 249 times 4 is 996.
         w->WriteTimestampItem("v", mxfTimestamp{2024, 1, 2, 3, 4, 5, 249});
       },
       "2024-01-02 03:04:05.996"},
      {"date only",
       [](ZurInfoWriter *w) {
         w->WriteDateOnlyItem("v", mxfTimestamp{2024, 1, 2, 3, 4, 5, 0});
       },
       "2024-01-02"},
      {"version type", [](ZurInfoWriter *w) { w->WriteVersionTypeItem("v", 0x0103); }, "1.3"},
      {"product version",
       [](ZurInfoWriter *w) {
         w->WriteProductVersionItem("v", mxfProductVersion{1, 2, 3, 4, 5});
       },
       "1.2.3.4.5"},
      {"AUID of a label",
       [](ZurInfoWriter *w) {
         // The leading 06 0e 2b 34 marks a SMPTE label, which is printed in stored order as four
         // groups of four bytes.
         w->WriteAUIDItem("v", mxfUL{0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x01,
                                     0x09, 0x00});
       },
       "urn:smpte:ul:060e2b34.04010101.0d010201.01010900"},
      {"AUID that only starts like a label is a swapped UUID",
       [](ZurInfoWriter *w) {
         // Only the first byte agrees with a label, so this is taken as a UUID with its halves
         // swapped. Bytes 08 to 0f are printed first, then 06 01 to 07.
         w->WriteAUIDItem("v", mxfUL{0x06, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d,
                                     0x0e, 0x0f});
       },
       "urn:uuid:08090a0b-0c0d-0e0f-0601-020304050607"},
      {"IDAU of a swapped label",
       [](ZurInfoWriter *w) {
         // Here the label's second half is stored first. The writer swaps the halves back and
         // prints the same text as for the AUID above.
         w->WriteIDAUItem("v", mxfUUID{0x0d, 0x01, 0x02, 0x01, 0x01, 0x01, 0x09, 0x00, 0x06, 0x0e, 0x2b, 0x34, 0x04,
                                       0x01, 0x01, 0x01});
       },
       "urn:smpte:ul:060e2b34.04010101.0d010201.01010900"},
      {"UMID",
       [](ZurInfoWriter *w) {
         // With only the first and last octets set, the text shows that all 32 are printed and
         // that neither end is moved.
         mxfUMID umid = {};
         umid.octet0 = 0x06;
         umid.octet31 = 0x2a;
         w->WriteUMIDItem("v", umid);
       },
       "urn:smpte:umid:06000000.00000000.00000000.00000000.00000000.00000000.00000000.0000002a"},
      {"enum value without a name", [](ZurInfoWriter *w) { w->WriteEnumItem("v", KIND_TABLE, 7, ""); }, " (value='7')"},
      {"enum string", [](ZurInfoWriter *w) { w->WriteEnumStringItem("v", KIND_TABLE, 2, ""); }, "Sound"},
      {"format cut at 1023 characters",
       [](ZurInfoWriter *w) { w->WriteFormatItem("v", "%s", string(2000, 'x').c_str()); }, nullptr},
  };
  for (const Case &c : cases) {
    TextReport report;
    // At 50/1, the items given RATE_25 are at another rate and those given RATE_50 are not.
    report->SetClipEditRate(RATE_50);
    report->StartSection("s");
    c.write(report.Get());
    string text = report.Text();
    string prefix = "S\n  v               : ";
    // This must stop the test on a mismatch, since substr below would throw on a text shorter than
    // the prefix.
    ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << c.what << ": " << text;
    // The extra 1 drops the newline that ends the item's line.
    string line = text.substr(prefix.size(), text.size() - prefix.size() - 1);
    if (c.line)
      EXPECT_EQ(line, c.line) << c.what;
    else
      EXPECT_EQ(line, string(1023, 'x')) << c.what;
  }
}

TEST(ZurInfoWriter, AnnotationsCollectValuesWithoutTheirOwnAnnotations) {
  TextReport report;
  report->SetClipEditRate(RATE_50);
  report->StartAnnotations();
  // As an item of its own this would add its rate, 25, because the clip runs at 50. Inside an
  // annotation only the value is kept, so no parentheses nest.
  report->WriteTimecodeItem("tc", Timecode(RATE_25, false, 25));
  report->WriteDurationItem("dur", 50, RATE_25);
  report->WriteEnumItem("kind", KIND_TABLE, 1, "");
  report->EndAnnotations();
  report->WriteStringItem("item", "x");
  EXPECT_EQ(report.Text(), "item            : x (tc='00:00:01:00', dur='00:00:02:00', kind='Picture')\n");
}

TEST(ZurInfoWriter, CamelCaseNames) {
  TextReport report;
  report->RegisterCCName("crc32_check", "CrcCheck");
  // A second registration of the same name replaces the first, so CRC32Check is expected below.
  report->RegisterCCName("crc32_check", "CRC32Check");
  // A registered name wins over the general rule, which drops underscores and raises the letter
  // after each. Repeated and trailing underscores add nothing, so a__b_ gives AB, and a digit
  // after an underscore stays as it is.
  const pair<const char *, const char *> cases[] = {
      {"material_package", "MaterialPackage"},
      {"crc32_check", "CRC32Check"},
      {"did_type_1", "DidType1"},
      {"a__b_", "AB"},
      {"x_Y_9z", "XY9z"},
      {"", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(report->CamelCaseName(c.first), c.second) << c.first;
}
