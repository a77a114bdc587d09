/*
 * Writes short property texts to a temporary file, reads them with PropertyFileParser until
 * ParseNext returns false, and compares pairs, final state and error text as one string. Open has
 * to succeed before ParseNext, which otherwise fails an assertion.
 */
#include "src/apps/PropertyFileParser.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "src/common/Utils.h"
#include "test/support/common/failure_capture.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;

namespace {

void write_text(const string &path, const string &text) {
  kiv_test::WriteFileBytes(path, vector<unsigned char>(text.begin(), text.end()));
}

// "name=value" per property, then "|" and what the parser printed to standard error.
string parse_all(const string &text) {
  string path = kiv_test::TempPath("props.txt");
  write_text(path, text);
  PropertyFileParser parser;
  EXPECT_TRUE(parser.Open(path));
  testing::internal::CaptureStderr();
  string result;
  string name, value;
  while (parser.ParseNext(&name, &value)) result += name + "=" + value + ";";
  // Once stopped it stays stopped.
  EXPECT_FALSE(parser.ParseNext(&name, &value));
  // ParseNext returns false both at the end and on a bad line; HaveError tells the two apart.
  result += parser.HaveError() ? "error" : "end";
  return result + "|" + testing::internal::GetCapturedStderr();
}

TEST(PropertyFileParserTest, Grammar) {
  struct Case {
    const char *text;
    const char *expected;
  } cases[] = {
      {"", "end|"},
      {"  Name :  A: B  \n", "Name=A: B;end|"},
      {"a:1\r\nb:2\rc:3", "a=1;b=2;c=3;end|"},
      {"# comment\n  \t# indented comment: x\n\n   \n: no name\na:\n", "a=;end|"},
      {"x # not a comment: 1\n", "x # not a comment=1;end|"},
      {"a:1\n\nnovalue\nb:2\n", "a=1;error|Failed to parse property line 3 with name novalue\n"},
      {"#c\r\n:x\r\nbad", "error|Failed to parse property line 3 with name bad\n"},
      {"a:b:c\t\n", "a=b:c;end|"},
  };
  for (const Case &c : cases) EXPECT_EQ(parse_all(c.text), c.expected) << c.text;
}

TEST(PropertyFileParserTest, OpenFailures) {
  PropertyFileParser parser;
  string name, value;
  EXPECT_EQ(kiv_test::failure_of([&] { parser.ParseNext(&name, &value); }), "'mFile' assertion failed");

  testing::internal::CaptureStderr();
  EXPECT_FALSE(parser.Open(kiv_test::TempDir() + "/missing.txt"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to open property file: " + kiv_strerror(ENOENT) + "\n");
}

}  // namespace
