// Sequence and picture parameter sets, SEI messages and the parameter set stores of the AVC
// coded picture parser.
#include <cstring>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/essence_parser/AVCCodedPictureEssenceParser.h"

using namespace kiv;

namespace {

// Table E-1: sample aspect ratios of aspect_ratio_idc 1 to 16
const mxfRational SAMPLE_ASPECT_RATIOS[] = {
    {1, 1},   {12, 11}, {10, 11}, {16, 11}, {40, 33},  {24, 11}, {20, 11}, {32, 11},
    {80, 33}, {18, 11}, {15, 11}, {64, 33}, {160, 99}, {4, 3},   {3, 2},   {2, 1},
};

const uint8_t EXTENDED_SAR = 255;

// H.264 limits on the fields that size later reads and shifts.
const uint64_t MAX_LOG2_MINUS4 = 12;
// Keeps every picture dimension in samples well inside 32 bits.
const uint64_t MAX_PIC_SIZE_IN_MBS_MINUS1 = 65535;

// Tells which profiles carry the chroma format, bit depth and scaling matrix fields in their SPS.
// If the answer is wrong for a profile, ParseSPS reads every later field from the wrong bit.
bool has_chroma_format_idc(uint8_t profile_idc) {
  switch (profile_idc) {
    case 100:
    case 110:
    case 122:
    case 244:
    case 44:
    case 83:
    case 86:
    case 118:
    case 128:
      return true;
    default:
      return false;
  }
}

// Walks a scaling list without keeping it. Its coded length depends on its values: once next_scale
// becomes 0 no more deltas are coded, so the list has to be decoded to find where it ends.
void skip_scaling_list(AVCGetBitBuffer &buffer, uint32_t size) {
  int64_t last_scale = 8;
  int64_t next_scale = 8;
  for (uint32_t j = 0; j < size; j++) {
    if (next_scale != 0) {
      int32_t delta_scale;
      buffer.GetSE(&delta_scale);
      // The % operator keeps the sign in C++, so 256 is added and the remainder taken again to
      // land in 0 to 255: 8 with a delta of -10 gives -2, then 254. The 64-bit operands keep the
      // sum from overflowing.
      next_scale = ((last_scale + delta_scale) % 256 + 256) % 256;
    }
    if (next_scale != 0) last_scale = next_scale;
  }
}

typedef std::map<uint8_t, std::unique_ptr<ParamSetData>> ParamSetDataMap;

void record_param_set_data(ParamSetDataMap *param_sets, uint8_t id, const uint8_t *data, uint32_t size) {
  auto &entry = (*param_sets)[id];
  if (entry)
    entry->Update(data, size);
  else
    entry.reset(new ParamSetData(data, size));
}

bool is_param_set_data_constant(const ParamSetDataMap &param_sets, uint8_t id) {
  auto iter = param_sets.find(id);
  return iter == param_sets.end() || iter->second->IsConstant();
}

}  // namespace

// The bytes are copied, so the caller's buffer may go away afterwards.
ParamSetData::ParamSetData(const uint8_t *data, uint32_t size) : mConstant(true), mData(data, data + size) {}

// Clearing mConstant is final: a set that changes from A to B and back to A still counts as
// changed. The size is tested before memcmp so that empty data is never compared.
void ParamSetData::Update(const uint8_t *data, uint32_t size) {
  if (size == mData.size() && (size == 0 || memcmp(data, mData.data(), size) == 0)) return;
  mConstant = false;
  mData.assign(data, data + size);
}

// Reads the fields strictly in bitstream order, including those it discards, because each one's
// position depends on all before it. On true the caller owns *sps_extra. On false *sps_extra is
// not written, the allocation is freed, and *sps may be partly filled.
bool AVCCodedPictureEssenceParser::ParseSPS(const uint8_t *data, uint32_t size, SPS *sps, SPSExtra **sps_extra) {
  std::unique_ptr<SPSExtra> extra(new SPSExtra());
  *sps = SPS();
  AVCGetBitBuffer buffer(data, size);
  try {
    buffer.GetU(8, &sps->profile_idc);
    buffer.GetU(8, &sps->constraint_flags);
    buffer.GetU(8, &sps->level_idc);
    // The limit also lets the id fit the 8-bit field; a larger one fails the whole parse.
    buffer.GetUE(&sps->seq_parameter_set_id, 31);

    if (has_chroma_format_idc(sps->profile_idc)) {
      buffer.GetUE(&sps->chroma_format_idc, 3);
      if (sps->chroma_format_idc == 3) buffer.GetU(1, &sps->separate_colour_plane_flag);
      // With separately coded colour planes each plane is treated as monochrome, so the crop units
      // further down count luma samples even though chroma_format_idc is 3.
      sps->ChromaArrayType = sps->separate_colour_plane_flag ? 0 : sps->chroma_format_idc;
      buffer.GetUE(&sps->bit_depth_luma_minus8, 6);
      buffer.GetUE(&sps->bit_depth_chroma_minus8, 6);
      bool flag;
      buffer.GetU(1, &flag);  // qpprime_y_zero_transform_bypass_flag
      bool seq_scaling_matrix_present_flag;
      buffer.GetU(1, &seq_scaling_matrix_present_flag);
      if (seq_scaling_matrix_present_flag) {
        // Six 4x4 lists of 16 entries come first, then the 8x8 lists of 64: two of them, or six
        // when chroma_format_idc is 3.
        uint32_t num_lists = sps->chroma_format_idc != 3 ? 8 : 12;
        for (uint32_t i = 0; i < num_lists; i++) {
          bool present;
          buffer.GetU(1, &present);
          if (present) skip_scaling_list(buffer, i < 6 ? 16 : 64);
        }
      }
    }

    buffer.GetUE(&sps->log2_max_frame_num_minus4, MAX_LOG2_MINUS4);
    // Type 2 has no fields of its own, as its counts follow from frame_num.
    buffer.GetUE(&sps->pic_order_cnt_type);
    if (sps->pic_order_cnt_type == 0) {
      buffer.GetUE(&sps->log2_max_pic_order_cnt_lsb_minus4, MAX_LOG2_MINUS4);
    } else if (sps->pic_order_cnt_type == 1) {
      buffer.GetU(1, &sps->delta_pic_order_always_zero_flag);
      // Reading through an int32_t makes GetSE reject an offset that needs more than 32 bits.
      int32_t offset;
      buffer.GetSE(&offset);
      sps->offset_for_non_ref_pic = offset;
      buffer.GetSE(&offset);
      sps->offset_for_top_to_bottom_field = offset;
      // The limit bounds the resize below to 255 entries before any offset has been read.
      buffer.GetUE(&sps->num_ref_frames_in_pic_order_cnt_cycle, 255);
      extra->num_ref_frames_in_pic_order_cnt_cycle = sps->num_ref_frames_in_pic_order_cnt_cycle;
      extra->offset_for_ref_frame.resize(sps->num_ref_frames_in_pic_order_cnt_cycle);
      // Summed in 64 bits: a sum that leaves the 32-bit range cannot give valid counts
      int64_t expected_delta = 0;
      for (int32_t &offset_for_ref_frame : extra->offset_for_ref_frame) {
        buffer.GetSE(&offset_for_ref_frame);
        expected_delta += offset_for_ref_frame;
      }
      if (expected_delta < INT32_MIN || expected_delta > INT32_MAX) {
        log_error("ExpectedDeltaPerPicOrderCntCycle %lld exceeds 32 bits\n", (long long)expected_delta);
        throw BitReadError();
      }
      sps->ExpectedDeltaPerPicOrderCntCycle = (int32_t)expected_delta;
    }

    buffer.GetUE(&sps->max_num_ref_frames);
    bool flag;
    buffer.GetU(1, &flag);  // gaps_in_frame_num_value_allowed_flag
    buffer.GetUE(&sps->pic_width_in_mbs_minus1, MAX_PIC_SIZE_IN_MBS_MINUS1);
    buffer.GetUE(&sps->pic_height_in_map_units_minus1, MAX_PIC_SIZE_IN_MBS_MINUS1);
    buffer.GetU(1, &sps->frame_mbs_only_flag);
    if (!sps->frame_mbs_only_flag) buffer.GetU(1, &sps->mb_adaptive_frame_field_flag);
    buffer.GetU(1, &flag);  // direct_8x8_inference_flag
    bool frame_cropping_flag;
    buffer.GetU(1, &frame_cropping_flag);
    if (frame_cropping_flag) {
      buffer.GetUE(&sps->frame_crop_left_offset);
      buffer.GetUE(&sps->frame_crop_right_offset);
      buffer.GetUE(&sps->frame_crop_top_offset);
      buffer.GetUE(&sps->frame_crop_bottom_offset);

      // The crop must leave a picture, so that the display size is a real size
      uint64_t frame_height_factor = 2 - sps->frame_mbs_only_flag;
      uint64_t crop_unit_x = 1;
      uint64_t crop_unit_y = frame_height_factor;
      // Crop offsets count chroma sample steps, doubled vertically when fields are possible. For
      // 4:2:0 with frame_mbs_only_flag 0 the units are 2 across and 4 down, so 34 map units give
      // 34 * 16 * 2 = 1088 lines and a bottom offset of 2 removes 8, leaving 1080.
      if (sps->ChromaArrayType != 0) {
        crop_unit_x = sps->ChromaArrayType == 3 ? 1 : 2;
        crop_unit_y = (sps->ChromaArrayType == 1 ? 2 : 1) * frame_height_factor;
      }
      uint64_t width = (sps->pic_width_in_mbs_minus1 + 1) * 16;
      uint64_t height = (sps->pic_height_in_map_units_minus1 + 1) * 16 * frame_height_factor;
      // The offsets are read without a limit, so each is first compared alone. Only then are the
      // sums and products below small enough not to wrap round 64 bits and slip under the width or
      // height.
      if (sps->frame_crop_left_offset >= width || sps->frame_crop_right_offset >= width ||
          sps->frame_crop_top_offset >= height || sps->frame_crop_bottom_offset >= height ||
          crop_unit_x * (sps->frame_crop_left_offset + sps->frame_crop_right_offset) >= width ||
          crop_unit_y * (sps->frame_crop_top_offset + sps->frame_crop_bottom_offset) >= height) {
        log_error("SPS frame cropping leaves no picture\n");
        throw BitReadError();
      }
    }

    bool vui_parameters_present_flag;
    buffer.GetU(1, &vui_parameters_present_flag);
    if (vui_parameters_present_flag) {
      bool present;
      buffer.GetU(1, &present);  // aspect_ratio_info_present_flag
      if (present) {
        buffer.GetU(8, &sps->aspect_ratio_idc);
        // Only this value is followed by an explicit ratio; the others are resolved later by
        // SetSampleAspectRatio.
        if (sps->aspect_ratio_idc == EXTENDED_SAR) {
          buffer.GetU(16, &sps->sar_width);
          buffer.GetU(16, &sps->sar_height);
        }
      }
      buffer.GetU(1, &present);            // overscan_info_present_flag
      if (present) buffer.GetU(1, &flag);  // overscan_appropriate_flag
      buffer.GetU(1, &sps->video_signal_type_present_flag);
      if (sps->video_signal_type_present_flag) {
        buffer.GetU(3, &sps->video_format);
        buffer.GetU(1, &sps->video_full_range_flag);
        buffer.GetU(1, &sps->colour_description_present_flag);
        if (sps->colour_description_present_flag) {
          buffer.GetU(8, &sps->colour_primaries);
          buffer.GetU(8, &sps->transfer_characteristics);
          buffer.GetU(8, &sps->matrix_coefficients);
        }
      }
      buffer.GetU(1, &present);  // chroma_loc_info_present_flag
      if (present) {
        buffer.GetUE(&sps->chroma_sample_loc_type_top_field, 5);
        buffer.GetUE(&sps->chroma_sample_loc_type_bottom_field, 5);
      }
      buffer.GetU(1, &sps->timing_info_present_flag);
      if (sps->timing_info_present_flag) {
        buffer.GetU(32, &sps->num_units_in_tick);
        buffer.GetU(32, &sps->time_scale);
        buffer.GetU(1, &sps->fixed_frame_rate_flag);
      }
      bool nal_hrd_parameters_present_flag;
      buffer.GetU(1, &nal_hrd_parameters_present_flag);
      // When both HRD structures are present, the second call overwrites the bit rate fields, so
      // the VCL values are the ones that remain.
      if (nal_hrd_parameters_present_flag) ParseHRDParameters(buffer, sps);
      bool vcl_hrd_parameters_present_flag;
      buffer.GetU(1, &vcl_hrd_parameters_present_flag);
      if (vcl_hrd_parameters_present_flag) ParseHRDParameters(buffer, sps);
      // This flag is coded once for both structures, and only when at least one of them is there.
      if (nal_hrd_parameters_present_flag || vcl_hrd_parameters_present_flag)
        buffer.GetU(1, &flag);  // low_delay_hrd_flag
      buffer.GetU(1, &sps->pic_struct_present_flag);
    }
  } catch (const BitReadError &) {
    return false;
  }

  *sps_extra = extra.release();
  return true;
}

// Keeps the bit rate of the first schedule entry only, but still walks the others, up to 32 in
// all, to reach the fields behind them. A BitReadError passes through to ParseSPS, which turns it
// into false.
void AVCCodedPictureEssenceParser::ParseHRDParameters(AVCGetBitBuffer &buffer, SPS *sps) {
  uint64_t cpb_cnt_minus1;
  buffer.GetUE(&cpb_cnt_minus1, 31);
  buffer.GetU(4, &sps->bit_rate_scale);
  uint8_t cpb_size_scale;
  buffer.GetU(4, &cpb_size_scale);
  for (uint64_t i = 0; i <= cpb_cnt_minus1; i++) {
    uint64_t value;
    buffer.GetUE(&value);  // bit_rate_value_minus1
    if (i == 0) {
      sps->bit_rate_value_minus1 = value;
      sps->bit_rate_present = true;
    }
    buffer.GetUE(&value);  // cpb_size_value_minus1
    bool cbr_flag;
    buffer.GetU(1, &cbr_flag);
  }
  uint64_t length;
  // Four 5-bit length fields close the structure; they are read just to get past them.
  for (int i = 0; i < 4; i++) buffer.GetU(5, &length);
}

// Reads up to redundant_pic_cnt_present_flag and ignores whatever follows it. On false *pps may be
// partly filled.
bool AVCCodedPictureEssenceParser::ParsePPS(const uint8_t *data, uint32_t size, PPS *pps) {
  *pps = PPS();
  AVCGetBitBuffer buffer(data, size);
  try {
    buffer.GetUE(&pps->pic_parameter_set_id, 255);
    // The SPS with this id need not have arrived yet; GetParameterSets looks it up when the pair
    // is needed.
    buffer.GetUE(&pps->seq_parameter_set_id, 31);
    bool flag;
    buffer.GetU(1, &flag);  // entropy_coding_mode_flag
    buffer.GetU(1, &pps->bottom_field_pic_order_in_frame_present_flag);
    uint64_t num_slice_groups_minus1;
    buffer.GetUE(&num_slice_groups_minus1);
    // The counts in this block have no upper limit. Each pass of a loop reads at least one bit, so
    // a huge count ends in BitReadError once the data runs out. Map type 1 has no fields of its
    // own.
    if (num_slice_groups_minus1 > 0) {
      uint64_t slice_group_map_type;
      buffer.GetUE(&slice_group_map_type);
      uint64_t value;
      if (slice_group_map_type == 0) {
        for (uint64_t i = 0; i <= num_slice_groups_minus1; i++) buffer.GetUE(&value);  // run_length_minus1
      } else if (slice_group_map_type == 2) {
        for (uint64_t i = 0; i < num_slice_groups_minus1; i++) {
          buffer.GetUE(&value);  // top_left
          buffer.GetUE(&value);  // bottom_right
        }
      } else if (slice_group_map_type >= 3 && slice_group_map_type <= 5) {
        buffer.GetU(1, &flag);  // slice_group_change_direction_flag
        buffer.GetUE(&value);   // slice_group_change_rate_minus1
      } else if (slice_group_map_type == 6) {
        uint64_t pic_size_in_map_units_minus1;
        buffer.GetUE(&pic_size_in_map_units_minus1);
        // Ceil(Log2(num_slice_groups_minus1 + 1)) bits, at least 1 since there are 2 groups or more
        uint8_t id_bits = 0;
        while (id_bits < 64 && (UINT64_C(1) << id_bits) < num_slice_groups_minus1 + 1) id_bits++;
        // Three slice groups need 2 bits for each id, since 1 << 1 is less than 3 and 1 << 2 is
        // not.
        for (uint64_t i = 0; i <= pic_size_in_map_units_minus1; i++) buffer.GetU(id_bits, &value);  // slice_group_id
      }
    }
    buffer.GetUE(&pps->num_ref_idx_l0_default_active_minus1);
    buffer.GetUE(&pps->num_ref_idx_l1_default_active_minus1);
    buffer.GetU(1, &pps->weighted_pred_flag);
    buffer.GetU(2, &pps->weighted_bipred_idc);
    int64_t svalue;
    buffer.GetSE(&svalue);  // pic_init_qp_minus26
    buffer.GetSE(&svalue);  // pic_init_qs_minus26
    buffer.GetSE(&svalue);  // chroma_qp_index_offset
    buffer.GetU(1, &flag);  // deblocking_filter_control_present_flag
    buffer.GetU(1, &flag);  // constrained_intra_pred_flag
    buffer.GetU(1, &pps->redundant_pic_cnt_present_flag);
  } catch (const BitReadError &) {
    return false;
  }
  return true;
}

// Checks that the unit is a well-formed chain of messages, keeping neither types nor payloads. At
// least one message is needed, so empty data gives false.
bool AVCCodedPictureEssenceParser::ParseSEI(const uint8_t *data, uint32_t size) {
  AVCGetBitBuffer buffer(data, size);
  try {
    do {
      uint8_t byte;
      // Both type and size are coded as a run of 0xff bytes ended by a smaller byte. The type is
      // dropped, while the size bytes are summed: ff 05 is 255 + 5 = 260.
      do {
        buffer.GetU(8, &byte);  // payload type
      } while (byte == 0xff);
      uint64_t payload_size = 0;
      do {
        buffer.GetU(8, &byte);
        payload_size += byte;
      } while (byte == 0xff);
      // Holds because everything so far was read or skipped in whole bytes, and SkipRBSPBytes
      // relies on it.
      KIV_ASSERT((buffer.GetBitPos() & 7) == 0);
      // Tested before the cast, which would otherwise cut a huge size down to a small one.
      if (payload_size > UINT32_MAX) throw BitReadError();
      buffer.SkipRBSPBytes((uint32_t)payload_size);
    } while (buffer.MoreRBSPData());
  } catch (const BitReadError &) {
    return false;
  }
  return true;
}

// Expects the NAL header byte first, without a start code, and at least one byte after it. The
// unit type is in the low five bits: 0x67 gives 7, an SPS.
void AVCCodedPictureEssenceParser::SetSPS(const uint8_t *data, uint32_t size) {
  KIV_CHECK(size > 1);
  uint8_t nal_unit_type = data[0] & 0x1f;
  KIV_CHECK(nal_unit_type == SEQUENCE_PARAMETER_SET);
  SPS sps;
  // Set only when ParseSPS returns true, so it must not be used before that check.
  SPSExtra *sps_extra;
  KIV_CHECK(ParseSPS(&data[1], size - 1, &sps, &sps_extra));
  SetSPS(sps.seq_parameter_set_id, &sps, sps_extra);
}

void AVCCodedPictureEssenceParser::SetPPS(const uint8_t *data, uint32_t size) {
  KIV_CHECK(size > 1);
  uint8_t nal_unit_type = data[0] & 0x1f;
  KIV_CHECK(nal_unit_type == PICTURE_PARAMETER_SET);
  PPS pps;
  KIV_CHECK(ParsePPS(&data[1], size - 1, &pps));
  SetPPS(pps.pic_parameter_set_id, &pps);
}

// Takes ownership of sps_extra. A null one erases the entry, so that extra data from an earlier
// SPS with the same id cannot be paired with the new one.
void AVCCodedPictureEssenceParser::SetSPS(uint8_t id, const SPS *sps, SPSExtra *sps_extra) {
  mSPSs[id] = *sps;
  if (sps_extra)
    mSPSExtras[id].reset(sps_extra);
  else
    mSPSExtras.erase(id);
}

void AVCCodedPictureEssenceParser::SetPPS(uint8_t id, const PPS *pps) { mPPSs[id] = *pps; }

// The raw bytes are kept apart from the parsed set and serve only to notice a change between
// repeats of the same id.
void AVCCodedPictureEssenceParser::SetSPSData(uint8_t id, const uint8_t *data, uint32_t size) {
  record_param_set_data(&mSPSData, id, data, size);
}

void AVCCodedPictureEssenceParser::SetPPSData(uint8_t id, const uint8_t *data, uint32_t size) {
  record_param_set_data(&mPPSData, id, data, size);
}

// ps_max_end points at the last byte, not past it, which is why 1 is added to the difference. For
// 68 ce 38 80 00 the trailing zero is dropped and the size is 4.
uint32_t AVCCodedPictureEssenceParser::CompletePSSize(const uint8_t *ps_start, const uint8_t *ps_max_end) const {
  KIV_ASSERT(ps_max_end > ps_start);
  // The header byte of a parameter set is never 0; any other unit stops at its header too
  const uint8_t *end = ps_max_end;
  while (end > ps_start && *end == 0x00) end--;
  return (uint32_t)(end - ps_start + 1);
}

// Follows the slice's PPS id to the PPS and from there to its SPS. The outputs are written only on
// true, and they point at the stored sets, so storing a set with the same id changes what they
// show.
bool AVCCodedPictureEssenceParser::GetParameterSets(uint8_t pps_id, const SPS **sps, const PPS **pps) const {
  auto pps_iter = mPPSs.find(pps_id);
  if (pps_iter == mPPSs.end()) {
    log_warn("Missing PPS with id %u before VCL NAL unit\n", pps_id);
    return false;
  }
  auto sps_iter = mSPSs.find(pps_iter->second.seq_parameter_set_id);
  if (sps_iter == mSPSs.end()) {
    log_warn("Missing SPS with id %u reference from PPS with id %u\n", pps_iter->second.seq_parameter_set_id, pps_id);
    return false;
  }
  *sps = &sps_iter->second;
  *pps = &pps_iter->second;
  return true;
}

// An active parameter set that never came in the stream (one given from outside) has no raw
// bytes that could have changed, and so counts as constant.
bool AVCCodedPictureEssenceParser::IsActiveSPSDataConstant() const {
  return is_param_set_data_constant(mSPSData, mActiveSPSId);
}

bool AVCCodedPictureEssenceParser::IsActivePPSDataConstant() const {
  return is_param_set_data_constant(mPPSData, mActivePPSId);
}

void AVCCodedPictureEssenceParser::SetSampleAspectRatio(const SPS *sps) {
  if (sps->aspect_ratio_idc == EXTENDED_SAR) {
    mSampleAspectRatio.numerator = (int32_t)sps->sar_width;
    mSampleAspectRatio.denominator = (int32_t)sps->sar_height;
  } else if (sps->aspect_ratio_idc >= 1 && sps->aspect_ratio_idc <= 16) {
    // The table starts at idc 1, hence the - 1: idc 2 gives 12/11.
    mSampleAspectRatio = SAMPLE_ASPECT_RATIOS[sps->aspect_ratio_idc - 1];
  } else {
    // Value 0 means unspecified and passes silently, while 17 to 254 are logged. Both end as 0/1,
    // which no real sample ratio can be.
    if (sps->aspect_ratio_idc != 0) log_warn("Invalid aspect_ratio_idc %u\n", sps->aspect_ratio_idc);
    mSampleAspectRatio.numerator = 0;
    mSampleAspectRatio.denominator = 1;
  }
}
