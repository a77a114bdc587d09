// Picture order count decoding of the AVC coded picture parser (H.264 8.2.1). Counts are
// worked out in 64 bits; a count outside 32 bits is refused rather than wrapped.
#include <algorithm>

#include "src/common/KIVException.h"
#include "src/essence_parser/AVCCodedPictureEssenceParser.h"

using namespace kiv;

namespace {

int32_t checked_count(int64_t value) {
  if (value < INT32_MIN || value > INT32_MAX)
    KIV_THROW("AVC picture order count %lld exceeds 32 bits", (long long)value);
  return (int32_t)value;
}

// The state after a picture of type 1 or 2; a picture with operation 5 counts as frame_num 0
// for the next one.
void set_frame_num_state(POCState *state, bool mmco5, int64_t frame_num, int32_t frame_num_offset) {
  state->prev_memory_management_control_operation_5 = mmco5;
  state->prevFrameNum = mmco5 ? 0 : (int32_t)frame_num;
  // The offset is kept even with operation 5; UpdateFrameNumOffset reads the flag first and then
  // takes it as 0.
  state->prevFrameNumOffset = frame_num_offset;
  state->prev_bottom_field_flag = false;
  state->prevPicOrderCntMsb = 0;
  state->prevPicOrderCntLsb = 0;
  state->prev_TopFieldOrderCnt = 0;
}

}  // namespace

// Gives the values that the next picture is predicted from when nothing precedes it.
// DecodePOCType0 also calls this at an IDR picture.
void POCState::Reset() {
  prev_memory_management_control_operation_5 = false;
  prev_bottom_field_flag = false;
  prevPicOrderCntMsb = 0;
  prevPicOrderCntLsb = 0;
  prev_TopFieldOrderCnt = 0;
  prevFrameNum = 0;
  prevFrameNumOffset = 0;
}

// Copies what the decoding needs out of the parser, so the counts can be worked out from this
// object alone. An active SPS id that is not in the map is no error here: have_active_sps becomes
// false, and DecodePOC asserts on it.
AVCCodedPictureEssenceParser::POCInfo::POCInfo(const AVCCodedPictureEssenceParser *parser) {
  auto sps = parser->mSPSs.find(parser->mActiveSPSId);
  have_active_sps = sps != parser->mSPSs.end();
  if (have_active_sps) {
    active_sps = sps->second;
    auto sps_extra = parser->mSPSExtras.find(parser->mActiveSPSId);
    // The pointer stays null when there is no extra data; only DecodePOCType1 needs it.
    if (sps_extra != parser->mSPSExtras.end() && sps_extra->second)
      active_sps_extra.reset(new SPSExtra(*sps_extra->second));
  }
  slice_header = parser->mFirstSlice;
  idr_frame = parser->mIDRFrame;
  mmco5 = parser->mHaveMMCO5;
}

// Each copy gets its own SPSExtra, so neither object depends on the lifetime of the other.
AVCCodedPictureEssenceParser::POCInfo::POCInfo(const POCInfo &other)
    : have_active_sps(other.have_active_sps),
      active_sps(other.active_sps),
      active_sps_extra(other.active_sps_extra ? new SPSExtra(*other.active_sps_extra) : nullptr),
      slice_header(other.slice_header),
      idr_frame(other.idr_frame),
      mmco5(other.mmco5) {}

void AVCCodedPictureEssenceParser::DecodePOC(POCState *state, int32_t *poc) const {
  POCInfo poc_info(this);
  DecodePOC(state, &poc_info, poc);
}

void AVCCodedPictureEssenceParser::DecodePOC(POCState *state, const POCInfo *poc_info, int32_t *poc) const {
  KIV_ASSERT(poc_info->have_active_sps);

  // For a field picture the type decoders set only the count of that field. The other one stays 0
  // and must not be used, which is why the choice below goes by the same flags.
  int64_t top = 0;
  int64_t bottom = 0;
  switch (poc_info->active_sps.pic_order_cnt_type) {
    case 0:
      DecodePOCType0(state, poc_info, &top, &bottom);
      break;
    case 1:
      DecodePOCType1(state, poc_info, &top, &bottom);
      break;
    case 2:
      DecodePOCType2(state, poc_info, &top, &bottom);
      break;
    default:
      KIV_THROW("Unknown pic_order_cnt_type %llu", (unsigned long long)poc_info->active_sps.pic_order_cnt_type);
  }

  const SliceHeader &slice = poc_info->slice_header;
  if (slice.field_pic_flag)
    *poc = checked_count(slice.bottom_field_flag ? bottom : top);
  else
    *poc = checked_count(std::min(top, bottom));
}

// Type 0: the slice carries only the low part (lsb) of the count, and the high part (msb) is
// inferred from the previous reference picture held in state.
void AVCCodedPictureEssenceParser::DecodePOCType0(POCState *state, const POCInfo *poc_info, int64_t *top,
                                                  int64_t *bottom) const {
  KIV_ASSERT(poc_info->have_active_sps);
  const SPS &sps = poc_info->active_sps;
  const SliceHeader &slice = poc_info->slice_header;
  // Bounds the shift below, so max_lsb lies between 16 and 65536.
  KIV_CHECK(sps.log2_max_pic_order_cnt_lsb_minus4 <= 12);

  int64_t prev_msb;
  int64_t prev_lsb;
  if (poc_info->idr_frame) {
    prev_msb = 0;
    prev_lsb = 0;
  } else if (state->prev_memory_management_control_operation_5) {
    prev_msb = 0;
    prev_lsb = state->prev_bottom_field_flag ? 0 : state->prev_TopFieldOrderCnt;
  } else {
    prev_msb = state->prevPicOrderCntMsb;
    prev_lsb = state->prevPicOrderCntLsb;
  }

  // The lsb wraps at max_lsb, and a jump of about half the range or more is read as a wrap. With
  // max_lsb 16 and previous msb 0, lsb 14 followed by 2 drops by 12, so msb becomes 16 and the
  // count 18. With previous msb 16, lsb 1 followed by 15 rises by 14, so msb goes back to 0 and
  // the count is 15.
  int64_t max_lsb = INT64_C(1) << (sps.log2_max_pic_order_cnt_lsb_minus4 + 4);
  int64_t lsb = (int64_t)slice.pic_order_cnt_lsb;
  int64_t msb;
  if (lsb < prev_lsb && prev_lsb - lsb >= max_lsb / 2)
    msb = prev_msb + max_lsb;
  else if (lsb > prev_lsb && lsb - prev_lsb > max_lsb / 2)
    msb = prev_msb - max_lsb;
  else
    msb = prev_msb;

  if (!slice.field_pic_flag) {
    *top = msb + lsb;
    *bottom = *top + slice.delta_pic_order_cnt_bottom;
  } else if (!slice.bottom_field_flag) {
    *top = msb + lsb;
  } else {
    *bottom = msb + lsb;
  }

  // This also clears the frame number fields, which type 0 does not otherwise write.
  if (poc_info->idr_frame) state->Reset();
  // Only a reference picture moves the prediction on; after any other picture the next one still
  // starts from the earlier reference.
  if (slice.nal_ref_idc != 0) {
    // After operation 5 the picture's counts are taken relative to itself, and so the next
    // picture continues from its top count less its own count
    int64_t top_count = *top;
    // For a frame with top 21 and bottom 20 this keeps 1; with top 20 and bottom 21 it keeps 0.
    if (poc_info->mmco5 && !slice.bottom_field_flag)
      top_count = slice.field_pic_flag ? 0 : *top - std::min(*top, *bottom);
    state->prev_memory_management_control_operation_5 = poc_info->mmco5;
    state->prev_bottom_field_flag = slice.bottom_field_flag;
    state->prevPicOrderCntMsb = checked_count(msb);
    state->prevPicOrderCntLsb = (int32_t)lsb;
    state->prev_TopFieldOrderCnt = checked_count(top_count);
  }
}

// Returns the sum of all frame_num wraps so far. With a maximum of 16 and offset 0, frame_num 15
// followed by 0 gives offset 16. It reads the previous picture's state, so it has to run before
// set_frame_num_state.
int32_t AVCCodedPictureEssenceParser::UpdateFrameNumOffset(const POCState *state, const POCInfo *poc_info) const {
  const SPS &sps = poc_info->active_sps;
  const SliceHeader &slice = poc_info->slice_header;
  if (poc_info->idr_frame) {
    if (slice.frame_num != 0) KIV_THROW("frame_num in IDR frame is not zero");
    return 0;
  }
  KIV_CHECK(sps.log2_max_frame_num_minus4 <= 12);
  int64_t max_frame_num = INT64_C(1) << (sps.log2_max_frame_num_minus4 + 4);
  int64_t prev_frame_num_offset = state->prev_memory_management_control_operation_5 ? 0 : state->prevFrameNumOffset;
  // Equal numbers, as in the two fields of one frame, are not a wrap.
  if (state->prevFrameNum > (int64_t)slice.frame_num) return checked_count(prev_frame_num_offset + max_frame_num);
  return checked_count(prev_frame_num_offset);
}

// Type 1: the count is predicted from frame_num and a repeating cycle of offsets in the SPS, and
// the slice sends only corrections to it.
void AVCCodedPictureEssenceParser::DecodePOCType1(POCState *state, const POCInfo *poc_info, int64_t *top,
                                                  int64_t *bottom) const {
  KIV_ASSERT(poc_info->have_active_sps && poc_info->active_sps_extra);
  const SPS &sps = poc_info->active_sps;
  const SPSExtra &sps_extra = *poc_info->active_sps_extra;
  const SliceHeader &slice = poc_info->slice_header;
  uint32_t cycle_length = sps.num_ref_frames_in_pic_order_cnt_cycle;
  // The loop below indexes the offsets by position in the cycle, so their number must match.
  KIV_CHECK(sps_extra.offset_for_ref_frame.size() == cycle_length);

  int32_t frame_num_offset = UpdateFrameNumOffset(state, poc_info);
  int64_t frame_num = (int64_t)slice.frame_num;  // at most 16 bits

  // An empty cycle gives 0, which also skips the division by cycle_length below.
  int64_t abs_frame_num = cycle_length != 0 ? frame_num_offset + frame_num : 0;
  // A non-reference picture sums the offsets one step less far and then adds
  // offset_for_non_ref_pic.
  if (slice.nal_ref_idc == 0 && abs_frame_num > 0) abs_frame_num--;

  int64_t expected_poc = 0;
  if (abs_frame_num > 0) {
    // With offsets 2 and 4, a cycle delta of 6 and abs_frame_num 5, there are 2 full cycles and
    // position 0 in the next, so the result is 2 * 6 + 2 = 14.
    int64_t cycle_count = (abs_frame_num - 1) / cycle_length;
    int64_t frame_num_in_cycle = (abs_frame_num - 1) % cycle_length;
    expected_poc = cycle_count * sps.ExpectedDeltaPerPicOrderCntCycle;
    for (int64_t i = 0; i <= frame_num_in_cycle; i++) expected_poc += sps_extra.offset_for_ref_frame[i];
  }
  if (slice.nal_ref_idc == 0) expected_poc += sps.offset_for_non_ref_pic;

  if (!slice.field_pic_flag) {
    *top = expected_poc + slice.delta_pic_order_cnt[0];
    *bottom = *top + sps.offset_for_top_to_bottom_field + slice.delta_pic_order_cnt[1];
  } else if (!slice.bottom_field_flag) {
    *top = expected_poc + slice.delta_pic_order_cnt[0];
  } else {
    *bottom = expected_poc + sps.offset_for_top_to_bottom_field + slice.delta_pic_order_cnt[0];
  }

  // Unlike in type 0, non-reference pictures update the state too, since a frame_num wrap is
  // judged against the picture just before.
  set_frame_num_state(state, poc_info->mmco5, frame_num, frame_num_offset);
}

// Type 2: the count follows decoding order and nothing is sent for it. With offset 16 and
// frame_num 3, a reference picture gets 38 and a non-reference picture 37.
void AVCCodedPictureEssenceParser::DecodePOCType2(POCState *state, const POCInfo *poc_info, int64_t *top,
                                                  int64_t *bottom) const {
  KIV_ASSERT(poc_info->have_active_sps);
  const SliceHeader &slice = poc_info->slice_header;

  int32_t frame_num_offset = UpdateFrameNumOffset(state, poc_info);
  int64_t frame_num = (int64_t)slice.frame_num;
  int64_t temp_poc = 0;
  if (!poc_info->idr_frame) {
    temp_poc = 2 * (frame_num_offset + frame_num);
    if (slice.nal_ref_idc == 0) temp_poc--;
  }

  if (!slice.field_pic_flag) {
    *top = temp_poc;
    *bottom = temp_poc;
  } else if (!slice.bottom_field_flag) {
    *top = temp_poc;
  } else {
    *bottom = temp_poc;
  }

  set_frame_num_state(state, poc_info->mmco5, frame_num, frame_num_offset);
}
