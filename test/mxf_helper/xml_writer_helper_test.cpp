/*
 * Checks what is learned about an XML document from its start: the root element's namespace and
 * language, the text encoding and the byte order, along with the total data size. Documents come
 * from memory or from a file, and both routes end in the same getters. Parsing goes no further
 * than the root start tag, so the cases place faults and bulk after it to show that they do not
 * matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/mxf_helper/XMLWriterHelper.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

XMLWriterHelper examine(const std::string &text) {
  XMLWriterHelper helper;
  helper.ExtractInfo((const uint8_t *)text.data(), (uint32_t)text.size());
  return helper;
}

}  // namespace

// A plain lang attribute does not count, nor does an xml:lang on a child. For a prefixed root the
// namespace is the one bound to its prefix. A root tag that never closes yields empty strings
// without an exception.
TEST(XMLWriterHelperTest, RootNamespaceAndLanguage) {
  const struct {
    const char *document;
    const char *ns;
    const char *lang;
  } cases[] = {
      {"<?xml version=\"1.0\"?><doc xmlns=\"urn:a\" xml:lang=\"de\"><x/></doc>", "urn:a", "de"},
      {"<doc lang=\"fr\"><x xml:lang=\"en\"/></doc>", "", ""},
      {"<p:doc xmlns:p=\"urn:p\" a=\"1\" xml:lang=\"en-GB\"/>", "urn:p", "en-GB"},
      // what was found before the fault stays
      {"<doc xmlns=\"urn:b\"", "", ""},
  };
  for (const auto &c : cases) {
    XMLWriterHelper helper = examine(c.document);
    EXPECT_EQ(c.ns, helper.GetNamespace()) << c.document;
    EXPECT_EQ(c.lang, helper.GetLanguageCode()) << c.document;
    // The size covers the whole input, although the parser stops at the root tag.
    EXPECT_EQ(strlen(c.document), helper.GetDataSize());
    EXPECT_EQ(UTF8_TEXT_ENCODING, helper.GetTextEncoding());
  }
}

TEST(XMLWriterHelperTest, AFaultAfterTheRootTagIsNotParsed) {
  // a document broken after the root start tag is not a failure: parsing stops at the tag
  XMLWriterHelper helper = examine("<doc xmlns=\"urn:c\" xml:lang=\"it\"><a></b></doc>");
  EXPECT_EQ("urn:c", helper.GetNamespace());
  EXPECT_EQ("it", helper.GetLanguageCode());
}

TEST(XMLWriterHelperTest, LargeFileFromItsPrefix) {
  std::string text = "<doc xmlns=\"urn:big\" xml:lang=\"nl\">";
  // The padding pushes the end tag far behind the root tag, so the size must come from the file
  // and not from the amount parsed.
  text += std::string(20000, ' ');
  text += "</doc>";
  std::string path = kiv_test::TempPath("big.xml");
  kiv_test::WriteFileBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
  XMLWriterHelper helper;
  helper.ExtractInfo(path);
  EXPECT_EQ("urn:big", helper.GetNamespace());
  EXPECT_EQ("nl", helper.GetLanguageCode());
  EXPECT_EQ(text.size(), helper.GetDataSize());
}

TEST(XMLWriterHelperTest, UTF16LittleEndian) {
  std::string utf8 = "<doc xmlns=\"urn:w\"/>";
  // The byte order mark FF FE announces little-endian text.
  std::vector<uint8_t> utf16 = {0xff, 0xfe};
  for (char ch : utf8) {
    // For ASCII characters the low byte is the character and the high byte is zero.
    utf16.push_back((uint8_t)ch);
    utf16.push_back(0);
  }
  XMLWriterHelper helper;
  helper.ExtractInfo(utf16.data(), (uint32_t)utf16.size());
  EXPECT_EQ(UTF16_TEXT_ENCODING, helper.GetTextEncoding());
  EXPECT_EQ(LITTLE_ENDIAN_BYTE_ORDER, helper.GetByteOrder());
  EXPECT_EQ("urn:w", helper.GetNamespace());
}

TEST(XMLWriterHelperTest, MissingFile) {
  XMLWriterHelper helper;
  try {
    helper.ExtractInfo(kiv_test::TempPath("missing.xml"));
    // Reached only if nothing was thrown; it records a failure and leaves the test.
    FAIL();
  } catch (const std::exception &e) {
    // Position 0 means that the message begins with this text; the path after it varies.
    EXPECT_EQ(0u, std::string(e.what()).find("Failed to open XML file '"));
  }
}
