// The RBSP reader and the parameter set layer of the AVC parser.
#include <gtest/gtest.h>

#include <cstring>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/essence_parser/AVCCodedPictureEssenceParser.h"
#include "src/essence_parser/AVCGetBitBuffer.h"
#include "test/support/essence_parser/avc_test_support.h"

using namespace kiv;
using namespace avc_test;
using namespace essence_test;

namespace {

// Reads and tells whether the failure signal came.
template <typename F>
bool signals_failure(F f) {
  // Catches BitReadError and nothing else, so an exception of another type still reaches the test
  // framework and fails the test.
  try {
    f();
  } catch (const BitReadError &) {
    return true;
  }
  return false;
}

typedef AVCCodedPictureEssenceParser::SPS SPS;
typedef AVCCodedPictureEssenceParser::SPSExtra SPSExtra;
typedef AVCCodedPictureEssenceParser::PPS PPS;

// Parses the payload of a NAL unit from make_sps
bool parse_sps(AVCCodedPictureEssenceParser *parser, const Bytes &nal, SPS *sps, SPSExtra **extra = nullptr) {
  // Starts as null, so the delete below is harmless when parsing fails and no object is made. A
  // caller that passes extra becomes the owner of what it receives.
  SPSExtra *sps_extra = nullptr;
  // The parser takes the payload without the one-byte NAL unit header, hence the step to nal[1]
  // and the size less 1.
  bool result = parser->ParseSPS(&nal[1], (uint32_t)nal.size() - 1, sps, &sps_extra);
  if (extra)
    *extra = sps_extra;
  else
    delete sps_extra;
  return result;
}

// One access unit: SPS, PPS and an IDR frame slice
Bytes sps_pps_idr(const SPSParams &sps, const PPSParams &pps = PPSParams(), const SliceParams &slice = SliceParams()) {
  // The order matters: the slice refers to the PPS and the PPS to the SPS, so both must be known
  // when the slice header is read.
  Bytes au;
  append_nal(&au, make_sps(sps));
  append_nal(&au, make_pps(pps));
  append_nal(&au, make_slice(sps, pps, slice));
  return au;
}

using AVCBitBufferTest = QuietLogTest;
using AVCParameterSetTest = QuietLogTest;

}  // namespace

TEST_F(AVCBitBufferTest, EmulationPrevention) {
  {
    const uint8_t data[] = {0x00, 0x00, 0x03, 0x01};
    AVCGetBitBuffer buffer(data, sizeof(data));
    uint64_t value;
    // 24 payload bits come from four raw bytes, as the 0x03 after two zeros is dropped. The
    // position counts raw bits, skipped ones included, and so ends at 32.
    buffer.GetRBSPBits(24, &value);
    EXPECT_EQ(0x000001u, value);
    EXPECT_EQ(32u, buffer.GetBitPos());
  }
  {
    // The second 0x03 follows two zeros that came after the first
    const uint8_t data[] = {0x00, 0x00, 0x03, 0x00, 0x00, 0x03, 0x01};
    AVCGetBitBuffer buffer(data, sizeof(data));
    uint64_t value;
    // Five payload bytes and two skipped ones make 56 raw bits. The count of zeros has to start
    // again after a skipped byte for the second 0x03 to be matched correctly.
    buffer.GetRBSPBits(40, &value);
    EXPECT_EQ(0x0000000001u, value);
    EXPECT_EQ(56u, buffer.GetBitPos());
  }
  {
    // Reads that start after a skipped 0x03 do not take it for payload or as the start of
    // another match; a 0x03 after 0x03 0x00 is payload
    const uint8_t data[] = {0x00, 0x00, 0x03, 0x00, 0x03, 0xff};
    AVCGetBitBuffer buffer(data, sizeof(data));
    uint64_t value;
    buffer.GetRBSPBits(16, &value);
    EXPECT_EQ(0u, value);
    // The skip happens when a read needs the next byte: from bit 16 the reader passes the 0x03 and
    // takes 4 bits of the byte behind it, 24 + 4 = 28.
    buffer.GetRBSPBits(4, &value);
    EXPECT_EQ(0u, value);
    EXPECT_EQ(28u, buffer.GetBitPos());
    // Takes the remaining four zero bits and the whole second 0x03. One zero byte stands between
    // the two 0x03 bytes, too few for another match.
    buffer.GetRBSPBits(12, &value);
    EXPECT_EQ(0x003u, value);
    buffer.GetRBSPBits(8, &value);
    EXPECT_EQ(0xffu, value);
  }
  {
    // An unaligned 64-bit read across an emulation prevention byte
    const uint8_t data[] = {0xf0, 0x00, 0x00, 0x03, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab};
    AVCGetBitBuffer buffer(data, sizeof(data));
    uint64_t value;
    buffer.GetRBSPBits(4, &value);
    // The result draws on nine payload bytes, more than fit in 64 bits at once: 4 bits of the
    // first byte, seven whole bytes and the upper 4 bits of the last.
    buffer.GetRBSPBits(64, &value);
    EXPECT_EQ(UINT64_C(0x000000123456789a), value);
    // Nine payload bytes hold 72 bits and 68 have been read, so 5 more is one too many.
    EXPECT_TRUE(signals_failure([&] { buffer.GetRBSPBits(5, &value); }));
    EXPECT_EQ(76u, buffer.GetBitPos());  // a failed read leaves the position
  }
}

TEST_F(AVCBitBufferTest, ExpGolomb) {
  struct {
    uint8_t byte;
    uint64_t ue;
    int64_t se;
  } cases[] = {
      {0x80, 0, 0},   // 1
      {0x40, 1, 1},   // 010
      {0x60, 2, -1},  // 011
      {0x20, 3, 2},   // 00100
      {0x28, 4, -2},  // 00101
  };
  // n leading zeros, a 1 and n further bits give 2^n - 1 plus those bits, so 00101 is 3 + 1 = 4.
  // The signed form maps odd codes to positive and even codes to negative values: 3 becomes 2 and
  // 4 becomes -2.
  for (const auto &c : cases) {
    AVCGetBitBuffer ue_buffer(&c.byte, 1);
    uint64_t ue;
    ue_buffer.GetUE(&ue);
    EXPECT_EQ(c.ue, ue);
    AVCGetBitBuffer se_buffer(&c.byte, 1);
    int64_t se;
    se_buffer.GetSE(&se);
    EXPECT_EQ(c.se, se);
  }

  // 63 leading zeros: the largest code, 2^64 - 2
  BitWriter w;
  // The prefix contributes 2^63 - 1 and the suffix of 63 ones the same again, together 2^64 - 2.
  // One more zero would need a value wider than 64 bits.
  w.U(63, 0);
  w.Bit(true);
  w.U(63, UINT64_MAX >> 1);
  AVCGetBitBuffer big(w.Get().data(), (uint32_t)w.Get().size());
  uint64_t value;
  big.GetUE(&value);
  EXPECT_EQ(UINT64_MAX - 1, value);

  // 64 zeros are not a code
  LogCapture log;
  // The message is logged at debug level, so the level has to be lowered for the capture to see
  // it.
  LOG_LEVEL = DEBUG_LOG_LEVEL;
  Bytes zeros(9, 0);
  zeros[8] = 0xff;
  AVCGetBitBuffer too_long(zeros.data(), (uint32_t)zeros.size());
  EXPECT_TRUE(signals_failure([&] { too_long.GetUE(&value); }));
  EXPECT_TRUE(log.Has(DEBUG_LOG_LEVEL, "Exp-Golumb size >= 63 not supported\n"));
  // The zeros read while looking for the 1 are given back, so a rejected code leaves the reader
  // where the code began.
  EXPECT_EQ(0u, too_long.GetBitPos());

  // A value above the maximum
  BitWriter w40;
  w40.UE(40);
  AVCGetBitBuffer limited(w40.Get().data(), (uint32_t)w40.Get().size());
  uint8_t small;
  // 40 would fit in the 8-bit field. It is the maximum passed by the caller that refuses it, which
  // lets each syntax element state its own range.
  EXPECT_TRUE(signals_failure([&] { limited.GetUE(&small, 31); }));
  EXPECT_TRUE(log.Has(ERROR_LOG_LEVEL, "Exp-Golumb property value 40 exceeds maximum value 31\n"));

  // se(v) beyond 32 bits into a 32-bit field
  BitWriter w33;
  // 2^31 is one more than a signed 32-bit field can hold.
  w33.SE(INT64_C(1) << 31);
  AVCGetBitBuffer wide(w33.Get().data(), (uint32_t)w33.Get().size());
  int32_t s32;
  EXPECT_TRUE(signals_failure([&] { wide.GetSE(&s32); }));
  int64_t s64;
  // Reads the same code a second time, which works because the failed 32-bit read did not move the
  // position.
  wide.GetSE(&s64);
  EXPECT_EQ(INT64_C(1) << 31, s64);
}

TEST_F(AVCBitBufferTest, SignedFieldsPeekAndMoreData) {
  const uint8_t data[] = {0xb0, 0x80};
  AVCGetBitBuffer buffer(data, sizeof(data));
  int64_t s;
  // The four bits 1011 are read as two's complement: 11 - 16 = -5.
  buffer.GetII(4, &s);
  EXPECT_EQ(-5, s);
  uint64_t u;
  // NextBits looks ahead without moving. When too few bits are left, as with 13 of the remaining
  // 12, it returns false and does not throw as the reading calls do.
  EXPECT_TRUE(buffer.NextBits(4, &u));
  EXPECT_EQ(0u, u);
  EXPECT_EQ(4u, buffer.GetBitPos());
  EXPECT_FALSE(buffer.NextBits(13, &u));
  EXPECT_EQ(4u, buffer.GetBitPos());
  EXPECT_FALSE(buffer.MoreRBSPData());  // only the stop bit is left

  const uint8_t more[] = {0x40, 0x80};
  AVCGetBitBuffer more_buffer(more, sizeof(more));
  EXPECT_TRUE(more_buffer.MoreRBSPData());
  more_buffer.GetRBSPBits(2, &u);
  EXPECT_FALSE(more_buffer.MoreRBSPData());

  // An emulation prevention byte that ends the NAL unit is not the stop bit
  const uint8_t cabac_zero_words[] = {0x80, 0x00, 0x00, 0x03};
  // Were the final 0x03 taken as payload, it would hold the last set bit, and the 0x80 in front
  // would look like data still to be read.
  AVCGetBitBuffer tail(cabac_zero_words, sizeof(cabac_zero_words));
  EXPECT_FALSE(tail.MoreRBSPData());
}

TEST_F(AVCBitBufferTest, SkipRBSPBytes) {
  const uint8_t data[] = {0x00, 0x00, 0x03, 0x01, 0x02};
  AVCGetBitBuffer buffer(data, sizeof(data));
  buffer.SkipRBSPBytes(0);
  EXPECT_EQ(0u, buffer.GetPos());
  // Three payload bytes, 00 00 01, span four raw bytes. GetPos counts in bytes what GetBitPos
  // counts in bits.
  buffer.SkipRBSPBytes(3);
  EXPECT_EQ(4u, buffer.GetPos());

  LogCapture log;
  LOG_LEVEL = DEBUG_LOG_LEVEL;
  // One payload byte is left, so 10 is short by 9. Unlike a failed bit read, a failed skip moves
  // the position, here to the end of the data at 5.
  EXPECT_TRUE(signals_failure([&] { buffer.SkipRBSPBytes(10); }));
  EXPECT_TRUE(log.Has(DEBUG_LOG_LEVEL, "Failed to skip 10 RBSP bytes. Short by 9\n"));
  EXPECT_EQ(5u, buffer.GetPos());

  AVCGetBitBuffer unaligned(data, sizeof(data));
  uint64_t u;
  unaligned.GetRBSPBits(1, &u);
  // Skipping works on whole bytes, so it may be called only at a byte boundary. Breaking that is a
  // caller's mistake and gives an assertion failure instead of the read failure signal.
  EXPECT_EQ("'(mBitPos & 7) == 0' assertion failed", failure_text([&] { unaligned.SkipRBSPBytes(1); }));
}

TEST_F(AVCParameterSetTest, SPSDefaultsAndFields) {
  AVCCodedPictureEssenceParser parser;
  SPS sps;

  // Baseline: no chroma_format_idc, no VUI
  SPSParams baseline;
  // Profile 66 has no chroma format in its SPS, so the parser must supply 1, which is 4:2:0.
  // Without VUI it also fills in 5 and 2, the standard's codes for an unspecified video format and
  // unspecified colour properties.
  baseline.profile_idc = 66;
  baseline.constraint_flags = 0xc0;
  baseline.vui = false;
  baseline.frame_mbs_only_flag = true;
  ASSERT_TRUE(parse_sps(&parser, make_sps(baseline), &sps));
  EXPECT_EQ(66, sps.profile_idc);
  EXPECT_EQ(0xc0, sps.constraint_flags);
  EXPECT_EQ(1, sps.chroma_format_idc);
  EXPECT_EQ(1, sps.ChromaArrayType);
  EXPECT_EQ(5, sps.video_format);
  EXPECT_EQ(2, sps.colour_primaries);
  EXPECT_EQ(2, sps.transfer_characteristics);
  EXPECT_EQ(2, sps.matrix_coefficients);
  EXPECT_FALSE(sps.timing_info_present_flag);

  // High 4:2:2 10-bit with VUI, HRD and picture order count type 1
  SPSParams high;
  // Profile 122 belongs to the high profiles, whose SPS carries the chroma format and bit depths
  // read back below.
  high.profile_idc = 122;
  high.chroma_format_idc = 2;
  high.bit_depth_luma_minus8 = 2;
  high.sps_id = 5;
  high.pic_order_cnt_type = 1;
  high.offset_for_non_ref_pic = -3;
  high.offset_for_top_to_bottom_field = 1;
  high.offset_for_ref_frame = {4, -6, 10};
  // 255 means that the aspect ratio is not taken from the table but follows as an explicit width
  // and height.
  high.aspect_ratio_idc = 255;
  high.sar[0] = 4;
  high.sar[1] = 3;
  high.colour_description = true;
  high.colour[0] = 9;
  high.colour[1] = 16;
  high.colour[2] = 9;
  high.nal_hrd = true;
  high.bit_rate_value_minus1 = 2343;
  high.bit_rate_scale = 3;
  SPSExtra *extra;
  // The sps from the baseline stream is used again, so the checks also show that its earlier
  // values are replaced.
  ASSERT_TRUE(parse_sps(&parser, make_sps(high), &sps, &extra));
  // The offsets per reference frame vary in number and live in a separate object that the caller
  // has to free.
  std::unique_ptr<SPSExtra> owned(extra);
  EXPECT_EQ(5, sps.seq_parameter_set_id);
  EXPECT_EQ(2, sps.chroma_format_idc);
  EXPECT_EQ(2, sps.bit_depth_luma_minus8);
  EXPECT_EQ(1u, sps.pic_order_cnt_type);
  EXPECT_EQ(-3, sps.offset_for_non_ref_pic);
  EXPECT_EQ(1, sps.offset_for_top_to_bottom_field);
  EXPECT_EQ(3, sps.num_ref_frames_in_pic_order_cnt_cycle);
  // The sum of the offsets for reference frames: 4 - 6 + 10 = 8.
  EXPECT_EQ(8, sps.ExpectedDeltaPerPicOrderCntCycle);
  EXPECT_EQ(std::vector<int32_t>({4, -6, 10}), extra->offset_for_ref_frame);
  EXPECT_EQ(255, sps.aspect_ratio_idc);
  EXPECT_EQ(4u, sps.sar_width);
  EXPECT_EQ(3u, sps.sar_height);
  EXPECT_EQ(9, sps.colour_primaries);
  EXPECT_EQ(16, sps.transfer_characteristics);
  EXPECT_TRUE(sps.bit_rate_present);
  EXPECT_EQ(2343u, sps.bit_rate_value_minus1);
  EXPECT_EQ(3, sps.bit_rate_scale);
  EXPECT_EQ(50u, sps.time_scale);

  // Every cut of the SPS short of its end fails cleanly
  Bytes nal = make_sps(high);
  // The whole payload is nal.size() - 1 bytes, and the longest cut is one byte less. A failed
  // parse must leave the extra pointer null, or it would leak here.
  for (uint32_t size = 1; size + 1 < nal.size(); size++) {
    SPSExtra *cut_extra = nullptr;
    EXPECT_FALSE(parser.ParseSPS(&nal[1], size, &sps, &cut_extra)) << size;
    EXPECT_EQ(nullptr, cut_extra);
  }
}

TEST_F(AVCParameterSetTest, SPSLimits) {
  AVCCodedPictureEssenceParser parser;
  SPS sps;
  LogCapture log;

  // The parser keeps parameter sets by id, and 31 is the highest SPS id the standard allows.
  SPSParams bad_id;
  bad_id.sps_id = 40;
  EXPECT_FALSE(parse_sps(&parser, make_sps(bad_id), &sps));
  EXPECT_TRUE(log.Has(ERROR_LOG_LEVEL, "Exp-Golumb property value 40 exceeds maximum value 31\n"));

  // The two log2 fields size later reads and shifts: 12 is their limit
  for (int type = 0; type < 2; type++) {
    SPSParams p;
    (type == 0 ? p.log2_max_frame_num_minus4 : p.log2_max_pic_order_cnt_lsb_minus4) = 12;
    // 12 stands for 12 + 4 = 16 bits. An unchecked 60 would ask for a 64-bit field and a shift by
    // the full width of the type.
    EXPECT_TRUE(parse_sps(&parser, make_sps(p), &sps));
    (type == 0 ? p.log2_max_frame_num_minus4 : p.log2_max_pic_order_cnt_lsb_minus4) = 13;
    EXPECT_FALSE(parse_sps(&parser, make_sps(p), &sps));
    (type == 0 ? p.log2_max_frame_num_minus4 : p.log2_max_pic_order_cnt_lsb_minus4) = 60;
    EXPECT_FALSE(parse_sps(&parser, make_sps(p), &sps));
  }

  // ExpectedDeltaPerPicOrderCntCycle beyond 32 bits
  SPSParams cycle;
  cycle.pic_order_cnt_type = 1;
  cycle.offset_for_ref_frame = {INT32_MAX, INT32_MAX};
  // Both offsets fit in 32 bits, but their sum of 4294967294 does not.
  EXPECT_FALSE(parse_sps(&parser, make_sps(cycle), &sps));
  // The two extremes are accepted as single offsets, and the sum INT32_MAX - 1 + INT32_MIN is -2.
  // It is the total that must stay in range, not the size of its parts.
  cycle.offset_for_ref_frame = {INT32_MAX, -1, INT32_MIN};
  EXPECT_TRUE(parse_sps(&parser, make_sps(cycle), &sps));
  EXPECT_EQ(-2, sps.ExpectedDeltaPerPicOrderCntCycle);
  // Here a single offset is already one above the 32-bit range, so it fails on its own before any
  // sum matters.
  cycle.offset_for_ref_frame = {INT64_C(1) << 31};
  EXPECT_FALSE(parse_sps(&parser, make_sps(cycle), &sps));

  // Cropping must leave a picture
  SPSParams crop;
  crop.frame_mbs_only_flag = true;
  crop.pic_height_in_map_units_minus1 = 67;  // 1088
  crop.frame_cropping = true;
  // One cropping unit is two lines in this 4:2:0 frame stream. 544 * 2 takes all 1088 lines away,
  // while 543 * 2 = 1086 leaves two and is accepted.
  crop.crop[3] = 544;
  EXPECT_FALSE(parse_sps(&parser, make_sps(crop), &sps));
  // The largest value the code can express. Doubling it overflows 64 bits, so the limit has to
  // hold without trusting that product.
  crop.crop[3] = UINT64_MAX - 1;
  EXPECT_FALSE(parse_sps(&parser, make_sps(crop), &sps));
  crop.crop[3] = 543;
  EXPECT_TRUE(parse_sps(&parser, make_sps(crop), &sps));

  // Sizes beyond any picture
  SPSParams wide;
  // 2^40 macroblocks can be coded in the stream, but 16 times that is far beyond a 32-bit width.
  wide.pic_width_in_mbs_minus1 = UINT64_C(1) << 40;
  EXPECT_FALSE(parse_sps(&parser, make_sps(wide), &sps));
}

TEST_F(AVCParameterSetTest, DerivedFrameInformation) {
  struct {
    const char *name;
    bool frame_mbs_only;
    bool field_pic;
    uint32_t num_units_in_tick;
    uint32_t time_scale;
    mxfRational rate;
  } cases[] = {
      {"frame pictures", true, false, 1001, 60000, {30000, 1001}},
      {"field pictures", false, true, 1001, 60000, {60000, 1001}},
      {"frame pictures of a field stream", false, false, 1, 50, {25, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SPSParams sps;
    sps.frame_mbs_only_flag = c.frame_mbs_only;
    // With field coding a map unit covers two macroblock rows. 68 units of 16 lines and 34 units
    // of 32 lines both give the stored height of 1088.
    sps.pic_height_in_map_units_minus1 = c.frame_mbs_only ? 67 : 33;
    sps.frame_cropping = true;
    // The cropping unit doubles in the same way, from 2 to 4 lines: 4 * 2 and 2 * 4 both remove 8
    // lines, leaving 1080.
    sps.crop[3] = c.frame_mbs_only ? 4 : 2;
    sps.num_units_in_tick = c.num_units_in_tick;
    sps.time_scale = c.time_scale;
    sps.nal_hrd = true;
    sps.bit_rate_value_minus1 = 2343;
    sps.bit_rate_scale = 3;
    // Entry 14 of the standard's aspect ratio table is 4:3, the ratio expected below.
    sps.aspect_ratio_idc = 14;
    SliceParams slice;
    slice.field_pic_flag = c.field_pic;
    Bytes au = sps_pps_idr(sps, PPSParams(), slice);
    AVCCodedPictureEssenceParser parser;
    parser.ParseFrameInfo(au.data(), (uint32_t)au.size());
    EXPECT_EQ(1920u, parser.GetStoredWidth());
    EXPECT_EQ(1088u, parser.GetStoredHeight());
    EXPECT_EQ(1920u, parser.GetDisplayWidth());
    EXPECT_EQ(1080u, parser.GetDisplayHeight());
    EXPECT_EQ(0u, parser.GetDisplayYOffset());
    // The tick counts fields, so a frame lasts two of them: 60000 / (2 * 1001) = 30000/1001. For
    // field pictures each picture is one field, and the rate remains 60000/1001.
    EXPECT_EQ(c.rate.numerator, parser.GetFrameRate().numerator);
    EXPECT_EQ(c.rate.denominator, parser.GetFrameRate().denominator);
    // The bit rate is (2343 + 1) * 2^(6 + 3) = 2344 * 512 = 1200128 bits per second.
    EXPECT_EQ(1200128u, parser.GetMaxBitRate());
    EXPECT_EQ(4, parser.GetSampleAspectRatio().numerator);
    EXPECT_EQ(3, parser.GetSampleAspectRatio().denominator);
    EXPECT_EQ(c.field_pic, parser.IsFieldPicture());
    EXPECT_TRUE(parser.IsIDRFrame());
    EXPECT_EQ(I_FRAME, parser.GetFrameType());
    EXPECT_TRUE(parser.HaveActiveSPSInFrame());
    EXPECT_TRUE(parser.HaveActivePPSInFrame());
    EXPECT_EQ(AVC_High, parser.GetEssenceType());
  }

  // Timing info that cannot be a rate
  for (uint32_t bad : {0u, 1u}) {
    SPSParams sps;
    // The same number selects the case and serves as the tick count. 0 would be a division by
    // zero, and with 1 the time scale of 4294967295 is too large for the signed numerator of the
    // rate.
    sps.num_units_in_tick = bad;
    sps.time_scale = bad == 0 ? 50 : 0xffffffff;
    Bytes au = sps_pps_idr(sps);
    AVCCodedPictureEssenceParser parser;
    std::string expected = bad == 0 ? "Invalid timing info: time_scale=50, num_units_in_tick=0"
                                    : "Invalid timing info: time_scale=4294967295, num_units_in_tick=1";
    EXPECT_EQ(expected, failure_text([&] { parser.ParseFrameInfo(au.data(), (uint32_t)au.size()); }));
  }
}

TEST_F(AVCParameterSetTest, EssenceTypeByProfile) {
  struct {
    uint8_t profile_idc;
    uint8_t constraint_flags;
    EssenceType type;
  } cases[] = {
      {66, 0x00, AVC_Baseline},
      {66, 0x40, AVC_Constrained_Baseline},
      {77, 0x00, AVC_Main},
      {88, 0x00, AVC_Extended},
      {100, 0x00, AVC_High},
      {110, 0x00, AVC_High_10},
      {110, 0x10, AVC_High_10_Intra},
      {122, 0x00, AVC_High_422},
      {122, 0x10, AVC_High_422_Intra},
      {244, 0x00, AVC_High_444},
      {244, 0x10, AVC_High_444_Intra},
      {44, 0x00, AVC_CAVLC_444_Intra},
      {118, 0x00, Unknown},
  };
  // The profile number alone does not settle the type. 0x40 turns Baseline into Constrained
  // Baseline, and 0x10 marks the intra versions of 110, 122 and 244, whereas 44 is intra by
  // itself. A profile without a type here still parses and reports Unknown.
  for (const auto &c : cases) {
    SPSParams sps;
    sps.profile_idc = c.profile_idc;
    sps.constraint_flags = c.constraint_flags;
    Bytes au = sps_pps_idr(sps);
    AVCCodedPictureEssenceParser parser;
    parser.ParseFrameInfo(au.data(), (uint32_t)au.size());
    EXPECT_EQ(c.type, parser.GetEssenceType()) << (int)c.profile_idc;
  }
}

TEST_F(AVCParameterSetTest, RawBytesAndConstancy) {
  AVCCodedPictureEssenceParser parser;
  const uint8_t ps[] = {0x67, 0x42, 0x00, 0x1e, 0x00, 0x00};
  // The two trailing zero bytes are not part of the parameter set, so 6 bytes shrink to 4. The
  // zero in the middle stays, since bytes other than zero follow it.
  EXPECT_EQ(4u, parser.CompletePSSize(ps, &ps[5]));

  SPSParams sps;
  Bytes au = sps_pps_idr(sps);
  parser.ParseFrameInfo(au.data(), (uint32_t)au.size());
  EXPECT_TRUE(parser.IsActiveSPSDataConstant());
  EXPECT_TRUE(parser.IsActivePPSDataConstant());
  // A repeat of identical bytes does not count as a change.
  parser.ParseFrameInfo(au.data(), (uint32_t)au.size());
  EXPECT_TRUE(parser.IsActiveSPSDataConstant());

  // One changed field under the same id, then the first bytes again: not constant for good
  SPSParams changed = sps;
  changed.level_idc = 41;
  Bytes au2 = sps_pps_idr(changed);
  parser.ParseFrameInfo(au2.data(), (uint32_t)au2.size());
  EXPECT_FALSE(parser.IsActiveSPSDataConstant());
  // SPS and PPS are tracked apart: the second access unit has the same PPS bytes, so that one
  // still counts as constant.
  EXPECT_TRUE(parser.IsActivePPSDataConstant());
  parser.ParseFrameInfo(au.data(), (uint32_t)au.size());
  EXPECT_FALSE(parser.IsActiveSPSDataConstant());

  // An active SPS given only from outside has no stream bytes that could change
  AVCCodedPictureEssenceParser external;
  SPSParams other = sps;
  other.sps_id = 3;
  PPSParams other_pps;
  other_pps.pps_id = 1;
  other_pps.sps_id = 3;
  Bytes sps_nal = make_sps(other);
  Bytes pps_nal = make_pps(other_pps);
  external.SetSPS(sps_nal.data(), (uint32_t)sps_nal.size());
  external.SetPPS(pps_nal.data(), (uint32_t)pps_nal.size());
  // Activates the stream's own SPS 0 first. The slice parsed next then switches to SPS 3, for
  // which the stream has never given any bytes.
  external.ParseFrameInfo(au.data(), (uint32_t)au.size());
  SliceParams slice;
  // The slice names PPS 1, which in turn names SPS 3, so the PPS id alone decides which pair
  // becomes active.
  slice.pps_id = 1;
  Bytes slice_only;
  append_nal(&slice_only, make_slice(other, other_pps, slice));
  external.ParseFrameInfo(slice_only.data(), (uint32_t)slice_only.size());
  EXPECT_EQ(3, external.GetActiveSPSId());
  EXPECT_FALSE(external.HaveActiveSPSInFrame());
  EXPECT_TRUE(external.IsActiveSPSDataConstant());
  EXPECT_TRUE(external.IsActivePPSDataConstant());
}

TEST_F(AVCParameterSetTest, ExternalParameterSets) {
  AVCCodedPictureEssenceParser parser;
  const uint8_t one_byte[] = {0x67};
  EXPECT_EQ("'size > 1' check failed", failure_text([&] { parser.SetSPS(one_byte, 1); }));
  Bytes pps = make_pps(PPSParams());
  EXPECT_EQ("'nal_unit_type == SEQUENCE_PARAMETER_SET' check failed",
            failure_text([&] { parser.SetSPS(pps.data(), (uint32_t)pps.size()); }));
  Bytes sps = make_sps(SPSParams());
  EXPECT_EQ("'nal_unit_type == PICTURE_PARAMETER_SET' check failed",
            failure_text([&] { parser.SetPPS(sps.data(), (uint32_t)sps.size()); }));
  // Four bytes are the NAL unit header, profile, constraint flags and level, so parsing runs out
  // of data at the SPS id.
  EXPECT_EQ("'ParseSPS(&data[1], size - 1, &sps, &sps_extra)' check failed",
            failure_text([&] { parser.SetSPS(sps.data(), 4); }));
  EXPECT_EQ("'ParsePPS(&data[1], size - 1, &pps)' check failed", failure_text([&] { parser.SetPPS(pps.data(), 2); }));

  // Parameter sets given from outside serve a stream of slices alone
  parser.SetSPS(sps.data(), (uint32_t)sps.size());
  parser.SetPPS(pps.data(), (uint32_t)pps.size());
  Bytes slices;
  append_nal(&slices, make_slice(SPSParams(), PPSParams(), SliceParams()));
  parser.ParseFrameInfo(slices.data(), (uint32_t)slices.size());
  EXPECT_EQ(AVC_High, parser.GetEssenceType());

  LogCapture log;
  const AVCCodedPictureEssenceParser::SPS *found_sps;
  const AVCCodedPictureEssenceParser::PPS *found_pps;
  // A missing set gives false and a warning rather than an exception, so the caller decides what
  // to do with a slice it cannot interpret.
  EXPECT_FALSE(parser.GetParameterSets(7, &found_sps, &found_pps));
  EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Missing PPS with id 7 before VCL NAL unit\n"));
  PPSParams orphan;
  orphan.pps_id = 2;
  orphan.sps_id = 9;
  Bytes orphan_nal = make_pps(orphan);
  // A PPS is accepted while its SPS is still unknown, as the two may arrive in either order. The
  // broken link is noticed when the pair is looked up for a slice.
  parser.SetPPS(orphan_nal.data(), (uint32_t)orphan_nal.size());
  EXPECT_FALSE(parser.GetParameterSets(2, &found_sps, &found_pps));
  EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Missing SPS with id 9 reference from PPS with id 2\n"));
}

TEST_F(AVCParameterSetTest, PPSAndSEI) {
  AVCCodedPictureEssenceParser parser;
  PPS pps;

  // Slice groups of map type 6 are skipped bit for bit
  BitWriter w;
  w.UE(3);
  w.UE(1);
  w.Bit(false);
  w.Bit(true);  // bottom_field_pic_order_in_frame_present_flag
  w.UE(2);      // three slice groups
  w.UE(6);
  // Each map unit holds a group number of Ceil(Log2(3)) = 2 bits, so 5 * 2 = 10 bits must be
  // skipped. One bit more or less would shift the fields behind them, which the checks after the
  // parse would show.
  w.UE(4);  // five map units of 2 bits each
  w.U(10, 0x2d5);
  w.UE(2);
  w.UE(1);
  w.Bit(true);
  w.U(2, 1);
  // Three signed codes for the initial quantiser values and the chroma offset. The parser has to
  // step over them to reach the flags at the end.
  w.SE(-4);
  w.SE(0);
  w.SE(2);
  w.Bit(true);
  w.Bit(false);
  w.Bit(true);  // redundant_pic_cnt_present_flag
  w.Trailing();
  ASSERT_TRUE(parser.ParsePPS(w.Get().data(), (uint32_t)w.Get().size(), &pps));
  EXPECT_EQ(3, pps.pic_parameter_set_id);
  EXPECT_EQ(1, pps.seq_parameter_set_id);
  EXPECT_TRUE(pps.bottom_field_pic_order_in_frame_present_flag);
  EXPECT_EQ(2u, pps.num_ref_idx_l0_default_active_minus1);
  EXPECT_EQ(1u, pps.num_ref_idx_l1_default_active_minus1);
  EXPECT_TRUE(pps.weighted_pred_flag);
  EXPECT_EQ(1, pps.weighted_bipred_idc);
  EXPECT_TRUE(pps.redundant_pic_cnt_present_flag);
  // Starts from an empty payload and goes up to two bytes short of the whole; each of these cuts
  // must be refused.
  for (uint32_t size = 0; size + 1 < w.Get().size(); size++) EXPECT_FALSE(parser.ParsePPS(w.Get().data(), size, &pps));

  // Two messages, one with a 255 + 45 byte payload holding what looks like a start code
  Bytes sei = {0x05, 0x04, 0x00, 0x00, 0x03, 0x01, 0xaa, 0xff, 0x04, 0xff, 0x2d};
  // The second message spells its type as 0xff 0x04, 255 + 4 = 259, and its size as 0xff 0x2d, 255
  // + 45 = 300. The first message's size of 4 counts payload bytes, so the 0x03 inside it does not
  // add to it.
  sei.insert(sei.end(), 300, 0x11);
  sei.push_back(0x80);
  EXPECT_TRUE(parser.ParseSEI(sei.data(), (uint32_t)sei.size()));
  // Two bytes less removes the trailing byte and the last payload byte, leaving 299 of the 300
  // that the message announces.
  EXPECT_FALSE(parser.ParseSEI(sei.data(), (uint32_t)sei.size() - 2));
}
