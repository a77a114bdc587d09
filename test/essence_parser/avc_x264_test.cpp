// The AVC parsers against streams that x264 makes at test time, with ffprobe (and ffmpeg's
// header trace) as the reference for access unit sizes, parameter set fields and display order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/essence_parser/AVCEssenceParser.h"
#include "src/essence_parser/AVCIRawEssenceReader.h"
#include "src/essence_parser/FileEssenceSource.h"
#include "src/essence_parser/RawEssenceReader.h"
#include "test/support/essence_parser/avc_test_support.h"
#include "src/mxf_helper/AVCIMXFDescriptorHelper.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace essence_test;
using namespace avc_test;

namespace {

typedef coded_stream_test::ProbeEntry Fields;

// The syntax elements of the first SPS and the first PPS in ffmpeg's header trace.
void trace_parameter_sets(const std::string &path, Fields *sps, Fields *pps) {
  // The path is put between single quotes for the shell, so it must not contain a single quote
  // itself. The trace goes to ffmpeg's log on stderr, which is why the command merges the two
  // streams before grep keeps the filter's own lines.
  std::string output;
  kiv_test::RunCommand("ffmpeg -hide_banner -loglevel trace -i '" + path +
                           "' -c copy -bsf:v trace_headers -f null - 2>&1 | grep 'trace_headers @'",
                       &output);
  std::istringstream in(output);
  std::string line;
  Fields *section = nullptr;
  bool have_sps = false;
  bool have_pps = false;
  while (std::getline(in, line)) {
    // A log line starts with a bracketed filter name and address; the text after the first "] " is
    // the trace itself. Lines without that prefix are ignored.
    size_t start = line.find("] ");
    if (start == std::string::npos) continue;
    std::string text = line.substr(start + 2);
    if (text.empty()) continue;
    // Syntax element lines begin with a bit position, so a line that begins with anything else is
    // a heading. Each heading closes the current section first, which keeps slice header fields
    // and repeated parameter sets out of the two maps.
    if (!isdigit((unsigned char)text[0])) {
      section = nullptr;
      if (text.find("Sequence Parameter Set") == 0 && !have_sps) {
        section = sps;
        have_sps = true;
      } else if (text.find("Picture Parameter Set") == 0 && !have_pps) {
        section = pps;
        have_pps = true;
      }
      continue;
    }
    if (!section) continue;
    std::istringstream tokens(text);
    std::string bit_pos, name, bits, eq, value;
    // A line such as "8 profile_idc 01100100 = 100" splits into five tokens, and the entry stored
    // is profile_idc with value 100. Requiring "=" as the fourth token drops lines of another
    // shape, and the first value of a repeated name is kept.
    tokens >> bit_pos >> name >> bits >> eq >> value;
    if (eq == "=" && section->find(name) == section->end()) (*section)[name] = value;
  }
}

// The caller chooses what a missing field means: the value the standard infers, or a number no
// real field can have, so that the comparison fails. Text that isn't a number makes stoull throw.
uint64_t field_value(const Fields &fields, const std::string &name, uint64_t absent = 0) {
  auto it = fields.find(name);
  return it == fields.end() ? absent : std::stoull(it->second);
}

struct SplitFrame {
  uint32_t offset;
  uint32_t size;
};

// The frames that the raw essence reader cuts from the file with an AVC essence parser.
std::vector<SplitFrame> split_file(const std::string &path) {
  FileEssenceSource *source = new FileEssenceSource();
  EXPECT_TRUE(source->Open(path, 0));
  RawEssenceReader reader(source);
  reader.SetEssenceParser(new AVCEssenceParser());
  std::vector<SplitFrame> frames;
  // Offsets are the running sum of the sizes, so they are true file positions only if the frames
  // follow each other from byte 0 without gaps. Sizes 900 and 300 give offsets 0 and 900, and a
  // third frame would start at 1200.
  uint32_t offset = 0;
  while (reader.ReadSamples(1) == 1) {
    frames.push_back({offset, reader.GetSampleDataSize()});
    offset += reader.GetSampleDataSize();
  }
  return frames;
}

// The fraction isn't reduced, so 50/2 stays "50/2" and would not match "25/1" in a text
// comparison.
std::string rational_text(mxfRational r) { return std::to_string(r.numerator) + "/" + std::to_string(r.denominator); }

// ffprobe's profile names, as our essence types name them
std::string essence_profile_name(EssenceType type) {
  std::string name = essence_type_to_string(type);
  // Drops the four character prefix, so "AVC High 4:4:4" becomes "High 4:4:4", which the next line
  // maps to ffprobe's longer name.
  name = name.substr(4);  // "AVC "
  if (name == "High 4:4:4") return "High 4:4:4 Predictive";
  return name;
}

struct X264Case {
  // Serves as both the temporary file name and the gtest parameter name, so it must be unique in
  // the table and use only letters, digits and underscores.
  const char *name;
  const char *source;
  const char *args;
  // Must be the exact number of frames the encode produces, since the test compares it with
  // ffprobe's packet count.
  int frames;
};

// The table varies the coding tools and the picture geometry. In the first case the height of 100
// isn't a multiple of 16: 7 macroblock rows code 112 lines and cropping removes 12, which is a
// frame_crop_bottom_offset of 6 in 4:2:0 units of 2 lines.
const X264Case X264_CASES[] = {
    {"constrained_baseline_cropped", "testsrc=size=176x100:rate=25", "-pix_fmt yuv420p -profile:v baseline -g 5", 8},
    {"main_b_frames_aud", "testsrc=size=160x96:rate=30000/1001",
     "-pix_fmt yuv420p -profile:v main -bf 2 -g 6 -x264-params aud=1", 10},
    {"high_pyramid_slices_weighted", "testsrc=size=192x128:rate=25",
     "-pix_fmt yuv420p -profile:v high -bf 3 -g 9 -x264-params b-pyramid=normal:slices=3:weightp=2:ref=3", 12},
    {"high_mbaff_tff", "testsrc=size=160x128:rate=25",
     "-pix_fmt yuv420p -profile:v high -bf 2 -g 8 -flags +ildct+ilme -top 1", 10},
    {"high10_hrd_vui", "testsrc=size=176x112:rate=50",
     "-pix_fmt yuv420p10le -profile:v high10 -bf 1 -x264-params nal-hrd=cbr:force-cfr=1 -b:v 400k -maxrate 400k "
     "-bufsize 400k -color_primaries bt709 -color_trc bt709 -colorspace bt709 -vf setsar=16/15",
     8},
    {"high422_mbaff_bff", "testsrc=size=160x96:rate=25",
     "-pix_fmt yuv422p -profile:v high422 -bf 2 -flags +ildct+ilme -top 0", 8},
    {"high444_intra", "testsrc=size=128x96:rate=24", "-pix_fmt yuv444p -profile:v high444 -g 1", 4},
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of X264Case.
// Failure messages then show the case name instead of the raw bytes of the struct.
void PrintTo(const X264Case &c, std::ostream *os) { *os << c.name; }

typedef avc_test::WarnLogParamTest<X264Case> X264StreamTest;

}  // namespace

TEST_P(X264StreamTest, MatchesFFprobe) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  const X264Case &c = GetParam();
  std::string path = kiv_test::TempPath(std::string(c.name) + ".264");
  ASSERT_TRUE(make_x264(path, c.source, c.args, c.frames));
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);

  // Access units are ffprobe's packets
  std::vector<Fields> packets = coded_stream_test::probe(path, "packet=size,pos,flags");
  std::vector<SplitFrame> frames = split_file(path);
  // The two count checks stop the test before the loops below index one list by the size of the
  // other.
  ASSERT_EQ((size_t)c.frames, packets.size());
  ASSERT_EQ(packets.size(), frames.size());
  for (size_t i = 0; i < frames.size(); i++) {
    EXPECT_EQ(packets[i]["size"], std::to_string(frames[i].size)) << "frame " << i;
    EXPECT_EQ(packets[i]["pos"], std::to_string(frames[i].offset)) << "frame " << i;
  }

  // Every frame parses; its picture order count gives ffprobe's display order
  AVCEssenceParser parser;
  // Carries picture order count state from one frame to the next, so one object must see all
  // frames in decoding order.
  POCState poc_state;
  std::vector<std::pair<int64_t, uint32_t>> poc_order;  // (IDR period * 2^32 + poc, offset)
  int64_t idr_period = -1;
  std::map<int64_t, MPEGFrameType> frame_types;
  for (size_t i = 0; i < frames.size(); i++) {
    ParsedFrameSize size = parser.ParseFrameInfo2(&bytes[frames[i].offset], ParsedFrameSize(frames[i].size));
    EXPECT_TRUE(size.IsFrame());
    EXPECT_EQ(frames[i].size, size.GetSize());
    // ffprobe's key flag can be equated with IDR because x264 makes closed GOPs unless told
    // otherwise, so its keyframes are IDR pictures.
    EXPECT_EQ(packets[i]["flags"][0] == 'K', parser.IsIDRFrame()) << "frame " << i;
    int32_t poc;
    parser.DecodePOC(&poc_state, &poc);
    // The step comes before the period is used, so the IDR picture itself belongs to the new
    // period; the first one moves it from -1 to 0.
    if (parser.IsIDRFrame()) idr_period++;
    // The count restarts at each IDR picture and would not sort across periods by itself. With the
    // shift, count 0 in period 1 becomes 4294967296 and sorts after count 14 in period 0. A 32-bit
    // count, even a negative one, can't reach into a neighbouring period.
    poc_order.emplace_back(idr_period * (INT64_C(1) << 32) + poc, frames[i].offset);
    frame_types[frames[i].offset] = parser.GetFirstFrameType();
  }
  std::sort(poc_order.begin(), poc_order.end());
  // ffprobe lists the decoded frames in display order
  std::vector<Fields> display = coded_stream_test::probe(path, "frame=pkt_pos,pict_type");
  ASSERT_EQ(poc_order.size(), display.size());
  for (size_t i = 0; i < display.size(); i++) {
    int64_t pos = std::stoll(display[i]["pkt_pos"]);
    EXPECT_EQ(pos, (int64_t)poc_order[i].second) << "display position " << i;
    // The letters are indexed by the numeric value of the frame type, so I, P and B are expected
    // to be 1, 2 and 3. A position that matches no parsed frame gets a zero entry from the map and
    // yields "?", which fails the comparison.
    const char *type_letters = "?IPB";
    EXPECT_EQ(display[i]["pict_type"], std::string(1, type_letters[frame_types[pos]]));
  }

  // Parameter set fields as ffmpeg traces them
  Fields trace_sps, trace_pps;
  trace_parameter_sets(path, &trace_sps, &trace_pps);
  // An empty trace must stop the test here, because the SPS loop below skips fields it doesn't
  // find.
  ASSERT_FALSE(trace_sps.empty());
  ASSERT_FALSE(trace_pps.empty());
  const AVCCodedPictureEssenceParser *coded = parser.GetCodedPictureParser();
  const AVCCodedPictureEssenceParser::SPS *sps;
  const AVCCodedPictureEssenceParser::PPS *pps;
  // The active sets are those of the last frame parsed, while the trace holds the first ones in
  // the stream. The comparison works because the sets don't change, which the last two checks
  // confirm.
  ASSERT_TRUE(coded->GetParameterSets(coded->GetActivePPSId(), &sps, &pps));
  // Rebuilds the byte that holds the flags: flag 0 goes to bit 7 and flag 5 to bit 2, leaving the
  // low two bits zero. Flags 0 and 1 alone give 0xC0.
  uint8_t constraint_flags = 0;
  for (int i = 0; i < 6; i++)
    constraint_flags |= (uint8_t)(field_value(trace_sps, "constraint_set" + std::to_string(i) + "_flag") << (7 - i));
  EXPECT_EQ(constraint_flags, sps->constraint_flags);
  // The names must match ffmpeg's spelling exactly, since a name absent from the trace is skipped
  // rather than reported.
  const std::pair<const char *, uint64_t> sps_fields[] = {
      {"profile_idc", sps->profile_idc},
      {"level_idc", sps->level_idc},
      {"seq_parameter_set_id", sps->seq_parameter_set_id},
      {"bit_depth_luma_minus8", sps->bit_depth_luma_minus8},
      {"bit_depth_chroma_minus8", sps->bit_depth_chroma_minus8},
      {"log2_max_frame_num_minus4", sps->log2_max_frame_num_minus4},
      {"pic_order_cnt_type", sps->pic_order_cnt_type},
      {"log2_max_pic_order_cnt_lsb_minus4", sps->log2_max_pic_order_cnt_lsb_minus4},
      {"max_num_ref_frames", sps->max_num_ref_frames},
      {"pic_width_in_mbs_minus1", sps->pic_width_in_mbs_minus1},
      {"pic_height_in_map_units_minus1", sps->pic_height_in_map_units_minus1},
      {"frame_mbs_only_flag", sps->frame_mbs_only_flag},
      {"mb_adaptive_frame_field_flag", sps->mb_adaptive_frame_field_flag},
      {"frame_crop_left_offset", sps->frame_crop_left_offset},
      {"frame_crop_right_offset", sps->frame_crop_right_offset},
      {"frame_crop_top_offset", sps->frame_crop_top_offset},
      {"frame_crop_bottom_offset", sps->frame_crop_bottom_offset},
      {"aspect_ratio_idc", sps->aspect_ratio_idc},
      {"sar_width", sps->sar_width},
      {"sar_height", sps->sar_height},
      {"video_format", sps->video_format},
      {"video_full_range_flag", sps->video_full_range_flag},
      {"colour_primaries", sps->colour_primaries},
      {"transfer_characteristics", sps->transfer_characteristics},
      {"matrix_coefficients", sps->matrix_coefficients},
      {"num_units_in_tick", sps->num_units_in_tick},
      {"time_scale", sps->time_scale},
      {"fixed_frame_rate_flag", sps->fixed_frame_rate_flag},
      {"bit_rate_scale", sps->bit_rate_scale},
      {"bit_rate_value_minus1[0]", sps->bit_rate_value_minus1},
      {"pic_struct_present_flag", sps->pic_struct_present_flag},
  };
  // Fields that the stream leaves out are not traced
  size_t compared = 0;
  for (const auto &f : sps_fields) {
    auto it = trace_sps.find(f.first);
    if (it != trace_sps.end()) {
      EXPECT_EQ(std::stoull(it->second), f.second) << f.first;
      compared++;
    }
  }
  // A lower bound on the matches, so that skipping can't hide a trace that was mostly not
  // understood.
  EXPECT_GE(compared, 13u);
  // Baseline and Main profile streams don't code this field; the standard then infers 1, which is
  // 4:2:0.
  EXPECT_EQ(field_value(trace_sps, "chroma_format_idc", 1), sps->chroma_format_idc);
  const std::pair<const char *, uint64_t> pps_fields[] = {
      {"pic_parameter_set_id", pps->pic_parameter_set_id},
      {"seq_parameter_set_id", pps->seq_parameter_set_id},
      {"bottom_field_pic_order_in_frame_present_flag", pps->bottom_field_pic_order_in_frame_present_flag},
      {"num_ref_idx_l0_default_active_minus1", pps->num_ref_idx_l0_default_active_minus1},
      {"num_ref_idx_l1_default_active_minus1", pps->num_ref_idx_l1_default_active_minus1},
      {"weighted_pred_flag", pps->weighted_pred_flag},
      {"weighted_bipred_idc", pps->weighted_bipred_idc},
      {"redundant_pic_cnt_present_flag", pps->redundant_pic_cnt_present_flag},
  };
  // Unlike the SPS fields, these must all be in the trace: 9999 is out of range for each, so a
  // missing one fails.
  for (const auto &f : pps_fields) EXPECT_EQ(field_value(trace_pps, f.first, 9999), f.second) << f.first;

  // The stream as ffprobe describes it
  std::vector<Fields> streams = coded_stream_test::probe(path, "stream");
  ASSERT_EQ(1u, streams.size());
  Fields &stream = streams[0];
  // Both sides are sizes after cropping, so the first case expects a height of 100, not the coded
  // 112.
  EXPECT_EQ(stream["width"], std::to_string(coded->GetDisplayWidth()));
  EXPECT_EQ(stream["height"], std::to_string(coded->GetDisplayHeight()));
  EXPECT_EQ(stream["r_frame_rate"], rational_text(parser.GetFrameRate()));
  EXPECT_EQ(stream["bits_per_raw_sample"], std::to_string(coded->GetBitDepthLuma()));
  EXPECT_EQ(stream["profile"], essence_profile_name(coded->GetEssenceType()));
  EXPECT_EQ(stream["level"], std::to_string(coded->GetLevel()));
  if (stream["sample_aspect_ratio"] != "N/A") {
    mxfRational sar = coded->GetSampleAspectRatio();
    EXPECT_EQ(stream["sample_aspect_ratio"], std::to_string(sar.numerator) + ":" + std::to_string(sar.denominator));
  }
  if (sps->bit_rate_present) {
    // The standard codes the rate as a value and a power of two: a stored value of 3124 with scale
    // 1 gives 3125 << 7, or 400000 bits per second.
    uint64_t expected = (sps->bit_rate_value_minus1 + 1) << (6 + sps->bit_rate_scale);
    EXPECT_EQ(expected, coded->GetMaxBitRate());
  }
  EXPECT_EQ(!sps->frame_mbs_only_flag, !parser.IsFrameMBSOnly());
  // Holds for the interlaced cases too, because x264 codes both fields in one MBAFF frame.
  EXPECT_FALSE(parser.IsSeparateFieldPicture());
  EXPECT_TRUE(parser.IsSPSDataConstant());
  EXPECT_TRUE(parser.IsPPSDataConstant());
}

INSTANTIATE_TEST_SUITE_P(Profiles, X264StreamTest, ::testing::ValuesIn(X264_CASES),
                         [](const ::testing::TestParamInfo<X264Case> &info) { return std::string(info.param.name); });

// Damaged and cut real streams: the parsers refuse what they cannot parse with toolkit
// failures, and read nothing outside the buffer (run under the address sanitizer to see it).
TEST(X264DamagedStreamTest, RefusedCleanly) {
  KIV_REQUIRE_TOOL("ffmpeg");
  LogLevel level = LOG_LEVEL;
  // Raises the global threshold above errors so that the many expected parse failures don't flood
  // the output; the old level is put back at the end.
  LOG_LEVEL = (LogLevel)(ERROR_LOG_LEVEL + 1);
  std::string path = kiv_test::TempPath("damaged.264");
  ASSERT_TRUE(make_x264(path, "testsrc=size=96x64:rate=25",
                        "-pix_fmt yuv420p -profile:v high -bf 2 -g 4 -flags +ildct+ilme -x264-params "
                        "slices=2:weightp=2:b-pyramid=normal",
                        8));
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  // The fixed seed makes mt19937 give the same sequence on each run, so a failing input can be
  // reproduced from the same encoded stream.
  std::mt19937 random(11);
  // Cuts the stream to a prefix of 0 up to size - 1 bytes, so the empty buffer is a possible input
  // too.
  for (int i = 0; i < 150; i++)
    avc_test::split_and_parse(avc_test::Bytes(bytes.begin(), bytes.begin() + random() % bytes.size()));
  for (int i = 0; i < 400; i++) {
    // Starts from a fresh copy each round, so damage doesn't build up. One to eight bytes are
    // overwritten, though a position can be hit twice or receive the value it already had.
    avc_test::Bytes damaged(bytes.begin(), bytes.end());
    int changes = 1 + random() % 8;
    for (int j = 0; j < changes; j++) damaged[random() % damaged.size()] = (uint8_t)random();
    avc_test::split_and_parse(damaged);
  }
  LOG_LEVEL = level;
}
