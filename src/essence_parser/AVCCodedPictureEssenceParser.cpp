/*
 * Splits an H.264 byte stream into access units and reads the properties of each coded picture.
 * ParseFrameStart finds the first start code, ParseFrameSize is called on a growing buffer until
 * it can tell where the access unit ends, and ParseFrameInfo takes the complete unit and fills the
 * frame members. SPS and PPS records met on the way stay in the parser from frame to frame,
 * because slice headers cannot be read without them. The essence type methods work on the results
 * of ParseFrameInfo and so need that call first.
 */
#include "src/essence_parser/AVCCodedPictureEssenceParser.h"

#include <bitset>
#include <cmath>
#include <numeric>

#include "mxf/mxf_utils.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Utils.h"
#include "src/essence_parser/AVCIFrameSizes.h"

using namespace kiv;

namespace {

// Calls f(header, next_prefix) for each NAL unit of the data, with the offset of its header
// byte and of the start code prefix after it (ESSENCE_PARSER_NULL_OFFSET for the last one),
// while f returns true.
template <typename F>
void walk_nal_units(const uint8_t *data, uint32_t size, F f) {
  // Offsets refer to the three-byte prefix 00 00 01, so the header byte is 3 further on. A prefix
  // that ends the data has no header byte and ends the walk without a call.
  uint32_t prefix = find_start_code_prefix(data, size, 0);
  while (prefix != ESSENCE_PARSER_NULL_OFFSET) {
    uint32_t header = prefix + 3;
    if (header >= size) return;
    uint32_t next_prefix = find_start_code_prefix(data, size, header + 1);
    if (!f(header, next_prefix)) return;
    prefix = next_prefix;
  }
}

// Types 1 and 5 are slices of non-IDR and IDR pictures, and 2 is data partition A. Partitions B
// and C (3 and 4) are left out because they do not begin with a slice header.
bool is_vcl_nal_unit(uint8_t nal_unit_type) { return nal_unit_type == 1 || nal_unit_type == 2 || nal_unit_type == 5; }

// Non-VCL NAL units that start the next access unit when they follow the primary picture.
bool starts_access_unit(uint8_t nal_unit_type) {
  return (nal_unit_type >= 6 && nal_unit_type <= 9) || (nal_unit_type >= 15 && nal_unit_type <= 18);
}

// Slice types 5 to 9 repeat 0 to 4 and add the promise that all slices of the picture have the
// same type. This is why each of these tests accepts a value and that value plus 5, here 1 and 6.
bool is_b_slice(uint64_t slice_type) { return slice_type == 1 || slice_type == 6; }

bool is_p_or_sp_slice(uint64_t slice_type) {
  return slice_type == 0 || slice_type == 3 || slice_type == 5 || slice_type == 8;
}

bool is_i_or_si_slice(uint64_t slice_type) {
  return slice_type == 2 || slice_type == 4 || slice_type == 7 || slice_type == 9;
}

MPEGFrameType get_slice_frame_type(uint64_t slice_type) {
  if (is_i_or_si_slice(slice_type)) return I_FRAME;
  if (is_b_slice(slice_type)) return B_FRAME;
  return P_FRAME;
}

void skip_ref_pic_list_modification(AVCGetBitBuffer &buffer, bool mvc) {
  bool ref_pic_list_modification_flag;
  buffer.GetU(1, &ref_pic_list_modification_flag);
  if (!ref_pic_list_modification_flag) return;
  uint64_t modification_of_pic_nums_idc;
  uint64_t value;
  // The list ends at the value 3, which has no operand. Operations 0 to 2 carry one value, and 4
  // and 5 do so for MVC slices. On damaged data the loop still ends, as a read past the data
  // throws.
  do {
    buffer.GetUE(&modification_of_pic_nums_idc);
    bool has_value = modification_of_pic_nums_idc <= 2 ||
                     (mvc && (modification_of_pic_nums_idc == 4 || modification_of_pic_nums_idc == 5));
    if (has_value) buffer.GetUE(&value);
  } while (modification_of_pic_nums_idc != 3);
}

void skip_pred_weights(AVCGetBitBuffer &buffer, uint64_t num_ref_idx_active_minus1, uint8_t chroma_array_type) {
  bool flag;
  int64_t value;
  // The count is stored minus 1, so a value of 0 still means one table entry.
  for (uint64_t i = 0; i <= num_ref_idx_active_minus1; i++) {
    buffer.GetU(1, &flag);  // luma_weight_flag
    if (flag) {
      buffer.GetSE(&value);
      buffer.GetSE(&value);
    }
    if (chroma_array_type != 0) {
      buffer.GetU(1, &flag);  // chroma_weight_flag
      if (flag) {
        // Two chroma components, each with a weight and an offset, make four values; luma above
        // has one such pair.
        for (int j = 0; j < 4; j++) buffer.GetSE(&value);
      }
    }
  }
}

// Sizes of the AVC-Intra classes: a frame below the threshold is the lower class.
const uint32_t AVCI_1080_THRESHOLD = 700001;
const uint32_t AVCI_720_THRESHOLD = 375001;

const mxfRational ALL_AVCI_RATES[] = {FRAME_RATE_5994, FRAME_RATE_50, FRAME_RATE_2997, FRAME_RATE_25, FRAME_RATE_23976};
const mxfRational HIGH_AVCI_RATES[] = {FRAME_RATE_5994, FRAME_RATE_50};
const mxfRational FILM_AVCI_RATES[] = {FRAME_RATE_23976};
const mxfRational VIDEO_AVCI_RATES[] = {FRAME_RATE_2997, FRAME_RATE_25};

// One combination of profile, stored size, level and set of frame rates, with the AVC-Intra types
// it can stand for. The type within a row depends on the frame size and on whether the picture is
// interlaced.
struct AVCIClassRow {
  uint8_t profile_idc;
  uint32_t stored_width;
  uint32_t stored_height;
  uint8_t level_idc;
  const mxfRational *rates;
  size_t num_rates;
  // Below the threshold the first type of a pair, else the second; no threshold: the first.
  uint32_t threshold;
  EssenceType progressive[2];
  EssenceType interlaced[2];  // Unknown where the row has no interlaced form
};

#define KIV_AVCI_RATES(rates) rates, KIV_ARRAY_SIZE(rates)

// GetAVCIEssenceType decides on the first row that matches, so no two rows may cover the same
// profile, size, level and rate. At 1920x1088 the level separates most rows: 50 is class 200, 42
// is class 100, and 41 leaves the class to the frame size. The two level 41 rows differ in their
// rates.
const AVCIClassRow AVCI_CLASS_ROWS[] = {
    {122,
     1280,
     720,
     41,
     KIV_AVCI_RATES(ALL_AVCI_RATES),
     AVCI_720_THRESHOLD,
     {AVCI_100_720p, AVCI_200_720p},
     {Unknown, Unknown}},
    {122, 1920, 1088, 50, KIV_AVCI_RATES(HIGH_AVCI_RATES), 0, {AVCI_200_1080p, AVCI_200_1080p}, {Unknown, Unknown}},
    {122, 1920, 1088, 42, KIV_AVCI_RATES(HIGH_AVCI_RATES), 0, {AVCI_100_1080p, AVCI_100_1080p}, {Unknown, Unknown}},
    {122,
     1920,
     1088,
     41,
     KIV_AVCI_RATES(FILM_AVCI_RATES),
     AVCI_1080_THRESHOLD,
     {AVCI_100_1080p, AVCI_200_1080p},
     {Unknown, Unknown}},
    {122,
     1920,
     1088,
     41,
     KIV_AVCI_RATES(VIDEO_AVCI_RATES),
     AVCI_1080_THRESHOLD,
     {AVCI_100_1080p, AVCI_200_1080p},
     {AVCI_100_1080i, AVCI_200_1080i}},
    {110, 960, 720, 32, KIV_AVCI_RATES(ALL_AVCI_RATES), 0, {AVCI_50_720p, AVCI_50_720p}, {Unknown, Unknown}},
    {110, 1440, 1088, 42, KIV_AVCI_RATES(HIGH_AVCI_RATES), 0, {AVCI_50_1080p, AVCI_50_1080p}, {Unknown, Unknown}},
    {110, 1440, 1088, 40, KIV_AVCI_RATES(FILM_AVCI_RATES), 0, {AVCI_50_1080p, AVCI_50_1080p}, {Unknown, Unknown}},
    {110,
     1440,
     1088,
     40,
     KIV_AVCI_RATES(VIDEO_AVCI_RATES),
     0,
     {AVCI_50_1080p, AVCI_50_1080p},
     {AVCI_50_1080i, AVCI_50_1080i}},
};

#undef KIV_AVCI_RATES

const uint8_t CONSTRAINT_SET1_FLAG = 0x40;
const uint8_t CONSTRAINT_SET3_FLAG = 0x10;

}  // namespace

AVCCodedPictureEssenceParser::AVCCodedPictureEssenceParser() {
  ResetParseFrameSize();
  ResetFrameInfo();
}

AVCCodedPictureEssenceParser::~AVCCodedPictureEssenceParser() {}

// Returns the offset of the zero_byte that begins the first four-byte start code, and clears the
// scan position so that ParseFrameSize begins a new access unit.
uint32_t AVCCodedPictureEssenceParser::ParseFrameStart(const uint8_t *data, uint32_t data_size) {
  KIV_CHECK(data_size != ESSENCE_PARSER_NULL_OFFSET);
  mOffset = 0;
  mScanOffset = 0;
  if (data_size < 4) return ESSENCE_PARSER_NULL_OFFSET;

  uint32_t prefix = find_start_code_prefix(data, data_size, 0);
  if (prefix == ESSENCE_PARSER_NULL_OFFSET) return ESSENCE_PARSER_NULL_OFFSET;
  // For the bytes 00 00 00 01 the prefix is found at 1 and the result is 0. A three-byte start
  // code alone is not accepted as the start of an access unit.
  if (prefix > 0 && data[prefix - 1] == 0x00) return prefix - 1;
  log_warn("Missing zero_byte before start_code_prefix_one_3byte at access unit start\n");
  return ESSENCE_PARSER_NULL_OFFSET;
}

void AVCCodedPictureEssenceParser::ResetParseFrameSize() {
  mOffset = 0;
  mScanOffset = 0;
  mHaveScanFirstSlice = false;
  mScanFirstSlice = SliceHeader();
}

// Returns the size of the access unit at the start of the data, ESSENCE_PARSER_NULL_OFFSET if more
// data is needed, or 0 if the data is not valid. After a null offset the caller must pass the same
// bytes again with more appended, since mOffset and mScanOffset are kept between calls. The end is
// recognised by the start of the next access unit, so the last one in a stream yields a null
// offset and its size has to come from the end of the data.
uint32_t AVCCodedPictureEssenceParser::ParseFrameSize(const uint8_t *data, uint32_t data_size) {
  KIV_CHECK(data_size < ESSENCE_PARSER_NULL_OFFSET);
  KIV_CHECK(mOffset < data_size);

  // An offset of 0 means no NAL unit has been dealt with yet, so the first slice of an earlier
  // access unit must be forgotten.
  if (mOffset == 0) ResetParseFrameSize();
  if (data_size - mOffset < 4) return ESSENCE_PARSER_NULL_OFFSET;

  // Ends the access unit before the NAL unit whose prefix is at prefix, which must come
  // after the zero_byte of a four-byte start code.
  auto end_access_unit = [&](uint32_t prefix) -> uint32_t {
    mOffset = 0;
    mScanOffset = 0;
    if (prefix == 0 || data[prefix - 1] != 0x00) {
      log_warn("Missing zero_byte before start_code_prefix_one_3byte at access unit start\n");
      return 0;
    }
    // The zero_byte belongs to the next access unit. If its start code 00 00 00 01 begins at 1000,
    // the prefix is at 1001 and the size is 1000.
    return prefix - 1;
  };

  uint32_t scan_from = mScanOffset > mOffset ? mScanOffset : mOffset;
  while (true) {
    uint32_t resume = 0;
    uint32_t prefix = find_start_code_prefix(data, data_size, scan_from, &resume);
    if (prefix == ESSENCE_PARSER_NULL_OFFSET) {
      // Lets the next call go on from here instead of searching the whole buffer again.
      mScanOffset = resume;
      return ESSENCE_PARSER_NULL_OFFSET;
    }
    // Until this NAL unit has been dealt with, a call with more data starts again from it
    mScanOffset = prefix;
    uint32_t header = prefix + 3;
    if (header >= data_size) return ESSENCE_PARSER_NULL_OFFSET;
    uint8_t nal_unit_type = data[header] & 0x1f;

    if (is_vcl_nal_unit(nal_unit_type)) {
      if (header + 1 >= data_size) return ESSENCE_PARSER_NULL_OFFSET;
      SliceHeader slice;
      bool invalid;
      // The end of this NAL unit is not known yet, so the header is read from all the data there
      // is. Running out of bits means waiting for more, while a missing SPS or PPS sets invalid
      // and gives up, because more bytes would not supply it.
      if (!ParseSliceHeader(&data[header + 1], data_size - header - 1, data[header], &slice, &invalid)) {
        if (invalid) {
          mOffset = 0;
          mScanOffset = 0;
          return 0;
        }
        return ESSENCE_PARSER_NULL_OFFSET;
      }
      if (!mHaveScanFirstSlice) {
        if (slice.redundant_pic_cnt != 0) {
          log_warn("First VCL NAL unit is not for the primary picture (redundant_pic_cnt != 0)\n");
          mOffset = 0;
          mScanOffset = 0;
          return 0;
        }
        mHaveScanFirstSlice = true;
        // This slice stands for the primary picture, and later slices are compared with it.
        // Redundant slices are passed over, as they repeat part of the same picture.
        mScanFirstSlice = slice;
      } else if (slice.redundant_pic_cnt == 0 && EndsPrimaryPicture(mScanFirstSlice, slice)) {
        return end_access_unit(prefix);
      }
    } else if (mHaveScanFirstSlice && starts_access_unit(nal_unit_type)) {
      // Before the first slice, the same NAL unit types belong to the current access unit and fall
      // through to the branches below.
      return end_access_unit(prefix);
    } else if (nal_unit_type == SEQUENCE_PARAMETER_SET) {
      if (header + 1 >= data_size) return ESSENCE_PARSER_NULL_OFFSET;
      SPS sps;
      SPSExtra *sps_extra;
      if (!ParseSPS(&data[header + 1], data_size - header - 1, &sps, &sps_extra)) return ESSENCE_PARSER_NULL_OFFSET;
      // An SPS or PPS is stored here only if it comes before the first slice. After that it ends
      // the access unit above, so the next frame's parameter sets do not replace those in use.
      SetSPS(sps.seq_parameter_set_id, &sps, sps_extra);
    } else if (nal_unit_type == PICTURE_PARAMETER_SET) {
      if (header + 1 >= data_size) return ESSENCE_PARSER_NULL_OFFSET;
      PPS pps;
      if (!ParsePPS(&data[header + 1], data_size - header - 1, &pps)) return ESSENCE_PARSER_NULL_OFFSET;
      SetPPS(pps.pic_parameter_set_id, &pps);
    }

    // This NAL unit is finished, and a later call will not parse it again. Storing a parameter set
    // or the first slice must therefore happen before this point.
    mOffset = header;
    mScanOffset = header;
    if (data_size - header - 1 <= 3) return ESSENCE_PARSER_NULL_OFFSET;
    scan_from = header;
  }
}

// Tells whether a slice belongs to a new picture by comparing header fields that stay the same
// within one picture. The two fields of a frame differ in bottom_field_flag, so each field counts
// as a picture, and as an access unit, of its own.
bool AVCCodedPictureEssenceParser::EndsPrimaryPicture(const SliceHeader &first, const SliceHeader &slice) const {
  if (slice.pic_parameter_set_id != first.pic_parameter_set_id || slice.frame_num != first.frame_num ||
      slice.field_pic_flag != first.field_pic_flag ||
      (slice.field_pic_flag && slice.bottom_field_flag != first.bottom_field_flag) ||
      slice.nal_ref_idc != first.nal_ref_idc || slice.IdrPicFlag != first.IdrPicFlag ||
      (slice.IdrPicFlag && slice.idr_pic_id != first.idr_pic_id)) {
    return true;
  }

  // Which order count fields are meaningful depends on the SPS. Type 2 has none in the slice
  // header, so the comparisons above settle it; without the parameter sets the slice is taken to
  // be of the same picture.
  auto pps = mPPSs.find(first.pic_parameter_set_id);
  if (pps == mPPSs.end()) return false;
  auto sps = mSPSs.find(pps->second.seq_parameter_set_id);
  if (sps == mSPSs.end()) return false;
  if (sps->second.pic_order_cnt_type == 0) {
    return slice.pic_order_cnt_lsb != first.pic_order_cnt_lsb ||
           slice.delta_pic_order_cnt_bottom != first.delta_pic_order_cnt_bottom;
  } else if (sps->second.pic_order_cnt_type == 1) {
    return slice.delta_pic_order_cnt[0] != first.delta_pic_order_cnt[0] ||
           slice.delta_pic_order_cnt[1] != first.delta_pic_order_cnt[1];
  }
  return false;
}

namespace {

// The parts of a slice header, in stream order. A read past the data throws BitReadError.

typedef AVCCodedPictureEssenceParser::SPS SPS;
typedef AVCCodedPictureEssenceParser::PPS PPS;
typedef AVCCodedPictureEssenceParser::SliceHeader SliceHeader;

// From colour_plane_id to redundant_pic_cnt: what tells one picture from the next.
void read_picture_fields(AVCGetBitBuffer &buffer, const SPS *sps, const PPS *pps, SliceHeader *header) {
  uint64_t value;
  if (sps->separate_colour_plane_flag) buffer.GetU(2, &value);  // colour_plane_id
  // The field is 4 to 16 bits wide: a stored 0 means 4 bits and the limit of 12 means 16. A wrong
  // width would shift every field after it.
  buffer.GetU((uint8_t)(sps->log2_max_frame_num_minus4 + 4), &header->frame_num);
  // A stream with frame macroblocks only has neither flag in its headers, and both then keep their
  // initial values.
  if (!sps->frame_mbs_only_flag) {
    buffer.GetU(1, &header->field_pic_flag);
    if (header->field_pic_flag) buffer.GetU(1, &header->bottom_field_flag);
  }
  if (header->IdrPicFlag) buffer.GetUE(&header->idr_pic_id);
  int32_t delta;
  if (sps->pic_order_cnt_type == 0) {
    buffer.GetU((uint8_t)(sps->log2_max_pic_order_cnt_lsb_minus4 + 4), &header->pic_order_cnt_lsb);
    // The second order count value is sent for frames only, as a single field has no bottom field
    // to describe.
    if (pps->bottom_field_pic_order_in_frame_present_flag && !header->field_pic_flag) {
      buffer.GetSE(&delta);
      header->delta_pic_order_cnt_bottom = delta;
    }
  }
  if (sps->pic_order_cnt_type == 1 && !sps->delta_pic_order_always_zero_flag) {
    buffer.GetSE(&delta);
    header->delta_pic_order_cnt[0] = delta;
    if (pps->bottom_field_pic_order_in_frame_present_flag && !header->field_pic_flag) {
      buffer.GetSE(&delta);
      header->delta_pic_order_cnt[1] = delta;
    }
  }
  if (pps->redundant_pic_cnt_present_flag) buffer.GetUE(&header->redundant_pic_cnt);
}

// The reference counts, the reference list modifications and the prediction weights are read
// only to reach dec_ref_pic_marking.
void skip_to_ref_pic_marking(AVCGetBitBuffer &buffer, const SPS *sps, const PPS *pps, const SliceHeader *header) {
  uint64_t slice_type = header->slice_type;
  bool flag;
  uint64_t value;
  if (is_b_slice(slice_type)) buffer.GetU(1, &flag);  // direct_spatial_mv_pred_flag
  // The PPS gives the default counts and a slice may override them. They have to be right here
  // because they set the length of the weight tables skipped below.
  uint64_t num_ref_idx_l0_active_minus1 = pps->num_ref_idx_l0_default_active_minus1;
  uint64_t num_ref_idx_l1_active_minus1 = pps->num_ref_idx_l1_default_active_minus1;
  if (is_p_or_sp_slice(slice_type) || is_b_slice(slice_type)) {
    bool num_ref_idx_active_override_flag;
    buffer.GetU(1, &num_ref_idx_active_override_flag);
    if (num_ref_idx_active_override_flag) {
      buffer.GetUE(&num_ref_idx_l0_active_minus1);
      if (is_b_slice(slice_type)) buffer.GetUE(&num_ref_idx_l1_active_minus1);
    }
  }
  if (!is_i_or_si_slice(slice_type)) {
    bool mvc = header->nal_unit_type == AVCCodedPictureEssenceParser::CODED_SLICE_EXTENSION;
    skip_ref_pic_list_modification(buffer, mvc);
    if (is_b_slice(slice_type)) skip_ref_pic_list_modification(buffer, mvc);
  }
  // Only weighted_bipred_idc 1 puts a table in the slice header; with 2 the weights are derived by
  // the decoder and there is nothing to skip.
  if ((pps->weighted_pred_flag && is_p_or_sp_slice(slice_type)) ||
      (pps->weighted_bipred_idc == 1 && is_b_slice(slice_type))) {
    buffer.GetUE(&value);                                 // luma_log2_weight_denom
    if (sps->ChromaArrayType != 0) buffer.GetUE(&value);  // chroma_log2_weight_denom
    skip_pred_weights(buffer, num_ref_idx_l0_active_minus1, sps->ChromaArrayType);
    if (is_b_slice(slice_type)) skip_pred_weights(buffer, num_ref_idx_l1_active_minus1, sps->ChromaArrayType);
  }
}

// dec_ref_pic_marking, for its memory management operation 5.
void read_ref_pic_marking(AVCGetBitBuffer &buffer, SliceHeader *header) {
  // A picture that is not used for reference has no marking syntax, so reading on would take in
  // other data.
  if (header->nal_ref_idc == 0) return;
  bool flag;
  if (header->IdrPicFlag) {
    buffer.GetU(1, &flag);  // no_output_of_prior_pics_flag
    buffer.GetU(1, &flag);  // long_term_reference_flag
    return;
  }
  bool adaptive_ref_pic_marking_mode_flag;
  buffer.GetU(1, &adaptive_ref_pic_marking_mode_flag);
  if (!adaptive_ref_pic_marking_mode_flag) return;
  uint64_t memory_management_control_operation;
  uint64_t value;
  // Operations follow one another until a 0. The operand count differs: operation 3 reads two
  // values, 1, 2, 4 and 6 read one, and 5 reads none. Skipping the wrong number would make the
  // next operation code meaningless.
  while (true) {
    buffer.GetUE(&memory_management_control_operation);
    if (memory_management_control_operation == 0) break;
    if (memory_management_control_operation == 1 || memory_management_control_operation == 3)
      buffer.GetUE(&value);                                              // difference_of_pic_nums_minus1
    if (memory_management_control_operation == 2) buffer.GetUE(&value);  // long_term_pic_num
    if (memory_management_control_operation == 3 || memory_management_control_operation == 6)
      buffer.GetUE(&value);                                              // long_term_frame_idx
    if (memory_management_control_operation == 4) buffer.GetUE(&value);  // max_long_term_frame_idx_plus1
    if (memory_management_control_operation == 5) header->memory_management_control_operation_5 = true;
  }
}

}  // namespace

// Reads a slice header from the bytes after the NAL header byte. On false, invalid tells the two
// causes apart: true if the parameter sets are not known, false if the bits ran out or a value was
// out of range. The output header may then be partly filled and should not be used.
bool AVCCodedPictureEssenceParser::ParseSliceHeader(const uint8_t *data, uint32_t size, uint8_t nal_header_byte,
                                                    SliceHeader *header, bool *invalid) {
  if (invalid) *invalid = false;
  *header = SliceHeader();
  header->nal_ref_idc = (nal_header_byte >> 5) & 0x03;
  header->nal_unit_type = nal_header_byte & 0x1f;
  header->IdrPicFlag = header->nal_unit_type == CODED_SLICE_IDR_PICT;

  AVCGetBitBuffer buffer(data, size);
  try {
    uint64_t first_mb_in_slice;
    buffer.GetUE(&first_mb_in_slice);
    buffer.GetUE(&header->slice_type);
    buffer.GetUE(&header->pic_parameter_set_id, 255);

    const SPS *sps;
    const PPS *pps;
    // From here on, the presence and width of the fields depend on the SPS and PPS, so nothing
    // more can be read without them.
    if (!GetParameterSets(header->pic_parameter_set_id, &sps, &pps)) {
      if (invalid) *invalid = true;
      return false;
    }
    // Only a record set from outside can exceed the limits that ParseSPS applies
    if (sps->log2_max_frame_num_minus4 > 12 || sps->log2_max_pic_order_cnt_lsb_minus4 > 12) throw BitReadError();

    read_picture_fields(buffer, sps, pps, header);
    skip_to_ref_pic_marking(buffer, sps, pps, header);
    read_ref_pic_marking(buffer, header);
  } catch (const BitReadError &) {
    return false;
  }
  return true;
}

void AVCCodedPictureEssenceParser::ResetFrameInfo() {
  mHaveFirstSlice = false;
  mFirstSlice = SliceHeader();
  // SPS ids run from 0 to 31, so 32 cannot be mistaken for a real one.
  mActiveSPSId = 32;
  mActivePPSId = 255;
  mHaveActiveSPSInFrame = false;
  mHaveActivePPSInFrame = false;
  mProfile = 0;
  mProfileConstraint = 0;
  mLevel = 0;
  mMaxBitRate = 0;
  mMaxNumRefFrames = 0;
  mFixedFrameRate = true;
  // A rate of 0/1 remains if the SPS has no timing information. It matches no row of the AVC-Intra
  // table, so GetAVCIEssenceType then returns Unknown.
  mFrameRate.numerator = 0;
  mFrameRate.denominator = 1;
  mStoredWidth = 0;
  mStoredHeight = 0;
  mDisplayWidth = 0;
  mDisplayHeight = 0;
  mDisplayXOffset = 0;
  mDisplayYOffset = 0;
  mSampleAspectRatio.numerator = 0;
  mSampleAspectRatio.denominator = 1;
  mBitDepthLuma = 0;
  mChromaFormatIdc = 1;
  mChromaLocTop = 0;
  // In H.264, video format 5 and the value 2 for the three colour fields below mean unspecified,
  // which is what applies when the SPS does not give them.
  mVideoFormat = 5;
  mColourPrimaries = 2;
  mTransferCharacteristics = 2;
  mMatrixCoefficients = 2;
  mIDRFrame = false;
  mFrameType = UNKNOWN_FRAME_TYPE;
  mFrameMBSOnly = true;
  mMBAdaptiveFF = false;
  mFieldPicture = false;
  mBottomField = false;
  mHaveMMCO5 = false;
  mFrameNum = 0;
  mSecondFieldOfIDRFrame = false;
}

void AVCCodedPictureEssenceParser::ParseFrameInfo(const uint8_t *data, uint32_t data_size) {
  // What the second field of an IDR frame needs to know of the picture before it
  bool prev_idr_field = mHaveFirstSlice && mFieldPicture && mIDRFrame;
  bool prev_bottom_field = mBottomField;
  uint64_t prev_frame_num = mFrameNum;
  // Clears the members that the three values above were copied from, so this order matters. For
  // the second field of a frame to be recognised, the two fields must also be parsed one after the
  // other.
  ResetFrameInfo();
  KIV_CHECK(data_size > 0);
  KIV_CHECK(data_size != ESSENCE_PARSER_NULL_OFFSET);

  // One bit for each id seen in this frame's data. The active ids are known only once a slice has
  // been read, so the sets are collected first and tested after the walk.
  std::bitset<32> sps_ids;
  std::bitset<256> pps_ids;
  walk_nal_units(data, data_size, [&](uint32_t header, uint32_t next_prefix) {
    // Each NAL unit is parsed over its own bytes, never over the next one; a NAL unit never
    // ends in a zero byte, so the zeros before the next prefix belong to the byte stream.
    uint32_t nal_end = next_prefix == ESSENCE_PARSER_NULL_OFFSET ? data_size : next_prefix;
    if (nal_end > header + 1) nal_end = header + CompletePSSize(&data[header], &data[nal_end - 1]);
    const uint8_t *payload = &data[header + 1];
    uint32_t payload_size = nal_end - header - 1;
    uint8_t nal_unit_type = data[header] & 0x1f;

    if (is_vcl_nal_unit(nal_unit_type)) {
      if (payload_size == 0) KIV_THROW("Insufficient VCL NAL unit data");
      SliceHeader slice;
      // The frame is expected to be complete here, so a header that cannot be read is an error and
      // not a reason to wait for more data.
      if (!ParseSliceHeader(payload, payload_size, data[header], &slice, nullptr))
        KIV_THROW("Failed to parse VCL slice header");
      if (!mHaveFirstSlice) {
        if (slice.redundant_pic_cnt != 0)
          KIV_THROW("Missing primary picture VCL NAL unit (first VCL redundant_pic_cnt != 0)");
        const SPS *sps;
        const PPS *pps;
        if (!GetParameterSets(slice.pic_parameter_set_id, &sps, &pps)) KIV_THROW("Failed to get SPS+PPS for slice");
        mActivePPSId = pps->pic_parameter_set_id;
        mActiveSPSId = pps->seq_parameter_set_id;
        mHaveFirstSlice = true;
        mFirstSlice = slice;
      } else if (slice.redundant_pic_cnt != 0) {
        // Redundant slices come after the primary picture, so the rest holds nothing of interest.
        return false;
      }
      if (slice.slice_type > 9) KIV_THROW("Unknown slice_type %llu", (unsigned long long)slice.slice_type);

      MPEGFrameType slice_frame_type = get_slice_frame_type(slice.slice_type);
      bool idr_i_slice = slice_frame_type == I_FRAME && slice.IdrPicFlag;
      if (mFrameType == UNKNOWN_FRAME_TYPE) {
        mFrameType = slice_frame_type;
        mIDRFrame = idr_i_slice;
      } else {
        if (slice_frame_type > mFrameType) mFrameType = slice_frame_type;
        if (!idr_i_slice) mIDRFrame = false;
      }
      if (mFrameType != I_FRAME) mIDRFrame = false;
      if (slice.memory_management_control_operation_5) mHaveMMCO5 = true;
      // With operation 5 found, further slices could only change the frame type. That is already
      // settled for a B frame, and also when the slice type is 5 or more, since this promises the
      // same type for the whole picture.
      if (mHaveMMCO5 && (mFrameType == B_FRAME || slice.slice_type >= 5)) return false;
    } else if (mHaveFirstSlice && starts_access_unit(nal_unit_type)) {
      return false;
    } else if (nal_unit_type == SEQUENCE_PARAMETER_SET) {
      if (payload_size == 0) KIV_THROW("Insufficient SPS NAL unit data");
      SPS sps;
      SPSExtra *sps_extra;
      if (!ParseSPS(payload, payload_size, &sps, &sps_extra)) KIV_THROW("Failed to parse SPS");
      SetSPS(sps.seq_parameter_set_id, &sps, sps_extra);
      sps_ids.set(sps.seq_parameter_set_id);
      // The raw bytes are stored with the NAL header byte included, while ParseSPS above is given
      // the payload after it.
      SetSPSData(sps.seq_parameter_set_id, &data[header], nal_end - header);
    } else if (nal_unit_type == PICTURE_PARAMETER_SET) {
      if (payload_size == 0) KIV_THROW("Insufficient PPS NAL unit data");
      PPS pps;
      if (!ParsePPS(payload, payload_size, &pps)) KIV_THROW("Failed to parse PPS");
      SetPPS(pps.pic_parameter_set_id, &pps);
      pps_ids.set(pps.pic_parameter_set_id);
      SetPPSData(pps.pic_parameter_set_id, &data[header], nal_end - header);
    }
    return true;
  });

  if (!mHaveFirstSlice) KIV_THROW("Missing primary picture slice");

  mHaveActiveSPSInFrame = sps_ids.test(mActiveSPSId);
  mHaveActivePPSInFrame = pps_ids.test(mActivePPSId);
  SetFrameInfoFromSPS(&mSPSs.at(mActiveSPSId));

  // The second field of an IDR frame is itself not IDR: an I field of the other parity that
  // follows the IDR field with the same frame_num
  mSecondFieldOfIDRFrame = mFieldPicture && prev_idr_field && mBottomField != prev_bottom_field &&
                           mFrameNum == prev_frame_num && mFrameType == I_FRAME && !mFirstSlice.IdrPicFlag;
}

// Turns SPS fields into the frame members. It also reads mFirstSlice, for the field flags and
// frame_num, so the first slice must have been stored before.
void AVCCodedPictureEssenceParser::SetFrameInfoFromSPS(const SPS *sps) {
  mProfile = sps->profile_idc;
  mProfileConstraint = sps->constraint_flags;
  mLevel = sps->level_idc;

  if (sps->bit_rate_present) {
    // The rate is the stored value plus 1, times 2 to the power of 6 plus the scale: 781249 with
    // scale 0 gives 781250 * 64 = 50000000 bits per second.
    double bit_rate = (double)(sps->bit_rate_value_minus1 + 1) * std::exp2(6 + sps->bit_rate_scale) + 0.5;
    // A rate beyond 32 bits cannot be given; it saturates rather than wrap
    mMaxBitRate = bit_rate >= (double)UINT32_MAX ? UINT32_MAX : (uint32_t)bit_rate;
  }

  if (sps->timing_info_present_flag) {
    uint64_t numerator = sps->time_scale;
    // A tick normally lasts one field, so a frame takes two. With time_scale 50 and
    // num_units_in_tick 1, frame pictures give 50/2 = 25 and field pictures 50/1 = 50.
    uint64_t denominator = sps->num_units_in_tick * (mFirstSlice.field_pic_flag ? 1 : 2);
    // Dividing by the common divisor must be skipped for zeros, as the divisor of 0 and 0 is 0.
    // Such values go on to the throw below.
    if (numerator != 0 && denominator != 0) {
      uint64_t gcd = std::gcd(numerator, denominator);
      numerator /= gcd;
      denominator /= gcd;
    }
    // The 32-bit fields can give a rate that no rational of this system holds
    if (numerator == 0 || denominator == 0 || numerator > INT32_MAX || denominator > INT32_MAX) {
      KIV_THROW("Invalid timing info: time_scale=%llu, num_units_in_tick=%llu", (unsigned long long)sps->time_scale,
                (unsigned long long)sps->num_units_in_tick);
    }
    mxfRational rate = {(int32_t)numerator, (int32_t)denominator};
    mFrameRate = normalize_rate(rate);
    mFixedFrameRate = sps->fixed_frame_rate_flag;
  }

  mMaxNumRefFrames = sps->max_num_ref_frames > 255 ? 255 : (uint8_t)sps->max_num_ref_frames;

  // ParseSPS keeps the sizes well inside 32 bits and the crop inside the picture
  uint32_t frame_height_factor = 2 - sps->frame_mbs_only_flag;
  mStoredWidth = (uint32_t)(sps->pic_width_in_mbs_minus1 + 1) * 16;
  mStoredHeight = (uint32_t)(sps->pic_height_in_map_units_minus1 + 1) * 16 * frame_height_factor;
  uint32_t crop_unit_x = 1;
  uint32_t crop_unit_y = frame_height_factor;
  // Crop offsets count in units that keep chroma samples whole. For interlaced 4:2:0 the vertical
  // unit is 2 * 2 = 4, so a bottom offset of 2 cuts 1088 to 1080; for interlaced 4:2:2 the unit is
  // 2 and the offset would be 4.
  if (sps->ChromaArrayType != 0) {
    crop_unit_x = sps->ChromaArrayType == 3 ? 1 : 2;
    crop_unit_y = (sps->ChromaArrayType == 1 ? 2 : 1) * frame_height_factor;
  }
  mDisplayXOffset = crop_unit_x * (uint32_t)sps->frame_crop_left_offset;
  mDisplayYOffset = crop_unit_y * (uint32_t)sps->frame_crop_top_offset;
  mDisplayWidth = mStoredWidth - crop_unit_x * (uint32_t)(sps->frame_crop_left_offset + sps->frame_crop_right_offset);
  mDisplayHeight = mStoredHeight - crop_unit_y * (uint32_t)(sps->frame_crop_top_offset + sps->frame_crop_bottom_offset);

  SetSampleAspectRatio(sps);
  mBitDepthLuma = sps->bit_depth_luma_minus8 + 8;
  mChromaFormatIdc = sps->chroma_format_idc;
  mChromaLocTop = sps->chroma_sample_loc_type_top_field;
  mVideoFormat = sps->video_format;
  mColourPrimaries = sps->colour_primaries;
  mTransferCharacteristics = sps->transfer_characteristics;
  mMatrixCoefficients = sps->matrix_coefficients;
  mFrameMBSOnly = sps->frame_mbs_only_flag;
  mMBAdaptiveFF = sps->mb_adaptive_frame_field_flag;
  mFieldPicture = mFirstSlice.field_pic_flag;
  mBottomField = mFirstSlice.bottom_field_flag;
  mFrameNum = mFirstSlice.frame_num;
}

// Maps profile_idc to a type. The 10-bit, 4:2:2 and 4:4:4 profiles share their number with an
// intra-only form, which constraint_set3_flag marks. Before a frame has been parsed the profile is
// 0 and the result is Unknown.
EssenceType AVCCodedPictureEssenceParser::GetEssenceType() const {
  switch (mProfile) {
    case 66:
      return (mProfileConstraint & CONSTRAINT_SET1_FLAG) ? AVC_Constrained_Baseline : AVC_Baseline;
    case 77:
      return AVC_Main;
    case 88:
      return AVC_Extended;
    case 100:
      return AVC_High;
    case 110:
      return (mProfileConstraint & CONSTRAINT_SET3_FLAG) ? AVC_High_10_Intra : AVC_High_10;
    case 122:
      return (mProfileConstraint & CONSTRAINT_SET3_FLAG) ? AVC_High_422_Intra : AVC_High_422;
    case 244:
      return (mProfileConstraint & CONSTRAINT_SET3_FLAG) ? AVC_High_444_Intra : AVC_High_444;
    case 44:
      return AVC_CAVLC_444_Intra;
    default:
      return Unknown;
  }
}

// Finds the AVC-Intra type by table row and then confirms it by the exact frame size, so a stream
// that merely has a matching profile and level gives Unknown. Where a row has an interlaced form,
// guess_progressive takes precedence over guess_interlaced and over the SPS.
EssenceType AVCCodedPictureEssenceParser::GetAVCIEssenceType(uint32_t frame_size, bool guess_interlaced,
                                                             bool guess_progressive) const {
  // An IDR frame; for field pictures the second field of one will do
  if (!(mIDRFrame || mSecondFieldOfIDRFrame) || !mFixedFrameRate || !(mProfileConstraint & CONSTRAINT_SET3_FLAG))
    return Unknown;

  // The size table is by frame rate; a field picture carries the field rate
  mxfRational rate = mFrameRate;
  if (mFieldPicture && rate.numerator != 0) {
    // Halves the rate and keeps it in lowest terms where possible, because the table comparison
    // looks at the two numbers: 60000/1001 becomes 30000/1001, and 50/1 becomes 25/1 and not 50/2.
    if (rate.numerator % 2 == 0)
      rate.numerator /= 2;
    else if (rate.denominator <= INT32_MAX / 2)
      rate.denominator *= 2;
    else
      return Unknown;
  }

  for (const AVCIClassRow &row : AVCI_CLASS_ROWS) {
    if (row.profile_idc != mProfile || row.stored_width != mStoredWidth || row.stored_height != mStoredHeight ||
        row.level_idc != mLevel) {
      continue;
    }
    bool rate_match = false;
    for (size_t i = 0; i < row.num_rates && !rate_match; i++)
      rate_match = mxf_equals_rational_fields(&row.rates[i], &rate);
    // Another row may have the same profile, size and level with other rates, so the search goes
    // on.
    if (!rate_match) continue;

    // At the 1080 threshold, 700000 bytes select the first type of the pair and 700001 the second.
    // A threshold of 0 selects the first for any size.
    int size_class = (row.threshold != 0 && frame_size >= row.threshold) ? 1 : 0;
    EssenceType essence_type = row.progressive[size_class];
    if (row.interlaced[size_class] != Unknown) {
      if (!guess_progressive && (guess_interlaced || !mFrameMBSOnly)) essence_type = row.interlaced[size_class];
    }

    // The frame may come with its AVC-Intra header or without it, in which case it is shorter by
    // AVCI_HEADER_SIZE. The sum is made in 64 bits so that a large frame_size cannot wrap round to
    // a match.
    uint32_t sample_size = get_avci_frame_size(essence_type, rate);
    if (sample_size != 0 && (frame_size == sample_size || (uint64_t)frame_size + AVCI_HEADER_SIZE == sample_size))
      return essence_type;
    return Unknown;
  }
  return Unknown;
}

// Reports whether the second NAL unit is an SPS. The type of the first is not looked at, and an
// SPS further on does not count.
bool AVCCodedPictureEssenceParser::CheckFrameHasAVCIHeader(const uint8_t *data, uint32_t size) const {
  if (size < 4) return false;
  uint32_t first = find_start_code_prefix(data, size, 0);
  if (first == ESSENCE_PARSER_NULL_OFFSET || size - (first + 3) < 4) return false;
  uint32_t second = find_start_code_prefix(data, size, first + 3);
  if (second == ESSENCE_PARSER_NULL_OFFSET || second + 3 >= size) return false;
  return (data[second + 3] & 0x1f) == SEQUENCE_PARAMETER_SET;
}

void AVCCodedPictureEssenceParser::ParseNALUnits(const uint8_t *data, uint32_t size,
                                                 std::vector<NALReference> *nal_units) const {
  // References are appended to the vector without clearing it, and they point into the caller's
  // data, which must outlive them.
  if (size < 4) return;
  walk_nal_units(data, size, [&](uint32_t header, uint32_t next_prefix) {
    NALReference nal_unit;
    nal_unit.nal_unit_type = data[header] & 0x1f;
    nal_unit.data = &data[header];
    if (next_prefix == ESSENCE_PARSER_NULL_OFFSET) {
      // A last NAL unit that is just a header byte has no content and is left out.
      if (size - header > 1) {
        nal_unit.size = size - header;
        nal_units->push_back(nal_unit);
      }
      return false;
    }
    // Up to the next header byte, so the size takes in the next prefix
    nal_unit.size = next_prefix + 3 - header;
    nal_units->push_back(nal_unit);
    return true;
  });
}
