/*
 * Tests the small helpers that other MXF code builds on: comparison of labels, keys, UMIDs, RGBA
 * layouts and rationals, conversion between UTF-16 and UTF-8, and a few platform functions. The
 * converters follow one protocol in both directions: a call with a null destination returns the
 * size needed without the terminator, a second call writes, and invalid input returns (size_t)-1.
 * Buffers are filled with 'x' beforehand, so the tests can tell a written terminator from an
 * untouched element.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mxf/mxf.h"

namespace {

// The converters' error value. It differs from 0, which is the valid size of an empty string.
const size_t TEST_FAIL = (size_t)-1;

TEST(Compare, RegistryVersionByteIsIgnoredOnlyByModRegver) {
  mxfUL a = g_Picture_datadef_label;
  mxfUL b = a;
  // octet7 is the eighth byte of the label, the registry version. The changes to octet8 and octet6
  // below show that the tolerant comparison skips this one byte and not its neighbours.
  b.octet7 = 0x05;
  EXPECT_FALSE(mxf_equals_ul(&a, &b));
  EXPECT_FALSE(mxf_equals_key(&a, &b));
  EXPECT_TRUE(mxf_equals_ul_mod_regver(&a, &b));
  EXPECT_TRUE(mxf_equals_key_mod_regver(&a, &b));
  b.octet8 ^= 1;
  EXPECT_FALSE(mxf_equals_ul_mod_regver(&a, &b));
  b = a;
  b.octet6 ^= 1;
  EXPECT_FALSE(mxf_equals_key_mod_regver(&a, &b));

  // The two partition keys agree in their first 13 bytes and differ in the 14th, so these two
  // lengths pin the prefix count exactly.
  EXPECT_TRUE(mxf_equals_key_prefix(&g_ClosedComplete_Footer_pp_key, &g_OpenIncomplete_Header_pp_key, 13));
  EXPECT_FALSE(mxf_equals_key_prefix(&g_ClosedComplete_Footer_pp_key, &g_OpenIncomplete_Header_pp_key, 14));
}

TEST(Compare, IdentifierForms) {
  EXPECT_TRUE(mxf_is_ul(&g_PrimerPack_key));
  EXPECT_FALSE(mxf_is_ul(&g_AvidMetadataRoot_key));
  EXPECT_FALSE(mxf_is_swapped_ul(&g_PrimerPack_key));

  mxfUID swapped;
  // Swapping exchanges the two 8-byte halves, so octet0 of the result is octet8 of the source and
  // the leading 0x06 moves to octet8.
  mxf_swap_uid(&swapped, &g_PrimerPack_key);
  EXPECT_TRUE(mxf_is_swapped_ul(&swapped));
  EXPECT_EQ(swapped.octet0, 0x0d);
  EXPECT_EQ(swapped.octet8, 0x06);
  // Source and destination are the same object, so the function must not overwrite a half before
  // it has read it.
  mxf_swap_uid(&swapped, &swapped);  // in place and back
  EXPECT_TRUE(mxf_equals_uid(&swapped, &g_PrimerPack_key));

  mxfUMID umid;
  uint8_t *bytes = reinterpret_cast<uint8_t *>(&umid);
  const uint8_t prefix[16] = {0x06, 0x0a, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x05,
                              0x01, 0x01, 0x0f, 0x20, 0x13, 0x00, 0x00, 0x00};
  std::memcpy(bytes, prefix, 16);
  // Bytes 16 to 31 get distinct values, so a material number copied from a wrong offset would show
  // in the memcmp.
  for (int i = 16; i < 32; i++) bytes[i] = (uint8_t)i;
  EXPECT_TRUE(mxf_is_simple_idau_umid(&umid));
  mxfUUID material;
  mxf_extract_umid_material_number(&material, &umid);
  EXPECT_EQ(std::memcmp(&material, bytes + 16, 16), 0);
  EXPECT_FALSE(mxf_equals_umid(&umid, &g_Null_UMID));
  // Changes one byte of the prefix, 0x13 to 0x33, which is enough to lose the simple form.
  bytes[12] = 0x33;
  EXPECT_FALSE(mxf_is_simple_idau_umid(&umid));
}

TEST(Compare, RGBALayoutEndsAtFirstZeroCode) {
  // Components not listed are zero-initialised, and the first zero code ends the layout. So rgb
  // has three components and differs from rgba at the fourth, whichever one is passed first.
  mxfRGBALayout rgb = {{{'R', 8}, {'G', 8}, {'B', 8}}};
  mxfRGBALayout rgba = {{{'R', 8}, {'G', 8}, {'B', 8}, {'A', 8}}};
  mxfRGBALayout rgb10 = {{{'R', 8}, {'G', 8}, {'B', 10}}};
  EXPECT_TRUE(mxf_equals_rgba_layout(&rgb, &rgb));
  EXPECT_FALSE(mxf_equals_rgba_layout(&rgb, &rgba));
  EXPECT_FALSE(mxf_equals_rgba_layout(&rgba, &rgb));
  EXPECT_FALSE(mxf_equals_rgba_layout(&rgb, &rgb10));

  // Both layouts end at their first component. The depth next to the zero code and whatever
  // follows it do not count.
  mxfRGBALayout emptyA = {{{0, 8}, {'R', 8}}};
  mxfRGBALayout emptyB = {{{0, 0}, {'G', 1}}};
  EXPECT_TRUE(mxf_equals_rgba_layout(&emptyA, &emptyB));

  // With each component in use there is no zero code, so the comparison has to stop at the end of
  // the array.
  mxfRGBALayout full;
  for (auto &c : full.components) c = {'F', 4};
  mxfRGBALayout fullCopy = full;
  EXPECT_TRUE(mxf_equals_rgba_layout(&full, &fullCopy));
}

// UTF-16 to UTF-8 ----------------------------------------------------------------------------

TEST(Compare, RationalsByValueAndByFields) {
  // value is the expected result when the ratios are compared, fields when numerator and
  // denominator must match one by one. 1/2 and 2/4 are equal by value, as 1 x 4 = 2 x 2, but not
  // by fields. In the last row the cross products differ by just 1, so rounding to floating point
  // or 32-bit overflow could hide the difference.
  struct Case {
    mxfRational a;
    mxfRational b;
    int value;
    int fields;
  } cases[] = {
      {{25, 1}, {25, 1}, 1, 1},
      {{1, 2}, {2, 4}, 1, 0},
      {{50000, 1000}, {50, 1}, 1, 0},
      {{0, 1}, {0, 0}, 1, 0},  // any two zero numerators are equal values
      {{0, 1}, {0, 1}, 1, 1},
      {{0, 1}, {1, 0}, 0, 0},  // a zero numerator never equals another
      {{30000, 1001}, {30, 1}, 0, 0},
      {{-1, 2}, {1, -2}, 1, 0},
      {{INT32_MAX, 1}, {INT32_MAX, 1}, 1, 1},  // the cross products do not overflow
      {{INT32_MAX, INT32_MAX - 1}, {INT32_MAX - 1, INT32_MAX - 2}, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.a.numerator) + "/" + std::to_string(c.a.denominator) + " and " +
                 std::to_string(c.b.numerator) + "/" + std::to_string(c.b.denominator));
    // Both argument orders are checked, since equality must not depend on which side holds the
    // zero or the sign.
    EXPECT_EQ(mxf_equals_rational_value(&c.a, &c.b), c.value);
    EXPECT_EQ(mxf_equals_rational_value(&c.b, &c.a), c.value);
    EXPECT_EQ(mxf_equals_rational_fields(&c.a, &c.b), c.fields);
    EXPECT_EQ(mxf_equals_rational_fields(&c.b, &c.a), c.fields);
  }
}

TEST(Utf16ToUtf8, SizesAndEncodings) {
  struct Case {
    std::vector<mxfUTF16Char> in;
    std::string out;
  };
  // The second row takes the last value of one UTF-8 length and the first of the next: 0x7F needs
  // one byte and 0x80 two, 0x7FF two and 0x800 three. A surrogate pair becomes four bytes: 0xD83D,
  // 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  const Case cases[] = {
      {{'a', 'b', 'c'}, "abc"},
      {{0x7F, 0x80, 0x7FF, 0x800, 0xFFFF}, "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      {{0x20AC}, "\xE2\x82\xAC"},
      {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},  // U+1F600
      {{0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},  // U+10FFFF
      {{}, ""},
  };
  for (const Case &c : cases) {
    std::vector<mxfUTF16Char> in = c.in;
    // The converter reads up to a 0 element, which the table rows leave out.
    in.push_back(0);
    EXPECT_EQ(mxf_utf16_to_utf8(nullptr, in.data(), 0), c.out.size());
    char buf[32];
    std::memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(mxf_utf16_to_utf8(buf, in.data(), sizeof(buf)), c.out.size());
    EXPECT_STREQ(buf, c.out.c_str());
  }
}

TEST(Utf16ToUtf8, BrokenSurrogatesAndNullSource) {
  // The value 0x1F600 needs an mxfUTF16Char wider than 16 bits; with a 16-bit type this braced
  // constant would be a narrowing error.
  const std::vector<std::vector<mxfUTF16Char>> bad = {
      {0xDC00, 0},          // lone low surrogate
      {'a', 0xD800, 0},     // high surrogate at the end
      {0xD800, 'a', 0},     // high surrogate without a low one
      {0xDC00, 0xD800, 0},  // reversed pair
      {0x1F600, 0},         // not a UTF-16 code unit
  };
  for (const auto &in : bad) {
    char buf[16] = "unchanged";
    // The sizing call must report the error too, so a caller learns of it before allocating. The
    // writing call then leaves the old text in place, even where a valid 'a' comes first.
    EXPECT_EQ(mxf_utf16_to_utf8(nullptr, in.data(), 0), TEST_FAIL);
    EXPECT_EQ(mxf_utf16_to_utf8(buf, in.data(), sizeof(buf)), TEST_FAIL);
    EXPECT_STREQ(buf, "unchanged");
  }
  EXPECT_EQ(mxf_utf16_to_utf8(nullptr, nullptr, 0), TEST_FAIL);
}

TEST(Utf16ToUtf8, CapacityLimits) {
  const mxfUTF16Char abc[] = {'a', 'b', 'c', 0};
  const mxfUTF16Char abcd[] = {'a', 'b', 'c', 'd', 0};
  char buf[8];

  std::memset(buf, 'x', sizeof(buf));
  EXPECT_EQ(mxf_utf16_to_utf8(buf, abc, 3), 3u);  // fills the buffer, no terminator
  EXPECT_EQ(std::string(buf, 4), "abcx");

  std::memset(buf, 'x', sizeof(buf));
  EXPECT_EQ(mxf_utf16_to_utf8(buf, abc, 4), 3u);
  // The explicit length keeps the 0 inside the expected string, so the untouched 'x' behind it is
  // compared as well.
  EXPECT_EQ(std::string(buf, 5), std::string("abc\0x", 5));

  std::memset(buf, 'x', sizeof(buf));
  EXPECT_EQ(mxf_utf16_to_utf8(buf, abcd, 3), 3u);  // the fourth letter is dropped, no 0 marker
  EXPECT_EQ(std::string(buf, 4), "abcx");

  // A character that does not fit is dropped whole with a 0 in its place.
  const mxfUTF16Char euro[] = {'a', 0x20AC, 'b', 0};
  std::memset(buf, 'x', sizeof(buf));
  // After 'a' two bytes are left, but the euro sign needs three. The result counts the one byte
  // written, and the 'b' that would still fit is not used.
  EXPECT_EQ(mxf_utf16_to_utf8(buf, euro, 3), 1u);
  EXPECT_EQ(std::string(buf, 3), std::string("a\0x", 3));

  const mxfUTF16Char pair[] = {'a', 0xD83D, 0xDE00, 0};
  std::memset(buf, 'x', sizeof(buf));
  // The pair needs four bytes and three are left after 'a', so both surrogates are dropped
  // together.
  EXPECT_EQ(mxf_utf16_to_utf8(buf, pair, 4), 1u);
  EXPECT_EQ(std::string(buf, 3), std::string("a\0x", 3));
}

// UTF-8 to UTF-16 ----------------------------------------------------------------------------

TEST(Utf8ToUtf16, SizesAndEncodings) {
  struct Case {
    std::string in;
    std::vector<mxfUTF16Char> out;
  };
  // Decoding is the mirror of the table above. The overlong form yields one element of value 0, so
  // its size is 1 and the terminator follows at index 1.
  const Case cases[] = {
      {"abc", {'a', 'b', 'c'}},
      {"\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF", {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF}},
      {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
      {"\xF0\x90\x80\x80", {0xD800, 0xDC00}},          // U+10000
      {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},          // U+10FFFF
      {"\xED\x9F\xBF\xEE\x80\x80", {0xD7FF, 0xE000}},  // either side of the surrogate range
      {"\xC0\x80", {0}},                               // overlong forms stay accepted
      {"", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(mxf_utf8_to_utf16(nullptr, c.in.c_str(), 0), c.out.size());
    mxfUTF16Char buf[16];
    for (auto &u : buf) u = 'x';
    // Must be an ASSERT: the next lines read buf up to c.out.size(), which is meaningful only if
    // that many elements were written.
    ASSERT_EQ(mxf_utf8_to_utf16(buf, c.in.c_str(), 16), c.out.size());
    EXPECT_EQ(std::vector<mxfUTF16Char>(buf, buf + c.out.size()), c.out);
    EXPECT_EQ(buf[c.out.size()], 0);
  }
}

TEST(Utf8ToUtf16, InvalidInputWritesNothing) {
  // The range limits follow from the bits: F4 90 80 80 gives (4 << 18) + (0x10 << 12) = 0x110000,
  // one past the last code point.
  const char *bad[] = {
      "a\xFF",                 // never a UTF-8 byte
      "\x80",                  // continuation without lead
      "\xC3",                  // cut short by the terminator
      "\xE2\x82",              // cut short
      "\xE2\x28\xA1",          // bad continuation
      "\xF8\x88\x80\x80\x80",  // 5-byte form
      "\xED\xA0\x80",          // encoded high surrogate U+D800
      "\xED\xBF\xBF",          // encoded low surrogate U+DFFF
      "\xF4\x90\x80\x80",      // U+110000
      "\xF7\xBF\xBF\xBF",      // U+1FFFFF
      "\xF0\x80\x80\x80",      // 4-byte form of U+0000 would give broken surrogates
  };
  for (const char *in : bad) {
    SCOPED_TRACE(in);
    mxfUTF16Char buf[8] = {'u', 'n', 0};
    EXPECT_EQ(mxf_utf8_to_utf16(nullptr, in, 0), TEST_FAIL);
    EXPECT_EQ(mxf_utf8_to_utf16(buf, in, 8), TEST_FAIL);
    // The first input starts with a valid 'a', so an unchanged buf[0] shows that the error is
    // found before anything is stored.
    EXPECT_EQ(buf[0], 'u');
  }
  EXPECT_EQ(mxf_utf8_to_utf16(nullptr, nullptr, 0), TEST_FAIL);
}

TEST(Utf8ToUtf16, CapacityLimits) {
  mxfUTF16Char buf[8];
  for (auto &u : buf) u = 'x';
  // A full buffer gets no terminator. The caller has to compare the result with the capacity
  // before treating the buffer as a string.
  EXPECT_EQ(mxf_utf8_to_utf16(buf, "abcd", 3), 3u);
  EXPECT_EQ(buf[3], 'x');

  for (auto &u : buf) u = 'x';
  EXPECT_EQ(mxf_utf8_to_utf16(buf, "abc", 4), 3u);
  EXPECT_EQ(buf[3], 0);

  // A surrogate pair needs two elements: with one left it is dropped with a 0 in its place.
  for (auto &u : buf) u = 'x';
  EXPECT_EQ(mxf_utf8_to_utf16(buf, "ab\xF0\x9F\x98\x80", 3), 2u);
  EXPECT_EQ(buf[2], 0);
  EXPECT_EQ(buf[3], 'x');

  for (auto &u : buf) u = 'x';
  // Two letters and two surrogates fill the four elements exactly, so the pair is kept and again
  // no 0 is written.
  EXPECT_EQ(mxf_utf8_to_utf16(buf, "ab\xF0\x9F\x98\x80", 4), 4u);
  EXPECT_EQ(buf[4], 'x');
}

TEST(Utf, RoundTripOfEveryPlaneBoundary) {
  // The two pairs are U+10000 and U+10FFFF, the first and last code points that need surrogates.
  // In UTF-8 the string takes 1 + 2 + 3 + 4 + 4 + 3 = 17 bytes.
  const std::vector<mxfUTF16Char> units = {'A', 0xE9, 0x4E2D, 0xD800, 0xDC00, 0xDBFF, 0xDFFF, 0xFFFD, 0};
  size_t u8Len = mxf_utf16_to_utf8(nullptr, units.data(), 0);
  std::vector<char> u8(u8Len + 1);
  ASSERT_EQ(mxf_utf16_to_utf8(u8.data(), units.data(), u8.size()), u8Len);
  std::vector<mxfUTF16Char> back(units.size());
  // back has room for the terminator, which units also contains, so the final comparison covers it
  // while the returned count leaves it out.
  ASSERT_EQ(mxf_utf8_to_utf16(back.data(), u8.data(), back.size()), units.size() - 1);
  EXPECT_EQ(back, units);
}

// Platform helpers -----------------------------------------------------------------------------

TEST(Platform, FormattingAndErrorText) {
  char buf[32];
  EXPECT_EQ(mxf_snprintf(buf, sizeof(buf), "%d-%s", 7, "x"), 3);
  EXPECT_STREQ(buf, "7-x");
  // Returns the length of the whole text, 6, although the 4-byte buffer holds three letters and
  // the terminator. A result not below the size means the text was cut.
  EXPECT_EQ(mxf_snprintf(buf, 4, "%s", "abcdef"), 6);
  EXPECT_STREQ(buf, "abc");

  EXPECT_EQ(mxf_strerror(2, buf, sizeof(buf)), buf);
  EXPECT_STREQ(buf, "error code 2");

  uint32_t page = mxf_get_system_page_size();
  EXPECT_GE(page, 4096u);
  // A power of two has a single bit set, so clearing the lowest one leaves 0: 4096 & 4095 = 0.
  EXPECT_EQ(page & (page - 1), 0u);
}

}  // namespace
