/*
 * Each make_ function writes its syntax elements through a BitWriter, and nal_unit turns the
 * parameter set and slice payloads into NAL units; append_nal then joins the units into a stream
 * with start codes. The SPS and PPS parameters decide which slice header fields exist and how wide
 * they are, so make_slice must get the same structs that made the parameter sets in the stream.
 * split_and_parse runs finished or damaged bytes through the reader and parser, and
 * WarnLogParamTest keeps such runs quiet.
 */
#ifndef KIV_TEST_AVC_TEST_SUPPORT_H_
#define KIV_TEST_AVC_TEST_SUPPORT_H_

// Builds H.264 byte streams bit by bit, for the cases that no encoder at hand produces
// (field pictures, picture order count type 1, redundant pictures, corrupt fields), and runs
// damaged streams through the parsers.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "src/common/KIVException.h"
#include "src/essence_parser/AVCEssenceParser.h"
#include "src/essence_parser/RawEssenceReader.h"
// essence_test_support.h comes through this one: it must not be included twice
#include "test/support/essence_parser/coded_stream_support.h"

namespace avc_test {

typedef std::vector<uint8_t> Bytes;

// Packs bits with the most significant first. mBitPos is the next free bit of the last byte; 0
// means that the next bit opens a new byte.
class BitWriter {
 public:
  void U(uint32_t num_bits, uint64_t value) {
    // Bits of value above num_bits are dropped, and a num_bits of 0 writes nothing.
    for (uint32_t i = num_bits; i > 0; i--) Bit((value >> (i - 1)) & 1);
  }
  void Bit(bool bit) {
    if (mBitPos == 0) mBytes.push_back(0);
    if (bit) mBytes.back() |= (uint8_t)(0x80 >> mBitPos);
    mBitPos = (mBitPos + 1) & 7;
  }
  // Exp-Golomb code: value + 1 in binary, behind one zero for each bit after its first. For 3, v
  // is 4 and bits is 2, which gives 00 and then 100; 0 gives a single 1.
  void UE(uint64_t value) {
    uint64_t v = value + 1;
    int bits = 0;
    while ((v >> bits) > 1) bits++;
    U(bits, 0);
    U(bits + 1, v);
  }
  // Positive values take the odd codes and the others the even ones: 1 becomes 1, -1 becomes 2, 2
  // becomes 3 and 0 stays 0.
  void SE(int64_t value) { UE(value > 0 ? 2 * (uint64_t)value - 1 : 2 * (uint64_t)(-value)); }
  // rbsp_trailing_bits
  void Trailing() {
    // The stop bit is written even when the data is byte-aligned, which then adds a whole 0x80
    // byte.
    Bit(true);
    while (mBitPos != 0) Bit(false);
  }
  void Byte(uint8_t b) { U(8, b); }
  const Bytes &Get() const { return mBytes; }

 private:
  Bytes mBytes;
  int mBitPos = 0;
};

// A NAL unit from its header byte and RBSP, with emulation prevention bytes inserted.
inline Bytes nal_unit(uint8_t header_byte, const Bytes &rbsp) {
  Bytes nal = {header_byte};
  int zeros = 0;
  for (uint8_t b : rbsp) {
    // After two zeros a byte of 0 to 3 could be read as a start code or an escape. So 00 00 01
    // becomes 00 00 03 01, and four zeros become 00 00 03 00 00.
    if (zeros >= 2 && b <= 3) {
      nal.push_back(0x03);
      zeros = 0;
    }
    nal.push_back(b);
    zeros = b == 0 ? zeros + 1 : 0;
  }
  return nal;
}

// Appends a NAL unit behind a four-byte (access unit start) or three-byte start code.
inline void append_nal(Bytes *stream, const Bytes &nal, bool long_start_code = true) {
  if (long_start_code) stream->push_back(0x00);
  stream->insert(stream->end(), {0x00, 0x00, 0x01});
  stream->insert(stream->end(), nal.begin(), nal.end());
}

// The defaults describe a High profile interlaced stream of 1920x1088 at 25 frames a second: two
// fields of 544 lines, and a time_scale of 50 over two ticks a frame.
struct SPSParams {
  uint8_t profile_idc = 100;
  uint8_t constraint_flags = 0;
  uint8_t level_idc = 40;
  uint32_t sps_id = 0;
  uint32_t chroma_format_idc = 1;
  uint32_t bit_depth_luma_minus8 = 0;
  // The minus4 fields set widths in the slice header: 0 here makes frame_num 4 bits wide, and 2
  // below makes the picture order count LSB 6 bits.
  uint64_t log2_max_frame_num_minus4 = 0;
  uint64_t pic_order_cnt_type = 0;
  uint64_t log2_max_pic_order_cnt_lsb_minus4 = 2;
  bool delta_pic_order_always_zero_flag = false;
  int64_t offset_for_non_ref_pic = 0;
  int64_t offset_for_top_to_bottom_field = 0;
  std::vector<int64_t> offset_for_ref_frame;
  uint32_t max_num_ref_frames = 2;
  uint64_t pic_width_in_mbs_minus1 = 119;        // 1920
  uint64_t pic_height_in_map_units_minus1 = 33;  // 544 lines of each field
  bool frame_mbs_only_flag = false;
  bool mb_adaptive_frame_field_flag = false;
  bool frame_cropping = false;
  // Counted in crop units, not lines. In 4:2:0 with frame_mbs_only_flag off a vertical unit is 4
  // lines, so a bottom value of 2 cuts 1088 to 1080.
  uint64_t crop[4] = {0, 0, 0, 0};  // left, right, top, bottom
  bool vui = true;
  uint8_t aspect_ratio_idc = 1;
  uint16_t sar[2] = {0, 0};
  bool colour_description = false;
  uint8_t colour[3] = {1, 1, 1};
  bool timing_info = true;
  uint32_t num_units_in_tick = 1;
  uint32_t time_scale = 50;
  bool fixed_frame_rate_flag = true;
  bool nal_hrd = false;
  uint8_t bit_rate_scale = 0;
  uint64_t bit_rate_value_minus1 = 0;
};

inline Bytes make_sps(const SPSParams &p) {
  BitWriter w;
  w.U(8, p.profile_idc);
  w.U(8, p.constraint_flags);
  w.U(8, p.level_idc);
  w.UE(p.sps_id);
  const uint8_t high_profiles[] = {100, 110, 122, 244, 44, 83, 86, 118, 128};
  // Only these profiles carry the chroma format and bit depth fields. For another profile_idc, the
  // chroma and depth parameters are silently left out.
  if (std::find(std::begin(high_profiles), std::end(high_profiles), p.profile_idc) != std::end(high_profiles)) {
    w.UE(p.chroma_format_idc);
    if (p.chroma_format_idc == 3) w.Bit(false);
    w.UE(p.bit_depth_luma_minus8);
    // The chroma depth, written equal to the luma depth.
    w.UE(p.bit_depth_luma_minus8);
    w.Bit(false);  // qpprime_y_zero_transform_bypass_flag
    w.Bit(false);  // seq_scaling_matrix_present_flag
  }
  w.UE(p.log2_max_frame_num_minus4);
  w.UE(p.pic_order_cnt_type);
  if (p.pic_order_cnt_type == 0) {
    w.UE(p.log2_max_pic_order_cnt_lsb_minus4);
  } else if (p.pic_order_cnt_type == 1) {
    w.Bit(p.delta_pic_order_always_zero_flag);
    w.SE(p.offset_for_non_ref_pic);
    w.SE(p.offset_for_top_to_bottom_field);
    // The parser reads this count to know how many offsets follow, so it comes from the vector
    // itself.
    w.UE(p.offset_for_ref_frame.size());
    for (int64_t offset : p.offset_for_ref_frame) w.SE(offset);
  }
  w.UE(p.max_num_ref_frames);
  w.Bit(false);  // gaps_in_frame_num_value_allowed_flag
  w.UE(p.pic_width_in_mbs_minus1);
  w.UE(p.pic_height_in_map_units_minus1);
  w.Bit(p.frame_mbs_only_flag);
  if (!p.frame_mbs_only_flag) w.Bit(p.mb_adaptive_frame_field_flag);
  w.Bit(true);  // direct_8x8_inference_flag
  w.Bit(p.frame_cropping);
  if (p.frame_cropping) {
    for (uint64_t c : p.crop) w.UE(c);
  }
  w.Bit(p.vui);
  if (p.vui) {
    w.Bit(p.aspect_ratio_idc != 0);
    if (p.aspect_ratio_idc != 0) {
      w.U(8, p.aspect_ratio_idc);
      // 255 is the extended ratio, the one value followed by an explicit width and height.
      if (p.aspect_ratio_idc == 255) {
        w.U(16, p.sar[0]);
        w.U(16, p.sar[1]);
      }
    }
    w.Bit(false);                 // overscan_info_present_flag
    w.Bit(p.colour_description);  // video_signal_type_present_flag
    if (p.colour_description) {
      w.U(3, 5);
      w.Bit(false);
      w.Bit(true);
      for (uint8_t c : p.colour) w.U(8, c);
    }
    w.Bit(false);  // chroma_loc_info_present_flag
    w.Bit(p.timing_info);
    if (p.timing_info) {
      w.U(32, p.num_units_in_tick);
      w.U(32, p.time_scale);
      w.Bit(p.fixed_frame_rate_flag);
    }
    w.Bit(p.nal_hrd);
    if (p.nal_hrd) {
      w.UE(0);  // cpb_cnt_minus1
      w.U(4, p.bit_rate_scale);
      w.U(4, 4);
      w.UE(p.bit_rate_value_minus1);
      w.UE(1000);
      w.Bit(true);
      // Four five-bit fields of 10 each. The first three are stored minus one, so those delays are
      // 11 bits long, while the time offset is 10.
      w.U(20, 0x5294a);  // the four length fields
    }
    w.Bit(false);                 // vcl_hrd_parameters_present_flag
    // This flag exists only when HRD parameters were written; an extra bit here would shift all
    // that follows.
    if (p.nal_hrd) w.Bit(false);  // low_delay_hrd_flag
    w.Bit(false);                 // pic_struct_present_flag
    w.Bit(false);                 // bitstream_restriction_flag
  }
  w.Trailing();
  return nal_unit(0x67, w.Get());
}

// Both flags add fields to the slice header, so make_slice needs them too.
struct PPSParams {
  uint32_t pps_id = 0;
  uint32_t sps_id = 0;
  bool bottom_field_pic_order_in_frame_present_flag = false;
  bool redundant_pic_cnt_present_flag = false;
};

inline Bytes make_pps(const PPSParams &p) {
  BitWriter w;
  w.UE(p.pps_id);
  w.UE(p.sps_id);
  w.Bit(true);  // entropy_coding_mode_flag
  w.Bit(p.bottom_field_pic_order_in_frame_present_flag);
  w.UE(0);       // num_slice_groups_minus1
  w.UE(0);       // num_ref_idx_l0_default_active_minus1
  w.UE(0);       // num_ref_idx_l1_default_active_minus1
  // With weighting off here and in the next field, no slice header needs a prediction weight
  // table, and make_slice writes none.
  w.Bit(false);  // weighted_pred_flag
  w.U(2, 0);     // weighted_bipred_idc
  w.SE(0);
  w.SE(0);
  w.SE(0);
  w.Bit(true);
  w.Bit(false);
  w.Bit(p.redundant_pic_cnt_present_flag);
  w.Trailing();
  return nal_unit(0x68, w.Get());
}

struct SliceParams {
  uint8_t nal_ref_idc = 3;
  bool idr = true;
  uint64_t first_mb_in_slice = 0;
  uint64_t slice_type = 7;  // I, all slices of the picture
  uint32_t pps_id = 0;
  uint64_t frame_num = 0;
  bool field_pic_flag = false;
  bool bottom_field_flag = false;
  uint64_t idr_pic_id = 0;
  uint64_t pic_order_cnt_lsb = 0;
  int64_t delta_pic_order_cnt_bottom = 0;
  int64_t delta_pic_order_cnt[2] = {0, 0};
  uint64_t redundant_pic_cnt = 0;
  bool mmco5 = false;
  uint32_t payload_size = 40;  // slice data stand-in, free of zero bytes
};

// The header refers to p.pps_id, not pps.pps_id; the caller keeps the two equal so that a parser
// finds the matching PPS.
inline Bytes make_slice(const SPSParams &sps, const PPSParams &pps, const SliceParams &p) {
  BitWriter w;
  w.UE(p.first_mb_in_slice);
  w.UE(p.slice_type);
  w.UE(p.pps_id);
  // frame_num wraps by truncation: at the default 4 bits, 17 is written as 1.
  w.U(sps.log2_max_frame_num_minus4 + 4, p.frame_num);
  if (!sps.frame_mbs_only_flag) {
    w.Bit(p.field_pic_flag);
    if (p.field_pic_flag) w.Bit(p.bottom_field_flag);
  }
  if (p.idr) w.UE(p.idr_pic_id);
  if (sps.pic_order_cnt_type == 0) {
    w.U(sps.log2_max_pic_order_cnt_lsb_minus4 + 4, p.pic_order_cnt_lsb);
    // Only a frame carries the bottom field's delta, since a field picture has just one order
    // count.
    if (pps.bottom_field_pic_order_in_frame_present_flag && !p.field_pic_flag) w.SE(p.delta_pic_order_cnt_bottom);
  }
  if (sps.pic_order_cnt_type == 1 && !sps.delta_pic_order_always_zero_flag) {
    w.SE(p.delta_pic_order_cnt[0]);
    if (pps.bottom_field_pic_order_in_frame_present_flag && !p.field_pic_flag) w.SE(p.delta_pic_order_cnt[1]);
  }
  if (pps.redundant_pic_cnt_present_flag) w.UE(p.redundant_pic_cnt);
  uint64_t t = p.slice_type % 5;
  if (t == 1) w.Bit(true);                       // direct_spatial_mv_pred_flag
  if (t == 0 || t == 1 || t == 3) w.Bit(false);  // num_ref_idx_active_override_flag
  if (t != 2 && t != 4) {
    w.Bit(false);  // ref_pic_list_modification_flag_l0
    if (t == 1) w.Bit(false);
  }
  // Reference marking is present only for reference pictures. An IDR picture has two plain flags
  // in place of the list of operations.
  if (p.nal_ref_idc != 0) {
    if (p.idr) {
      w.Bit(false);
      w.Bit(false);
    } else {
      w.Bit(p.mmco5);  // adaptive_ref_pic_marking_mode_flag
      if (p.mmco5) {
        // Operation 5, which drops all reference pictures and restarts the order count, and then
        // the 0 that ends the list.
        w.UE(5);
        w.UE(0);
      }
    }
  }
  w.SE(0);  // slice_qp_delta, and then the stand-in slice data
  w.Trailing();
  // The bytes run from 0x11 to 0xd8 and start over, so none is zero and nal_unit inserts no
  // escapes among them.
  for (uint32_t i = 0; i < p.payload_size; i++) w.Byte((uint8_t)(0x11 + i % 200));
  w.Byte(0x80);
  // A reference IDR slice gets 0x65 with the default nal_ref_idc of 3, a non-reference, non-IDR
  // one 0x01.
  uint8_t header = (uint8_t)((p.nal_ref_idc << 5) | (p.idr ? 5 : 1));
  return nal_unit(header, w.Get());
}

// Three bits of picture type, the stop bit and four zeros: type 0 gives 0x10 and type 7 gives
// 0xf0. Neither byte can need an escape.
inline Bytes make_aud(uint8_t primary_pic_type = 0) { return {0x09, (uint8_t)((primary_pic_type << 5) | 0x10)}; }

// Splits and parses whatever the bytes hold, as the reader and a writer would; only toolkit
// failures may come out, and those are taken as the stream being refused.
inline void split_and_parse(const Bytes &bytes) {
  kiv::RawEssenceReader reader(new essence_test::MemorySource(bytes));
  reader.SetEssenceParser(new kiv::AVCEssenceParser());
  reader.SetReadBlockSize(64);
  // One more than the whole input, so a sample as long as all the bytes still fits under the
  // limit.
  reader.SetCheckMaxSampleSize((uint32_t)bytes.size() + 1);
  kiv::AVCEssenceParser info;
  // Lives across the loop because the order count of a picture can depend on the pictures before
  // it.
  kiv::POCState state;
  try {
    while (reader.ReadSamples(1) == 1) {
      // A refused sample does not end the run; the next one is still parsed. A KIVException from
      // the reader does end it, and any other exception type passes through to the test.
      try {
        info.ParseFrameInfo2(reader.GetSampleData(), kiv::ParsedFrameSize(reader.GetSampleDataSize()));
        int32_t poc;
        info.DecodePOC(&state, &poc);
        info.GetCodedPictureParser()->GetAVCIEssenceType(reader.GetSampleDataSize(), false, false);
      } catch (const kiv::KIVException &) {
      }
    }
  } catch (const kiv::KIVException &) {
  }
}

// An x264 stream of the frames of a lavfi source, made with ffmpeg
inline bool make_x264(const std::string &path, const std::string &source, const std::string &args, int frames) {
  // source and args reach the command unquoted, so they must already be fit for the shell.
  return coded_stream_test::run_ffmpeg("-f lavfi -i " + source + " -frames:v " + std::to_string(frames) +
                                       " -c:v libx264 " + args + " -f h264 '" + path + "'");
}

// Keeps the parsers' warnings and errors, not their debug and info lines.
template <typename Param>
class WarnLogParamTest : public ::testing::TestWithParam<Param> {
 protected:
  // LOG_LEVEL is global, so the old value is kept for TearDown. A derived fixture with its own
  // SetUp or TearDown has to call these as well.
  void SetUp() override {
    mLevel = kiv::LOG_LEVEL;
    kiv::LOG_LEVEL = kiv::WARN_LOG_LEVEL;
  }
  void TearDown() override { kiv::LOG_LEVEL = mLevel; }
  kiv::LogLevel mLevel;
};

}  // namespace avc_test

#endif
