/*
 * Makes four small MXF files with ffmpeg, runs kivdump on each for a text and an XML report, and
 * checks that both list the same items in the same order. Both reports are reduced to plain "name:
 * value" lines: xml_items() rebuilds them from expat's callbacks, text_items() picks them out with
 * regular expressions and rewrites the values that XML spells differently. The test then compares
 * the two lists line by line. A change to how either report writes a value has to be matched in
 * the reduction for that form.
 */
#include <expat.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "test/support/apps/kivdump_run.h"
#include "test/support/test_util.h"

using namespace std;
using kiv_test::ProgramResult;
using kiv_test::RunKivdump;

namespace {

// A failing command is a non-fatal test failure that shows its output; the caller still gets that
// output and carries on.
string shell_output(const string &command) {
  string output;
  EXPECT_EQ(kiv_test::RunCommand(command, &output), 0) << command << ": " << output;
  return output;
}

// The items of an XML report in document order, each as the text form writes its line without
// indent and padding: "name: value (attr='v', ...)". Empty with the parser's error when the
// document is not well-formed; the root's namespace and attributes go in root_line.
struct XMLItems {
  vector<string> lines;
  string root_line;
  string error;
};

XMLItems xml_items(const string &document) {
  struct Element {
    string name;
    vector<pair<string, string>> attributes;
    string text;
    bool has_children = false;
  };
  struct State {
    // The open elements from the root down; back() is the one that receives text.
    vector<Element> stack;
    XMLItems result;
  } state;
  // With a namespace separator expat reports names as "uri local" and does not pass xmlns
  // declarations on as attributes, so root_line never shows them.
  XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
  XML_SetUserData(parser, &state);
  // The handlers are lambdas without captures because expat takes plain C function pointers; state
  // reaches them only through the user data.
  XML_SetElementHandler(
      parser,
      [](void *data, const XML_Char *qname, const XML_Char **atts) {
        State *st = (State *)data;
        if (!st->stack.empty()) st->stack.back().has_children = true;
        Element element;
        element.name = qname;
        for (size_t i = 0; atts[i]; i += 2) element.attributes.emplace_back(atts[i], atts[i + 1]);
        if (st->stack.empty()) {
          st->result.root_line = element.name;
          for (const auto &a : element.attributes) st->result.root_line += " " + a.first + "=" + a.second;
        }
        st->stack.push_back(element);
      },
      [](void *data, const XML_Char *) {
        State *st = (State *)data;
        Element element = st->stack.back();
        st->stack.pop_back();
        // Only leaves become lines. An empty stack here means the root itself has just closed.
        if (element.has_children || st->stack.empty()) return;
        // Arrays and sections without content are not items.
        if (!element.attributes.empty() && (element.attributes.back().first == "size")) return;
        // Cuts the namespace off: "uri duration" gives "duration". Without a namespace find()
        // returns npos, and npos + 1 wraps to 0, which keeps the whole name.
        string name = element.name.substr(element.name.find(' ') + 1);
        string line = name + ": " + element.text;
        if (!element.attributes.empty()) {
          line += " (";
          for (size_t i = 0; i < element.attributes.size(); i++)
            line += (i ? ", " : "") + element.attributes[i].first + "='" + element.attributes[i].second + "'";
          line += ")";
        }
        st->result.lines.push_back(line);
      });
  XML_SetCharacterDataHandler(parser, [](void *data, const XML_Char *text, int len) {
    State *st = (State *)data;
    // Expat may deliver one run of text in several calls, so the pieces are appended.
    if (!st->stack.empty()) st->stack.back().text.append(text, (size_t)len);
  });
  if (XML_Parse(parser, document.data(), (int)document.size(), 1) != XML_STATUS_OK)
    state.result.error = XML_ErrorString(XML_GetErrorCode(parser));
  XML_ParserFree(parser);
  return state.result;
}

// The item lines of a text report, without indent and padding, the XML form of timestamps
// applied ("2024-01-02T03:04:05.000Z") and "unknown" durations left empty.
vector<string> text_items(const string &report) {
  // Section headings do not match, as they have no space and value after the colon.
  static const regex item("^ *([a-z][a-z0-9_]*) *: (.*)$");
  static const regex timestamp("^(-?\\d+-\\d\\d-\\d\\d) (\\d\\d:\\d\\d:\\d\\d\\.\\d{3})( \\(|$)");
  static const regex unknown("^unknown( \\(|$)");
  vector<string> lines;
  size_t start = 0;
  while (start < report.size()) {
    size_t end = report.find('\n', start);
    if (end == string::npos) end = report.size();
    string line = report.substr(start, end - start);
    start = end + 1;
    smatch match;
    if (!regex_match(line, match, item)) continue;
    string value = match[2];
    smatch stamp;
    if (regex_search(value, stamp, timestamp)) {
      int year, month, day, hour, minute, second;
      // The pattern has already matched, so all six numbers convert; milliseconds are not read.
      sscanf(value.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
      bool valid =
          year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 && second <= 59;
      // A date outside the ranges, such as "0000-00-00 00:00:00.000", becomes
      // "1000-01-01T00:00:00", with any attributes after it kept. The matches in stamp point into
      // value, so they must not be used after this assignment.
      value = valid ? regex_replace(value, timestamp, "$1T$2Z$3")
                    : "1000-01-01T00:00:00" + string(stamp[3]) + string(stamp.suffix());
    }
    // "unknown (count='5')" becomes " (count='5')", giving two spaces after the colon, just as
    // xml_items() does for an empty element with attributes.
    value = regex_replace(value, unknown, "$1");
    lines.push_back(string(match[1]) + ": " + value);
  }
  return lines;
}

// The trailing space lets the codec arguments be appended directly.
const char TESTSRC[] = "-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=sample_rate=48000 -t 1 ";

}  // namespace

// The XML report of ffmpeg-made files is well-formed and carries every value of the text report.
TEST(KivdumpXMLReport, SameValuesAsTheTextReport) {
  KIV_REQUIRE_TOOL("ffmpeg");
  struct Case {
    const char *name;
    string ffmpeg_args;
  };
  const vector<Case> cases = {
      {"op1a.mxf", string(TESTSRC) + "-c:v mpeg2video -c:a pcm_s16le -timecode 10:00:00:00 -f mxf"},
      {"h264.mxf", string(TESTSRC) + "-c:v libx264 -pix_fmt yuv420p -c:a pcm_s24le -f mxf"},
      {"d10.mxf",
       "-f lavfi -i testsrc=size=720x608:rate=25 -f lavfi -i sine=sample_rate=48000 -t 1 -map 0:v -map 1:a "
       "-c:v mpeg2video -g 1 -pix_fmt yuv422p -b:v 50M -minrate 50M -maxrate 50M -bufsize 2000000 "
       "-rc_init_occupancy 2000000 -intra_vlc 1 -non_linear_quant 1 -qmin 1 -qmax 12 -dc 10 -ps 1 "
       "-flags +ildct+low_delay -top 1 -c:a pcm_s16le -ar 48000 -d10_channelcount 4 -f mxf_d10"},
      {"opatom.mxf",
       "-f lavfi -i testsrc=size=1920x1080:rate=25 -t 1 -c:v dnxhd -b:v 120M -pix_fmt yuv422p -f mxf_opatom"},
  };
  string dir = kiv_test::TempDir();
  for (const Case &c : cases) {
    string path = dir + "/" + c.name;
    shell_output("ffmpeg -hide_banner -loglevel error -y " + c.ffmpeg_args + " '" + path + "'");
    // A warning puts log messages into both reports.
    ProgramResult text = RunKivdump({"--regtest", "--dur", "100", c.name}, dir);
    ProgramResult xml = RunKivdump({"--regtest", "--dur", "100", "--info-format", "xml", c.name}, dir);
    ASSERT_EQ(text.exit_code, 0) << c.name << text.err;
    ASSERT_EQ(xml.exit_code, 0) << c.name << xml.err;
    XMLItems items = xml_items(xml.out);
    ASSERT_EQ(items.error, "") << c.name << "\n" << xml.out;
    EXPECT_EQ(items.root_line, "http://www.kesta.tv/kiv/report kiv created=1970-01-01T00:00:00.000Z version=0.1")
        << c.name;
    // The parser hides the declaration, so the raw text is searched; offset 39 is the length of
    // the usual UTF-8 XML declaration plus a newline.
    EXPECT_EQ(xml.out.find("<kiv xmlns=\"http://www.kesta.tv/kiv/report\" created=\""), 39u) << c.name;
    vector<string> text_lines = text_items(text.out);
    // Keeps the comparison from passing on two empty lists.
    EXPECT_GT(text_lines.size(), 30u) << c.name;
    // Counts the equal leading lines, so that a failure shows the first pair that differs. With 40
    // text and 41 XML lines same can reach 40 and pass; the size check at the end catches the
    // extra item.
    size_t same = 0;
    while (same < items.lines.size() && same < text_lines.size() && items.lines[same] == text_lines[same]) same++;
    EXPECT_EQ(same, text_lines.size()) << c.name << ": xml '"
                                       << (same < items.lines.size() ? items.lines[same] : "<end>") << "', text '"
                                       << (same < text_lines.size() ? text_lines[same] : "<end>") << "'";
    EXPECT_EQ(items.lines.size(), text_lines.size()) << c.name;
  }
}
