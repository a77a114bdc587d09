/*
 * Checks the free helper functions for file names, files, strings, XML encoding detection and XML
 * value texts. Most tests run a table of inputs against literal results, while the file tests
 * create real files in a temporary directory. Values passed through out-parameters are preset to a
 * recognisable pattern, so that a result left unwritten, or written in spite of a failure, shows
 * up.
 */
#include "src/common/Utils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "src/common/KIVException.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

typedef std::vector<std::string> Strings;

TEST(UtilsTest, FileNameParts) {
  struct Case {
    const char *name, *path, *dir, *suffixless;
  } cases[] = {
      {"a/b.mxf", "b.mxf", "a", "a/b"}, {"x", "x", "", "x"},
      {"/x", "x", "/", "/x"},           {"dir.d/file", "file", "dir.d", "dir.d/file"},
      {"a.b.c", "a.b.c", "", "a.b"},    {".bashrc", ".bashrc", "", ""},
      {"dir/", "", "dir", "dir/"},      {"/a/b/c.tar.gz", "c.tar.gz", "/a/b", "/a/b/c.tar"},
  };
  // The split is made at the last slash, and the root keeps its slash: /x gives "/" and "x". A
  // suffix is looked for only in the last component, so dir.d/file stays whole, and only the last
  // one goes: c.tar.gz becomes c.tar. A leading dot counts as the start of a suffix, which leaves
  // nothing of .bashrc.
  for (const Case &c : cases) {
    EXPECT_EQ(strip_path(c.name), c.path) << c.name;
    EXPECT_EQ(strip_name(c.name), c.dir) << c.name;
    EXPECT_EQ(strip_suffix(c.name), c.suffixless) << c.name;
  }
  EXPECT_TRUE(check_is_abs_path("/a"));
  EXPECT_FALSE(check_is_abs_path("a/"));
  EXPECT_FALSE(check_is_abs_path(""));
  EXPECT_TRUE(check_ends_with_dir_separator("a/"));
  EXPECT_FALSE(check_ends_with_dir_separator(""));
  EXPECT_FALSE(check_ends_with_dir_separator("/a"));
}

TEST(UtilsTest, AbsoluteFileNames) {
  // A relative name is joined to the directory with one slash and its ".." steps are folded; an
  // absolute name ignores the directory. Blanks must come back as blanks, not as URI escapes.
  EXPECT_EQ(get_abs_filename("/data", "in.mxf"), "/data/in.mxf");
  EXPECT_EQ(get_abs_filename("/data/", "sub/../in.mxf"), "/data/in.mxf");
  EXPECT_EQ(get_abs_filename("/data", "/abs/in.mxf"), "/abs/in.mxf");
  EXPECT_EQ(get_abs_filename("/my dir", "a b.mxf"), "/my dir/a b.mxf");

  std::string cwd = get_cwd();
  char buffer[4096];
  // The system call serves as an independent reference, whatever directory the test is started in.
  ASSERT_NE(getcwd(buffer, sizeof(buffer)), nullptr);
  EXPECT_EQ(cwd, buffer);
}

TEST(UtilsTest, Files) {
  std::string dir = kiv_test::TempDir();
  std::string path = dir + "/f.bin";
  kiv_test::WriteFileBytes(path, std::vector<unsigned char>(1234, 1));
  EXPECT_TRUE(check_file_exists(path));
  EXPECT_FALSE(check_file_exists(dir + "/missing"));
  EXPECT_TRUE(check_is_dir(dir));
  EXPECT_FALSE(check_is_dir(path));
  EXPECT_FALSE(check_is_dir(dir + "/missing"));
  EXPECT_EQ(get_file_size(path), 1234);

  FILE *file = fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // This overload works on a stream that stays open and still belongs to the caller, who closes
  // it.
  EXPECT_EQ(get_file_size(file), 1234);
  fclose(file);

  // Failures throw without writing log lines.
  testing::internal::CaptureStderr();
  // These starting values match neither expectation below, so a call that fails to throw is
  // noticed too.
  int errnum = 0;
  std::string message;
  try {
    get_file_size(dir + "/missing");
  } catch (const KIVIOException &ex) {
    errnum = ex.GetErrno();
    message = ex.what();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(errnum, ENOENT);
  // The text carries the error number, not the system's description of it, so it does not depend
  // on the locale.
  EXPECT_EQ(message, "Failed to get file size: error code " + std::to_string(ENOENT));
}

TEST(UtilsTest, Strings) {
  EXPECT_EQ(trim_string("  \t a b \r\n"), "a b");
  EXPECT_EQ(trim_string(" \n "), "");
  EXPECT_EQ(trim_string(""), "");

  // The third argument keeps empty pieces and the fourth trims them. Trimming comes before the
  // test for emptiness: " a , ,b " splits into " a ", " " and "b ", and the middle piece is
  // dropped here only because trimming emptied it.
  EXPECT_EQ(split_string(" a , ,b ", ',', false, true), (Strings{"a", "b"}));
  EXPECT_EQ(split_string(" a , ,b ", ',', true, true), (Strings{"a", "", "b"}));
  EXPECT_EQ(split_string(" a , ,b ", ',', true, false), (Strings{" a ", " ", "b "}));
  // Empty input counts as a single empty piece, so the keep flag alone decides between one element
  // and none.
  EXPECT_EQ(split_string("", ',', true, true), (Strings{""}));
  EXPECT_EQ(split_string("", ',', false, true), (Strings{}));
  // A separator at the very end still opens a last, empty piece.
  EXPECT_EQ(split_string("a,", ',', true, false), (Strings{"a", ""}));

  EXPECT_EQ(lowercase("AbC-1"), "abc-1");
  EXPECT_EQ(uppercase("AbC-1"), "ABC-1");
  EXPECT_EQ(get_xml_bool_str(true), "true");
  EXPECT_EQ(get_xml_bool_str(false), "false");
  // The largest value would come out as -1 if it passed through a signed type.
  EXPECT_EQ(get_xml_uint64_str(UINT64_MAX), "18446744073709551615");
}

// Widens each character to two bytes by adding a zero high byte, which is correct for ASCII input
// only. For example "<" becomes 00 3C in big-endian order and 3C 00 in little-endian order. The
// optional byte order mark goes first, in the same order.
std::vector<uint8_t> utf16(const std::string &ascii, bool big_endian, bool bom) {
  std::vector<uint8_t> out;
  if (bom) {
    out.push_back(big_endian ? 0xFE : 0xFF);
    out.push_back(big_endian ? 0xFF : 0xFE);
  }
  for (char c : ascii) {
    out.push_back(big_endian ? 0 : (uint8_t)c);
    out.push_back(big_endian ? (uint8_t)c : 0);
  }
  return out;
}

std::vector<uint8_t> bytes(const std::string &text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(UtilsTest, XMLEncoding) {
  struct Case {
    std::string name;
    std::vector<uint8_t> data;
    TextEncoding encoding;
    ByteOrder order;
  } cases[] = {
      {"utf-8 declared", bytes("<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>"), UTF8_TEXT_ENCODING, NO_BYTE_ORDER},
      {"UTF8 single quotes, blanks", bytes("<?xml version='1.0' encoding = ' UTF8 ' ?><a/>"), UTF8_TEXT_ENCODING,
       NO_BYTE_ORDER},
      {"latin-1", bytes("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>"), UNKNOWN_TEXT_ENCODING, NO_BYTE_ORDER},
      {"utf-16 in 8-bit text", bytes("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"), UNKNOWN_TEXT_ENCODING,
       NO_BYTE_ORDER},
      {"quote mismatch", bytes("<?xml version=\"1.0\" encoding=\"UTF-8'?>"), UNKNOWN_TEXT_ENCODING, NO_BYTE_ORDER},
      {"no declaration", bytes("<?xml version=\"1.0\"?><a/>"), UTF8_TEXT_ENCODING, NO_BYTE_ORDER},
      {"no prolog", bytes("<a>text</a>"), UTF8_TEXT_ENCODING, NO_BYTE_ORDER},
      {"utf-8 bom", bytes("\xEF\xBB\xBF<a/>"), UTF8_TEXT_ENCODING, NO_BYTE_ORDER},
      {"utf-16le bom", {0xFF, 0xFE, 0x3C, 0x00}, UTF16_TEXT_ENCODING, LITTLE_ENDIAN_BYTE_ORDER},
      {"utf-16be bom", {0xFE, 0xFF, 0x00, 0x3C}, UTF16_TEXT_ENCODING, BIG_ENDIAN_BYTE_ORDER},
      {"fe ff 00 00", {0xFE, 0xFF, 0x00, 0x00}, UNKNOWN_TEXT_ENCODING, UNKNOWN_BYTE_ORDER},
      {"ff fe 00 00", {0xFF, 0xFE, 0x00, 0x00}, UNKNOWN_TEXT_ENCODING, LITTLE_ENDIAN_BYTE_ORDER},
      {"ucs-4 be", {0x00, 0x00, 0x00, 0x3C}, UNKNOWN_TEXT_ENCODING, BIG_ENDIAN_BYTE_ORDER},
      {"ucs-4 le", {0x3C, 0x00, 0x00, 0x00}, UNKNOWN_TEXT_ENCODING, LITTLE_ENDIAN_BYTE_ORDER},
      {"ucs-4 2143", {0x00, 0x00, 0x3C, 0x00}, UNKNOWN_TEXT_ENCODING, UNKNOWN_BYTE_ORDER},
      {"ebcdic", {0x4C, 0x6F, 0xA7, 0x94}, UNKNOWN_TEXT_ENCODING, NO_BYTE_ORDER},
      {"utf-16be declared", utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", true, false), UTF16_TEXT_ENCODING,
       BIG_ENDIAN_BYTE_ORDER},
      {"utf-16le declared", utf16("<?xml version=\"1.0\" encoding=\"utf16\"?><a/>", false, false), UTF16_TEXT_ENCODING,
       LITTLE_ENDIAN_BYTE_ORDER},
      {"16-bit declaring utf-8", utf16("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", true, false),
       UNKNOWN_TEXT_ENCODING, BIG_ENDIAN_BYTE_ORDER},
      {"too short", {0x3C, 0x3F, 0x78}, UNKNOWN_TEXT_ENCODING, UNKNOWN_BYTE_ORDER},
  };
  // The leading bytes settle unit width and byte order, then a declaration may confirm or reject
  // the encoding. One that contradicts the width, such as UTF-16 in 8-bit text or UTF-8 in 16-bit
  // text, makes the encoding unknown, though the byte order found remains. FF FE followed by two
  // zero bytes is not taken as UTF-16, since it is also the UCS-4 little-endian mark. Without a
  // mark or a declaration, 8-bit text counts as UTF-8.
  for (const Case &c : cases) {
    // Presetting both results exposes a path that returns without writing one of them.
    TextEncoding encoding = (TextEncoding)99;
    ByteOrder order = (ByteOrder)99;
    get_xml_encoding(c.data.data(), c.data.size(), &encoding, &order);
    EXPECT_EQ(encoding, c.encoding) << c.name;
    EXPECT_EQ(order, c.order) << c.name;
  }

  // The declaration counts only within the first 512 bytes.
  std::string late = "<?xml version=\"1.0\"" + std::string(600, ' ') + "encoding=\"ISO-8859-1\"?>";
  // The 600 blanks push the encoding name beyond the limit, so ISO-8859-1 goes unseen and the
  // UTF-8 default applies; the same name near the start gives an unknown encoding in the table
  // above.
  TextEncoding encoding;
  ByteOrder order;
  get_xml_encoding((const uint8_t *)late.data(), late.size(), &encoding, &order);
  EXPECT_EQ(encoding, UTF8_TEXT_ENCODING);
}

TEST(UtilsTest, XMLValueTexts) {
  // Single-digit fields are padded to two digits, and the last member, 100, does not appear in the
  // text.
  mxfTimestamp ts = {2024, 2, 29, 23, 5, 9, 100};
  EXPECT_EQ(get_xml_timestamp_str(ts), "2024-02-29T23:05:09Z");

  uint8_t uuid_bytes[16];
  // Distinct bytes reveal a swapped position, and values above 0x7F would reveal sign extension in
  // the hex output.
  for (int i = 0; i < 16; i++) uuid_bytes[i] = (uint8_t)(0xf0 + i);
  mxfUUID uuid;
  memcpy(&uuid, uuid_bytes, 16);
  EXPECT_EQ(get_xml_uuid_str(uuid), "urn:uuid:f0f1f2f3-f4f5-f6f7-f8f9-fafbfcfdfeff");

  uint8_t umid_bytes[32];
  // The bytes rise from 0x01 to 0xDA (31 * 7 + 1 = 218) without wrapping, so each one identifies
  // its position in the eight groups of four.
  for (int i = 0; i < 32; i++) umid_bytes[i] = (uint8_t)(i * 7 + 1);
  mxfUMID umid;
  memcpy(&umid, umid_bytes, 32);
  std::string text = get_xml_umid_str(umid);
  EXPECT_EQ(text, "urn:smpte:umid:01080f16.1d242b32.3940474e.555c636a.71787f86.8d949ba2.a9b0b7be.c5ccd3da");
  mxfUMID parsed;
  memset(&parsed, 0, sizeof(parsed));
  ASSERT_TRUE(parse_xml_umid_str(text, &parsed));
  EXPECT_EQ(memcmp(&parsed, &umid, 32), 0);

  // A group missing: false and the UMID untouched.
  mxfUMID untouched;
  memset(&untouched, 0xAA, sizeof(untouched));
  // Cutting at the last dot leaves seven well-formed groups. A parser that stored bytes as it went
  // would already have overwritten 28 of them, so the result may be written only once the whole
  // text is accepted.
  std::string short_text = text.substr(0, text.rfind('.'));
  EXPECT_FALSE(parse_xml_umid_str(short_text, &untouched));
  EXPECT_FALSE(parse_xml_umid_str("urn:uuid:00", &untouched));
  uint8_t aa[32];
  memset(aa, 0xAA, 32);
  EXPECT_EQ(memcmp(&untouched, aa, 32), 0);
}

TEST(UtilsTest, Formatting) {
  char buffer[4];
  // Four bytes hold three characters and the terminator, so long output is cut but still
  // terminated.
  kiv_snprintf(buffer, sizeof(buffer), "%s", "abcdef");
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(kiv_strerror(2), "error code 2");
  const int values[] = {1, 2, 3};
  EXPECT_EQ(KIV_ARRAY_SIZE(values), 3u);
}

}  // namespace
