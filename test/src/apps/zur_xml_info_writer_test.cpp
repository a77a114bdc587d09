/*
 * Drives the XML report writer and checks the text it produces, how it cleans content and names,
 * and that a parser reads the document back. Namespace and version are set before Start, items and
 * sections nest inside it, and End completes the document. Items written between StartAnnotations
 * and EndAnnotations become attributes of the next element to be started.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "src/apps/ZurXMLInfoWriter.h"
#include "src/common/KIVException.h"
#include "test/support/as02/xml_tree_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;
using kiv_test::ParseXMLFile;
using kiv_test::XMLNode;

namespace {

// The row with the null name ends the table.
const EnumInfo KIND_TABLE[] = {{1, "Picture"}, {2, "Sound"}, {0, nullptr}};

// An XML report writer over a memory stream; Text() is the document once End has closed it.
class XMLReport {
 public:
  // open_memstream keeps the addresses of mBuffer and mSize and updates them as the stream is
  // written. Both are declared before mFile so that their initializers run first; declared after
  // it, they would overwrite what the stream had stored.
  XMLReport() : mFile(open_memstream(&mBuffer, &mSize)), mWriter(new ZurXMLInfoWriter(mFile)) {
    mWriter->SetNamespace(KIV_REPORT_NAMESPACE, "");
    mWriter->SetVersion("0.1");
  }
  // The writer goes before the buffer it writes to. Freeing an open_memstream buffer is left to
  // the caller.
  ~XMLReport() {
    delete mWriter;
    free(mBuffer);
  }
  ZurXMLInfoWriter *operator->() { return mWriter; }
  string Text() const { return string(mBuffer, mSize); }

 private:
  char *mBuffer = nullptr;
  size_t mSize = 0;
  FILE *mFile;
  ZurXMLInfoWriter *mWriter;
};

}  // namespace

TEST(ZurXMLInfoWriter, ReportTreeAsElementsAndAttributes) {
  XMLReport report;
  report->SetClipEditRate({25, 1});
  report->StartAnnotations();
  // The last timestamp field counts steps of 4 ms, so 2 is written as .008.
  report->WriteTimestampItem("created", {2024, 1, 2, 3, 4, 5, 2});
  report->EndAnnotations();
  report->Start("kiv");
  report->StartSection("clip");
  // The clip element has already been started, so the note ends up on the next one, tracks.
  report->StartAnnotations();
  report->WriteStringItem("note", "a\nb");
  report->EndAnnotations();
  report->StartArrayItem("tracks", 1);
  report->StartArrayElement("track", 0);
  // 1500 units at rate 50 are 30 seconds, shown as 00:00:30:00 beside the raw count and rate.
  report->WriteDurationItem("duration", 1500, {50, 1});
  report->WriteEnumItem("kind", KIND_TABLE, 2, "");
  // The control character, the lone 0xC3 and U+FFFE are dropped, while '<' and '&' are escaped.
  // The literal is split because a hex escape would otherwise take in the 'b' or 'c' after it.
  report->WriteStringItem("text",
                          "a\x01"
                          "b\xC3"
                          "c<&\xEF\xBF\xBE\n");
  // An all-zero timestamp is not a valid date and is written as the fixed text
  // 1000-01-01T00:00:00, with no fraction or zone.
  report->WriteTimestampItem("zero", {0, 0, 0, 0, 0, 0, 0});
  report->EndArrayElement();
  report->EndArrayItem();
  report->StartArrayItem("empty", 0);
  report->EndArrayItem();
  report->EndSection();
  report->End();

  EXPECT_EQ(report.Text(),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<kiv xmlns=\"http://www.kesta.tv/kiv/report\" created=\"2024-01-02T03:04:05.008Z\" version=\"0.1\">\n"
            "  <clip>\n"
            "    <tracks note=\"a&#x0A;b\" size=\"1\">\n"
            "      <track index=\"0\">\n"
            "        <duration count=\"1500\" rate=\"50\">00:00:30:00</duration>\n"
            "        <kind value=\"2\">Sound</kind>\n"
            "        <text>abc&lt;&amp;\n</text>\n"
            "        <zero>1000-01-01T00:00:00</zero>\n"
            "      </track>\n"
            "    </tracks>\n"
            "    <empty size=\"0\"/>\n"
            "  </clip>\n"
            "</kiv>\n");
}

TEST(ZurXMLInfoWriter, ContentCleaningAndUTF8Decoding) {
  // Bytes that do not form a whole UTF-8 sequence are dropped one at a time, so the text after
  // them survives.
  struct Case {
    string value;
    string cleaned;
  } cases[] = {
      {"a\x01"
       "b\xC3"
       "c",
       "abc"},
      {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
      {"\xEF\xBF\xBE"
       "x\xEF\xBF\xBD",
       "x\xEF\xBF\xBD"},  // U+FFFE dropped, U+FFFD kept
      {"\xED\xA0\x80"
       "s",
       "s"},                                     // a surrogate decodes, then goes
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // beyond the basic plane
      {"\xE2\x82", ""},                          // cut sequence: each byte alone
      {"\x80\xFF"
       "z",
       "z"},
  };
  for (const Case &c : cases) EXPECT_EQ(get_xml_content(c.value), c.cleaned) << c.value;
}

TEST(ZurXMLInfoWriter, NamesMustBeASCIILetterThenLettersDigitsUnderscores) {
  for (const char *good : {"kiv", "did_type_1", "A9_"}) EXPECT_EQ(get_xml_name(good), good);
  for (const char *bad : {"1a", "_a", "a-b", "a b", "\xC3\xA9t\xC3\xA9", "a\xC3"}) {
    EXPECT_THROW(get_xml_name(bad), KIVException) << bad;
  }
  XMLReport report;
  report->Start("kiv");
  try {
    // The space at index 3 stops the name scan short of the 8 characters, which trips the
    // assertion on the scan position.
    report->WriteStringItem("bad name", "v");
    FAIL() << "no exception";
  } catch (const KIVException &e) {
    EXPECT_NE(string(e.what()).find("'i >= name.size()' assertion failed"), string::npos) << e.what();
  }
}

TEST(ZurXMLInfoWriter, DocumentParsesWithItsNamespace) {
  string path = kiv_test::TempPath("report.xml");
  {
    unique_ptr<ZurXMLInfoWriter> writer(ZurXMLInfoWriter::Open(path));
    ASSERT_TRUE(writer);
    writer->SetNamespace(KIV_REPORT_NAMESPACE, "");
    writer->SetVersion("0.1");
    writer->Start("kiv");
    writer->StartSection("application");
    // XML parsers turn a raw carriage return into a line feed, so getting "\r" back below shows
    // that it was written as a character reference.
    writer->WriteStringItem("name", "x\r\"'>");
    writer->EndSection();
    writer->StartSection("open");  // left open: the document end closes it
    writer->End();
  }
  string error;
  unique_ptr<XMLNode> root = ParseXMLFile(path, &error);
  ASSERT_TRUE(root) << error;
  EXPECT_EQ(root->ns, KIV_REPORT_NAMESPACE);
  EXPECT_EQ(root->attributes["version"], "0.1");
  ASSERT_TRUE(root->Child("application"));
  EXPECT_EQ(root->Child("application")->ns, KIV_REPORT_NAMESPACE);
  EXPECT_EQ(kiv_test::TrimmedText(root->Child("application")->Child("name")), "x\r\"'>");
  EXPECT_TRUE(root->Child("open"));

  // A directory that does not exist gives a null writer, not an exception.
  EXPECT_EQ(ZurXMLInfoWriter::Open(kiv_test::TempPath("missing/report.xml")), nullptr);
}
