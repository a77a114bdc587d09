/*
 * Checks how an MPEG-2 video stream is cut into frames and how the headers of a frame are read,
 * plus the filter that rewrites the aspect ratio. The synthetic tests join small headers and
 * slices, so the expected sizes follow from the parts. A parser holds state between calls:
 * ParseFrameSize remembers how far it has scanned until it gives a result or is reset, and
 * sequence values last until a new sequence header changes them. The parameterised test at the end
 * runs the same calls on ffmpeg output and compares the results with ffprobe.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "test/support/essence_parser/coded_stream_support.h"
#include "test/support/essence_parser/mpeg2_stream_support.h"
#include "src/common/BitBuffer.h"
#include "src/common/ByteArray.h"
#include "src/essence_parser/MPEG2AspectRatioFilter.h"
#include "src/essence_parser/MPEG2EssenceParser.h"

using namespace kiv;
using namespace coded_stream_test;
using namespace mpeg2_stream_test;
using essence_test::failure_text;
using essence_test::QuietLogTest;

namespace {

// Keeps the failure reports of the expected throws out of the output
class MPEG2QuietTest : public QuietLogTest {};

}  // namespace

TEST(MPEG2EssenceParserTest, FrameStartFindsTheFirstFrameStartCode) {
  MPEG2EssenceParser parser;
  Bytes data = join({{0x12, 0x00}, slice(1), gop_header(true), picture_header(0, 1)});
  // The slice starts no frame, so the answer is the GOP header behind it. The stray 00 before the
  // slice's own 00 00 01 must not upset the search.
  EXPECT_EQ(2u + slice(1).size(), parser.ParseFrameStart(data.data(), (uint32_t)data.size()));
  Bytes picture = join({{0x00}, picture_header(0, 1)});
  // A picture header alone also starts a frame. With the extra zero the bytes begin 00 00 00 01,
  // and the start code is the one at offset 1.
  EXPECT_EQ(1u, parser.ParseFrameStart(picture.data(), (uint32_t)picture.size()));

  // The prefix at the end lacks its value byte, so it cannot be told whether a frame starts there.
  Bytes none = join({slice(1), {0x00, 0x00, 0x01}});
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameStart(none.data(), (uint32_t)none.size()));
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameStart(data.data(), 0));
}

TEST(MPEG2EssenceParserTest, FrameSizeContinuesAcrossCalls) {
  MPEG2EssenceParser parser;
  Bytes frame1 = join({sequence_header(720, 576, 3, 3), sequence_extension({}), gop_header(true), picture_header(0, 1),
                       slice(1), slice(2)});
  Bytes frame2 = join({sequence_header(720, 576, 3, 3), picture_header(1, 1), slice(1)});
  Bytes data = join({frame1, frame2});

  parser.ResetParseFrameSize();
  // All of frame1 is there, but its end only shows once the start code of the next frame is seen.
  // The scan position is kept for the next call.
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameSize(data.data(), (uint32_t)frame1.size()));
  // The next sequence header code is only recognised once all four of its bytes are there
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameSize(data.data(), (uint32_t)frame1.size() + 3));
  EXPECT_EQ(frame1.size(), parser.ParseFrameSize(data.data(), (uint32_t)data.size()));

  // A result resets the scan: the next frame is parsed from its own start
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameSize(&data[frame1.size()], (uint32_t)frame2.size()));

  // A scan offset beyond the data is a caller error
  parser.ResetParseFrameSize();
  // The scan has now gone some way into 20 bytes. Passing 10 without a reset leaves that position
  // past the end, and the call throws.
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameSize(data.data(), 20));
  EXPECT_NE("", failure_text([&] { parser.ParseFrameSize(data.data(), 10); }));
  parser.ResetParseFrameSize();
  // The null offset is refused as a size even right after a reset.
  EXPECT_NE("", failure_text([&] { parser.ParseFrameSize(data.data(), ESSENCE_PARSER_NULL_OFFSET); }));
}

TEST(MPEG2EssenceParserTest, FrameSizeIsTheSameWhereverTheDataGrows) {
  Bytes frame1 = join({sequence_header(720, 576, 3, 3), gop_header(true), picture_header(0, 1), slice(1)});
  Bytes frame2 = join({picture_header(1, 3), slice(1)});
  Bytes data = join({frame1, frame2, picture_header(2, 3)});
  // Each cut puts the scan's stop at another byte, inside start codes too
  for (uint32_t cut = 4; cut < data.size(); cut++) {
    SCOPED_TRACE(cut);
    MPEG2EssenceParser parser;
    parser.ResetParseFrameSize();
    uint32_t size = parser.ParseFrameSize(data.data(), cut);
    // The fourth byte of the next start code decides. If frame1 had 40 bytes, cuts up to 43 would
    // give no result and a cut at 44 would give 40.
    EXPECT_EQ(cut < frame1.size() + 4 ? ESSENCE_PARSER_NULL_OFFSET : frame1.size(), size);
    // Goes on with the same parser from where it stopped. After a result the scan has been reset,
    // so there is nothing to continue.
    if (size == ESSENCE_PARSER_NULL_OFFSET) {
      EXPECT_EQ(frame1.size(), parser.ParseFrameSize(data.data(), (uint32_t)data.size()));
    }
  }

  // A start code whose prefix begins in the value byte of the one before
  Bytes overlap = {0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0xB3, 0x00};
  MPEG2EssenceParser parser;
  parser.ResetParseFrameSize();
  EXPECT_EQ(3u, parser.ParseFrameSize(overlap.data(), (uint32_t)overlap.size()));
  // Starting one byte later breaks the picture start code, so the first frame start is the
  // sequence header at offset 2, which is 3 in the whole array.
  EXPECT_EQ(3u, parser.ParseFrameStart(&overlap[1], (uint32_t)overlap.size() - 1) + 1);
}

TEST(MPEG2EssenceParserTest, FrameBoundaries) {
  const Bytes sequence_end = {0x00, 0x00, 0x01, 0xB7};
  // The expected size is that of frame; next only has to begin with the start code that ends it.
  struct Case {
    const char *name;
    Bytes frame;
    Bytes next;
  } cases[] = {
      {"B picture alone ends at the next picture", join({picture_header(0, 3), slice(1)}), picture_header(1, 3)},
      {"GOP header starts a frame", join({gop_header(false), picture_header(2, 1), slice(1)}), gop_header(false)},
      {"picture ends at a sequence header", join({picture_header(2, 2), slice(1)}), sequence_header(720, 576, 2, 3)},
      {"a sequence end code stays in the frame", join({picture_header(0, 1), slice(1), sequence_end}),
       sequence_header(720, 576, 2, 3)},
      {"a second sequence header before the picture", sequence_header(720, 576, 2, 3), sequence_header(720, 576, 2, 3)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MPEG2EssenceParser parser;
    Bytes data = join({c.frame, c.next});
    parser.ResetParseFrameSize();
    EXPECT_EQ(c.frame.size(), parser.ParseFrameSize(data.data(), (uint32_t)data.size()));
  }
}

TEST(MPEG2EssenceParserTest, DataThatIsNotAFrame) {
  MPEG2EssenceParser parser;
  Bytes slice_first = join({slice(1), picture_header(0, 1)});
  // Zero means that the data does not begin with a frame, unlike the null offset, which means that
  // more data is needed.
  EXPECT_EQ(0u, parser.ParseFrameSize(slice_first.data(), (uint32_t)slice_first.size()));
  Bytes text = {'a', 'b', 'c', 'd', 'e', 'f'};
  EXPECT_EQ(0u, parser.ParseFrameSize(text.data(), (uint32_t)text.size()));
  // Three bytes are too few for a start code, so the same text is still undecided.
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameSize(text.data(), 3));
}

TEST(MPEG2EssenceParserTest, HeaderFields) {
  SequenceExtension ext;
  ext.profile_and_level = 0x85;
  ext.progressive = 0;
  ext.chroma = 2;
  // These bits go above the 12 of the sequence header: 720 + 4096 = 4816 wide and 608 + 2 * 4096 =
  // 8800 high. The bit rate extension goes above 18 bits: 180000 + 5 * 262144 = 1490720.
  ext.horizontal_ext = 1;
  ext.vertical_ext = 2;
  ext.bit_rate_ext = 5;
  ext.low_delay = 1;
  // The first GOP header is closed and the one after the slice is open, so IsClosedGOP tells
  // whether parsing went past the slice.
  Bytes frame = join({sequence_header(720, 608, 3, 3, 0x2BF20), sequence_extension(ext),
                      display_extension(2, true, 704, 576), gop_header(true), picture_header(5, 2, 0x1234),
                      picture_coding_extension(true), slice(1), gop_header(false)});

  MPEG2EssenceParser parser;
  parser.ParseFrameInfo(frame.data(), (uint32_t)frame.size());
  EXPECT_TRUE(parser.HaveSequenceHeader());
  // ParseFrameInfo does use the sequence extension, as the sizes, bit rate and chroma format below
  // show, yet it leaves the presence flags of the extensions false. ParseFrameAllInfo sets them.
  EXPECT_FALSE(parser.HaveSequenceExtension());
  EXPECT_FALSE(parser.HaveDisplayExtension());
  EXPECT_FALSE(parser.HavePictureCodingExtension());
  EXPECT_TRUE(parser.HaveGOPHeader());
  EXPECT_EQ(720u | (1u << 12), parser.GetHorizontalSize());
  EXPECT_EQ(608u | (2u << 12), parser.GetVerticalSize());
  EXPECT_TRUE(parser.HaveKnownAspectRatio());
  EXPECT_EQ(16, parser.GetAspectRatio().numerator);
  EXPECT_EQ(9, parser.GetAspectRatio().denominator);
  EXPECT_TRUE(parser.HaveKnownFrameRate());
  EXPECT_EQ(25, parser.GetFrameRate().numerator);
  EXPECT_EQ(1, parser.GetFrameRate().denominator);
  EXPECT_EQ(0x2BF20u | (5u << 18), parser.GetBitRate());
  EXPECT_EQ(0x85, parser.GetProfileAndLevel());
  EXPECT_FALSE(parser.IsProgressive());
  EXPECT_EQ(422u, parser.GetChromaFormat());
  EXPECT_TRUE(parser.IsLowDelay());
  EXPECT_TRUE(parser.IsClosedGOP());
  EXPECT_EQ(P_FRAME, parser.GetFrameType());
  EXPECT_EQ(5u, parser.GetTemporalReference());
  EXPECT_EQ(0x1234, parser.GetVBVDelay());
  // The picture coding extension has this bit set, as the second parse shows, but it is not read
  // here. The display size of 0 has the same reason.
  EXPECT_FALSE(parser.IsTopFieldFirst());
  EXPECT_EQ(0u, parser.GetDisplayHorizontalSize());

  // Everything up to the first slice; the GOP header after the slice is not read
  parser.ParseFrameAllInfo(frame.data(), (uint32_t)frame.size());
  EXPECT_TRUE(parser.HaveSequenceExtension());
  EXPECT_TRUE(parser.HaveDisplayExtension());
  EXPECT_TRUE(parser.HaveColorDescription());
  EXPECT_TRUE(parser.HavePictureCodingExtension());
  EXPECT_EQ(2, parser.GetVideoFormat());
  EXPECT_EQ(1, parser.GetColorPrimaries());
  EXPECT_EQ(6, parser.GetTransferCharacteristics());
  EXPECT_EQ(4, parser.GetMatrixCoefficients());
  EXPECT_EQ(704u, parser.GetDisplayHorizontalSize());
  EXPECT_EQ(576u, parser.GetDisplayVerticalSize());
  EXPECT_TRUE(parser.IsTopFieldFirst());
  EXPECT_TRUE(parser.IsClosedGOP());

  // A frame without a sequence header keeps the sequence values
  Bytes next = join({picture_header(3, 3), slice(1)});
  parser.ParseFrameAllInfo(next.data(), (uint32_t)next.size());
  EXPECT_FALSE(parser.HaveSequenceHeader());
  EXPECT_FALSE(parser.HaveGOPHeader());
  EXPECT_FALSE(parser.HaveDisplayExtension());
  EXPECT_EQ(720u | (1u << 12), parser.GetHorizontalSize());
  EXPECT_EQ(25, parser.GetFrameRate().numerator);
  EXPECT_EQ(B_FRAME, parser.GetFrameType());
  EXPECT_FALSE(parser.IsTopFieldFirst());

  // No picture header
  Bytes headers_only = join({sequence_header(720, 576, 2, 3), gop_header(false)});
  parser.ParseFrameInfo(headers_only.data(), (uint32_t)headers_only.size());
  EXPECT_EQ(UNKNOWN_FRAME_TYPE, parser.GetFrameType());
  EXPECT_EQ(-1, parser.GetVBVDelay());
  EXPECT_FALSE(parser.IsClosedGOP());
}

TEST(MPEG2EssenceParserTest, RateAndAspectCodes) {
  struct Case {
    uint32_t aspect_code;
    uint32_t frame_rate_code;
    // The rate is the coded one times (ext_n + 1) / (ext_d + 1). Code 4 with 1 and 0 gives
    // 30000/1001 * 2 = 60000/1001, and code 3 with 0 and 1 gives 25/2. An unknown code gives 0/1
    // whatever the extension says.
    uint32_t ext_n;
    uint32_t ext_d;
    bool known_aspect;
    mxfRational aspect;
    bool known_rate;
    mxfRational rate;
  } cases[] = {
      {2, 4, 1, 0, true, {4, 3}, true, {60000, 1001}}, {4, 1, 0, 0, true, {221, 100}, true, {24000, 1001}},
      {1, 8, 0, 0, false, {0, 1}, true, {60, 1}},      {9, 3, 0, 1, false, {0, 1}, true, {25, 2}},
      {3, 9, 1, 0, true, {16, 9}, false, {0, 1}},      {3, 0, 0, 0, true, {16, 9}, false, {0, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "aspect " << c.aspect_code << " rate " << c.frame_rate_code);
    SequenceExtension ext;
    ext.frame_rate_n = c.ext_n;
    ext.frame_rate_d = c.ext_d;
    Bytes frame = join(
        {sequence_header(1920, 1080, c.aspect_code, c.frame_rate_code), sequence_extension(ext), picture_header(0, 1)});
    MPEG2EssenceParser parser;
    parser.ParseFrameInfo(frame.data(), (uint32_t)frame.size());
    EXPECT_EQ(c.known_aspect, parser.HaveKnownAspectRatio());
    EXPECT_EQ(c.aspect.numerator, parser.GetAspectRatio().numerator);
    EXPECT_EQ(c.aspect.denominator, parser.GetAspectRatio().denominator);
    EXPECT_EQ(c.known_rate, parser.HaveKnownFrameRate());
    EXPECT_EQ(c.rate.numerator, parser.GetFrameRate().numerator);
    EXPECT_EQ(c.rate.denominator, parser.GetFrameRate().denominator);
  }
}

// Extensions without a new sequence header extend the latest header's values once: before, the
// rate doubled with every frame (50/1, 100/1, ... up to a signed overflow).
TEST(MPEG2EssenceParserTest, ExtensionsDoNotCompound) {
  SequenceExtension ext;
  ext.frame_rate_n = 1;
  ext.horizontal_ext = 1;
  ext.bit_rate_ext = 3;
  // Rate code 3 is 25/1, which the extension doubles to 50/1.
  Bytes first = join({sequence_header(1920, 1080, 3, 3), sequence_extension(ext), picture_header(0, 1), slice(1)});
  // There is no sequence header here and the extension comes twice, so compounding would show
  // within a frame as well as from frame to frame.
  Bytes later = join({sequence_extension(ext), sequence_extension(ext), picture_header(1, 3), slice(1)});
  SequenceExtension other;
  other.frame_rate_n = 1;
  other.frame_rate_d = 1;
  other.vertical_ext = 1;
  Bytes changed = join({sequence_extension(other), picture_header(2, 3), slice(1)});

  MPEG2EssenceParser parser;
  parser.ParseFrameInfo(first.data(), (uint32_t)first.size());
  EXPECT_EQ(50, parser.GetFrameRate().numerator);
  for (int i = 0; i < 40; i++) parser.ParseFrameInfo(later.data(), (uint32_t)later.size());
  EXPECT_EQ(50, parser.GetFrameRate().numerator);
  EXPECT_EQ(1, parser.GetFrameRate().denominator);
  EXPECT_EQ(1920u | (1u << 12), parser.GetHorizontalSize());
  EXPECT_EQ(0x1000u | (3u << 18), parser.GetBitRate());
  parser.ParseFrameInfo(changed.data(), (uint32_t)changed.size());
  // 25 * 2 over 1 * 2 stays 50/2 and is not reduced. Width and bit rate fall back to the header's
  // own values, because a new extension replaces the former one instead of adding to it.
  EXPECT_EQ(50, parser.GetFrameRate().numerator);
  EXPECT_EQ(2, parser.GetFrameRate().denominator);
  EXPECT_EQ(1920u, parser.GetHorizontalSize());
  EXPECT_EQ(1080u | (1u << 12), parser.GetVerticalSize());
  EXPECT_EQ(0x1000u, parser.GetBitRate());

  // The same through the frame-size path: the stream split into frames, each frame described
  std::vector<Bytes> frames(1, first);
  for (int i = 0; i < 40; i++) frames.push_back(later);
  Bytes stream = concat(frames);
  MPEG2EssenceParser splitter;
  uint32_t offset = 0;
  int count = 0;
  while (offset < stream.size()) {
    // No reset is needed between frames, because the previous call gave a result and so cleared
    // its scan position.
    uint32_t size = splitter.ParseFrameSize(&stream[offset], (uint32_t)stream.size() - offset);
    // The last frame has no start code after it, so it takes all that is left.
    if (size == ESSENCE_PARSER_NULL_OFFSET) size = (uint32_t)stream.size() - offset;
    // A size of 0 would keep the loop at the same offset for ever.
    ASSERT_GT(size, 0u);
    splitter.ParseFrameInfo(&stream[offset], size);
    EXPECT_EQ(50, splitter.GetFrameRate().numerator) << "frame " << count;
    offset += size;
    count++;
  }
  // One frame for each picture header: 1 + 40.
  EXPECT_EQ(41, count);
}

TEST(MPEG2EssenceParserTest, DisplayExtensionWithoutColourDescription) {
  // Without the colour flag the three colour bytes are absent and the display size follows at
  // once, so a parser that read them anyway would get wrong sizes. The coded height of 1088
  // differs from the displayed 1080, which shows which of the two is returned.
  Bytes frame = join(
      {sequence_header(1920, 1088, 3, 3), display_extension(1, false, 1920, 1080), picture_header(0, 1), slice(1)});
  MPEG2EssenceParser parser;
  parser.ParseFrameAllInfo(frame.data(), (uint32_t)frame.size());
  EXPECT_TRUE(parser.HaveDisplayExtension());
  EXPECT_FALSE(parser.HaveColorDescription());
  EXPECT_EQ(1, parser.GetVideoFormat());
  EXPECT_EQ(1920u, parser.GetDisplayHorizontalSize());
  EXPECT_EQ(1080u, parser.GetDisplayVerticalSize());
}

TEST_F(MPEG2QuietTest, HeaderCutOffThrows) {
  Bytes frame = sequence_header(720, 576, 2, 3);
  MPEG2EssenceParser parser;
  // Six bytes end inside the three that hold the 12-bit width and height.
  EXPECT_NE("", failure_text([&] { parser.ParseFrameInfo(frame.data(), 6); }));
  Bytes picture = picture_header(1, 1);
  // Five bytes leave only 8 of the 10 bits of the temporal reference.
  EXPECT_NE("", failure_text([&] { parser.ParseFrameInfo(picture.data(), 5); }));
  EXPECT_NE("", failure_text([&] { parser.ParseFrameInfo(picture.data(), ESSENCE_PARSER_NULL_OFFSET); }));
}

TEST(MPEG2AspectRatioFilterTest, RewritesOnlyTheLeadingSequenceHeader) {
  // aspect_ratio_information 2 (4:3) and frame_rate_code 3 share the byte 0x23
  Bytes first = sequence_header(720, 576, 2, 3);
  // Four start code bytes and three size bytes come first, so the aspect code is the high half of
  // byte 7. In the joined frame it moves to index 8 because of the leading zero.
  ASSERT_EQ(0x23, first[7]);
  Bytes frame = join({{0x00}, first, gop_header(true), sequence_header(720, 576, 2, 3), picture_header(0, 1)});

  Bytes expected = frame;
  // Code 3 is 16:9, the filter's default, and the low half keeps rate code 3. The sequence header
  // behind the GOP header must keep its 0x23.
  expected[8] = 0x33;
  MPEG2AspectRatioFilter filter;
  EXPECT_TRUE(filter.SupportsInPlaceFilter());
  Bytes in_place = frame;
  filter.Filter(in_place.data(), (uint32_t)in_place.size());
  EXPECT_EQ(expected, in_place);

  uint8_t *out = nullptr;
  uint32_t out_size = 0;
  // 8:6 is accepted as 4:3, so the ratio need not be given in lowest terms.
  MPEG2AspectRatioFilter four_three({8, 6});
  four_three.Filter(in_place.data(), (uint32_t)in_place.size(), &out, &out_size);
  // This form of Filter allocates its output, and the caller has to release it with delete[].
  std::unique_ptr<uint8_t[]> owned(out);
  // Going back to 4:3 restores the original bytes, while the input buffer keeps its 16:9 code.
  EXPECT_EQ(frame, Bytes(out, out + out_size));
  EXPECT_EQ(expected, in_place);

  // A picture first, or a sequence header without its fourth byte, stays as it is
  Bytes picture_first = join({picture_header(0, 1), sequence_header(720, 576, 2, 3)});
  Bytes unchanged = picture_first;
  filter.Filter(unchanged.data(), (uint32_t)unchanged.size());
  EXPECT_EQ(picture_first, unchanged);
  // Seven bytes stop just short of the aspect code at index 7.
  Bytes cut = Bytes(first.begin(), first.begin() + 7);
  unchanged = cut;
  filter.Filter(unchanged.data(), (uint32_t)unchanged.size());
  EXPECT_EQ(cut, unchanged);
}

TEST_F(MPEG2QuietTest, AspectRatioFilterRefusesOtherRatios) {
  // The ratio is checked on construction as well as in SetAspectRatio. The 0/1 refused below is
  // what the parser reports for an unknown aspect ratio, so that result cannot be handed straight
  // to the filter.
  EXPECT_EQ("Aspect ratio 14/9 not supported in MPEG-2 aspect ratio filter", failure_text([] {
              MPEG2AspectRatioFilter filter({14, 9});
            }));
  MPEG2AspectRatioFilter filter;
  EXPECT_EQ("Aspect ratio 0/1 not supported in MPEG-2 aspect ratio filter", failure_text([&] {
              filter.SetAspectRatio({0, 1});
            }));
}

namespace {

// One encoder setup with the header values expected from it. The name becomes part of the
// temporary file name and of the test name, so it must be unique and keep to characters that
// GoogleTest accepts in names.
struct EncodedStream {
  const char *name;
  const char *options;
  uint32_t chroma_format;
  uint8_t profile_and_level;
  bool progressive;
  // False means that the closed GOP flag is not checked, not that the GOPs must be open.
  bool closed_gops;
};

class MPEG2EncodedStreamTest : public testing::TestWithParam<EncodedStream> {};

}  // namespace

// Frames of ffmpeg's encoder split as ffprobe splits them, with the headers it reports
TEST_P(MPEG2EncodedStreamTest, SplitAndDescribed) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  const EncodedStream &stream = GetParam();
  std::string path = kiv_test::TempPath(std::string(stream.name) + ".m2v");
  ASSERT_TRUE(run_ffmpeg("-f lavfi -i testsrc=size=176x144:rate=25 -frames:v 10 -c:v mpeg2video " +
                         std::string(stream.options) + " -aspect 16:9 -f mpeg2video '" + path + "'"));
  Bytes bytes = read_file(path);

  std::vector<Bytes> frames = split_frames(new MPEG2EssenceParser(), bytes, 1000);
  EXPECT_EQ(probe_packet_sizes(path), frame_sizes(frames));
  // Equal sizes alone would not show a lost or changed byte.
  EXPECT_EQ(bytes, concat(frames));

  // Keyed by byte position, because ffprobe lists frames in display order while the parser sees
  // them in stream order; with B pictures the two differ.
  std::map<uint64_t, ProbeEntry> probed_frames;
  for (const ProbeEntry &entry : probe(path, "frame=pkt_pos,pict_type,top_field_first"))
    probed_frames[std::stoull(entry.at("pkt_pos"))] = entry;
  // Two probed frames at one position would overwrite each other and show up here as a smaller
  // count.
  ASSERT_EQ(frames.size(), probed_frames.size());

  // One parser serves all frames, since a frame without a sequence header relies on the values of
  // an earlier one.
  MPEG2EssenceParser parser;
  uint64_t position = 0;
  for (size_t i = 0; i < frames.size(); i++) {
    SCOPED_TRACE(testing::Message() << "frame " << i);
    parser.ParseFrameAllInfo(frames[i].data(), (uint32_t)frames[i].size());
    if (i == 0) {
      EXPECT_TRUE(parser.HaveSequenceHeader());
      EXPECT_TRUE(parser.HaveSequenceExtension());
      EXPECT_TRUE(parser.HaveGOPHeader());
    }
    EXPECT_EQ(176u, parser.GetHorizontalSize());
    EXPECT_EQ(144u, parser.GetVerticalSize());
    EXPECT_EQ(25, parser.GetFrameRate().numerator);
    EXPECT_EQ(1, parser.GetFrameRate().denominator);
    EXPECT_EQ(16, parser.GetAspectRatio().numerator);
    EXPECT_EQ(9, parser.GetAspectRatio().denominator);
    EXPECT_EQ(stream.chroma_format, parser.GetChromaFormat());
    EXPECT_EQ(stream.profile_and_level, parser.GetProfileAndLevel());
    EXPECT_EQ(stream.progressive, parser.IsProgressive());

    // A position that ffprobe did not report gives an empty entry here, and the at() calls below
    // then throw.
    const ProbeEntry &probed = probed_frames[position];
    // Indexed by the frame type, so this relies on unknown, I, P and B being numbered 0 to 3.
    const char *types = "?IPB";
    EXPECT_EQ(std::string(1, types[parser.GetFrameType()]), probed.at("pict_type"));
    EXPECT_EQ(parser.GetFrameType() == I_FRAME, parser.HaveGOPHeader());
    if (parser.HaveGOPHeader() && stream.closed_gops) {
      EXPECT_TRUE(parser.IsClosedGOP());
    }
    EXPECT_TRUE(parser.HavePictureCodingExtension());
    EXPECT_EQ(probed.at("top_field_first") == "1", parser.IsTopFieldFirst());
    // The start of the next frame, and so its key in probed_frames; it must move on only after the
    // lookup above.
    position += frames[i].size();
  }

  // The filter changes the aspect ratio code of the first frame, nothing else
  MPEG2AspectRatioFilter filter({4, 3});
  // The filter works in place, so a copy is needed to leave the original frame for the byte count
  // below.
  Bytes filtered = frames[0];
  filter.Filter(filtered.data(), (uint32_t)filtered.size());
  size_t differences = 0;
  for (size_t i = 0; i < filtered.size(); i++) differences += filtered[i] != frames[0][i];
  EXPECT_EQ(1u, differences);
  parser.ParseFrameInfo(filtered.data(), (uint32_t)filtered.size());
  EXPECT_EQ(4, parser.GetAspectRatio().numerator);
  EXPECT_EQ(3, parser.GetAspectRatio().denominator);
  // The frame rate code shares a byte with the aspect code, so a filter that wrote the whole byte
  // would fail here.
  EXPECT_EQ(25, parser.GetFrameRate().numerator);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, MPEG2EncodedStreamTest,
    testing::Values(EncodedStream{"LongGOP420", "-pix_fmt yuv420p -g 6 -bf 2", 420, 0x48, true, false},
                    EncodedStream{"Intra420", "-pix_fmt yuv420p -g 1", 420, 0x48, true, true},
                    EncodedStream{"LongGOP422Interlaced",
                                  "-pix_fmt yuv422p -g 6 -bf 2 -sc_threshold 1000000000 -flags +cgop+ildct+ilme -top 0",
                                  422, 0x85, false, true},
                    EncodedStream{"Intra422Interlaced", "-pix_fmt yuv422p -g 1 -flags +ildct+ilme -top 1", 422, 0x85,
                                  false, true}),
    [](const testing::TestParamInfo<EncodedStream> &info) { return std::string(info.param.name); });
