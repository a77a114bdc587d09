// The AVC writer helper: index entries of long GOP streams (the worked example, open GOPs,
// key frames far back, clamping), the GOP, parameter set and coding statistics that complete
// the descriptor, the failures, and x264 streams against ffprobe's display order.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/mxf_helper/AVCMXFDescriptorHelper.h"
#include "src/writer_helper/AVCWriterHelper.h"
#include "test/support/mxf_helper/descriptor_test_support.h"
#include "test/support/test_util.h"
#include "test/support/writer_helper/avc_frame_support.h"

using namespace kiv;
using avc_test::Bytes;
using kiv_test::failure_of;
using kiv_test::NamesExpression;

namespace {

struct Entry {
  int64_t position;
  int8_t temporal_offset;
  int8_t key_frame_offset;
  uint8_t flags;
  MPEGFrameType frame_type;
};

// A descriptor helper with its descriptor and a writer helper that fills it, driven in the
// track's calling order; the entries end up by position, the complete one last.
class Writer {
 public:
  explicit Writer(EssenceType type = AVC_High) {
    descriptor_helper.SetEssenceType(type);
    descriptor =
        dynamic_cast<klvobj::CDCIEssenceDescriptor *>(descriptor_helper.CreateFileDescriptor(header_metadata.get()));
    helper.SetDescriptorHelper(&descriptor_helper);
  }

  void Write(const Bytes &frame) {
    helper.ProcessFrame(frame.data(), (uint32_t)frame.size());
    int64_t current = position++;
    bool have_current = false;
    Entry e;
    while (!have_current && helper.TakeCompleteIndexEntry(&e.position, &e.temporal_offset, &e.key_frame_offset,
                                                          &e.flags, &e.frame_type)) {
      complete[e.position] = e;
      have_current = e.position == current;
    }
    if (!have_current) {
      helper.GetIncompleteIndexEntry(&e.position, &e.temporal_offset, &e.key_frame_offset, &e.flags, &e.frame_type);
      EXPECT_EQ(current, e.position);
      incomplete[e.position] = e;
    }
  }

  void Complete() {
    helper.CompleteProcess();
    Entry e;
    while (helper.TakeCompleteIndexEntry(&e.position, &e.temporal_offset, &e.key_frame_offset, &e.flags, &e.frame_type))
      complete[e.position] = e;
    EXPECT_EQ((size_t)position, complete.size());
  }

  klvobj::AVCSubDescriptor *sub() { return descriptor_helper.GetAVCSubDescriptor(); }

  kiv_test::HeaderMetadataFixture header_metadata;
  AVCMXFDescriptorHelper descriptor_helper;
  klvobj::CDCIEssenceDescriptor *descriptor;
  AVCWriterHelper helper;
  int64_t position = 0;
  std::map<int64_t, Entry> complete;
  std::map<int64_t, Entry> incomplete;
};

struct StoredPicture {
  int type;  // I_FRAME, P_FRAME, B_FRAME
  bool idr;
  uint32_t poc;
};

// Frames of the pictures in stored order, the first with the parameter sets; reference
// pictures advance frame_num.
std::vector<Bytes> progressive_frames(const std::vector<StoredPicture> &pictures, bool first_parameter_sets = true) {
  avc_test::SPSParams sps = avc_frame_test::progressive_sps();
  sps.log2_max_frame_num_minus4 = 12;
  std::vector<Bytes> frames;
  uint64_t frame_num = 0;
  for (size_t i = 0; i < pictures.size(); i++) {
    const StoredPicture &p = pictures[i];
    if (p.idr) frame_num = 0;
    frames.push_back(
        avc_frame_test::avc_frame(sps, p.type, p.idr, p.poc % 256, frame_num % 65536, i == 0 && first_parameter_sets));
    if (p.type != B_FRAME) frame_num++;
  }
  return frames;
}

}  // namespace

TEST(AVCWriterHelperTest, WorkedLongGOPExample) {
  const std::vector<StoredPicture> pictures = {
      {I_FRAME, true, 0},  {P_FRAME, false, 6},  {B_FRAME, false, 2},  {B_FRAME, false, 4},  {I_FRAME, false, 12},
      {B_FRAME, false, 8}, {B_FRAME, false, 10}, {P_FRAME, false, 18}, {B_FRAME, false, 14}, {B_FRAME, false, 16}};
  const int8_t temporal_offsets[] = {0, 1, 1, -2, 1, 1, -2, 1, 1, -2};
  const int8_t key_frame_offsets[] = {0, -1, -2, -3, 0, -5, -6, -3, -4, -5};
  const uint8_t flags[] = {0xc4, 0x22, 0x33, 0x33, 0x00, 0x33, 0x33, 0x22, 0x33, 0x33};

  Writer w;
  for (const Bytes &frame : progressive_frames(pictures)) w.Write(frame);
  // no frame is placed before the end: the incomplete entries hold what is known at once
  ASSERT_EQ(pictures.size(), w.incomplete.size());
  EXPECT_EQ(0xc4, w.incomplete[0].flags);
  EXPECT_EQ(0, w.incomplete[7].temporal_offset);
  EXPECT_EQ(0x22, w.incomplete[7].flags);
  w.Complete();
  for (size_t i = 0; i < pictures.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(temporal_offsets[i], w.complete[i].temporal_offset);
    EXPECT_EQ(key_frame_offsets[i], w.complete[i].key_frame_offset);
    EXPECT_EQ(flags[i], w.complete[i].flags);
    EXPECT_EQ(pictures[i].type, w.complete[i].frame_type);
  }

  klvobj::AVCSubDescriptor *sub = w.sub();
  EXPECT_EQ(1, sub->getAVCDecodingDelay());
  EXPECT_EQ(2, sub->getAVCMaximumBPictureCount());
  EXPECT_TRUE(sub->getAVCConstantBPictureFlag());
  EXPECT_FALSE(sub->getAVCClosedGOPIndicator());
  EXPECT_FALSE(sub->getAVCIdenticalGOPIndicator());
  EXPECT_EQ(6, sub->getAVCMaximumGOPSize());
  EXPECT_EQ(1, sub->getAVCCodedContentKind());
  EXPECT_EQ(2, sub->getAVCMaximumRefFrames());
  // the SPS only in the first access unit, never changed
  EXPECT_EQ(0x90, sub->getAVCSequenceParameterSetFlag());
  EXPECT_EQ(0x90, sub->getAVCPictureParameterSetFlag());
  EXPECT_EQ(0, w.descriptor->getFrameLayout());
  EXPECT_EQ(1, w.descriptor->getVideoLineMapStruct().first);
  EXPECT_EQ(0, w.descriptor->getVideoLineMapStruct().second);
  // the first frame filled the picture items
  EXPECT_EQ(1088u, w.descriptor->getStoredHeight());
  EXPECT_EQ(1080u, w.descriptor->getDisplayHeight());
}

TEST(AVCWriterHelperTest, KeyFrameOffsetsWithoutEarlierIFrame) {
  struct Case {
    const char *name;
    bool idr;
    int8_t key_frame_offsets[2];
    uint8_t flags;
  };
  // B frames shown before the I frame they follow: an IDR frame before them is their key
  // frame (and they are not forward predicted from it); without one there is none
  const Case cases[] = {{"open GOP", false, {-128, -128}, 0x3b}, {"after IDR", true, {-1, -2}, 0x13}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Writer w;
    for (const Bytes &frame :
         progressive_frames({{I_FRAME, c.idr, 4}, {B_FRAME, false, 0}, {B_FRAME, false, 2}, {P_FRAME, false, 10}})) {
      w.Write(frame);
    }
    w.Complete();
    for (int i = 0; i < 2; i++) {
      EXPECT_EQ(c.key_frame_offsets[i], w.complete[1 + i].key_frame_offset);
      EXPECT_EQ(c.flags, w.complete[1 + i].flags);
    }
    // shown: the two B frames, the I frame, the P frame
    EXPECT_EQ(1, w.complete[0].temporal_offset);
    EXPECT_EQ(1, w.complete[1].temporal_offset);
    EXPECT_EQ(-2, w.complete[2].temporal_offset);
    EXPECT_EQ(c.idr, w.sub()->getAVCClosedGOPIndicator());
  }
}

TEST(AVCWriterHelperTest, FarFromIFrameAndNoBFrames) {
  // an I frame and 200 P frames: from 128 frames after the I frame the offset is clamped
  std::vector<StoredPicture> pictures = {{I_FRAME, true, 0}};
  for (uint32_t i = 1; i <= 200; i++) pictures.push_back({P_FRAME, false, 2 * i});
  Writer w;
  for (const Bytes &frame : progressive_frames(pictures)) w.Write(frame);
  w.Complete();
  // the P frames are placed as they arrive once 16 wait: entries complete a window behind
  EXPECT_GT(w.complete.size(), 0u);
  EXPECT_EQ(-128, w.complete[128].key_frame_offset);
  EXPECT_EQ(0x22, w.complete[128].flags);
  EXPECT_EQ(-128, w.complete[200].key_frame_offset);
  EXPECT_EQ(0x2a, w.complete[200].flags);
  EXPECT_EQ(0, w.complete[200].temporal_offset);
  EXPECT_EQ(-127, w.complete[127].key_frame_offset);
  EXPECT_EQ(0x80, w.complete[0].flags & 0x80);

  klvobj::AVCSubDescriptor *sub = w.sub();
  EXPECT_EQ(0, sub->getAVCDecodingDelay());
  EXPECT_FALSE(sub->haveAVCConstantBPictureFlag());
  EXPECT_EQ(0, sub->getAVCMaximumBPictureCount());
  EXPECT_EQ(201, sub->getAVCMaximumGOPSize());
  EXPECT_TRUE(sub->getAVCClosedGOPIndicator());
}

TEST(AVCWriterHelperTest, SingleIFrameOverflowsGOPSize) {
  // a GOP of 65536 pictures or more has no size to record
  avc_test::SPSParams sps = avc_frame_test::progressive_sps();
  sps.pic_width_in_mbs_minus1 = 0;
  sps.pic_height_in_map_units_minus1 = 0;
  sps.frame_cropping = false;
  sps.log2_max_frame_num_minus4 = 12;
  Writer w;
  w.Write(avc_frame_test::avc_frame(sps, I_FRAME, true, 0, 0, true));
  for (uint32_t i = 1; i < 70000; i++)
    w.Write(avc_frame_test::avc_frame(sps, P_FRAME, false, (2 * i) % 256, i % 65536, false));
  w.Complete();
  EXPECT_EQ(0, w.sub()->getAVCMaximumGOPSize());
  EXPECT_TRUE(w.sub()->getAVCIdenticalGOPIndicator() == false);
  EXPECT_EQ(-128, w.complete[69999].key_frame_offset);
}

TEST(AVCWriterHelperTest, FieldCodedParameterSetsInEveryIFrame) {
  avc_test::SPSParams sps;  // 1920 x 1088 in two 544-line fields
  avc_test::PPSParams pps;
  Writer w;
  // I and P field pairs; the I frames carry the parameter sets in their first field
  for (int i = 0; i < 4; i++) {
    bool i_frame = i % 2 == 0;
    Bytes frame;
    for (int field = 0; field < 2; field++) {
      avc_test::append_nal(&frame, avc_test::make_aud());
      if (i_frame && field == 0) {
        avc_test::append_nal(&frame, avc_test::make_sps(sps));
        avc_test::append_nal(&frame, avc_test::make_pps(pps));
      }
      avc_test::SliceParams slice;
      slice.idr = i == 0 && field == 0;
      slice.slice_type = i_frame ? 7 : 5;
      slice.frame_num = (uint64_t)i;
      slice.field_pic_flag = true;
      slice.bottom_field_flag = field == 1;
      slice.pic_order_cnt_lsb = 4 * i + field;
      avc_test::append_nal(&frame, avc_test::make_slice(sps, pps, slice));
    }
    w.Write(frame);
  }
  w.Complete();
  EXPECT_EQ(0xb0, w.sub()->getAVCSequenceParameterSetFlag());
  EXPECT_EQ(0xb0, w.sub()->getAVCPictureParameterSetFlag());
  EXPECT_EQ(2, w.sub()->getAVCCodedContentKind());
  EXPECT_EQ(1, w.descriptor->getFrameLayout());
  EXPECT_EQ(544u, w.descriptor->getStoredHeight());
  EXPECT_EQ(0x80, w.complete[0].flags & 0x80);
  EXPECT_EQ(0x40, w.complete[2].flags & 0x40);
  EXPECT_EQ(0x00, w.complete[3].flags & 0x40);
}

TEST(AVCWriterHelperTest, ParameterSetsFromOutside) {
  // a stream without parameter sets, which come as one header of NAL units instead
  avc_test::SPSParams sps = avc_frame_test::progressive_sps();
  sps.log2_max_frame_num_minus4 = 12;
  Bytes header;
  avc_test::append_nal(&header, avc_test::make_sps(sps));
  avc_test::append_nal(&header, avc_test::make_pps(avc_test::PPSParams()));
  std::vector<Bytes> frames = progressive_frames({{I_FRAME, true, 0}, {P_FRAME, false, 4}, {B_FRAME, false, 2}}, false);

  Writer without;
  EXPECT_NE("(no exception)", failure_of([&] { without.Write(frames[0]); }));

  Writer w;
  w.helper.SetHeader(header.data(), (uint32_t)header.size());
  for (const Bytes &frame : frames) w.Write(frame);
  w.Complete();
  EXPECT_EQ(0x84, w.complete[0].flags);
  EXPECT_EQ(1080u, w.descriptor->getDisplayHeight());
  EXPECT_EQ(0x80, w.sub()->getAVCSequenceParameterSetFlag());
}

TEST(AVCWriterHelperTest, Failures) {
  Writer w;
  std::vector<Bytes> frames = progressive_frames({{I_FRAME, true, 0}, {P_FRAME, false, 4}, {B_FRAME, false, 4}});
  w.Write(frames[0]);
  w.Write(frames[1]);
  EXPECT_EQ("Duplicate AVC pic order count value 4", failure_of([&] { w.Write(frames[2]); }));

  // the descriptor must be a CDCI descriptor with its AVC sub-descriptor
  AVCWriterHelper no_helper;
  EXPECT_TRUE(NamesExpression(failure_of([&] { no_helper.CompleteProcess(); }), "mDescriptorHelper"));
}

namespace {

struct X264Case {
  const char *name;
  const char *source;
  const char *args;
  EssenceType type;
  uint8_t profile_idc;
  uint32_t component_depth, vertical_subsampling;
  uint8_t parameter_set_flag;
  bool closed_gop;
};

const X264Case X264_CASES[] = {
    // x264 repeats its parameter sets in every key frame
    {"long_gop", "testsrc=size=640x360:rate=25", "-pix_fmt yuv420p -g 12 -bf 2 -x264-params b-pyramid=0", AVC_High, 100,
     8, 2, 0xb0, true},
    {"pyramid_open_gop", "testsrc=size=640x360:rate=25",
     "-pix_fmt yuv420p -g 24 -bf 3 -x264-params b-pyramid=2:open-gop=1", AVC_High, 100, 8, 2, 0xb0, false},
    {"main_bt709", "testsrc=size=320x240:rate=30000/1001",
     "-pix_fmt yuv420p -profile:v main -g 9 -bf 1 -color_primaries bt709 -color_trc bt709 -colorspace bt709", AVC_Main,
     77, 8, 2, 0xb0, true},
    {"intra_422_10", "testsrc=size=320x240:rate=25", "-pix_fmt yuv422p10le -x264-params keyint=1", AVC_High_422_Intra,
     122, 10, 1, 0xa0, true},
};

class AVCX264Test : public ::testing::TestWithParam<X264Case> {};

void PrintTo(const X264Case &c, std::ostream *os) { *os << c.name; }

}  // namespace

TEST_P(AVCX264Test, IndexFollowsDisplayOrder) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  const X264Case &c = GetParam();
  std::string path = kiv_test::TempPath(std::string(c.name) + ".264");
  const int count = 50;
  std::vector<Bytes> frames = avc_frame_test::x264_frames(path, c.source, c.args, count);
  ASSERT_EQ((size_t)count, frames.size());

  Writer w(c.type);
  std::vector<int> stored_types;
  for (const Bytes &frame : frames) w.Write(frame);
  w.Complete();
  for (const auto &entry : w.complete) stored_types.push_back(entry.second.frame_type);

  std::vector<coded_stream_test::ProbeEntry> shown = coded_stream_test::probe(path, "frame=pict_type,key_frame");
  ASSERT_EQ((size_t)count, shown.size());
  const std::map<std::string, int> types = {{"I", I_FRAME}, {"P", P_FRAME}, {"B", B_FRAME}};
  uint16_t max_b_run = 0;
  uint16_t b_run = 0;
  for (int p = 0; p < count; p++) {
    SCOPED_TRACE(p);
    const Entry &e = w.complete[p];
    // the frame shown at p is stored temporal offset frames on
    ASSERT_GE(p + e.temporal_offset, 0);
    ASSERT_LT(p + e.temporal_offset, count);
    EXPECT_EQ(types.at(shown[p].at("pict_type")), stored_types[p + e.temporal_offset]);
    // the key frame lies key frame offset frames back
    if (!(e.flags & 0x08)) {
      ASSERT_GE(p + e.key_frame_offset, 0);
      EXPECT_EQ(I_FRAME, stored_types[p + e.key_frame_offset]);
    }
    b_run = shown[p].at("pict_type") == "B" ? b_run + 1 : 0;
    max_b_run = std::max(max_b_run, b_run);
  }

  std::vector<coded_stream_test::ProbeEntry> streams = coded_stream_test::probe(
      path, "stream=width,height,coded_width,coded_height,level,pix_fmt,color_primaries,field_order");
  ASSERT_EQ(1u, streams.size());
  const coded_stream_test::ProbeEntry &s = streams[0];
  klvobj::CDCIEssenceDescriptor *d = w.descriptor;
  EXPECT_EQ(s.at("width"), std::to_string(d->getDisplayWidth()));
  EXPECT_EQ(s.at("height"), std::to_string(d->getDisplayHeight()));
  // stored in whole macroblocks
  EXPECT_EQ((std::stoul(s.at("width")) + 15) / 16 * 16, d->getStoredWidth());
  EXPECT_EQ((std::stoul(s.at("height")) + 15) / 16 * 16, d->getStoredHeight());
  EXPECT_EQ(s.at("level"), std::to_string(w.sub()->getAVCLevel()));
  EXPECT_EQ(c.profile_idc, w.sub()->getAVCProfile());
  EXPECT_EQ(c.component_depth, d->getComponentDepth());
  EXPECT_EQ(2u, d->getHorizontalSubsampling());
  EXPECT_EQ(c.vertical_subsampling, d->getVerticalSubsampling());
  EXPECT_EQ("progressive", s.at("field_order"));
  EXPECT_EQ(0, d->getFrameLayout());
  EXPECT_EQ(s.at("color_primaries") == "bt709", d->haveColorPrimaries());
  EXPECT_EQ(max_b_run, w.sub()->getAVCMaximumBPictureCount());
  EXPECT_EQ(max_b_run == 0, !w.sub()->haveAVCConstantBPictureFlag());
  EXPECT_EQ(c.parameter_set_flag, w.sub()->getAVCSequenceParameterSetFlag());
  EXPECT_EQ(c.parameter_set_flag, w.sub()->getAVCPictureParameterSetFlag());
  EXPECT_EQ(c.closed_gop, w.sub()->getAVCClosedGOPIndicator());
}

INSTANTIATE_TEST_SUITE_P(X264, AVCX264Test, ::testing::ValuesIn(X264_CASES));
