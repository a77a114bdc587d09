// Access unit splitting, field pairing, picture order counts and AVC-Intra typing over
// hand-made streams: the cases that x264 does not make (field pictures, redundant pictures,
// picture order count type 1, operation 5, corrupt streams).
#include <gtest/gtest.h>

#include <random>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/essence_parser/AVCEssenceParser.h"
#include "src/essence_parser/AVCIRawEssenceReader.h"
#include "src/essence_parser/RawEssenceReader.h"
#include "test/support/essence_parser/avc_test_support.h"
#include "src/mxf_helper/AVCIMXFDescriptorHelper.h"

using namespace kiv;
using namespace avc_test;
using namespace essence_test;

namespace {

// A stream of access units over one SPS and PPS; each access unit records where it starts.
class Stream {
 public:
  Stream() {}
  Stream(const SPSParams &sps, const PPSParams &pps) : sps(sps), pps(pps) {}

  // Call this before appending a unit's first NAL unit: the current length of bytes becomes the
  // unit's offset. Anything appended without a call counts as part of the unit before it, which
  // tests use to put extra slices or NAL units into an open access unit.
  void StartAccessUnit() { starts.push_back((uint32_t)bytes.size()); }
  void AUD() { append_nal(&bytes, make_aud()); }
  // Writes the SPS before the PPS that refers to it, both from the member structs, so they match
  // the headers that Slice writes.
  void ParameterSets() {
    append_nal(&bytes, make_sps(sps));
    append_nal(&bytes, make_pps(pps));
  }
  // The slice header is coded against sps and pps, as their flags decide which fields it carries.
  // With long_start_code false the NAL unit gets the three-byte prefix, which is valid inside an
  // access unit but not at its start.
  void Slice(const SliceParams &slice, bool long_start_code = true) {
    append_nal(&bytes, make_slice(sps, pps, slice), long_start_code);
  }
  // Appends a hand-made NAL unit as it is; the first byte of nal is the NAL header, holding
  // nal_ref_idc and nal_unit_type.
  void Nal(const Bytes &nal, bool long_start_code = true) { append_nal(&bytes, nal, long_start_code); }
  // An access unit: optional AUD and parameter sets, then one picture of one slice
  void Picture(const SliceParams &slice, bool with_parameter_sets = false, bool with_aud = true) {
    StartAccessUnit();
    if (with_aud) AUD();
    if (with_parameter_sets) ParameterSets();
    Slice(slice);
  }
  // Each size is the distance to the next recorded start, and the last unit runs to the end of
  // bytes. Starts {0, 100} with 150 bytes give {100, 50}. Without any StartAccessUnit call the
  // result is empty.
  std::vector<uint32_t> Sizes() const {
    std::vector<uint32_t> sizes;
    for (size_t i = 0; i < starts.size(); i++)
      sizes.push_back((i + 1 < starts.size() ? starts[i + 1] : (uint32_t)bytes.size()) - starts[i]);
    return sizes;
  }

  SPSParams sps;
  PPSParams pps;
  Bytes bytes;
  // Offsets into bytes in ascending order, one for each StartAccessUnit call; starts[i] is also
  // used to find the data of unit i.
  std::vector<uint32_t> starts;
};

// A small frame-only picture of 11 by 9 macroblocks, (10 + 1) * 16 = 176 by (8 + 1) * 16 = 144
// samples. With frame_mbs_only_flag set, slice headers have no field_pic_flag, so this SPS does
// not suit field_of.
SPSParams progressive_sps() {
  SPSParams sps;
  sps.frame_mbs_only_flag = true;
  sps.pic_width_in_mbs_minus1 = 10;
  sps.pic_height_in_map_units_minus1 = 8;
  return sps;
}

SliceParams slice_of(uint64_t frame_num, uint64_t poc_lsb, bool idr, uint64_t slice_type = 7, uint8_t ref_idc = 3) {
  SliceParams s;
  s.frame_num = frame_num;
  s.pic_order_cnt_lsb = poc_lsb;
  s.idr = idr;
  s.slice_type = slice_type;
  s.nal_ref_idc = ref_idc;
  return s;
}

// Needs an SPS with frame_mbs_only_flag false, such as the default SPSParams, because the field
// flags are not coded in the slice header otherwise.
SliceParams field_of(uint64_t frame_num, bool bottom, bool idr, uint64_t poc_lsb, uint64_t slice_type = 7) {
  SliceParams s = slice_of(frame_num, poc_lsb, idr, slice_type);
  s.field_pic_flag = true;
  s.bottom_field_flag = bottom;
  return s;
}

// Field-coded frames of an IDR I pair and then P pairs; the fields come in parity order
// first, second.
Stream field_stream(bool bottom_first, int num_frames) {
  SPSParams sps;  // 1920 x 1088 in two 544-line fields
  Stream stream(sps, PPSParams());
  for (int i = 0; i < num_frames; i++) {
    bool idr = i == 0;
    // Both fields of a frame share one frame_num. It is 0 for the IDR frame and then cycles
    // through 1 to 15, so frame 15 has 15 and frame 16 has 1 again, which keeps it within four
    // bits. The count lsb is 4 * i here and 4 * i + 1 in the second field.
    stream.Picture(field_of(i == 0 ? 0 : 1 + (i - 1) % 15, bottom_first, idr, 4 * i, idr ? 7 : 5), idr);
    stream.Picture(field_of(i == 0 ? 0 : 1 + (i - 1) % 15, !bottom_first, false, 4 * i + 1, idr ? 7 : 5));
  }
  return stream;
}

// The frames a raw essence reader cuts from the bytes with an AVC essence parser.
std::vector<uint32_t> read_frames(const Bytes &bytes, uint32_t read_block_size = 8192) {
  RawEssenceReader reader(new MemorySource(bytes));
  reader.SetEssenceParser(new AVCEssenceParser());
  // Tests pass sizes as small as 5 or 7 bytes, so that start codes and headers straddle two reads
  // and the parser has to resume with a longer buffer.
  reader.SetReadBlockSize(read_block_size);
  reader.SetFrameStartSize(read_block_size);
  std::vector<uint32_t> sizes;
  while (reader.ReadSamples(1) == 1) sizes.push_back(reader.GetSampleDataSize());
  return sizes;
}

// Adds up neighbouring fields to frame sizes: {10, 8, 6, 5} gives {18, 11}. A last field without a
// partner is dropped.
std::vector<uint32_t> pair_sizes(const std::vector<uint32_t> &field_sizes) {
  std::vector<uint32_t> sizes;
  for (size_t i = 0; i + 1 < field_sizes.size(); i += 2) sizes.push_back(field_sizes[i] + field_sizes[i + 1]);
  return sizes;
}

using AVCSplitTest = QuietLogTest;
using AVCFieldTest = QuietLogTest;
using AVCPOCTest = QuietLogTest;
using AVCIntraTest = QuietLogTest;
using AVCCorruptTest = QuietLogTest;

}  // namespace

TEST_F(AVCSplitTest, FrameStart) {
  AVCCodedPictureEssenceParser parser;
  const uint8_t leading_zeros[] = {0x00, 0x00, 0x00, 0x00, 0x01, 0x09, 0x10};
  // The four-byte start code 00 00 00 01 begins at index 1; the zero before it is leading padding
  // and not part of the access unit.
  EXPECT_EQ(1u, parser.ParseFrameStart(leading_zeros, sizeof(leading_zeros)));
  const uint8_t three_byte[] = {0x00, 0x00, 0x01, 0x09, 0x10};
  // The capture is created after the first call, so the warning it finds comes from the three-byte
  // case.
  LogCapture log;
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameStart(three_byte, sizeof(three_byte)));
  EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Missing zero_byte before start_code_prefix_one_3byte at access unit start\n"));
  const uint8_t none[] = {0x00, 0x00, 0x02, 0x00, 0x00};
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameStart(none, sizeof(none)));
  // Three bytes hold zeros alone, without the 01 that completes a start code, so no start is
  // reported yet.
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameStart(leading_zeros, 3));
  // The null offset stands for an unknown size, so passing it as a data size is a caller error and
  // fails a check instead of being read as a huge length.
  EXPECT_EQ("'data_size != ESSENCE_PARSER_NULL_OFFSET' check failed",
            failure_text([&] { parser.ParseFrameStart(leading_zeros, ESSENCE_PARSER_NULL_OFFSET); }));
}

TEST_F(AVCSplitTest, AccessUnitBoundaries) {
  Stream stream(progressive_sps(), PPSParams());
  stream.Picture(slice_of(0, 0, true), true);
  stream.Picture(slice_of(1, 4, false, 5));
  AVCCodedPictureEssenceParser parser;
  // The second unit opens with an AUD, so the first one ends where the start code of that AUD
  // begins.
  EXPECT_EQ(stream.Sizes()[0], parser.ParseFrameSize(stream.bytes.data(), (uint32_t)stream.bytes.size()));
  EXPECT_EQ(0x00, stream.bytes[stream.Sizes()[0]]);  // the next zero_byte starts the next unit

  // The rules that end or keep a primary picture
  struct {
    const char *name;
    // Compared with the first slice, which is slice_of(0, 0, true); each case changes a single
    // property of it.
    SliceParams second;
    bool new_picture;
  } cases[] = {
      {"first_mb_in_slice only",
       [] {
         // A different position in the picture is what separates slices of one picture, so this
         // difference alone must not end it.
         SliceParams s = slice_of(0, 0, true);
         s.first_mb_in_slice = 40;
         return s;
       }(),
       false},
      {"frame_num", slice_of(1, 0, true), true},
      {"pic_order_cnt_lsb", slice_of(0, 2, true), true},
      {"nal_ref_idc 3 to 1", slice_of(0, 0, true, 7, 1), true},
      {"IdrPicFlag", slice_of(0, 0, false), true},
      {"idr_pic_id",
       [] {
         SliceParams s = slice_of(0, 0, true);
         s.idr_pic_id = 1;
         return s;
       }(),
       true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Stream s(progressive_sps(), PPSParams());
    s.Picture(slice_of(0, 0, true), true);
    uint32_t second_start = (uint32_t)s.bytes.size();
    // The three-byte start code tells the two outcomes apart. A slice of the same picture may have
    // one, but a slice that opens a new picture needs the extra zero_byte, so the unit is then
    // reported as invalid.
    s.Slice(c.second, false);
    s.Picture(slice_of(1, 4, false, 5));
    AVCCodedPictureEssenceParser p;
    LogCapture log;
    uint32_t size = p.ParseFrameSize(s.bytes.data(), (uint32_t)s.bytes.size());
    // Size 0 means an invalid access unit, as opposed to the null offset, which asks for more
    // data. The parser therefore does not return second_start when it finds a new picture there.
    if (c.new_picture) {
      // The second slice starts a picture with a three-byte start code
      EXPECT_EQ(0u, size);
      EXPECT_TRUE(
          log.Has(WARN_LOG_LEVEL, "Missing zero_byte before start_code_prefix_one_3byte at access unit start\n"));
    } else {
      // The second slice belongs to the first unit, so the unit runs on to the AUD of the picture
      // after it.
      EXPECT_EQ(s.starts[1], size);
      EXPECT_LT(second_start, size);
    }
  }

  // nal_ref_idc 1 and 2: any difference ends the picture
  Stream refs(progressive_sps(), PPSParams());
  refs.Picture(slice_of(0, 0, true, 7, 1), true);
  refs.StartAccessUnit();
  // This slice has a four-byte start code, so the boundary it makes is a valid one and gives a
  // real size rather than 0.
  refs.Slice(slice_of(0, 0, true, 7, 2));
  EXPECT_EQ(refs.Sizes()[0],
            AVCCodedPictureEssenceParser().ParseFrameSize(refs.bytes.data(), (uint32_t)refs.bytes.size()));
}

TEST_F(AVCSplitTest, NonVCLUnitsAfterThePicture) {
  struct {
    uint8_t nal_unit_type;
    // True if a NAL unit of this type after the last slice opens the next access unit; false if it
    // is kept in the current one.
    bool ends;
  } cases[] = {{6, true},  {7, true},  {8, true},   {9, true},  {14, false},
               {15, true}, {18, true}, {12, false}, {19, false}};
  for (const auto &c : cases) {
    Stream s(progressive_sps(), PPSParams());
    s.Picture(slice_of(0, 0, true), true);
    uint32_t nal_start = (uint32_t)s.bytes.size();
    // The header byte is the bare type, so nal_ref_idc is 0. The payload is arbitrary, as the
    // expected size depends on the type alone, and its last byte is not zero, so it cannot blend
    // into the next start code.
    s.Nal({c.nal_unit_type, 0x11, 0x22, 0x80});
    // No AUD and no parameter sets: the next picture starts straight with its slice. If the
    // inserted NAL unit does not end the first unit, this slice is the next thing that can.
    s.Picture(slice_of(1, 4, false, 5), false, false);
    AVCCodedPictureEssenceParser p;
    uint32_t size = p.ParseFrameSize(s.bytes.data(), (uint32_t)s.bytes.size());
    // starts[1] lies after the inserted NAL unit, so the two expected values differ by exactly
    // that unit with its start code.
    EXPECT_EQ(c.ends ? nal_start : s.starts[1], size) << (int)c.nal_unit_type;
  }
}

TEST_F(AVCSplitTest, NeedsMoreDataAndResumes) {
  Stream stream(progressive_sps(), PPSParams());
  // The units open in different ways: 0, 2 and 4 with an AUD, 3 with an SPS, and 1 and 5 with the
  // slice itself. This lets one stream exercise the resumption at each kind of boundary.
  for (int i = 0; i < 6; i++) stream.Picture(slice_of(i, 2 * i, i == 0, i == 0 ? 7 : 5), i == 0 || i == 3, i % 2 == 0);
  std::vector<uint32_t> expected = stream.Sizes();

  // A buffer that ends inside the SPS asks for more; the next call goes on from there
  AVCCodedPictureEssenceParser parser;
  parser.ParseFrameStart(stream.bytes.data(), (uint32_t)stream.bytes.size());
  // The AUD takes 4 + 2 bytes and the SPS start code another 4, so 12 bytes stop two bytes into
  // the SPS.
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameSize(stream.bytes.data(), 12));
  EXPECT_EQ(expected[0], parser.ParseFrameSize(stream.bytes.data(), (uint32_t)stream.bytes.size()));

  // Growing one byte at a time gives the sizes of one call over everything
  std::vector<uint32_t> grown;
  uint32_t start = 0;
  AVCCodedPictureEssenceParser growing;
  while (start < stream.bytes.size()) {
    uint32_t size = ESSENCE_PARSER_NULL_OFFSET;
    uint32_t available = 1;
    // The parser keeps its position between calls on the same growing buffer. That position has no
    // meaning for the next unit, which begins at another address, so it must be cleared first.
    growing.ResetParseFrameSize();
    // The data pointer stays at start while the length grows, which is what a resumed call relies
    // on. The loop ends without a size when the stream runs out.
    for (; start + available <= stream.bytes.size(); available++) {
      size = growing.ParseFrameSize(&stream.bytes[start], available);
      if (size != ESSENCE_PARSER_NULL_OFFSET) break;
    }
    // Nothing follows the last unit to mark its end, so the parser keeps asking for more.
    if (size == ESSENCE_PARSER_NULL_OFFSET)
      size = (uint32_t)stream.bytes.size() - start;  // the last unit runs to the end
    // A size of 0 would leave start where it is and the outer loop would not end, so the test
    // stops here.
    ASSERT_NE(0u, size);
    grown.push_back(size);
    start += size;
  }
  EXPECT_EQ(expected, grown);

  // The raw reader with small and large read blocks
  EXPECT_EQ(expected, read_frames(stream.bytes, 7));
  EXPECT_EQ(expected, read_frames(stream.bytes));
}

// ParseFrameSize reports an invalid unit by returning 0 and logging a warning, while
// ParseFrameInfo fails with a message. A fresh parser is used for the separate streams so that
// parameter sets from one cannot make another valid.
TEST_F(AVCSplitTest, InvalidAccessUnits) {
  LogCapture log;

  // A slice before any PPS
  Stream no_pps(progressive_sps(), PPSParams());
  no_pps.StartAccessUnit();
  no_pps.AUD();
  // The slice follows the AUD directly. Its header cannot be read without the PPS it names,
  // because the PPS leads to the SPS and to the width of the fields.
  no_pps.Slice(slice_of(0, 0, true));
  no_pps.Picture(slice_of(1, 2, false, 5));
  EXPECT_EQ(0u, AVCCodedPictureEssenceParser().ParseFrameSize(no_pps.bytes.data(), (uint32_t)no_pps.bytes.size()));
  EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Missing PPS with id 0 before VCL NAL unit\n"));

  // A first slice that is a redundant picture
  PPSParams redundant_pps;
  // The slice header carries redundant_pic_cnt only when the PPS sets this flag; without it the
  // value 1 set below would not reach the stream.
  redundant_pps.redundant_pic_cnt_present_flag = true;
  Stream redundant(progressive_sps(), redundant_pps);
  SliceParams redundant_slice = slice_of(0, 0, true);
  redundant_slice.redundant_pic_cnt = 1;
  redundant.Picture(redundant_slice, true);
  redundant.Picture(slice_of(1, 2, false, 5));
  EXPECT_EQ(0u,
            AVCCodedPictureEssenceParser().ParseFrameSize(redundant.bytes.data(), (uint32_t)redundant.bytes.size()));
  EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "First VCL NAL unit is not for the primary picture (redundant_pic_cnt != 0)\n"));
  AVCCodedPictureEssenceParser info;
  EXPECT_EQ("Missing primary picture VCL NAL unit (first VCL redundant_pic_cnt != 0)",
            failure_text([&] { info.ParseFrameInfo(redundant.bytes.data(), redundant.Sizes()[0]); }));

  // A redundant slice after the primary picture stays in its access unit and ends the walk
  Stream with_redundant(progressive_sps(), redundant_pps);
  with_redundant.Picture(slice_of(0, 0, true), true);
  // The short start code is valid here because a redundant slice does not open an access unit,
  // although its redundant_pic_cnt differs from the primary slice's.
  with_redundant.Slice(redundant_slice, false);
  with_redundant.Picture(slice_of(1, 2, false, 5));
  AVCCodedPictureEssenceParser keeps;
  EXPECT_EQ(with_redundant.Sizes()[0],
            keeps.ParseFrameSize(with_redundant.bytes.data(), (uint32_t)with_redundant.bytes.size()));
  keeps.ParseFrameInfo(with_redundant.bytes.data(), with_redundant.Sizes()[0]);
  EXPECT_TRUE(keeps.IsIDRFrame());

  // Frame information failures
  struct {
    const char *name;
    Bytes bytes;
    const char *failure;
  } cases[] = {
      {"no slice",
       [] {
         Bytes b;
         append_nal(&b, make_aud());
         append_nal(&b, make_sps(progressive_sps()));
         return b;
       }(),
       "Missing primary picture slice"},
      {"empty slice",
       [] {
         Bytes b;
         append_nal(&b, make_sps(progressive_sps()));
         append_nal(&b, make_pps(PPSParams()));
         // A header byte alone, nal_ref_idc 3 and type 5 (IDR slice). The AUD behind it ends the
         // NAL unit, so the slice is known to be empty rather than cut off by the buffer.
         append_nal(&b, {0x65});
         append_nal(&b, make_aud());
         return b;
       }(),
       "Insufficient VCL NAL unit data"},
      {"empty SPS",
       [] {
         Bytes b;
         // The header byte of an SPS with no payload; the AUD that follows bounds it in the same
         // way.
         append_nal(&b, {0x67});
         append_nal(&b, make_aud());
         return b;
       }(),
       "Insufficient SPS NAL unit data"},
      {"bad SPS",
       [] {
         Bytes b;
         // The SPS stops after two payload bytes, before level_idc, so its fixed part cannot be
         // read.
         append_nal(&b, {0x67, 0x64, 0x00});
         return b;
       }(),
       "Failed to parse SPS"},
      {"bad PPS",
       [] {
         Bytes b;
         // The payload byte 0x01 starts an Exp-Golomb code with seven zero bits and a one; the
         // seven bits that must follow are missing, so even the first PPS field runs out of data.
         append_nal(&b, {0x68, 0x01});
         return b;
       }(),
       "Failed to parse PPS"},
      {"slice without PPS",
       [] {
         Bytes b;
         append_nal(&b, make_slice(progressive_sps(), PPSParams(), slice_of(0, 0, true)));
         return b;
       }(),
       "Failed to parse VCL slice header"},
      {"slice_type 10",
       [] {
         Bytes b;
         append_nal(&b, make_sps(progressive_sps()));
         append_nal(&b, make_pps(PPSParams()));
         // Valid slice types run from 0 to 9. The header can be read, as the parameter sets are
         // present, so the failure comes from the value itself.
         append_nal(&b, make_slice(progressive_sps(), PPSParams(), slice_of(0, 0, true, 10)));
         return b;
       }(),
       "Unknown slice_type 10"},
  };
  for (const auto &c : cases) {
    // A new parser for each case; parameter sets kept from an earlier case would otherwise let the
    // slice without a PPS be parsed.
    AVCCodedPictureEssenceParser p;
    EXPECT_EQ(c.failure, failure_text([&] { p.ParseFrameInfo(c.bytes.data(), (uint32_t)c.bytes.size()); })) << c.name;
  }
  AVCCodedPictureEssenceParser p;
  EXPECT_EQ("'data_size > 0' check failed", failure_text([&] { p.ParseFrameInfo(cases[0].bytes.data(), 0); }));
}

TEST_F(AVCSplitTest, PictureTypesAndNALUnits) {
  // An IDR picture whose slices are all I; a P slice makes it a P picture that is not IDR
  struct {
    std::vector<uint64_t> slice_types;
    // Chooses whether the slices are written as IDR NAL units; idr below is the expected answer,
    // which also depends on the slice types.
    bool idr_nal;
    MPEGFrameType type;
    bool idr;
  } cases[] = {
      {{7, 2}, true, I_FRAME, true},   {{7, 2}, false, I_FRAME, false}, {{2, 0}, true, P_FRAME, false},
      {{0, 1}, false, B_FRAME, false}, {{6}, false, B_FRAME, false},
  };
  for (const auto &c : cases) {
    Stream s(progressive_sps(), PPSParams());
    s.StartAccessUnit();
    s.ParameterSets();
    for (size_t i = 0; i < c.slice_types.size(); i++) {
      SliceParams slice = slice_of(0, 0, c.idr_nal, c.slice_types[i]);
      // The slices start at macroblocks 0, 10 and so on, as parts of one picture; their other
      // header values are equal apart from the type.
      slice.first_mb_in_slice = i * 10;
      s.Slice(slice, i == 0);
    }
    AVCCodedPictureEssenceParser p;
    p.ParseFrameInfo(s.bytes.data(), (uint32_t)s.bytes.size());
    EXPECT_EQ(c.type, p.GetFrameType());
    EXPECT_EQ(c.idr, p.IsIDRFrame());
  }

  // NAL unit lists and the AVC-Intra header test
  Stream s(progressive_sps(), PPSParams());
  s.Picture(slice_of(0, 0, true), true);
  AVCCodedPictureEssenceParser p;
  std::vector<NALReference> nal_units;
  p.ParseNALUnits(s.bytes.data(), (uint32_t)s.bytes.size(), &nal_units);
  ASSERT_EQ(4u, nal_units.size());
  EXPECT_EQ(9, nal_units[0].nal_unit_type);
  EXPECT_EQ(7, nal_units[1].nal_unit_type);
  EXPECT_EQ(8, nal_units[2].nal_unit_type);
  EXPECT_EQ(5, nal_units[3].nal_unit_type);
  // The reference points into the caller's buffer, at the NAL header byte behind the four-byte
  // start code, so the buffer must outlive the list.
  EXPECT_EQ(&s.bytes[4], nal_units[0].data);
  EXPECT_EQ(2u + 4, nal_units[0].size);  // up to the next header byte
  // No start code follows the last NAL unit, so its size runs to the end of the buffer.
  EXPECT_EQ(s.bytes.data() + s.bytes.size() - nal_units[3].data, nal_units[3].size);
  EXPECT_TRUE(p.CheckFrameHasAVCIHeader(s.bytes.data(), (uint32_t)s.bytes.size()));

  Stream no_header(progressive_sps(), PPSParams());
  // An AUD and a slice without SPS and PPS, which is a frame that lacks the header.
  no_header.Picture(slice_of(0, 0, true));
  EXPECT_FALSE(p.CheckFrameHasAVCIHeader(no_header.bytes.data(), (uint32_t)no_header.bytes.size()));
  // The buffer ends right after a start code prefix, so there is no header byte to read behind it;
  // the answer must be false without looking beyond the end.
  const uint8_t prefix_at_end[] = {0x00, 0x00, 0x00, 0x01, 0x09, 0x10, 0x00, 0x00, 0x01};
  EXPECT_FALSE(p.CheckFrameHasAVCIHeader(prefix_at_end, sizeof(prefix_at_end)));
  EXPECT_FALSE(p.CheckFrameHasAVCIHeader(prefix_at_end, 3));
}

TEST_F(AVCFieldTest, SizesAndInfo) {
  for (bool bottom_first : {false, true}) {
    SCOPED_TRACE(bottom_first ? "bottom first" : "top first");
    Stream stream = field_stream(bottom_first, 4);
    std::vector<uint32_t> field_sizes = stream.Sizes();
    std::vector<uint32_t> frame_sizes = pair_sizes(field_sizes);

    // The size moves through fields (first, unknown) to fields (first, second)
    AVCEssenceParser sizer;
    EXPECT_EQ(0u, sizer.ParseFrameStart(stream.bytes.data(), (uint32_t)stream.bytes.size()));
    sizer.ResetParseFrameSize();
    // Ten bytes of the second field are its AUD (4 + 2) and the start code of its slice (4). That
    // is enough to end the first field but shows nothing of the second slice.
    ParsedFrameSize size = sizer.ParseFrameSize2(stream.bytes.data(), field_sizes[0] + 10);
    EXPECT_TRUE(size.IsFields());
    EXPECT_EQ(field_sizes[0], size.GetFirstFieldSize());
    // IsFields and IsUnknown hold together at this stage: the first field's size is final while
    // the second's is still open.
    EXPECT_TRUE(size.IsUnknown());
    EXPECT_TRUE(sizer.IsSeparateFieldPicture());
    EXPECT_EQ(bottom_first, sizer.IsBottomFieldFirst());
    // There is no reset before this call, as it goes on with the same data in a longer buffer and
    // fills in the second field's size.
    size = sizer.ParseFrameSize2(stream.bytes.data(), (uint32_t)stream.bytes.size());
    EXPECT_EQ(std::make_pair(field_sizes[0], field_sizes[1]), size.GetFieldSizes());

    EXPECT_EQ(frame_sizes, read_frames(stream.bytes));
    EXPECT_EQ(frame_sizes, read_frames(stream.bytes, 5));

    // The whole frame's size is split into its fields, and the fields' values kept apart;
    // the parser that sized the stream parses it too
    uint32_t offset = 0;
    for (size_t i = 0; i < frame_sizes.size(); i++) {
      // The single frame size passed in does not say where the second field begins; the parser
      // finds the split and returns both field sizes.
      ParsedFrameSize fields = sizer.ParseFrameInfo2(&stream.bytes[offset], ParsedFrameSize(frame_sizes[i]));
      EXPECT_EQ(std::make_pair(field_sizes[2 * i], field_sizes[2 * i + 1]), fields.GetFieldSizes());
      EXPECT_EQ(i == 0, sizer.IsIDRFrame());
      EXPECT_EQ(i == 0 ? I_FRAME : P_FRAME, sizer.GetFirstFrameType());
      EXPECT_EQ(i == 0 ? I_FRAME : P_FRAME, sizer.GetSecondFrameType());
      // The parameter sets are written with the first field of frame 0 alone. Later frames have
      // none of their own, yet values such as the frame rate still come from the SPS the parser
      // remembers.
      EXPECT_EQ(i == 0, sizer.HaveFirstActiveSPS());
      EXPECT_FALSE(sizer.HaveSecondActiveSPS());
      EXPECT_FALSE(sizer.IsFrameMBSOnly());
      // This is the rate of frames, half the field rate that the coded picture parser gives.
      EXPECT_EQ(25, sizer.GetFrameRate().numerator);
      EXPECT_EQ(1, sizer.GetFrameRate().denominator);
      offset += frame_sizes[i];
    }
  }
}

TEST_F(AVCFieldTest, FirstFieldValuesOfAWholeFrame) {
  // An IDR I top field and a P bottom field with nothing between them: given the whole
  // frame, the first field's values are still its own
  Stream stream{SPSParams(), PPSParams()};
  stream.Picture(field_of(0, false, true, 0), true);
  // Without an AUD or parameter sets the split must be found from the slice header alone, where
  // the IDR state and the parity differ from the first field. The P type makes a mix-up of the two
  // fields visible.
  stream.Picture(field_of(0, true, false, 1, 5), false, false);
  AVCEssenceParser parser;
  ParsedFrameSize fields = parser.ParseFrameInfo2(stream.bytes.data(), ParsedFrameSize((uint32_t)stream.bytes.size()));
  EXPECT_EQ(std::make_pair(stream.Sizes()[0], stream.Sizes()[1]), fields.GetFieldSizes());
  EXPECT_TRUE(parser.IsIDRFrame());
  EXPECT_EQ(I_FRAME, parser.GetFirstFrameType());
  EXPECT_EQ(P_FRAME, parser.GetSecondFrameType());
}

TEST_F(AVCFieldTest, PairingFailures) {
  // One parser walks all the frames, because the field order and coding mode it checks are
  // remembered from earlier frames. Returns the first failure text, or an empty string if there is
  // none. The stream must hold at least 2 * num_frames pictures, since two sizes are read for each
  // frame.
  auto frame_info_failure = [](const Stream &stream, size_t num_frames) {
    AVCEssenceParser parser;
    std::vector<uint32_t> sizes = stream.Sizes();
    uint32_t offset = 0;
    for (size_t i = 0; i < num_frames; i++) {
      uint32_t frame_size = sizes[2 * i] + sizes[2 * i + 1];
      std::string failure =
          failure_text([&] { parser.ParseFrameInfo2(&stream.bytes[offset], ParsedFrameSize(frame_size)); });
      if (!failure.empty()) return failure;
      offset += frame_size;
    }
    return std::string();
  };

  Stream field_order = field_stream(false, 1);
  // Frame 0 is top field first and this pair starts with the bottom field. The pair is valid in
  // itself, so the failure shows that the order is held from frame to frame.
  field_order.Picture(field_of(1, true, false, 4, 5));
  field_order.Picture(field_of(1, false, false, 5, 5));
  EXPECT_EQ("AVC field order changed to bottom field first\n", frame_info_failure(field_order, 2));

  Stream frame_num{SPSParams(), PPSParams()};
  frame_num.Picture(field_of(0, false, true, 0), true);
  frame_num.Picture(field_of(0, true, false, 1));
  // Fields of one frame must have the same frame_num. The pair before this one is valid, so the
  // message must come from the 4 and 5 used here.
  frame_num.Picture(field_of(4, false, false, 4, 5));
  frame_num.Picture(field_of(5, true, false, 5, 5));
  EXPECT_EQ("Frame number differs from first field 4 to second field 5\n", frame_info_failure(frame_num, 2));

  Stream same_parity{SPSParams(), PPSParams()};
  same_parity.Picture(field_of(0, false, true, 0), true);
  same_parity.Picture(field_of(0, false, false, 1));
  EXPECT_EQ("Expecting bottom field as second field but got top field\n", frame_info_failure(same_parity, 1));
  Stream same_parity_bottom{SPSParams(), PPSParams()};
  same_parity_bottom.Picture(field_of(0, true, true, 0), true);
  same_parity_bottom.Picture(field_of(0, true, false, 1));
  EXPECT_EQ("Expecting top field as second field but got bottom field\n", frame_info_failure(same_parity_bottom, 1));

  Stream frame_second{SPSParams(), PPSParams()};
  frame_second.Picture(field_of(0, false, true, 0), true);
  // The default SPS allows both frame and field pictures, so this frame-coded slice is well formed
  // and is refused just for its place after a first field.
  frame_second.Picture(slice_of(1, 2, false, 5));
  EXPECT_EQ("Expecting second field but got frame coded picture\n", frame_info_failure(frame_second, 1));

  // A frame-coded stream followed by a field picture, and the other way round
  Stream to_field{SPSParams(), PPSParams()};
  to_field.Picture(slice_of(0, 0, true), true);
  to_field.Picture(field_of(1, false, false, 4, 5));
  AVCEssenceParser parser;
  // The first frame fixes the stream as frame-coded; the next call must use the same parser for
  // the change to be noticed.
  parser.ParseFrameInfo2(to_field.bytes.data(), ParsedFrameSize(to_field.Sizes()[0]));
  EXPECT_EQ("AVC picture coding changed to field coded picture\n", failure_text([&] {
              parser.ParseFrameInfo2(&to_field.bytes[to_field.starts[1]], ParsedFrameSize(to_field.Sizes()[1]));
            }));
  Stream fields = field_stream(false, 1);
  AVCEssenceParser field_parser;
  field_parser.ParseFrameInfo2(fields.bytes.data(), ParsedFrameSize((uint32_t)fields.bytes.size()));
  EXPECT_EQ("AVC picture coding changed to frame coded picture\n", failure_text([&] {
              field_parser.ParseFrameInfo2(to_field.bytes.data(), ParsedFrameSize(to_field.Sizes()[0]));
            }));

  // A lone field given as a whole frame
  AVCEssenceParser lone;
  Stream one_field = field_stream(false, 1);
  // A plain frame size does not announce fields, so the parser has to find the second one itself
  // and here there is none. The case below differs in that the caller announces a first field and
  // leaves the second unknown.
  EXPECT_EQ("Failed to parse AVC field coded picture, got frame coded picture\n",
            failure_text([&] { lone.ParseFrameInfo2(one_field.bytes.data(), ParsedFrameSize(one_field.Sizes()[0])); }));
  AVCEssenceParser first_only;
  EXPECT_EQ("No data for the second field\n", failure_text([&] {
              ParsedFrameSize half;
              half.SetFirstFieldSize(one_field.Sizes()[0]);
              first_only.ParseFrameInfo2(one_field.bytes.data(), half);
            }));
}

TEST_F(AVCFieldTest, FrameRates) {
  struct {
    uint32_t num_units_in_tick;
    uint32_t time_scale;
    // A frame lasts two ticks, so the rate is time_scale / (2 * num_units_in_tick): 60000 / 2002
    // is 30000/1001, 50 / 2 is 25, and 25 / 2 stays a fraction.
    mxfRational frame_rate;
  } cases[] = {{1001, 60000, {30000, 1001}}, {1, 50, {25, 1}}, {1, 25, {25, 2}}};
  for (const auto &c : cases) {
    SPSParams sps;
    sps.num_units_in_tick = c.num_units_in_tick;
    sps.time_scale = c.time_scale;
    Stream stream(sps, PPSParams());
    stream.Picture(field_of(0, false, true, 0), true);
    stream.Picture(field_of(0, true, false, 1));
    AVCEssenceParser parser;
    parser.ParseFrameInfo2(stream.bytes.data(), ParsedFrameSize((uint32_t)stream.bytes.size()));
    EXPECT_EQ(c.frame_rate.numerator, parser.GetFrameRate().numerator);
    EXPECT_EQ(c.frame_rate.denominator, parser.GetFrameRate().denominator);
    // The coded picture parser gives the field rate
    EXPECT_EQ((int32_t)(c.time_scale / c.num_units_in_tick),
              parser.GetCodedPictureParser()->GetFrameRate().numerator /
                  parser.GetCodedPictureParser()->GetFrameRate().denominator);
  }
}

namespace {

// The counts of a stream of pictures, one access unit each, in decoding order.
std::vector<int32_t> decode_pocs(const Stream &stream) {
  AVCEssenceParser parser;
  // Carries the previous picture's values from one count to the next, so one state must serve the
  // whole stream and the pictures must come in decoding order.
  POCState state;
  std::vector<int32_t> pocs;
  std::vector<uint32_t> sizes = stream.Sizes();
  for (size_t i = 0; i < sizes.size(); i++) {
    // Each access unit is passed as a whole frame, so this helper suits frame-coded streams; a
    // lone field would be refused.
    parser.ParseFrameInfo2(&stream.bytes[stream.starts[i]], ParsedFrameSize(sizes[i]));
    int32_t poc;
    parser.DecodePOC(&state, &poc);
    pocs.push_back(poc);
  }
  return pocs;
}

}  // namespace

TEST_F(AVCPOCTest, Type0) {
  SPSParams sps = progressive_sps();
  sps.log2_max_pic_order_cnt_lsb_minus4 = 0;  // MaxPicOrderCntLsb 16
  PPSParams pps;
  // Puts delta_pic_order_cnt_bottom into the slice headers of frame pictures, which the
  // bottom_first picture below needs.
  pps.bottom_field_pic_order_in_frame_present_flag = true;
  Stream stream(sps, pps);
  stream.Picture(slice_of(0, 0, true), true);
  stream.Picture(slice_of(1, 6, false, 5));
  // The step from 6 to 14 is 8, exactly half of 16. Going up, just a step of more than half counts
  // as a wrap backwards, so the count stays 14.
  stream.Picture(slice_of(2, 14, false, 5));
  stream.Picture(slice_of(3, 2, false, 5));      // wraps: 16 + 2
  stream.Picture(slice_of(4, 12, false, 6, 0));  // non-reference B: 16 - 4
  stream.Picture(slice_of(4, 10, false, 5));     // against the last reference lsb 2: 16 + 10
  SliceParams bottom_first = slice_of(5, 14, false, 5);
  // The reference before this has lsb 10 in the cycle at 16, so the top count is 16 + 14 = 30 and
  // the bottom count 30 - 3 = 27; the frame takes the smaller one.
  bottom_first.delta_pic_order_cnt_bottom = -3;  // the smaller count is the bottom's
  stream.Picture(bottom_first);
  stream.Picture(slice_of(0, 6, true), true);  // IDR: the count is its lsb
  EXPECT_EQ(std::vector<int32_t>({0, 6, 14, 18, 12, 26, 27, 6}), decode_pocs(stream));
}

TEST_F(AVCPOCTest, Type0AfterOperation5) {
  SPSParams sps = progressive_sps();  // MaxPicOrderCntLsb 64
  Stream stream(sps, PPSParams());
  stream.Picture(slice_of(0, 0, true), true);
  stream.Picture(slice_of(1, 20, false, 5));
  SliceParams mmco5 = slice_of(2, 40, false, 5);
  // Operation 5 marks all reference pictures as unused and makes later pictures count as if this
  // one had frame_num 0, which is why the next frame_num is 1.
  mmco5.mmco5 = true;
  stream.Picture(mmco5);
  // The picture after operation 5 counts on from that picture taken as 0, not from its lsb
  // 40 (which would wrap 2 to 66)
  stream.Picture(slice_of(1, 2, false, 5));
  // The operation 5 picture itself still reports 40, the count from before the reset; only the
  // pictures after it see the 0.
  EXPECT_EQ(std::vector<int32_t>({0, 20, 40, 2}), decode_pocs(stream));
}

TEST_F(AVCPOCTest, Type1And2) {
  SPSParams type2 = progressive_sps();
  // Type 2 derives the count from frame_num alone, as twice its unwrapped value, so the lsb
  // arguments below are all 0. Frame 3 gives 6 as a reference and 5 as a non-reference picture.
  type2.pic_order_cnt_type = 2;
  Stream stream2(type2, PPSParams());
  stream2.Picture(slice_of(0, 0, true), true);
  stream2.Picture(slice_of(1, 0, false, 5));
  stream2.Picture(slice_of(3, 0, false, 5));
  stream2.Picture(slice_of(3, 0, false, 5, 0));  // non-reference: one less
  stream2.Picture(slice_of(15, 0, false, 5));
  stream2.Picture(slice_of(2, 0, false, 5));  // frame_num wrapped: 2 * (16 + 2)
  EXPECT_EQ(std::vector<int32_t>({0, 2, 6, 5, 30, 36}), decode_pocs(stream2));

  SPSParams type1 = progressive_sps();
  type1.pic_order_cnt_type = 1;
  type1.offset_for_non_ref_pic = -1;
  type1.offset_for_top_to_bottom_field = 0;
  // The cycle has two reference frames and adds up to 6. For frame_num 3, (3 - 1) / 2 is one full
  // cycle and (3 - 1) % 2 selects the first offset, so the count is 6 + 2 = 8.
  type1.offset_for_ref_frame = {2, 4};
  Stream stream1(type1, PPSParams());
  stream1.Picture(slice_of(0, 0, true), true);
  stream1.Picture(slice_of(1, 0, false, 5));     // offsets[0]: 2
  stream1.Picture(slice_of(2, 0, false, 5));     // 2 + 4
  stream1.Picture(slice_of(3, 0, false, 5));     // one cycle (6) + 2
  stream1.Picture(slice_of(4, 0, false, 6, 0));  // non-reference: absFrameNum 3, 8 - 1
  EXPECT_EQ(std::vector<int32_t>({0, 2, 6, 8, 7}), decode_pocs(stream1));

  // An empty cycle: every count is 0, or offset_for_non_ref_pic for non-reference pictures
  SPSParams empty = type1;
  empty.offset_for_ref_frame.clear();
  Stream stream_empty(empty, PPSParams());
  stream_empty.Picture(slice_of(0, 0, true), true);
  stream_empty.Picture(slice_of(1, 0, false, 5));
  stream_empty.Picture(slice_of(2, 0, false, 6, 0));
  EXPECT_EQ(std::vector<int32_t>({0, 0, -1}), decode_pocs(stream_empty));

  // Counts beyond 32 bits are refused
  SPSParams huge = type1;
  huge.offset_for_non_ref_pic = INT32_MIN + 1;
  huge.offset_for_ref_frame = {INT32_MIN + 1};
  Stream stream_huge(huge, PPSParams());
  stream_huge.Picture(slice_of(0, 0, true), true);
  // As a non-reference picture frame 2 counts as absolute frame 1, which adds one offset of
  // -2147483647, and offset_for_non_ref_pic adds the same again. The sum -4294967294 needs more
  // than 32 bits and must not wrap to a small number.
  stream_huge.Picture(slice_of(2, 0, false, 6, 0));
  EXPECT_EQ("AVC picture order count -4294967294 exceeds 32 bits", failure_text([&] { decode_pocs(stream_huge); }));

  // An IDR picture's frame_num must be 0
  Stream bad_idr(type2, PPSParams());
  // The value 3 fits the coded field, so parsing succeeds and the refusal comes from the count
  // decoding.
  bad_idr.Picture(slice_of(3, 0, true), true);
  EXPECT_EQ("frame_num in IDR frame is not zero", failure_text([&] { decode_pocs(bad_idr); }));
}

TEST_F(AVCPOCTest, Fields) {
  // Type 0 fields: each field has its own count; the frame's is the first field's
  Stream stream = field_stream(true, 3);
  EXPECT_EQ(std::vector<int32_t>({0, 4, 8}), [&] {
    AVCEssenceParser parser;
    POCState state;
    std::vector<int32_t> pocs;
    // Both fields of a frame go into a single parse and a single DecodePOC call. Their lsb values
    // are 0 and 1, 4 and 5, 8 and 9, and the frame reports the first of each pair.
    std::vector<uint32_t> sizes = pair_sizes(stream.Sizes());
    uint32_t offset = 0;
    for (uint32_t size : sizes) {
      parser.ParseFrameInfo2(&stream.bytes[offset], ParsedFrameSize(size));
      int32_t poc;
      parser.DecodePOC(&state, &poc);
      pocs.push_back(poc);
      offset += size;
    }
    return pocs;
  }());

  AVCEssenceParser unparsed;
  POCState state;
  int32_t poc;
  // A picture must be parsed before its count is decoded, as the slice values come from
  // ParseFrameInfo2.
  EXPECT_EQ("'mPOCInfo1' check failed", failure_text([&] { unparsed.DecodePOC(&state, &poc); }));
}

namespace {

// A field-coded AVC-Intra 100 1080i frame of exactly the table size: AUD, SPS and PPS padded
// to 512 bytes, an IDR top field and a non-IDR I bottom field.
Bytes avci_field_frame(uint32_t frame_size, bool with_header, uint8_t level = 41, bool idr = true,
                       bool fixed_frame_rate = true) {
  SPSParams sps;
  sps.profile_idc = 122;
  // This bit is constraint_set3_flag, which together with profile 122 (High 4:2:2) signals the
  // intra-only profile. The chroma format and bit depth below match it: 4:2:2 with 8 + 2 = 10
  // bits.
  sps.constraint_flags = 0x10;
  sps.level_idc = level;
  sps.fixed_frame_rate_flag = fixed_frame_rate;
  sps.chroma_format_idc = 2;
  sps.bit_depth_luma_minus8 = 2;
  Bytes frame;
  if (with_header) {
    append_nal(&frame, make_aud());
    append_nal(&frame, make_sps(sps));
    append_nal(&frame, make_pps(PPSParams()));
    // Zero bytes after a NAL unit are legal padding before the next start code. The AUD, SPS and
    // PPS must be shorter than the header size, since resize would otherwise cut them.
    frame.resize(AVCI_HEADER_SIZE, 0x00);
  } else {
    frame.insert(frame.end(), {0x00, 0x00, 0x00, 0x01, 0x0c, 0x80});  // filler
  }
  // frame_size is the size with the header in both cases. Without one the target is smaller by
  // AVCI_HEADER_SIZE, and in both cases the bytes already written are taken off.
  uint32_t remaining = (with_header ? frame_size : frame_size - AVCI_HEADER_SIZE) - (uint32_t)frame.size();
  SliceParams top = field_of(0, false, idr, 0);
  SliceParams bottom = field_of(0, true, false, 1);
  // Both slices are first built without payload to measure their start codes and headers; what is
  // left of the frame can then be filled to the exact byte.
  top.payload_size = 0;
  bottom.payload_size = 0;
  Bytes empty_top;
  append_nal(&empty_top, make_slice(sps, PPSParams(), top));
  Bytes empty_bottom;
  append_nal(&empty_bottom, make_slice(sps, PPSParams(), bottom));
  // frame_size must exceed the header and both empty slices, as the unsigned subtraction would
  // wrap otherwise.
  uint32_t payload = remaining - (uint32_t)(empty_top.size() + empty_bottom.size());
  top.payload_size = payload / 2;
  // The bottom field takes the odd byte: a payload of 101 is split into 50 and 51, so the total
  // stays exact.
  bottom.payload_size = payload - payload / 2;
  append_nal(&frame, make_slice(sps, PPSParams(), top));
  append_nal(&frame, make_slice(sps, PPSParams(), bottom));
  return frame;
}

}  // namespace

TEST_F(AVCIntraTest, FieldCodedClass) {
  const uint32_t size = AVCIMXFDescriptorHelper::GetSampleSize(AVCI_100_1080i, FRAME_RATE_25);
  ASSERT_EQ(568832u, size);
  Bytes frame = avci_field_frame(size, true);
  // Checks the builder itself, because a frame that is one byte off would be classed as Unknown
  // and the later expectations would fail for the wrong reason.
  ASSERT_EQ(size, frame.size());

  AVCEssenceParser parser;
  parser.ParseFrameInfo2(frame.data(), ParsedFrameSize(size));
  const AVCCodedPictureEssenceParser *coded = parser.GetCodedPictureParser();
  // The coded pictures are fields at 50 Hz; the class is by the frame rate
  EXPECT_EQ(50, coded->GetFrameRate().numerator);
  EXPECT_EQ(AVCI_100_1080i, coded->GetAVCIEssenceType(size, false, false));
  // A frame without its header is 568832 - 512 = 568320 bytes and belongs to the same class, so
  // both sizes must be recognised.
  EXPECT_EQ(AVCI_100_1080i, coded->GetAVCIEssenceType(size - AVCI_HEADER_SIZE, false, false));
  EXPECT_EQ(AVCI_100_1080p, coded->GetAVCIEssenceType(size, false, true));
  // The size has to match exactly; one byte more is no longer AVC-Intra of this class.
  EXPECT_EQ(Unknown, coded->GetAVCIEssenceType(size + 1, false, false));
  EXPECT_EQ(AVCI_200_1080i, [&] {
    // Above the size threshold the class is 200
    Bytes big = avci_field_frame(1144320, true);
    AVCEssenceParser p;
    p.ParseFrameInfo2(big.data(), ParsedFrameSize((uint32_t)big.size()));
    return p.GetCodedPictureParser()->GetAVCIEssenceType((uint32_t)big.size(), false, false);
  }());
  EXPECT_TRUE(parser.IsIDRFrame());

  // Level 42 1080 is a 1080p class only at 50 and 59.94 Hz; the class needs an IDR frame
  // and a fixed frame rate
  struct {
    uint8_t level;
    bool idr;
    bool fixed_frame_rate;
  } unknown_cases[] = {{42, true, true}, {41, false, true}, {41, true, false}};
  // Each frame has the correct size and differs from the accepted one in a single property, so
  // that property alone causes the Unknown result.
  for (const auto &c : unknown_cases) {
    Bytes other = avci_field_frame(size, true, c.level, c.idr, c.fixed_frame_rate);
    AVCEssenceParser p;
    p.ParseFrameInfo2(other.data(), ParsedFrameSize(size));
    EXPECT_EQ(Unknown, p.GetCodedPictureParser()->GetAVCIEssenceType(size, false, false));
  }

  // The AVC-Intra reader over frames with and without the header
  Bytes stream = frame;
  Bytes without = avci_field_frame(size, false);
  ASSERT_EQ(size - AVCI_HEADER_SIZE, without.size());
  stream.insert(stream.end(), without.begin(), without.end());
  stream.insert(stream.end(), frame.begin(), frame.end());
  AVCIRawEssenceReader reader(new MemorySource(stream));
  // The fixed size is that of a frame with its header. The reader has to notice that the middle
  // frame has none and take 512 bytes less, or the third frame would start at the wrong place.
  reader.SetFixedSampleSize(size);
  std::vector<uint32_t> sizes;
  while (reader.ReadSamples(1) == 1) sizes.push_back(reader.GetSampleDataSize());
  EXPECT_EQ(std::vector<uint32_t>({size, size - AVCI_HEADER_SIZE, size}), sizes);
}

TEST_F(AVCIntraTest, ReaderChecks) {
  AVCIRawEssenceReader reader(new MemorySource(Bytes(100, 0)));
  // The fixed sample size must be set before the first read, and the read itself asserts this.
  EXPECT_EQ("'mFixedSampleSize != 0' assertion failed", failure_text([&] { reader.ReadSamples(1); }));
  reader.SetFixedSampleSize(1000);
  EXPECT_EQ("'num_samples == 1' assertion failed", failure_text([&] { reader.ReadSamples(2); }));
  // Even without the header a frame of 1000 needs 1000 - 512 = 488 bytes and the source has 100,
  // so no sample is returned and nothing fails.
  EXPECT_EQ(0u, reader.ReadSamples(1));  // too short for a frame without its header
  // The reader works with whole frames, so the parser for single coded pictures is refused
  // although it is an essence parser too.
  EXPECT_EQ("'dynamic_cast<AVCEssenceParser*>(essence_parser)' check failed",
            failure_text([&] { reader.SetEssenceParser(new AVCCodedPictureEssenceParser()); }));
}

// The truncated and damaged inputs have no expected results here; the loops push them through
// splitting and parsing, and the exact expectations follow at the end.
TEST_F(AVCCorruptTest, TruncatedAndDamagedStreams) {
  // Frame and field coded streams with every picture order count type
  std::vector<Bytes> streams;
  for (uint64_t poc_type : {0, 1, 2}) {
    SPSParams sps = progressive_sps();
    sps.pic_order_cnt_type = poc_type;
    // Read for picture order count type 1; the other two types do not code it.
    sps.offset_for_ref_frame = {2, 2};
    // Adds hypothetical reference decoder parameters to the SPS, so that truncation and damage
    // reach that part of the parser as well.
    sps.nal_hrd = true;
    Stream s(sps, PPSParams());
    for (int i = 0; i < 4; i++)
      s.Picture(slice_of(i, 2 * i, i == 0, i == 0 ? 7 : (i == 3 ? 6 : 5), i == 3 ? 0 : 3), i == 0);
    streams.push_back(s.bytes);
  }
  streams.push_back(field_stream(false, 3).bytes);

  // A fixed seed makes the sequence of random numbers the same on every run, so a failure can be
  // repeated.
  std::mt19937 random(7);
  for (const Bytes &stream : streams) {
    // Covers each cut from the empty buffer to the full stream. Each prefix is copied to a buffer
    // of its own, so a read past its end leaves the allocation instead of finding the rest of the
    // stream.
    for (uint32_t size = 0; size <= stream.size(); size++)
      split_and_parse(Bytes(stream.begin(), stream.begin() + size));
    for (int i = 0; i < 300; i++) {
      // Starts from the intact stream each time so that damage does not pile up over the 300
      // rounds; one to four bytes are then overwritten.
      Bytes damaged = stream;
      int changes = 1 + random() % 4;
      for (int j = 0; j < changes; j++) damaged[random() % damaged.size()] = (uint8_t)random();
      split_and_parse(damaged);
    }
  }

  // Fields wider than any reader allows
  SPSParams wide = progressive_sps();
  // Gives frame_num 60 + 4 = 64 bits, while the standard allows at most 12 in this field.
  wide.log2_max_frame_num_minus4 = 60;
  Stream s(wide, PPSParams());
  s.Picture(slice_of(0, 0, true), true);
  s.Picture(slice_of(1, 0, false, 5));
  AVCCodedPictureEssenceParser parser;
  // The size search does not fail on this SPS but reports an unknown size; the same data makes
  // ParseFrameInfo fail below.
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameSize(s.bytes.data(), (uint32_t)s.bytes.size()));
  EXPECT_EQ("Failed to parse SPS", failure_text([&] { parser.ParseFrameInfo(s.bytes.data(), s.Sizes()[0]); }));
}
