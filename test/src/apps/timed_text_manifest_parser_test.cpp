/*
 * Writes timed text manifests to temporary files, parses them and checks the parser's public
 * fields or the errors it prints. Relative file names resolve against the manifest's directory,
 * and start values against the start timecode passed to Parse, so the tests choose both.
 * Properties up to the first resource_file describe the document, and later ones describe the
 * resource most recently opened.
 */
#include "src/apps/TimedTextManifestParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/common/Utils.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;

namespace {

const mxfRational RATE_25 = {25, 1};

struct ParseResult {
  bool ok;
  string errors;
};

// Parses text as the manifest at path and returns the outcome with whatever was printed to
// standard error. The parser belongs to the caller, so its fields can be examined afterwards. The
// default start timecode is zero.
ParseResult parse(TimedTextManifestParser *parser, const string &path, const string &text,
                  Timecode start_timecode = Timecode(RATE_25, false)) {
  kiv_test::WriteFileBytes(path, vector<unsigned char>(text.begin(), text.end()));
  testing::internal::CaptureStderr();
  bool ok = parser->Parse(path, start_timecode, RATE_25);
  return {ok, testing::internal::GetCapturedStderr()};
}

}  // namespace

// Only file and encoding are required. The profile falls back to IMSC1 text, the start to 0, and
// the identifier and both lists stay unset or empty.
TEST(TimedTextManifestParserTest, MinimalManifestKeepsDefaults) {
  TimedTextManifestParser parser;
  string dir = kiv_test::TempDir();
  ParseResult r = parse(&parser, dir + "/m.txt", "# a manifest\nfile: doc.xml\nencoding: UTF-8\n");
  ASSERT_TRUE(r.ok) << r.errors;
  EXPECT_EQ(parser.filename, dir + "/doc.xml");
  EXPECT_EQ(parser.encoding, "UTF-8");
  EXPECT_EQ(parser.profile, IMSC1_TEXT_PROFILE);
  EXPECT_EQ(parser.start, 0);
  EXPECT_FALSE(parser.HaveResourceId());
  EXPECT_TRUE(parser.languages.empty());
  EXPECT_TRUE(parser.ancillary_resources.empty());
}

// Each resource_file line opens a new resource, and the resource_id and mime_type lines after it
// may come in either order. The first resource_id stands before any resource_file, so it belongs
// to the document itself.
TEST(TimedTextManifestParserTest, FullManifestWithResources) {
  TimedTextManifestParser parser;
  string dir = kiv_test::TempDir();
  ParseResult r = parse(&parser, dir + "/m.txt",
                        "file: sub/doc.xml\n"
                        "encoding: UTF-8\n"
                        "profile: imsc1.1/image\n"
                        "start: 10:00:01:00\n"
                        "languages: en , fr\n"
                        "resource_id: urn:uuid:00112233-4455-6677-8899-aabbccddeeff\n"
                        "resource_file: /fonts/a.ttf\n"
                        "resource_id: 0102030405060708090a0b0c0d0e0f10\n"
                        "mime_type: application/x-font-ttf\n"
                        "resource_file: img.png\n"
                        "mime_type: text/plain\n"
                        "mime_type: image/png\n"
                        "resource_id: 1102030405060708090a0b0c0d0e0f10\n",
                        Timecode(RATE_25, false, 10, 0, 0, 0));
  ASSERT_TRUE(r.ok) << r.errors;
  EXPECT_EQ(parser.filename, dir + "/sub/doc.xml");
  EXPECT_EQ(parser.profile, IMSC1_1_IMAGE_PROFILE);
  // 10:00:01:00 lies one second after the start timecode 10:00:00:00, which is 25 frames at 25/1.
  EXPECT_EQ(parser.start, 25);
  // Blanks around the comma are not part of a language.
  EXPECT_EQ(parser.languages, (vector<string>{"en", "fr"}));
  EXPECT_TRUE(parser.HaveResourceId());
  // The first and last octets show that the identifier keeps the order of its text, and that the
  // resources' identifiers did not overwrite it.
  EXPECT_EQ(parser.resource_id.octet0, 0x00);
  EXPECT_EQ(parser.resource_id.octet15, 0xff);
  ASSERT_EQ(parser.ancillary_resources.size(), 2u);
  // An absolute path is kept as written, while img.png below gets the manifest's directory in
  // front.
  EXPECT_EQ(parser.ancillary_resources[0].filename, "/fonts/a.ttf");
  EXPECT_EQ(parser.ancillary_resources[0].resource_id.octet0, 0x01);
  EXPECT_EQ(parser.ancillary_resources[0].mime_type, "application/x-font-ttf");
  EXPECT_EQ(parser.ancillary_resources[1].filename, dir + "/img.png");
  // A property given twice keeps the later value.
  EXPECT_EQ(parser.ancillary_resources[1].mime_type, "image/png");
  EXPECT_EQ(parser.ancillary_resources[1].resource_id.octet0, 0x11);
}

// A plain number is already an offset in frames and may be negative. A timecode has the start
// timecode subtracted: 09:59:59:24 is one frame before 10:00:00:00 and gives -1.
TEST(TimedTextManifestParserTest, StartForms) {
  struct Case {
    const char *start;
    int64_t expected;
  } cases[] = {{"25", 25}, {"-5", -5}, {"10:00:01:00", 25}, {"09:59:59:24", -1}};
  for (const Case &c : cases) {
    TimedTextManifestParser parser;
    ParseResult r =
        parse(&parser, kiv_test::TempPath("tt-start.txt"),
              string("file: d.xml\nencoding: UTF-8\nstart: ") + c.start + "\n", Timecode(RATE_25, false, 10, 0, 0, 0));
    ASSERT_TRUE(r.ok) << c.start << r.errors;
    EXPECT_EQ(parser.start, c.expected) << c.start;
  }
}

TEST(TimedTextManifestParserTest, Errors) {
  // A valid two-line manifest, so each case that extends it fails through its added lines. It also
  // makes the broken line number 3 in the last case.
  const string base = "file: d.xml\nencoding: UTF-8\n";
  struct Case {
    string text;
    const char *error;
  } cases[] = {
      {base + "colour: red\n", "Unknown timed text file property 'colour'"},
      {base + "resource_file: f.ttf\nfile: x.xml\n", "Unknown timed text resource file property 'file'"},
      {base + "profile: imsc2/text\n", "Failed to parse timed text profile 'imsc2/text'"},
      {base + "profile: http://www.w3.org/ns/ttml/profile/imsc1/text\n",
       "Failed to parse timed text profile 'http://www.w3.org/ns/ttml/profile/imsc1/text'"},
      {base + "start: 1:2\n", "Failed to parse timed text start '1:2'"},
      {base + "start: 12x\n", "Failed to parse timed text start '12x'"},
      {base + "languages: en,,fr\n", "Empty language element"},
      {base + "languages: en,,fr\n", "Failed to parse timed text languages 'en,,fr'"},
      {base + "languages:\n", "Failed to parse timed text languages ''"},
      {base + "resource_id: 12\n", "Failed to parse timed text resource_id '12'"},
      {base + "resource_file: f\nresource_id: zz\n", "Failed to parse timed text resource resource_id 'zz'"},
      {"encoding: UTF-8\n", "Empty or missing 'file' in timed text manifest"},
      {"file: d.xml\n", "Empty or missing 'encoding' in timed text manifest"},
      {base + "resource_file:\n", "Empty 'resource_file' in timed text manifest resource section"},
      {base + "resource_file: f\nmime_type: a/b\n",
       "Empty or missing 'resource_id' in timed text manifest resource section"},
      {base + "resource_file: f\nresource_id: 0102030405060708090a0b0c0d0e0f10\n",
       "Empty or missing 'mime_type' in timed text manifest resource section"},
      {base + "broken line\n", "Failed to parse property line 3 with name broken line"},
  };
  // One input can print several messages, so each case searches for one of them. This is why
  // languages: en,,fr appears twice, once for the empty element and once for the whole property.
  for (const Case &c : cases) {
    TimedTextManifestParser parser;
    ParseResult r = parse(&parser, kiv_test::TempPath("tt-err.txt"), c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_NE(r.errors.find(c.error), string::npos) << c.text << "\n-> " << r.errors;
  }

  // Nothing is written to this path, so Parse fails at opening the manifest, before any property
  // is read.
  TimedTextManifestParser parser;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(parser.Parse(kiv_test::TempPath("no-such-manifest.txt"), Timecode(RATE_25, false), RATE_25));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to open timed text manifest"), string::npos);
}

// A successful Parse does not show that the document can be read, as other tests parse manifests
// naming documents they do not create. CheckCanReadTTFile is the separate step for that, and it
// uses the filename field as it stands at the call, so changing the field changes the answer.
TEST(TimedTextManifestParserTest, ReadCheck) {
  TimedTextManifestParser parser;
  string dir = kiv_test::TempDir();
  kiv_test::WriteFileBytes(dir + "/doc.xml", {'<', 't', 't', '/', '>'});
  ParseResult r = parse(&parser, dir + "/m.txt", "file: doc.xml\nencoding: UTF-8\n");
  ASSERT_TRUE(r.ok) << r.errors;
  EXPECT_TRUE(parser.CheckCanReadTTFile());
  parser.filename = dir + "/missing.xml";
  EXPECT_FALSE(parser.CheckCanReadTTFile());
}
