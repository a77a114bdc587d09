#ifndef KIV_TEST_WRITER_HELPER_AVC_FRAME_SUPPORT_H_
#define KIV_TEST_WRITER_HELPER_AVC_FRAME_SUPPORT_H_

// Single AVC frames built bit by bit for the AVC descriptor and writer helpers, and x264
// streams cut into frames.

#include <string>
#include <vector>

#include "src/common/CDataBuffer.h"
#include "src/essence_parser/AVCEssenceParser.h"
#include "test/support/essence_parser/avc_test_support.h"

namespace avc_frame_test {

using avc_test::Bytes;

// A progressive stream's parameter sets: 4:2:0 8-bit 1920x1080, picture order count type 0.
inline avc_test::SPSParams progressive_sps() {
  avc_test::SPSParams sps;
  sps.frame_mbs_only_flag = true;
  sps.pic_height_in_map_units_minus1 = 67;  // 1088 lines
  sps.frame_cropping = true;
  sps.crop[3] = 4;  // 8 lines off the bottom
  sps.log2_max_pic_order_cnt_lsb_minus4 = 4;
  return sps;
}

// One frame: an access unit delimiter, the parameter sets when asked, then one slice of the
// type (MPEG frame type) with the picture order count.
inline Bytes avc_frame(const avc_test::SPSParams &sps, int frame_type, bool idr, uint32_t poc_lsb, uint64_t frame_num,
                       bool parameter_sets) {
  Bytes frame;
  avc_test::append_nal(&frame, avc_test::make_aud());
  if (parameter_sets) {
    avc_test::append_nal(&frame, avc_test::make_sps(sps));
    avc_test::append_nal(&frame, avc_test::make_pps(avc_test::PPSParams()));
  }
  avc_test::SliceParams slice;
  slice.idr = idr;
  slice.slice_type = frame_type == 1 ? 7 : (frame_type == 2 ? 5 : 6);
  slice.nal_ref_idc = frame_type == 3 ? 0 : 2;
  slice.pic_order_cnt_lsb = poc_lsb;
  slice.frame_num = frame_num;
  avc_test::append_nal(&frame, avc_test::make_slice(sps, avc_test::PPSParams(), slice));
  return frame;
}

// The frames of an x264 stream of a lavfi source, as a wrapping input cuts them
inline std::vector<Bytes> x264_frames(const std::string &path, const std::string &source, const std::string &args,
                                      int frames) {
  if (!avc_test::make_x264(path, source, args, frames)) return {};
  return coded_stream_test::split_frames(new kiv::AVCEssenceParser(), coded_stream_test::read_file(path));
}

inline Bytes join_pieces(const kiv::CDataBuffer *pieces, uint32_t num_pieces) {
  Bytes bytes;
  for (uint32_t i = 0; i < num_pieces; i++) bytes.insert(bytes.end(), pieces[i].data, pieces[i].data + pieces[i].size);
  return bytes;
}

}  // namespace avc_frame_test

#endif
