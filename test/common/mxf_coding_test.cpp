/*
 * Pins exact values for helpers that turn MXF metadata into names, sizes and bytes, and back
 * again. Tables of literal inputs and expected results drive the AFD, package rate and timecode
 * tests. AFD and timecode values go through both the encoder and the decoder, so the two must
 * agree on one bit layout. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/common/KIVException.h"
#include "src/common/MXFCoding.h"
#include "src/common/RateAndPosition.h"

using namespace kiv;

namespace {

mxfRational rate(int32_t num, int32_t den) {
  mxfRational r = {num, den};
  return r;
}

}  // namespace

TEST(MXFCoding, TrackNamesAndOffsets) {
  EXPECT_EQ(get_track_name(MXF_PICTURE_DDEF, 1), "V1");
  EXPECT_EQ(get_track_name(MXF_SOUND_DDEF, 2), "A2");
  EXPECT_EQ(get_track_name(MXF_TIMECODE_DDEF, 1), "T1");
  EXPECT_EQ(get_track_name(MXF_DATA_DDEF, 2), "D2");
  EXPECT_EQ(get_track_name(MXF_DM_DDEF, 3), "M3");
  EXPECT_EQ(get_track_name(MXF_UNKNOWN_DDEF, 1), "X1");
  EXPECT_EQ(get_track_name(MXF_PICTURE_DDEF, 4294967295u), "V4294967295");

  // The last argument is the target base. 51 frames at 50 give 51 * 25 / 50 = 25.5, rounded up to
  // 26; 29.97 counts as base 30, so 100 stays 100.
  EXPECT_EQ(convert_tc_offset(FRAME_RATE_50, 51, 25), 26);
  EXPECT_EQ(convert_tc_offset(FRAME_RATE_25, 10, 50), 20);
  EXPECT_EQ(convert_tc_offset(FRAME_RATE_2997, 100, 30), 100);
}

TEST(MXFCoding, AFD) {
  // In the 0x0103 rows the code sits in bits 3 to 6 and bit 2 selects 16:9: 0x4C >> 3 is 9 with
  // bit 2 set, 0x48 >> 3 is 9 with it clear. Version 0x0102 accepts that layout too, but 0x09 is
  // read there as a bare code 9 with the ratio 0/1.
  struct Decode {
    uint8_t afd;
    uint16_t version;
    uint8_t code;
    mxfRational aspect_ratio;
  } decodes[] = {
      {0x4C, 0x0103, 9, {16, 9}}, {0x48, 0x0103, 9, {4, 3}},  {0x09, 0x0102, 9, {0, 1}},
      {0x4C, 0x0102, 9, {16, 9}}, {0x24, 0x0102, 4, {16, 9}}, {0x0A, 0x0103, 1, {4, 3}},
  };
  for (const Decode &d : decodes) {
    uint8_t code = 0xff;
    mxfRational aspect_ratio = {-1, -1};
    decode_afd(d.afd, d.version, &code, &aspect_ratio);
    EXPECT_EQ(code, d.code) << (int)d.afd;
    EXPECT_EQ(aspect_ratio.numerator, d.aspect_ratio.numerator) << (int)d.afd;
    EXPECT_EQ(aspect_ratio.denominator, d.aspect_ratio.denominator) << (int)d.afd;
    decode_afd(d.afd, d.version, &code, nullptr);
    EXPECT_EQ(code, d.code);
  }

  EXPECT_EQ(encode_afd(9, ASPECT_RATIO_16_9), 0x4C);
  EXPECT_EQ(encode_afd(9, rate(32, 18)), 0x4C);
  EXPECT_EQ(encode_afd(9, rate(0, 1)), 0x09);
  EXPECT_EQ(encode_afd(9, ASPECT_RATIO_4_3), 0x48);
  // The code is cut to four bits before it is placed: 0x1f becomes 0x0f, and with a 4:3 ratio 0x0f
  // << 3 is 0x78.
  EXPECT_EQ(encode_afd(0x1f, rate(0, 1)), 0x0f);
  EXPECT_EQ(encode_afd(0x1f, ASPECT_RATIO_4_3), 0x78);
}

TEST(MXFCoding, ContentPackageRate) {
  // The byte is a rate number shifted left by one, with bit 0 set for a 1001 denominator: 30 is 3
  // << 1 = 0x06 and 30000/1001 is 0x07. Rates without a match, including 23976/1000, give 0.
  struct Case {
    mxfRational rate;
    uint8_t byte;
  } cases[] = {
      {FRAME_RATE_24, 0x02},   {FRAME_RATE_25, 0x04},     {FRAME_RATE_30, 0x06},    {FRAME_RATE_50, 0x0A},
      {rate(60, 1), 0x0C},     {rate(120, 1), 0x18},      {FRAME_RATE_23976, 0x03}, {FRAME_RATE_2997, 0x07},
      {FRAME_RATE_5994, 0x0D}, {rate(25000, 1001), 0x05}, {rate(23976, 1000), 0},   {rate(23, 1), 0},
      {rate(0, 1), 0},         {rate(-25, 1), 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(get_system_item_cp_rate(c.rate), c.byte) << c.rate.numerator << "/" << c.rate.denominator;
}

TEST(MXFCoding, KAGSizes) {
  EXPECT_EQ(get_kag_fill_size(100, 512, 4), 412u);
  // A fill item needs 16 key bytes plus the length field, here 4, so 20 is the smallest that fits.
  // 500 leaves a gap of 12, which grows by a whole KAG to 524; 492 leaves exactly 20, and 493
  // leaves 19, one too few.
  EXPECT_EQ(get_kag_fill_size(500, 512, 4), 524u);
  EXPECT_EQ(get_kag_fill_size(512, 512, 4), 0u);
  EXPECT_EQ(get_kag_fill_size(0, 512, 4), 0u);
  EXPECT_EQ(get_kag_fill_size(492, 512, 4), 20u);
  EXPECT_EQ(get_kag_fill_size(493, 512, 4), 531u);
  EXPECT_EQ(get_kag_fill_size(5, 8, 4), 27u);  // small KAGs add as many as needed
  EXPECT_EQ(get_kag_fill_size(7, 1, 4), 0u);
  EXPECT_EQ(get_kag_fill_size(INT64_C(5000000000) + 100, 512, 9), 412u);
  EXPECT_EQ(get_kag_aligned_size(500, 512, 4), 1024);
  EXPECT_EQ(get_kag_aligned_size(512, 512, 4), 512);
  EXPECT_EQ(get_kag_aligned_size(INT64_C(5000000000), 512, 4), INT64_C(5000000000));
  EXPECT_EQ(get_kag_aligned_size(INT64_C(5000000001), 512, 4), INT64_C(5000000512));
}

TEST(MXFCoding, SMPTE12MBytes) {
  // The bytes hold BCD frames, seconds, minutes and hours; 0x40 in the first flags drop frame.
  // Above base 30 the frame field counts pairs, so frame 49 at rate 50 is stored as 24. The field
  // mark is 0x80 in the hours byte at 50, but in the seconds byte at 60.
  struct Case {
    mxfRational rate;
    bool drop_frame;
    int16_t hour, min, sec, frame;
    bool field_mark;
    uint8_t bytes[4];
  } cases[] = {
      {FRAME_RATE_25, false, 10, 11, 12, 13, false, {0x13, 0x12, 0x11, 0x10}},
      {FRAME_RATE_2997, true, 1, 0, 0, 2, false, {0x42, 0x00, 0x00, 0x01}},
      {FRAME_RATE_25, false, 23, 59, 59, 24, false, {0x24, 0x59, 0x59, 0x23}},
      {FRAME_RATE_50, false, 0, 0, 0, 49, true, {0x24, 0x00, 0x00, 0x80}},
      {FRAME_RATE_50, false, 0, 0, 0, 48, false, {0x24, 0x00, 0x00, 0x00}},
      {FRAME_RATE_5994, true, 0, 1, 0, 5, true, {0x42, 0x80, 0x01, 0x00}},
      {rate(60, 1), false, 12, 34, 56, 59, true, {0x29, 0xD6, 0x34, 0x12}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.hour << ":" << c.min << ":" << c.sec << ":" << c.frame);
    Timecode tc(c.rate, c.drop_frame, c.hour, c.min, c.sec, c.frame);
    uint8_t bytes[8];
    std::memset(bytes, 0xff, sizeof(bytes));
    encode_smpte_timecode(tc, c.field_mark, bytes, 8);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), std::vector<uint8_t>(c.bytes, c.bytes + 4));
    EXPECT_EQ(std::vector<uint8_t>(bytes + 4, bytes + 8), std::vector<uint8_t>(4, 0));

    Timecode decoded;
    // Starting from the opposite value exposes a decoder that does not write the mark.
    bool field_mark = !c.field_mark;
    decode_smpte_timecode(c.rate, c.bytes, 4, &decoded, &field_mark);
    EXPECT_EQ(field_mark, c.field_mark);
    EXPECT_EQ(decoded.GetRoundedTCBase(), tc.GetRoundedTCBase());
    EXPECT_EQ(decoded.IsDropFrame(), c.drop_frame);
    EXPECT_EQ(decoded.GetHour(), c.hour);
    EXPECT_EQ(decoded.GetMinute(), c.min);
    EXPECT_EQ(decoded.GetSecond(), c.sec);
    // frame pairs above base 30: the field mark is reported, not added
    EXPECT_EQ(decoded.GetFrame(), tc.GetRoundedTCBase() > 30 ? (c.frame & ~1) : c.frame);
    EXPECT_EQ(decode_smpte_timecode(c.rate, c.bytes, 4).GetOffset(), decoded.GetOffset());
  }

  // the field mark is written only above base 30
  Timecode tc(FRAME_RATE_25, false, 0, 0, 0, 13);
  uint8_t bytes[4];
  encode_smpte_timecode(tc, true, bytes, 4);
  EXPECT_EQ(bytes[0], 0x13);
  EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);

  EXPECT_THROW(encode_smpte_timecode(tc, false, bytes, 3), KIVException);
  Timecode decoded;
  EXPECT_THROW(decode_smpte_timecode(FRAME_RATE_25, bytes, 3, &decoded, nullptr), KIVException);
}

TEST(MXFCoding, UTF16Strings) {
  // 0xD83C 0xDFA5 is a surrogate pair for U+1F3A5, which must come out as one four-byte UTF-8
  // sequence.
  const mxfUTF16Char text[] = {'M', 0xE4, 'r', 0x20AC, 0xD83C, 0xDFA5, 0};
  EXPECT_EQ(convert_utf16_string(text), "M\xC3\xA4r\xE2\x82\xAC\xF0\x9F\x8E\xA5");
  // A lone low surrogate empties the whole result; the readable 'a' and 'b' are not kept.
  const mxfUTF16Char broken[] = {'a', 0xDC00, 'b', 0};
  EXPECT_EQ(convert_utf16_string(broken), "");
  const mxfUTF16Char empty[] = {0};
  EXPECT_EQ(convert_utf16_string(empty), "");

  // Raw item data is big-endian: 0x20 0xAC is U+20AC. Conversion ends at the null pair, so 'x' is
  // not reached.
  const uint8_t item[] = {0x00, 'V', 0x00, '1', 0x20, 0xAC, 0x00, 0x00, 0x00, 'x'};
  EXPECT_EQ(convert_utf16_string(item, sizeof(item)), "V1\xE2\x82\xAC");
  EXPECT_EQ(convert_utf16_string(item, 6), "V1\xE2\x82\xAC");  // no terminating null
  EXPECT_EQ(convert_utf16_string(item, 5), "V1");              // an odd last byte is ignored
  EXPECT_EQ(convert_utf16_string(item, 0), "");
  const uint8_t broken_item[] = {0xDC, 0x00, 0x00, 'b'};
  EXPECT_EQ(convert_utf16_string(broken_item, sizeof(broken_item)), "");
}

TEST(MXFCoding, D10PaddingIsCheckedInFull) {
  std::vector<uint8_t> data(20, 0);
  data[0] = data[3] = 0x55;  // the frame itself may hold anything
  EXPECT_TRUE(check_excess_d10_padding(data.data(), 20, 4));
  EXPECT_TRUE(check_excess_d10_padding(data.data(), 4, 4));
  // Data shorter than the frame has no excess and passes; the size difference must not wrap
  // around.
  EXPECT_TRUE(check_excess_d10_padding(data.data(), 3, 4));

  // Non-zero data anywhere in the excess, including between its first and last four bytes.
  for (uint32_t i = 4; i < 20; i++) {
    data[i] = 1;
    EXPECT_FALSE(check_excess_d10_padding(data.data(), 20, 4)) << i;
    data[i] = 0;
  }

  std::vector<uint8_t> ten(10, 0);
  EXPECT_TRUE(check_excess_d10_padding(ten.data(), 10, 4));
  ten[6] = 0x80;
  EXPECT_FALSE(check_excess_d10_padding(ten.data(), 10, 4));
}
