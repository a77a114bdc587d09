// The AVC-Intra writer helper: every mode over frames with and without the 512-byte header,
// the pieces that point into the caller's frame, the stored header and the six-byte runs,
// replacing, the parameter set flags, the failures, and x264's AVC-Intra streams.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/common/RateAndPosition.h"
#include "src/essence_parser/AVCIFrameSizes.h"
#include "src/mxf_helper/AVCIMXFDescriptorHelper.h"
#include "src/writer_helper/AVCIWriterHelper.h"
#include "test/support/mxf_helper/descriptor_test_support.h"
#include "test/support/test_util.h"
#include "test/support/writer_helper/avc_frame_support.h"

using namespace kiv;
using avc_test::Bytes;
using kiv_test::failure_of;
using kiv_test::LabelText;
using kiv_test::NamesExpression;

namespace {

// The three runs are all six bytes long, so the helper can swap one for another without changing
// the size of a frame. The first five bytes here are a four-byte start code and NAL type 9, the
// access unit delimiter; FILLER_RUN has type 12, filler data.
const Bytes AUD_RUN = {0x00, 0x00, 0x00, 0x01, 0x09, 0x10};
const Bytes FILLER_RUN = {0x00, 0x00, 0x00, 0x01, 0x0c, 0x80};
// Holds no start code, so a parser reads it as padding between NAL units.
const Bytes ZERO_RUN = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// The colour description gives the helper something to copy into the descriptor. A non-zero id
// builds an SPS that the slice from slice_nal, which refers to id 0, does not use.
avc_test::SPSParams colour_sps(uint8_t sps_id = 0) {
  avc_test::SPSParams sps = avc_frame_test::progressive_sps();
  sps.sps_id = sps_id;
  sps.colour_description = true;
  return sps;
}

// The slice is built against the SPS with id 0 whatever id the frame's own header carries; the
// inactive SPS case depends on that mismatch.
Bytes slice_nal() {
  Bytes slice;
  avc_test::append_nal(&slice, avc_test::make_slice(colour_sps(), avc_test::PPSParams(), avc_test::SliceParams()));
  return slice;
}

// A frame with the header: delimiter, SPS and PPS padded with zeros to 512 bytes, then the run
// at offset 512 and the picture.
Bytes header_frame(const Bytes &run = FILLER_RUN, uint8_t sps_id = 0) {
  Bytes frame;
  avc_test::append_nal(&frame, avc_test::make_aud());
  avc_test::append_nal(&frame, avc_test::make_sps(colour_sps(sps_id)));
  avc_test::append_nal(&frame, avc_test::make_pps(avc_test::PPSParams()));
  // Pads the parameter sets with zeros so that the run lands exactly at offset 512 and the slice
  // at 518, the offsets that the tests count from.
  frame.resize(AVCI_HEADER_SIZE, 0);
  frame.insert(frame.end(), run.begin(), run.end());
  Bytes slice = slice_nal();
  frame.insert(frame.end(), slice.begin(), slice.end());
  return frame;
}

// A frame without the header, starting with the run
Bytes plain_frame(const Bytes &run = AUD_RUN, size_t size = 700) {
  Bytes frame = run;
  Bytes slice = slice_nal();
  frame.insert(frame.end(), slice.begin(), slice.end());
  // Pads or cuts to the exact size. The 0x11 filling is non-zero, so it adds no start code and
  // cannot be taken for zero padding.
  frame.resize(size, 0x11);
  return frame;
}

// The frame must hold at least 512 bytes, or the end iterator lies outside it.
Bytes header_of(const Bytes &frame) { return Bytes(frame.begin(), frame.begin() + AVCI_HEADER_SIZE); }

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes bytes;
  for (const Bytes &part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

Bytes tail(const Bytes &frame, size_t offset) { return Bytes(frame.begin() + offset, frame.end()); }

// A descriptor with an AVC sub-descriptor for the writer helper to fill
struct Described {
  // Declared before the helper and so destroyed after it: the metadata that the descriptor was
  // created in outlives the helper working on it.
  kiv_test::HeaderMetadataFixture header_metadata;
  AVCIMXFDescriptorHelper helper;
  klvobj::CDCIEssenceDescriptor *descriptor;

  // The type, the rate and the sub-descriptor switch are set before CreateFileDescriptor, so that
  // they are in place when the descriptor is built. The cast gives null if the result is not a
  // CDCI descriptor.
  Described(EssenceType type, mxfRational rate) {
    helper.SetEssenceType(type);
    helper.SetSampleRate(rate);
    helper.SetUseAVCSubDescriptor(true);
    descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
  }
};

struct Output {
  uint32_t size;
  uint32_t num_pieces;
  // Borrowed from the helper or the caller's frame, so the tests look at it before the next frame
  // is processed; bytes is a copy that stays valid.
  const CDataBuffer *pieces;
  Bytes bytes;
};

// Joins the pieces and checks on each call that the returned size is the sum of the piece sizes.
// It uses EXPECT because the fatal ASSERT macros need a function that returns void.
Output process(AVCIWriterHelper *helper, const Bytes &frame) {
  Output out;
  out.size = helper->ProcessFrame(frame.data(), (uint32_t)frame.size(), &out.pieces, &out.num_pieces);
  out.bytes = avc_frame_test::join_pieces(out.pieces, out.num_pieces);
  EXPECT_EQ(out.size, out.bytes.size());
  return out;
}

}  // namespace

// Each row feeds a string of frames to a new helper and gives the expected treatment of each one
// by the letter at the same index.
TEST(AVCIWriterHelperTest, Modes) {
  struct Case {
    AVCIMode mode;
    const char *frames;  // H with the header, N without
    bool set_header;
    const char *outputs;  // P passed, S stripped, A prepended
    // In these rows the value follows the output, not the input: 0x90 when the first frame alone
    // carries the header, 0xa0 when every frame does, 0x80 otherwise. For example, HNH passed
    // through leaves headers in frames 0 and 2 and gives 0x80.
    uint8_t flags;
  };
  // For the "or all" modes an early frame decides. With NO_OR_ALL it is the first: HNH becomes
  // PAP, NHN becomes PSP. With FIRST_OR_ALL it is the second: HH means that later frames without
  // the header get one, HN means that later headers are stripped.
  const Case cases[] = {
      {AVCI_PASS_MODE, "HNH", false, "PPP", 0x80},
      {AVCI_PASS_MODE, "HN", false, "PP", 0x90},
      {AVCI_NO_FRAME_HEADER_MODE, "HNH", false, "SPS", 0x80},
      {AVCI_NO_OR_ALL_FRAME_HEADER_MODE, "HNH", false, "PAP", 0xa0},
      {AVCI_NO_OR_ALL_FRAME_HEADER_MODE, "NHN", false, "PSP", 0x80},
      {AVCI_FIRST_FRAME_HEADER_MODE, "HHH", false, "PSS", 0x90},
      {AVCI_FIRST_FRAME_HEADER_MODE, "NNH", true, "APS", 0x90},
      {AVCI_FIRST_OR_ALL_FRAME_HEADER_MODE, "HHNH", false, "PPAP", 0xa0},
      {AVCI_FIRST_OR_ALL_FRAME_HEADER_MODE, "HNHN", false, "PPSP", 0x90},
      {AVCI_FIRST_OR_ALL_FRAME_HEADER_MODE, "NNH", true, "APS", 0x90},
      {AVCI_ALL_FRAME_HEADER_MODE, "NNN", true, "AAA", 0xa0},
      {AVCI_ALL_FRAME_HEADER_MODE, "HN", false, "PA", 0xa0},
  };
  const Bytes with_header = header_frame();
  // Same length as the frame with the header, so size gives no hint about which kind a frame is.
  const Bytes without_header = plain_frame(AUD_RUN, with_header.size());
  // The 0x5a bytes differ from the header in the H frames, so the output shows which of the two
  // was prepended. It starts with a delimiter, as a real header does.
  const Bytes given_header = concat({AUD_RUN, Bytes(AVCI_HEADER_SIZE - AUD_RUN.size(), 0x5a)});
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.frames);
    // The decision made on the early frames stays in the helper, so a row cannot share one with
    // another row.
    AVCIWriterHelper helper;
    helper.SetMode(c.mode);
    if (c.set_header) helper.SetHeader(given_header.data(), (uint32_t)given_header.size());
    // the header that prepending uses: the first frame's unless given
    const Bytes &header = c.set_header ? given_header : header_of(with_header);
    for (size_t i = 0; c.frames[i]; i++) {
      const Bytes &frame = c.frames[i] == 'H' ? with_header : without_header;
      Output out = process(&helper, frame);
      const uint32_t s = (uint32_t)frame.size();
      switch (c.outputs[i]) {
        case 'P':
          EXPECT_EQ(s, out.size) << i;
          EXPECT_EQ(frame, out.bytes) << i;
          break;
        // The header goes and the filler at 512 becomes a delimiter, since the access unit lost
        // its own with the header: 6 + (s - 518) = s - 512 bytes.
        case 'S':
          EXPECT_EQ(s - 512, out.size) << i;
          EXPECT_EQ(concat({AUD_RUN, tail(frame, 518)}), out.bytes) << i;
          break;
        // The header brings its own delimiter, so the one that starts the frame gives way to a
        // filler of the same length: 512 + 6 + (s - 6) = s + 512 bytes.
        case 'A':
          EXPECT_EQ(s + 512, out.size) << i;
          EXPECT_EQ(concat({header, FILLER_RUN, tail(frame, 6)}), out.bytes) << i;
          break;
      }
    }
    EXPECT_EQ(c.flags, helper.GetSPSFlag());
    EXPECT_EQ(c.flags, helper.GetPPSFlag());
  }
}

// Comparing data pointers, not just contents, shows that the picture is passed on without a copy.
TEST(AVCIWriterHelperTest, PiecesPointIntoTheFrame) {
  // stripping: the delimiter at 512 starts the output; a filler or padding there gives way to a
  // delimiter
  struct StripCase {
    Bytes run;
    uint32_t num_pieces;
  };
  // A delimiter already at 512 can stay, so the output is one piece of the frame. The other two
  // runs need a separate delimiter piece, followed by the frame from 518 on.
  const StripCase strip_cases[] = {{AUD_RUN, 1}, {FILLER_RUN, 2}, {ZERO_RUN, 2}};
  for (const StripCase &c : strip_cases) {
    Bytes frame = header_frame(c.run);
    AVCIWriterHelper helper;
    helper.SetMode(AVCI_NO_FRAME_HEADER_MODE);
    Output out = process(&helper, frame);
    ASSERT_EQ(c.num_pieces, out.num_pieces);
    EXPECT_EQ(frame.size() - 512, out.size);
    if (c.num_pieces == 1) {
      EXPECT_EQ(frame.data() + 512, out.pieces[0].data);
    } else {
      EXPECT_EQ(AUD_RUN, Bytes(out.pieces[0].data, out.pieces[0].data + out.pieces[0].size));
      EXPECT_EQ(frame.data() + 518, out.pieces[1].data);
      EXPECT_EQ(frame.size() - 518, out.pieces[1].size);
    }
  }

  // passing a frame that starts with a filler: the delimiter and the frame from byte 6
  Bytes filler_start = plain_frame(FILLER_RUN);
  // No mode is set: the default one passes this frame on with its size unchanged.
  AVCIWriterHelper pass;
  Output out = process(&pass, filler_start);
  ASSERT_EQ(2u, out.num_pieces);
  EXPECT_EQ(filler_start.size(), out.size);
  EXPECT_EQ(filler_start.data() + 6, out.pieces[1].data);
  EXPECT_EQ(concat({AUD_RUN, tail(filler_start, 6)}), out.bytes);

  // prepending to a frame whose own delimiter is followed by padding up to 512 bytes: six zeros
  // in its place; a frame that does not start with a delimiter follows the header whole
  Bytes header = header_of(header_frame());
  // Delimiter and zeros make 6 + 506 = 512 bytes, so the slice starts at 512. With a filler in
  // place of the delimiter those zeros would follow a filler NAL; six zeros simply extend the
  // padding.
  Bytes padded = concat({AUD_RUN, Bytes(506, 0), slice_nal()});
  // At 300 bytes the frame ends before offset 512, so it cannot be padded up to there and gets the
  // filler instead.
  Bytes short_frame = plain_frame(AUD_RUN, 300);
  Bytes no_delimiter = plain_frame(FILLER_RUN);
  AVCIWriterHelper prepend;
  prepend.SetMode(AVCI_ALL_FRAME_HEADER_MODE);
  prepend.SetHeader(header.data(), (uint32_t)header.size());
  out = process(&prepend, padded);
  ASSERT_EQ(3u, out.num_pieces);
  EXPECT_EQ(padded.size() + 512, out.size);
  EXPECT_EQ(ZERO_RUN, Bytes(out.pieces[1].data, out.pieces[1].data + 6));
  EXPECT_EQ(padded.data() + 6, out.pieces[2].data);
  out = process(&prepend, short_frame);
  ASSERT_EQ(3u, out.num_pieces);
  EXPECT_EQ(FILLER_RUN, Bytes(out.pieces[1].data, out.pieces[1].data + 6));
  out = process(&prepend, no_delimiter);
  // There is no delimiter to replace, so two pieces are enough: the header and the untouched
  // frame.
  ASSERT_EQ(2u, out.num_pieces);
  EXPECT_EQ(no_delimiter.data(), out.pieces[1].data);
  EXPECT_EQ(concat({header, no_delimiter}), out.bytes);
}

TEST(AVCIWriterHelperTest, ReplaceOnlyInFramesWithHeader) {
  Bytes replacement = header_of(header_frame(FILLER_RUN));
  // Changes one byte of the zero padding. Without it the replacement would equal the frame's own
  // header and the comparison below would pass even if nothing was replaced.
  replacement[AVCI_HEADER_SIZE - 1] = 0x80;
  Bytes with_header = header_frame();
  // its first 512 bytes are picture data and stay
  Bytes without_header = plain_frame(AUD_RUN, 2000);
  AVCIWriterHelper helper;
  helper.SetHeader(replacement.data(), (uint32_t)replacement.size());
  helper.SetReplaceHeader(true);
  Output out = process(&helper, with_header);
  // The pieces are the replacement and the frame from 512 on. The filler at 512 stays, because a
  // header with a delimiter still comes before it.
  ASSERT_EQ(2u, out.num_pieces);
  EXPECT_EQ(concat({replacement, tail(with_header, 512)}), out.bytes);
  out = process(&helper, without_header);
  ASSERT_EQ(1u, out.num_pieces);
  EXPECT_EQ(without_header.data(), out.pieces[0].data);
  EXPECT_EQ(without_header.size(), out.size);
}

// The table holds failures with a fixed message; the checks after it cover failed preconditions,
// recognised by the expression they name.
TEST(AVCIWriterHelperTest, Failures) {
  struct Case {
    const char *name;
    AVCIMode mode;
    std::vector<Bytes> frames;  // the last fails
    const char *message;
  };
  // The run in "nothing to strip" is a filler with a three-byte start code. It is six bytes long
  // too, but it matches none of the runs that stripping accepts at offset 512.
  const Case cases[] = {
      {"missing header", AVCI_FIRST_FRAME_HEADER_MODE, {plain_frame()}, "Missing AVCI header sets in first frame"},
      {"missing header, all", AVCI_ALL_FRAME_HEADER_MODE, {plain_frame()}, "Missing AVCI header sets in first frame"},
      {"bad start",
       AVCI_PASS_MODE,
       {plain_frame(ZERO_RUN)},
       "AVCI frame does not start with access unit delimiter or filler"},
      {"nothing to strip",
       AVCI_NO_FRAME_HEADER_MODE,
       {header_frame(Bytes{0x00, 0x00, 0x01, 0x0c, 0x80, 0x00})},
       "Failed to strip AVCI header because there is no padding, filler or access unit delimiter at offset 512"},
      // the second frame's SPS has another id than the one that its picture uses
      {"inactive SPS",
       AVCI_PASS_MODE,
       {header_frame(), header_frame(FILLER_RUN, 1)},
       "AVC-I frame's SPS is not the active SPS"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    AVCIWriterHelper helper;
    helper.SetMode(c.mode);
    // The frames before the last one must succeed. In the inactive SPS case the first of them
    // supplies the SPS with id 0 that the second frame's slice refers to.
    for (size_t i = 0; i + 1 < c.frames.size(); i++) process(&helper, c.frames[i]);
    const Bytes &frame = c.frames.back();
    const CDataBuffer *pieces;
    uint32_t num_pieces;
    EXPECT_EQ(c.message,
              failure_of([&] { helper.ProcessFrame(frame.data(), (uint32_t)frame.size(), &pieces, &num_pieces); }));
  }

  AVCIWriterHelper helper;
  Bytes header(511, 0);
  EXPECT_TRUE(NamesExpression(failure_of([&] { helper.SetHeader(header.data(), 511); }), "size == AVCI_HEADER_SIZE"));
  // Accepted although the rejected 511-byte call left no header behind; the conflict comes up when
  // a frame is processed.
  helper.SetReplaceHeader(true);
  Bytes frame = header_frame();
  const CDataBuffer *pieces;
  uint32_t num_pieces;
  EXPECT_TRUE(NamesExpression(
      failure_of([&] { helper.ProcessFrame(frame.data(), (uint32_t)frame.size(), &pieces, &num_pieces); }),
      "!(mReplaceHeader && !mHeader)"));
  // Has to be switched off for the next frame to go through. That frame raises the sample count,
  // after which the replace setting can no longer be changed.
  helper.SetReplaceHeader(false);
  process(&helper, frame);
  EXPECT_TRUE(NamesExpression(failure_of([&] { helper.SetReplaceHeader(true); }), "mSampleCount == 0"));
  // a header frame too short to hold the header and a picture
  Bytes short_header = header_frame();
  short_header.resize(300);
  // Checks that some failure is raised and leaves its text open.
  EXPECT_NE("(no exception)", failure_of([&] { helper.ProcessFrame(short_header.data(), 300, &pieces, &num_pieces); }));
}

TEST(AVCIWriterHelperTest, DescriptorFromFirstFrameAndFlags) {
  Described described(AVCI_100_1080p, FRAME_RATE_25);
  AVCIMXFDescriptorHelper &descriptor_helper = described.helper;
  klvobj::CDCIEssenceDescriptor *descriptor = described.descriptor;

  AVCIWriterHelper helper;
  // Connected before the first frame, from which the colour values are taken.
  helper.SetDescriptorHelper(&descriptor_helper);
  helper.SetMode(AVCI_FIRST_FRAME_HEADER_MODE);
  Bytes frame = header_frame();
  // With the first-frame mode these come out as one passed and two stripped frames, which is where
  // the 0x90 below comes from.
  for (int i = 0; i < 3; i++) process(&helper, frame);
  helper.CompleteProcess();
  EXPECT_EQ("06.0e.2b.34.04.01.01.06.04.01.01.01.03.03.00.00", LabelText(descriptor->getColorPrimaries()));
  EXPECT_EQ(0x90, descriptor_helper.GetAVCSubDescriptor()->getAVCSequenceParameterSetFlag());
  EXPECT_EQ(0x90, descriptor_helper.GetAVCSubDescriptor()->getAVCPictureParameterSetFlag());

  AVCIWriterHelper no_descriptor_helper;
  // Completing writes to the descriptor, so it fails when no descriptor helper was set.
  EXPECT_TRUE(NamesExpression(failure_of([&] { no_descriptor_helper.CompleteProcess(); }), "mDescriptorHelper"));
}

namespace {

struct X264Case {
  // Goes into the names of the temporary files, so it must be unique among the cases.
  const char *name;
  int avci_class;
  // The test takes the first four characters as the width, so a case needs a four-digit width.
  const char *size;
  mxfRational rate;
  const char *pix_fmt;
  bool interlaced;
  EssenceType type;
  const char *profile;
};

// The interlaced case gives the frame rate, 25, and not the field rate.
const X264Case X264_CASES[] = {
    {"avci50_1080i25", 50, "1440x1080", FRAME_RATE_25, "yuv420p10le", true, AVCI_50_1080i, "High 10 Intra"},
    {"avci100_1080p25", 100, "1920x1080", FRAME_RATE_25, "yuv422p10le", false, AVCI_100_1080p, "High 4:2:2 Intra"},
    {"avci100_720p5994", 100, "1280x720", FRAME_RATE_5994, "yuv422p10le", false, AVCI_100_720p, "High 4:2:2 Intra"},
};

class AVCIX264Test : public ::testing::TestWithParam<X264Case> {};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// X264Case. Without it a failing case would be printed as raw bytes.
void PrintTo(const X264Case &c, std::ostream *os) { *os << c.name; }

}  // namespace

TEST_P(AVCIX264Test, StripAndProbe) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  const X264Case &c = GetParam();
  // Written as a fraction because a rate such as 60000/1001 has no exact decimal form.
  std::string rate = std::to_string(c.rate.numerator) + "/" + std::to_string(c.rate.denominator);
  // The colour options make x264 write the colour description that the label checks below need.
  std::string args = std::string("-pix_fmt ") + c.pix_fmt +
                     " -color_primaries bt709 -color_trc bt709 -colorspace bt709" +
                     " -x264-params avcintra-class=" + std::to_string(c.avci_class) +
                     (c.interlaced ? " -flags +ildct+ilme -top 1" : "");
  std::string path = kiv_test::TempPath(std::string(c.name) + ".264");
  std::vector<Bytes> frames =
      avc_frame_test::x264_frames(path, std::string("testsrc=size=") + c.size + ":rate=" + rate, args, 3);
  ASSERT_EQ(3u, frames.size());
  // AVC-Intra frames have a fixed size for a type and rate, so each encoded frame must match it
  // exactly before stripping is tested.
  const uint32_t sample_size = AVCIMXFDescriptorHelper::GetSampleSize(c.type, c.rate);

  Described described(c.type, c.rate);
  AVCIMXFDescriptorHelper &descriptor_helper = described.helper;
  klvobj::CDCIEssenceDescriptor *descriptor = described.descriptor;

  // only the first frame keeps its header
  AVCIWriterHelper helper;
  helper.SetDescriptorHelper(&descriptor_helper);
  helper.SetMode(AVCI_FIRST_FRAME_HEADER_MODE);
  Bytes stream;
  for (size_t i = 0; i < frames.size(); i++) {
    ASSERT_EQ(sample_size, frames[i].size());
    Output out = process(&helper, frames[i]);
    // The first frame keeps its full size; the later ones must shrink to the size that the
    // descriptor helper reports for frames without the header.
    EXPECT_EQ(i == 0 ? sample_size : descriptor_helper.GetSampleWithoutHeaderSize(), out.size);
    stream.insert(stream.end(), out.bytes.begin(), out.bytes.end());
  }
  helper.CompleteProcess();
  std::string stripped = kiv_test::TempPath(std::string(c.name) + "_stripped.264");
  kiv_test::WriteFileBytes(stripped, std::vector<unsigned char>(stream.begin(), stream.end()));

  // Probes x264's own stream, not the stripped one, so the descriptor is compared with an
  // independent reading of the input.
  std::vector<coded_stream_test::ProbeEntry> streams =
      coded_stream_test::probe(path, "stream=width,height,profile,level,color_primaries,color_transfer,color_space");
  ASSERT_EQ(1u, streams.size());
  const coded_stream_test::ProbeEntry &s = streams[0];
  EXPECT_EQ(c.profile, s.at("profile"));
  klvobj::AVCSubDescriptor *sub = descriptor_helper.GetAVCSubDescriptor();
  EXPECT_EQ(std::stoi(s.at("level")), sub->getAVCLevel());
  // AVC-Intra 50 codes 1440 of the 1920 samples of a line
  EXPECT_EQ(std::string(c.size).substr(0, 4), s.at("width"));
  EXPECT_EQ(c.type == AVCI_50_1080i ? 1920u : (uint32_t)std::stoul(s.at("width")), descriptor->getDisplayWidth());
  // Frame layout 1 is separate fields, where the descriptor holds the height of one field: 540 * 2
  // = 1080.
  uint32_t field_factor = descriptor->getFrameLayout() == 1 ? 2 : 1;
  EXPECT_EQ((uint32_t)std::stoul(s.at("height")), descriptor->getDisplayHeight() * field_factor);
  EXPECT_EQ("bt709", s.at("color_primaries"));
  EXPECT_EQ("06.0e.2b.34.04.01.01.06.04.01.01.01.03.03.00.00", LabelText(descriptor->getColorPrimaries()));
  EXPECT_EQ("06.0e.2b.34.04.01.01.01.04.01.01.01.01.02.00.00", LabelText(descriptor->getCaptureGamma()));
  EXPECT_EQ("06.0e.2b.34.04.01.01.01.04.01.01.01.02.02.00.00", LabelText(descriptor->getCodingEquations()));
  EXPECT_EQ(0x90, sub->getAVCSequenceParameterSetFlag());

  // the stripped stream still decodes: every frame, at the same size
  std::vector<coded_stream_test::ProbeEntry> decoded =
      coded_stream_test::probe(stripped, "frame=width,height,pict_type");
  // The second and third frames have lost their SPS and PPS, so they decode only with the sets
  // kept from the first frame.
  ASSERT_EQ(3u, decoded.size());
  for (const coded_stream_test::ProbeEntry &f : decoded) {
    EXPECT_EQ(s.at("width"), f.at("width"));
    EXPECT_EQ("I", f.at("pict_type"));
  }
}

// Without a name generator the tests are numbered from 0; PrintTo supplies the readable case name.
INSTANTIATE_TEST_SUITE_P(X264, AVCIX264Test, ::testing::ValuesIn(X264_CASES));
