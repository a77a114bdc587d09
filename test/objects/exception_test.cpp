/*
 * Checks how the object layer reports failures and how it compares values. The exception tests
 * provoke a failing check macro, catch the MXFException and compare its message with the text that
 * ObjectsLogCapture collected, so the exception and the log line have to agree. The operator tests
 * cover byte order for labels and identifiers, and numeric value for rationals.
 */
#include <string>

#include <gtest/gtest.h>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/MXFException.h"
#include "objects/ValueOperators.h"
#include "test/support/objects/objects_test_util.h"

using namespace klvobj;
using kiv_test::ObjectsLogCapture;

namespace {

TEST(MXFExceptionTest, MessageFormattingAndLimit) {
  EXPECT_EQ(MXFException().getMessage(), "");
  EXPECT_EQ(MXFException("%s %d", "count", 3).getMessage(), "count 3");

  // The text is cut at 1023 characters. The format would give 2001, so the '!' is lost along with
  // 977 of the x's.
  std::string longText(2000, 'x');
  std::string message = MXFException("%s!", longText.c_str()).getMessage();
  EXPECT_EQ(message.size(), 1023u);
  EXPECT_EQ(message, std::string(1023, 'x'));
}

TEST(MXFExceptionTest, CheckLogsThenThrowsTheSameText) {
  ObjectsLogCapture log;
  std::string message;
  int line = 0;
  try {
    // __LINE__ + 1 is the line of the check below, so the two must stay next to each other.
    line = __LINE__ + 1;
    KLVOBJ_CHECK(1 + 1 == 3);
  } catch (const MXFException &e) {
    message = e.getMessage();
  }
  std::string expected = "'1 + 1 == 3' failed, at test/objects/exception_test.cpp:" + std::to_string(line);
  EXPECT_EQ(message, expected);
  EXPECT_EQ(log.text(), "ERROR: " + expected + "\n");

  // a passing check does nothing
  log.clear();
  KLVOBJ_CHECK(1 + 1 == 2);
  EXPECT_EQ(log.text(), "");
}

TEST(MXFExceptionTest, KeyedCheckNamesTheKey) {
  ObjectsLogCapture log;
  std::string message;
  int line = 0;
  try {
    line = __LINE__ + 1;
    KLVOBJ_CHECK_KEY(false, &g_PrimerPack_key);
  } catch (const MXFException &e) {
    message = e.getMessage();
  }
  std::string expected =
      "'false' for item key '06 0e 2b 34 02 05 01 01 0d 01 02 01 01 05 01 00' failed, at "
      "test/objects/exception_test.cpp:" +
      std::to_string(line);
  EXPECT_EQ(message, expected);
  EXPECT_EQ(log.text(), "ERROR: " + expected + "\n");
}

TEST(ValueOperatorsTest, LabelsCompareExactlyAndBytewise) {
  mxfUL a = g_OpenIncomplete_Header_pp_key;
  mxfUL b = a;
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  EXPECT_FALSE(a < b);

  // byte 7, the registry version, takes part
  b.octet7 = 0x02;
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(a < b);
  EXPECT_FALSE(b < a);

  // unsigned bytes: 0x80 orders after 0x7f
  mxfUUID u1 = {}, u2 = {};
  u1.octet0 = 0x7f;
  u2.octet0 = 0x80;
  EXPECT_TRUE(u1 < u2);
  EXPECT_TRUE(u1 != u2);

  // the first differing byte decides, whatever follows
  mxfUMID m1 = {}, m2 = {};
  m1.octet20 = 1;
  m2.octet20 = 2;
  m1.octet31 = 0xff;
  EXPECT_TRUE(m1 < m2);
  EXPECT_FALSE(m1 == m2);
  m2 = m1;
  EXPECT_TRUE(m1 == m2);

  // Just sourcePack[31] differs, so a comparison that stopped after the basic UMID would call the
  // two equal.
  mxfExtendedUMID e1 = {}, e2 = {};
  e2.sourcePack[31] = 1;
  EXPECT_TRUE(e1 < e2);
  EXPECT_TRUE(e1 != e2);
}

// Apart from zeros, equality follows the cross products: {3, 6} and {1, 2} both give 6. {1, 0} and
// {0, 0} differ although both products are 0, so the products alone do not decide.
TEST(ValueOperatorsTest, RationalsCompareAsValues) {
  struct Case {
    mxfRational a, b;
    bool equal;
  } cases[] = {
      {{0, 5}, {0, 7}, true},
      {{0, 5}, {1, 5}, false},
      {{3, 6}, {1, 2}, true},
      {{-1, 2}, {1, -2}, true},
      {{0, 1}, {0, 0}, true},
      {{1, 2}, {2, 4}, true},
      {{1, 0}, {0, 0}, false},
      {{25, 1}, {50, 1}, false},
      // products beyond 32 bits
      {{2147483647, 2}, {2147483647, 2}, true},
      {{2147483647, 1}, {-2147483647 - 1, 1}, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a.numerator << "/" << c.a.denominator << " " << c.b.numerator << "/"
                                   << c.b.denominator;
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
}

}  // namespace
