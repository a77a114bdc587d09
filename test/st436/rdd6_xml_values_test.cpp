/*
 * Checks the conversions between XML text and numbers in both directions, comparing results and
 * exception messages exactly. The parsers are handed the name of the value along with its text,
 * and that name ends up in the message. Integers and hexadecimal values run through tables of
 * small lambdas, while enumerations, program configurations, byte strings and the two kinds of
 * timecode have loops and checks of their own. The tests share no state and can run in any order.
 */
#include "src/st436/RDD6XMLValues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "src/common/KIVException.h"
#include "test/support/common/failure_capture.h"
#include "src/st436/RDD6ProgramConfig.h"
#include "src/st436/RDD6XMLEnums.h"

using namespace kiv;

namespace {

using kiv_test::failure_of;

// The parse message, or "ok" followed by the value.
std::string parse_result(const std::function<int64_t()> &parse) {
  // KIVException is the one type caught, so a parser that throws something else makes the running
  // test fail instead of matching a text.
  try {
    return "ok " + std::to_string(parse());
  } catch (const KIVException &ex) {
    return ex.what();
  }
}

// The lambdas wrap parsers with different result types. Widening to int64_t lets them share a
// table and keeps the sign, so an int8 of -128 is printed as "ok -128".
struct ParseCase {
  std::function<int64_t()> parse;
  std::string expected;
};

// Decimal parsing skips leading space and stops at the first character that does not fit, so "
// -12abc" gives -12 and "0x1" gives 0. The narrower parsers read an int first and check the range
// afterwards: "z" is reported as a bad int value, but "256" as a bad uint8 value.
TEST(RDD6XMLValuesTest, Integers) {
  const ParseCase cases[] = {
      {[] { return parse_xml_int("n", " -12abc"); }, "ok -12"},
      {[] { return parse_xml_int("n", "+7"); }, "ok 7"},
      {[] { return parse_xml_int("n", "0x1"); }, "ok 0"},
      {[] { return parse_xml_int("n", "x1"); }, "Failed to parse int value 'x1' for 'n'"},
      {[] { return parse_xml_int("n", ""); }, "Failed to parse int value '' for 'n'"},
      {[] { return parse_xml_int("n", "99999999999"); }, "Failed to parse int value '99999999999' for 'n'"},
      {[] { return parse_xml_uint8("n", "255"); }, "ok 255"},
      {[] { return parse_xml_uint8("n", "256"); }, "Failed to parse uint8 value '256' for 'n'"},
      {[] { return parse_xml_uint8("n", "-1"); }, "Failed to parse uint8 value '-1' for 'n'"},
      {[] { return parse_xml_uint8("n", "z"); }, "Failed to parse int value 'z' for 'n'"},
      {[] { return parse_xml_int8("n", "-128"); }, "ok -128"},
      {[] { return parse_xml_int8("n", "128"); }, "Failed to parse int8 value '128' for 'n'"},
      {[] { return parse_xml_uint16("n", "65535"); }, "ok 65535"},
      {[] { return parse_xml_uint16("n", "65536"); }, "Failed to parse uint16 value '65536' for 'n'"},
      {[] { return parse_xml_int16("n", "-32768"); }, "ok -32768"},
      {[] { return parse_xml_int16("n", "-32769"); }, "Failed to parse int16 value '-32769' for 'n'"},
  };
  for (const ParseCase &c : cases) EXPECT_EQ(parse_result(c.parse), c.expected);
  EXPECT_EQ(unparse_xml_int(-31), "-31");
}

// Unlike decimal text, a hexadecimal value must match to its end, so "0x1g" fails. The prefix
// needs a small x, while the digits may be in either case. The width limits the value and not the
// number of digits: "0x000000000001" is 1, and "0x100" is too large for 8 bits.
TEST(RDD6XMLValuesTest, HexadecimalNeedsItsPrefixAndFitsItsWidth) {
  const ParseCase cases[] = {
      {[] { return parse_xml_hex_uint8("v", "0x1"); }, "ok 1"},
      {[] { return parse_xml_hex_uint8("v", "0xFf"); }, "ok 255"},
      {[] { return parse_xml_hex_uint8("v", "1"); }, "Failed to parse hex uint8 value '1' for 'v'"},
      {[] { return parse_xml_hex_uint8("v", "0X01"); }, "Failed to parse hex uint8 value '0X01' for 'v'"},
      {[] { return parse_xml_hex_uint8("v", "0x100"); }, "Failed to parse hex uint8 value '0x100' for 'v'"},
      {[] { return parse_xml_hex_uint8("v", "0x"); }, "Failed to parse hex uint8 value '0x' for 'v'"},
      {[] { return parse_xml_hex_uint8("v", "0x1g"); }, "Failed to parse hex uint8 value '0x1g' for 'v'"},
      {[] { return parse_xml_hex_uint8("v", "0x000000000001"); }, "ok 1"},
      {[] { return parse_xml_hex_uint16("v", "0xffff"); }, "ok 65535"},
      {[] { return parse_xml_hex_uint16("v", "0x10000"); }, "Failed to parse hex uint16 value '0x10000' for 'v'"},
  };
  for (const ParseCase &c : cases) EXPECT_EQ(parse_result(c.parse), c.expected);
  // Writing pads to the full width, 2 digits for 8 bits and 4 for 16.
  EXPECT_EQ(unparse_xml_hex_uint8(0x0a), "0x0a");
  EXPECT_EQ(unparse_xml_hex_uint16(0x0a0b), "0x0a0b");
}

TEST(RDD6XMLValuesTest, Booleans) {
  EXPECT_TRUE(parse_xml_bool("b", "true"));
  EXPECT_TRUE(parse_xml_bool("b", "1"));
  EXPECT_FALSE(parse_xml_bool("b", "false"));
  EXPECT_FALSE(parse_xml_bool("b", "0"));
  // The match is exact: capitals, other words, empty text and a leading space are refused.
  for (const char *text : {"True", "yes", "", " true"}) {
    EXPECT_EQ(parse_result([&] { return (int64_t)parse_xml_bool("lfe_on", text); }),
              std::string("Failed to parse boolean value '") + text + "' for 'lfe_on'");
  }
  EXPECT_EQ(unparse_xml_bool(true), "true");
  EXPECT_EQ(unparse_xml_bool(false), "false");
}

TEST(RDD6XMLValuesTest, EnumerationTablesWorkBothWays) {
  const XMLEnumInfo *tables[] = {PROGRAM_CONFIG_ENUM, FRAME_RATE_ENUM, DATARATE_ENUM,      BSMOD_1_ENUM,
                                 BSMOD_2_ENUM,        ACMOD_ENUM,      CMIXLEVEL_ENUM,     SURMIXLEVEL_ENUM,
                                 ROOM_TYPE_ENUM,      DMIXMOD_ENUM,    LTRTCMIXLEVEL_ENUM, LTRTSURMIXLEVEL_ENUM,
                                 ADCONVTYPE_ENUM,     COMPR_ENUM};
  for (const XMLEnumInfo *table : tables) {
    // A row with a null name ends the table, so a table without it would be read past its end.
    for (const XMLEnumInfo *row = table; row->name; row++) {
      // A name shared by two values reads back as the first of them.
      std::string name = unparse_xml_enum("e", table, row->value);
      EXPECT_EQ(name, row->name);
      int value = parse_xml_enum("e", table, name);
      EXPECT_EQ(unparse_xml_enum("e", table, value), name);
      // For shared names the value read back may be smaller than the one written. Surround mix
      // level 3 is written "-6.0" and reads back as 1.
      EXPECT_LE(value, row->value);
    }
  }

  EXPECT_EQ(unparse_xml_enum("center_mix_level", CMIXLEVEL_ENUM, 3), "-4.5");
  EXPECT_EQ(parse_xml_enum("center_mix_level", CMIXLEVEL_ENUM, "-4.5"), 1);
  EXPECT_EQ(unparse_xml_enum("sur_mix_level", SURMIXLEVEL_ENUM, 3), "-6.0");
  EXPECT_EQ(parse_xml_enum("sur_mix_level", SURMIXLEVEL_ENUM, "-6.0"), 1);
  // The two bsmod tables give 7 different names, so the caller has to pick the table that suits
  // the audio mode.
  EXPECT_EQ(unparse_xml_enum("bs_mode", BSMOD_1_ENUM, 7), "assoc_voice_over");
  EXPECT_EQ(unparse_xml_enum("bs_mode", BSMOD_2_ENUM, 7), "main_karaoke");
  EXPECT_EQ(unparse_xml_enum("program_config", PROGRAM_CONFIG_ENUM, 23), "7.1_screen");
  EXPECT_EQ(parse_xml_enum("data_rate", DATARATE_ENUM, "640"), 18);

  // A value or a name without a row throws; no nearest entry is used.
  EXPECT_EQ(failure_of([] { unparse_xml_enum("ac_mode", ACMOD_ENUM, 0); }),
            "Failed to unparse enumerated value 0 for 'ac_mode'");
  EXPECT_EQ(failure_of([] { parse_xml_enum("frame_rate", FRAME_RATE_ENUM, "23.976"); }),
            "Failed to parse enumerated string '23.976' for 'frame_rate'");
}

// Config 0 is "5.1+2", two programs with 6 + 2 = 8 channels, and config 10 is eight programs of
// one channel. 23 is the last valid config, so 24 has to throw.
TEST(RDD6XMLValuesTest, ProgramConfigurations) {
  struct Case {
    uint8_t config, programs, channels;
  } cases[] = {{0, 2, 8}, {10, 8, 8}, {11, 1, 6}, {21, 4, 4}, {23, 1, 8}};
  for (const Case &c : cases) {
    // Reset for each case, so that results of the case before cannot pass for new ones.
    uint8_t programs = 0, channels = 0;
    get_program_config_info(c.config, &programs, &channels);
    EXPECT_EQ(programs, c.programs);
    EXPECT_EQ(channels, c.channels);
  }
  uint8_t programs, channels;
  EXPECT_EQ(failure_of([&] { get_program_config_info(24, &programs, &channels); }), "Invalid program config 24");
}

TEST(RDD6XMLValuesTest, Bytes) {
  const uint8_t raw[] = {0x01, 0xAB};
  EXPECT_EQ(unparse_xml_bytes(raw, 2), "01ab");
  EXPECT_EQ(unparse_xml_bytes(raw, 0), "");
  // A null pointer gives empty text even when the size is not 0.
  EXPECT_EQ(unparse_xml_bytes(nullptr, 2), "");

  uint8_t buffer[4] = {0, 0, 0, 0};
  ASSERT_EQ(parse_xml_bytes("segment", "01AB", buffer, 4), 2u);
  EXPECT_EQ(buffer[0], 0x01);
  EXPECT_EQ(buffer[1], 0xAB);
  // Empty text and a buffer of size 0 are not errors; both give a count of 0.
  EXPECT_EQ(parse_xml_bytes("segment", "", buffer, 4), 0u);
  EXPECT_EQ(parse_xml_bytes("segment", "0102", buffer, 0), 0u);
  // Reading stops when the 3 bytes are full, so the "zz" that would otherwise throw goes
  // unnoticed.
  EXPECT_EQ(parse_xml_bytes("segment", "a0b0c0zz", buffer, 3), 3u);  // the rest is not read
  EXPECT_EQ(buffer[2], 0xC0);
  // An odd number of digits, a character that is no hexadecimal digit, and a leading space.
  for (const char *text : {"01A", "0g", " 01"}) {
    EXPECT_EQ(failure_of([&] { parse_xml_bytes("segment", text, buffer, 4); }), "Failed to parse bytes for 'segment'");
  }
}

TEST(RDD6XMLValuesTest, SMPTETimecodes) {
  uint64_t drop = parse_xml_smpte_timecode("smpte_time_code", "10:00:00;00");
  // Hours 10 are stored as the digits 0x10 from bit 48 up, which is 1 << 52. The semicolon before
  // the frames marks drop-frame and sets 0x40.
  EXPECT_EQ(drop, (UINT64_C(1) << 52) | 0x40);
  EXPECT_EQ(unparse_xml_smpte_timecode(drop), "10:00:00;00");
  uint64_t non_drop = parse_xml_smpte_timecode("smpte_time_code", "10:00:00:00");
  EXPECT_EQ(non_drop, UINT64_C(1) << 52);
  EXPECT_EQ(unparse_xml_smpte_timecode(non_drop), "10:00:00:00");

  uint64_t late = parse_xml_smpte_timecode("smpte_time_code", "23:59:58:29");
  // Fields are two decimal digits at the low end of 16 bits of their own: 23, 59, 58 and 29. Frame
  // digits go no higher than 0x29, which leaves 0x40 free for the drop-frame mark.
  EXPECT_EQ(late, UINT64_C(0x0023005900580029));
  EXPECT_EQ(unparse_xml_smpte_timecode(late), "23:59:58:29");
  // Bits outside the fields are not part of the text.
  EXPECT_EQ(unparse_xml_smpte_timecode(late | UINT64_C(0xff00ff80ff80ff80)), "23:59:58:29");

  // A missing field, text without a number, and a negative hour.
  for (const char *text : {"10:00:00", "x", "-1:00:00:00"}) {
    EXPECT_EQ(failure_of([&] { parse_xml_smpte_timecode("smpte_time_code", text); }),
              std::string("Failed to parse smpte timecode value '") + text + "' for 'smpte_time_code'");
  }
}

// Writing takes the limit off once when a field is too large. In the check after the loop 31 hours
// become 31 - 24 = 7, 63 minutes become 3, 7 * 8 + 7 = 63 seconds become 3, and 31 frames become
// 1.
TEST(RDD6XMLValuesTest, DolbyDigitalTimecodes) {
  // The time is split over two words. The first counts hours by 512, minutes by 8 and then units
  // of 8 seconds; the second counts the remaining seconds by 2048, frames by 64 and then 64ths. So
  // 59 seconds are 7 units in the first word and 3 seconds in the second. With the first word
  // alone the rest is lost: 17 seconds are stored as 2 units and written as 16.
  struct Case {
    const char *text;
    uint8_t timecode_1_e, timecode_2_e;
    uint16_t timecode_1, timecode_2;  // 0xEEEE: left as it was
    const char *written;
  } cases[] = {
      {"01:02:03", 1, 0, 1 * 512 + 2 * 8, 0xEEEE, "01:02:00"},
      {"01:02:17", 1, 0, 1 * 512 + 2 * 8 + 2, 0xEEEE, "01:02:16"},
      {"05:12+3/64", 0, 1, 0xEEEE, 5 * 2048 + 12 * 64 + 3, "05:12+3/64"},
      {"01:02:03:04+5/64", 1, 1, 1 * 512 + 2 * 8, 3 * 2048 + 4 * 64 + 5, "01:02:03:04+5/64"},
      {"23:59:59:29+63/64", 1, 1, 23 * 512 + 59 * 8 + 7, 3 * 2048 + 29 * 64 + 63, "23:59:59:29+63/64"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // The flags start at 9, a value the parser does not give, so both must be written in every
    // case, including the one that ends up 0.
    uint8_t timecode_1_e = 9, timecode_2_e = 9;
    uint16_t timecode_1 = 0xEEEE, timecode_2 = 0xEEEE;
    parse_xml_timecode("timecode", c.text, &timecode_1_e, &timecode_2_e, &timecode_1, &timecode_2);
    EXPECT_EQ(timecode_1_e, c.timecode_1_e);
    EXPECT_EQ(timecode_2_e, c.timecode_2_e);
    EXPECT_EQ(timecode_1, c.timecode_1);
    EXPECT_EQ(timecode_2, c.timecode_2);
    // A word whose flag is 0 still holds 0xEEEE here, and the expected text shows that it is
    // ignored.
    EXPECT_EQ(unparse_xml_timecode(timecode_1_e, timecode_2_e, timecode_1, timecode_2), c.written);
  }

  // Out-of-range fields are brought back once into range.
  EXPECT_EQ(unparse_xml_timecode(1, 1, 31 * 512 + 63 * 8 + 7, 7 * 2048 + 31 * 64), "07:03:03:01+0/64");

  uint8_t e1, e2;
  uint16_t t1, t2;
  // Empty text, a single field, a negative field and letters are refused, and the message quotes
  // the text as given.
  for (const char *text : {"", "12", "1:-2:3", "a:b:c"}) {
    EXPECT_EQ(failure_of([&] { parse_xml_timecode("timecode", text, &e1, &e2, &t1, &t2); }),
              std::string("Failed to parse timecode value '") + text + "' for 'timecode'");
  }
  // With both flags 0 there is no time to write. The failed assertion arrives as an exception
  // whose message quotes the condition.
  EXPECT_EQ(failure_of([] { unparse_xml_timecode(0, 0, 0, 0); }), "'timecode_1_e || timecode_2_e' assertion failed");
}

}  // namespace
