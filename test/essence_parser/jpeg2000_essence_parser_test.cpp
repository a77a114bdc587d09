/*
 * Tests J2CEssenceParser on codestreams built field by field and on real output of ffmpeg. The
 * built ones check where a frame ends, which malformed headers are refused and which values the
 * getters return. ParseFrameSize works on a growing buffer and keeps its progress between calls,
 * so ResetParseFrameSize has to come before each new frame. ParseFrameInfo needs the whole frame
 * and fills the values that the getters and GuessRGBALayout use.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "test/support/essence_parser/j2k_codestream_support.h"
#include "src/essence_parser/JPEG2000EssenceParser.h"

using namespace kiv;
using namespace coded_stream_test;

namespace {

typedef std::vector<uint8_t> Bytes;
typedef J2KCodestream Codestream;

// A TLM segment with ST 0 and SP 1: 32-bit lengths without tile indexes
Bytes tlm_segment(uint8_t ztlm, const std::vector<uint32_t> &lengths) {
  // 0x40 sets the SP bit and leaves the two ST bits at 0, so each entry is four bytes of length
  // and nothing else. The parser has to give the entries to tile-parts by their order.
  Bytes payload = {ztlm, 0x40};
  for (uint32_t length : lengths) put_be32(&payload, length);
  return marker_segment(0xFF55, payload);
}

// Passing a smaller size offers the parser just the start of the bytes, as if the rest had not
// been read yet.
uint32_t frame_size(const Bytes &bytes, size_t size = SIZE_MAX) {
  return parse_frame_size<J2CEssenceParser>(bytes, size);
}

}  // namespace

// Data after the EOC marker must not change the size, and a single missing byte must give the null
// offset instead of a guess. ParseFrameStart needs the two bytes of the SOC marker, while
// ParseFrameInfo reports missing data by throwing InsufficientBytes.
TEST(J2CEssenceParserTest, FrameEndsAtEOC) {
  Codestream codestream;
  Bytes one = codestream.Build();
  Bytes two = concat({one, one});
  EXPECT_EQ(one.size(), frame_size(one));
  EXPECT_EQ(one.size(), frame_size(two));
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, frame_size(one, one.size() - 1));
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, frame_size(one, 40));

  J2CEssenceParser parser;
  EXPECT_EQ(0u, parser.ParseFrameStart(one.data(), 2));
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameStart(one.data(), 1));
  EXPECT_THROW(parser.ParseFrameInfo(one.data(), (uint32_t)one.size() - 1), InsufficientBytes);
}

TEST(J2CEssenceParserTest, TilePartLengths) {
  // Four tile-parts, skipped by Psot, by TLM entries split over two TLM segments, or the last
  // one without any length, which runs to the EOC marker
  std::vector<TilePart> tile_parts;
  for (uint8_t i = 0; i < 4; i++) tile_parts.push_back(TilePart{{}, Codestream::tile_data(50 + i * 10, i)});
  std::vector<uint32_t> lengths;
  // A tile-part's length counts its 12-byte SOT segment and the 2-byte SOD marker as well as its
  // data, so 50 bytes of data give 64. These tile-parts have no header segments of their own,
  // which would have to be added.
  for (const TilePart &tile_part : tile_parts) lengths.push_back(12 + 2 + (uint32_t)tile_part.data.size());

  Codestream by_psot;
  by_psot.tile_parts = tile_parts;

  Codestream by_tlm = by_psot;
  // With every Psot at 0, the TLM entries are the one source of lengths.
  for (TilePart &tile_part : by_tlm.tile_parts) tile_part.psot = 0;
  // Ztlm order, not segment order, gives the tile-part order
  by_tlm.main_header = concat({tlm_segment(1, {lengths[2], lengths[3]}), tlm_segment(0, {lengths[0], lengths[1]})});

  Codestream last_without_length = by_psot;
  last_without_length.tile_parts[3].psot = 0;

  // Three entries for four tile-parts leave the last without a length from either place, so its
  // end has to be found by searching for EOC. The frame is still valid.
  Codestream tlm_too_short = by_tlm;
  tlm_too_short.main_header = tlm_segment(0, {lengths[0], lengths[1], lengths[2]});

  for (const Codestream *codestream : {&by_psot, &by_tlm, &last_without_length, &tlm_too_short}) {
    Bytes bytes = codestream->Build();
    // The second copy shows that the parser stops at the first EOC and does not run on to the last
    // one in the buffer.
    Bytes two = concat({bytes, bytes});
    EXPECT_EQ(bytes.size(), frame_size(two));
    EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, frame_size(bytes, bytes.size() - 1));
  }
}

// Without a Psot the end can only be found by scanning the data. Doing that from the start on each
// call would be slow in a growing buffer, so the parser resumes where it stopped, and this test
// checks that resuming loses nothing.
TEST(J2CEssenceParserTest, LastTilePartWithoutLengthSplitFromAStream) {
  Codestream codestream;
  codestream.tile_parts[0].data = Codestream::tile_data(20000, 3);
  codestream.tile_parts[0].psot = 0;
  Bytes first = codestream.Build();
  codestream.tile_parts[0].data = Codestream::tile_data(15000, 4);
  Bytes second = codestream.Build();

  // The search continues over more of the buffer, including an EOC split by the last call
  J2CEssenceParser parser;
  parser.ResetParseFrameSize();
  // The second size leaves out only the last byte of the frame, so the buffer ends between the
  // 0xFF and the 0xD9 of the EOC marker. A search that resumed after that 0xFF would miss the
  // marker.
  for (size_t size : {first.size() / 2, first.size() - 1})
    EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameSize(first.data(), (uint32_t)size));
  EXPECT_EQ(first.size(), parser.ParseFrameSize(first.data(), (uint32_t)first.size()));
  // The second frame is about 5000 bytes shorter than the first, so a search position left over
  // from the first would lie beyond its end.
  parser.ResetParseFrameSize();
  EXPECT_EQ(second.size(), parser.ParseFrameSize(second.data(), (uint32_t)second.size()));

  // Small read blocks make the reader ask many times over the growing buffer
  std::vector<Bytes> frames = split_frames(new J2CEssenceParser(), concat({first, second, first}), 512);
  EXPECT_EQ((std::vector<uint32_t>{(uint32_t)first.size(), (uint32_t)second.size(), (uint32_t)first.size()}),
            frame_sizes(frames));
}

// Most cases start from the same valid codestream and change one thing, so that a refusal can be
// put down to the named defect. A new case should do the same.
TEST(J2CEssenceParserTest, InvalidCodestreams) {
  std::vector<NamedBytes> cases;
  Codestream base;
  Bytes valid = base.Build();

  Bytes not_soc = valid;
  not_soc[1] = 0x4E;
  cases.push_back({"first marker is not SOC", not_soc});

  Codestream psot_10 = base;
  // The SOT segment alone takes 12 bytes, so a tile-part of 10 would end inside its own SOT.
  psot_10.tile_parts[0].psot = 10;
  cases.push_back({"Psot of 10", psot_10.Build()});

  Codestream psot_short = base;
  // The extra segment takes 24 bytes: marker, length field and 20 bytes of payload. After the
  // 12-byte SOT it ends at byte 36 of the tile-part, so a Psot of 20 points into its middle.
  psot_short.tile_parts[0].header = marker_segment(0xFF64, Bytes(20, 'c'));
  psot_short.tile_parts[0].psot = 20;
  cases.push_back({"Psot ends before the tile-part header", psot_short.Build()});

  Codestream tlm_st3 = base;
  // 0x70 is the SP bit as in tlm_segment with both ST bits set, a value of 3 that the standard
  // does not define.
  tlm_st3.main_header = marker_segment(0xFF55, {0, 0x70, 0, 0, 0, 10});
  cases.push_back({"TLM with ST 3", tlm_st3.Build()});

  Codestream tlm_partial = base;
  // Five bytes follow the two leading ones: one 4-byte entry and a byte left over.
  tlm_partial.main_header = marker_segment(0xFF55, {0, 0x40, 0, 0, 0, 10, 0});
  cases.push_back({"TLM entries not whole", tlm_partial.Build()});

  Codestream few_components = base;
  Bytes siz_cut = few_components.Build();
  // Bytes 0 to 3 are the SOC and SIZ markers, so byte 5 is the low half of Lsiz. It goes from 47
  // to 44 while Csiz still says three components.
  siz_cut[5] -= 3;  // Lsiz one component short; the last triplet is read as the next marker
  cases.push_back({"SIZ shorter than its components", siz_cut});

  Codestream no_components = base;
  no_components.components.clear();
  cases.push_back({"SIZ without components", no_components.Build()});

  Codestream short_cod = base;
  // Five bytes hold Scod, progression order, layers and component transformation, but none of the
  // coding style values that must follow.
  short_cod.cod.resize(5);
  cases.push_back({"COD segment too short", short_cod.Build()});

  Bytes second_soc = concat({Bytes{0xFF, 0x4F}, valid});
  cases.push_back({"a second SOC", second_soc});

  // 0x1234 stands where the SIZ marker should begin. Markers start with 0xFF, so the parser must
  // refuse it even though a length field follows.
  Bytes not_a_marker = concat({Bytes{0xFF, 0x4F, 0x12, 0x34, 0x00, 0x04}, Bytes(valid.begin() + 2, valid.end())});
  cases.push_back({"a segment without a marker", not_a_marker});

  // SOC and SIZ, then SOD
  Bytes sod_without_sot = concat({Bytes(valid.begin(), valid.begin() + 51), {0xFF, 0x93, 0x01, 0x02, 0xFF, 0xD9}});
  // The cut at 51 is 2 bytes of SOC, 2 of the SIZ marker and an Lsiz of 47, which is 38 plus 3 for
  // each of three components. It moves if the default components change.
  cases.push_back({"SOD without SOT", sod_without_sot});

  // A segment's length counts its own two bytes, so 1 is impossible; taking 2 from it for the
  // payload size would wrap below zero.
  Bytes short_length = {0xFF, 0x4F, 0xFF, 0x64, 0x00, 0x01, 0xFF, 0xD9};
  cases.push_back({"segment length below 2", short_length});

  for (const NamedBytes &c : cases) {
    SCOPED_TRACE(c.name);
    expect_invalid<J2CEssenceParser>(c.bytes);
  }
}

TEST(J2CEssenceParserTest, MainHeaderValues) {
  Codestream codestream;
  codestream.rsiz = 0x0406;
  // Eight different values make two swapped SIZ fields show up as a failure.
  for (uint32_t i = 0; i < 8; i++) codestream.siz[i] = 1000 + i;
  // The low seven bits of Ssiz hold the depth minus one and the top bit marks signed samples: 0x0B
  // is 12 bits unsigned, 0x8B is 12 bits signed.
  codestream.components = {{0x0B, 1, 1}, {0x8B, 2, 1}, {0x0B, 2, 2}};
  // A tile-part's own COD and QCD do not change the codestream's values
  codestream.tile_parts[0].header = concat({marker_segment(0xFF52, Bytes(10, 0x55)), marker_segment(0xFF5C, {0x66})});
  Bytes bytes = codestream.Build();

  J2CEssenceParser parser;
  parser.ParseFrameInfo(bytes.data(), (uint32_t)bytes.size());
  EXPECT_EQ(bytes.size(), parser.GetFrameSize());
  EXPECT_EQ(0x0406, parser.GetRsiz());
  EXPECT_EQ(1000u, parser.GetXsiz());
  EXPECT_EQ(1001u, parser.GetYsiz());
  EXPECT_EQ(1002u, parser.GetXOsiz());
  EXPECT_EQ(1003u, parser.GetYOsiz());
  EXPECT_EQ(1004u, parser.GetXTsiz());
  EXPECT_EQ(1005u, parser.GetYTsiz());
  EXPECT_EQ(1006u, parser.GetXTOsiz());
  EXPECT_EQ(1007u, parser.GetYTOsiz());
  EXPECT_EQ(3, parser.GetCsiz());
  ASSERT_EQ(3u, parser.GetComponentSizings().size());
  EXPECT_EQ(2, parser.GetComponentSizings()[2].XRsiz);
  EXPECT_EQ(2, parser.GetComponentSizings()[2].YRsiz);
  EXPECT_FALSE(parser.GetCompSigned(0));
  EXPECT_TRUE(parser.GetCompSigned(1));
  EXPECT_EQ(12, parser.GetCompBitDepth(1));
  // Indexes run from 0 to 2 here, so 3 is the first one past the end.
  EXPECT_THROW(parser.GetCompBitDepth(3), std::out_of_range);

  EXPECT_EQ(0x01, parser.GetScod());
  EXPECT_EQ(0x02, parser.GetProgressionOrder());
  EXPECT_EQ(3, parser.GetNumberOfLayers());
  EXPECT_EQ(0, parser.GetMultipleComponentTransformation());
  EXPECT_EQ(5, parser.GetNumberOfDecompositionLevels());
  EXPECT_EQ(4, parser.GetCodeBlockWidthExponent());
  EXPECT_EQ(4, parser.GetCodeBlockHeightExponent());
  EXPECT_EQ(0, parser.GetCodeBlockStyle());
  EXPECT_EQ(1, parser.GetWaveletTransformation());
  // Precinct sizes are the bytes left in the COD segment after its first ten.
  EXPECT_EQ((Bytes{0x77, 0x88}), parser.GetPrecinctSizes());
  EXPECT_EQ(0x22, parser.GetSqcd());
  EXPECT_EQ((Bytes{0x7F, 0x20, 0x7E}), parser.GetSPqcd());

  // Values are cleared by the next parse
  Codestream plain;
  // Ten bytes end the COD payload with the wavelet transformation, leaving no precinct sizes, and
  // one byte leaves Sqcd without any SPqcd. The same parser is used again, so values kept from the
  // last frame would show.
  plain.cod.resize(10);
  plain.qcd.resize(1);
  bytes = plain.Build();
  parser.ParseFrameInfo(bytes.data(), (uint32_t)bytes.size());
  EXPECT_TRUE(parser.GetPrecinctSizes().empty());
  EXPECT_TRUE(parser.GetSPqcd().empty());
  EXPECT_EQ(0, parser.GetRsiz());
}

TEST(J2CEssenceParserTest, ProfileAndLevels) {
  // Rsiz is split differently by range. 0x0102 gives profile 0x10 with main level 2 from the low
  // digit, and 0x0634 gives profile 6, main level 4 and sub level 3, one hex digit each. 0x0306
  // keeps the whole value as its profile and still has a level. 255 stands for a level that the
  // Rsiz does not carry.
  struct Case {
    uint16_t rsiz;
    uint16_t profile;
    uint8_t main_level;
    uint8_t sub_level;
  } cases[] = {
      {0x0000, 0x0000, 255, 255}, {0x0003, 0x0003, 255, 255}, {0x000B, 0, 11, 255},
      {0x0102, 0x10, 2, 255},     {0x0205, 0x20, 5, 255},     {0x0306, 0x0306, 6, 255},
      {0x0307, 0x0307, 7, 255},   {0x0406, 4, 6, 0},          {0x0634, 6, 4, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "Rsiz 0x" << std::hex << c.rsiz);
    Codestream codestream;
    codestream.rsiz = c.rsiz;
    Bytes bytes = codestream.Build();
    J2CEssenceParser parser;
    parser.ParseFrameInfo(bytes.data(), (uint32_t)bytes.size());
    EXPECT_EQ(c.profile, parser.GetProfile());
    EXPECT_EQ(c.main_level, parser.GetMainLevel());
    EXPECT_EQ(c.sub_level, parser.GetSubLevel());
  }
}

TEST(J2CEssenceParserTest, GuessRGBALayout) {
  // Components count as RGB through transformation 1 or is_rgba, and as YUV through is_cdci or
  // subsampled chroma. Contradictions, such as transformation 1 with subsampling, give no layout.
  // Padding rounds the sum of the depths up to whole bytes with one fill item: 3 x 10 = 30 bits
  // get F2, 3 x 12 = 36 get F4 and 3 x 8 = 24 need none.
  struct Case {
    const char *name;
    std::vector<mxfJ2KComponentSizing> components;
    uint8_t mct;
    bool is_cdci;
    bool is_rgba;
    bool pad_to_byte;
    std::string layout;  // code and depth pairs, empty when there is none
  } cases[] = {
      {"10-bit RGB padded", {{9, 1, 1}, {9, 1, 1}, {9, 1, 1}}, 1, false, false, true, "R10G10B10F2"},
      {"10-bit RGB", {{9, 1, 1}, {9, 1, 1}, {9, 1, 1}}, 1, false, true, false, "R10G10B10"},
      {"12-bit RGB padded", {{11, 1, 1}, {11, 1, 1}, {11, 1, 1}}, 0, false, true, true, "R12G12B12F4"},
      {"8-bit RGB needs no fill", {{7, 1, 1}, {7, 1, 1}, {7, 1, 1}}, 0, false, true, true, "R8G8B8"},
      {"RGB with subsampling", {{7, 1, 1}, {7, 2, 1}, {7, 2, 1}}, 1, false, false, false, ""},
      {"4:2:2 YUV", {{9, 1, 1}, {9, 2, 1}, {9, 2, 1}}, 0, true, false, true, "Y10U10V10F2"},
      {"4:2:0 YUV without transformation", {{7, 1, 1}, {7, 2, 2}, {7, 2, 2}}, 0, false, false, false, "Y8U8V8"},
      {"subsampled luma", {{7, 2, 1}, {7, 2, 1}, {7, 2, 1}}, 0, true, false, false, ""},
      {"subsampling by 4", {{7, 1, 1}, {7, 4, 1}, {7, 4, 1}}, 0, true, false, false, ""},
      {"unknown transformation", {{7, 1, 1}, {7, 1, 1}, {7, 1, 1}}, 2, false, false, false, ""},
      {"signed components", {{0x87, 1, 1}, {0x87, 1, 1}, {0x87, 1, 1}}, 1, false, true, false, ""},
      {"four components", {{7, 1, 1}, {7, 1, 1}, {7, 1, 1}, {7, 1, 1}}, 1, false, true, false, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Codestream codestream;
    codestream.components = c.components;
    // Byte 4 of the COD payload is the component transformation, after Scod, progression order and
    // the two bytes of layers.
    codestream.cod[4] = c.mct;
    Bytes bytes = codestream.Build();
    J2CEssenceParser parser;
    parser.ParseFrameInfo(bytes.data(), (uint32_t)bytes.size());
    mxfRGBALayout layout;
    bool have_layout = parser.GuessRGBALayout(c.is_cdci, c.is_rgba, c.pad_to_byte, &layout);
    EXPECT_EQ(!c.layout.empty(), have_layout);
    if (have_layout) {
      std::string text;
      for (const mxfRGBALayoutComponent &component : layout.components) {
        // A zero code ends the list; the entries after it are unused.
        if (component.code == 0) break;
        text += (char)component.code + std::to_string(component.depth);
      }
      EXPECT_EQ(c.layout, text);
    }
  }
}

namespace {

// The expected values for one encoder run. component1 is the second component, because chroma
// subsampling shows there and not in the first. The name becomes both the test's name and part of
// its file names, so it has to be alphanumeric and unique.
struct EncodedCodestream {
  const char *name;
  const char *encoder_options;
  uint32_t tile_width;
  uint32_t tile_height;
  mxfJ2KComponentSizing component1;
  bool is_cdci;
  std::string layout;
};

class J2CEncodedCodestreamTest : public testing::TestWithParam<EncodedCodestream> {};

}  // namespace

// Codestreams of both of ffmpeg's encoders, back to back as a wrapping input delivers them
TEST_P(J2CEncodedCodestreamTest, SplitAndDescribed) {
  KIV_REQUIRE_TOOL("ffmpeg");
  const EncodedCodestream &param = GetParam();
  // rfind with position 0 tests for a prefix. Only the libopenjpeg rows need this check, since
  // ffmpeg can be built without that library while its own jpeg2000 encoder is native.
  if (std::string(param.encoder_options).rfind("libopenjpeg", 0) == 0) {
    std::string encoders;
    kiv_test::RunCommand("ffmpeg -hide_banner -encoders", &encoders);
    if (encoders.find("libopenjpeg") == std::string::npos) KIV_SKIP_MISSING("ffmpeg has no libopenjpeg encoder");
  }
  std::string pattern = kiv_test::TempPath(std::string(param.name) + "%02d.j2c");
  ASSERT_TRUE(run_ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 3 -c:v " +
                         std::string(param.encoder_options) + " -format j2k -f image2 '" + pattern + "'"));
  std::vector<Bytes> files;
  for (int i = 1; i <= 3; i++) {
    char name[64];
    // ffmpeg fills in the %02d of the pattern itself, counting from 1, so the names are rebuilt
    // here in the same form.
    snprintf(name, sizeof(name), "%s%02d.j2c", param.name, i);
    files.push_back(read_file(kiv_test::TempPath(name)));
    ASSERT_FALSE(files.back().empty());
  }

  std::vector<Bytes> frames = split_frames(new J2CEssenceParser(), concat(files), 1024);
  // Comparing the bytes, not just the sizes, also catches a split that is shifted or loses data.
  EXPECT_EQ(files, frames);

  J2CEssenceParser parser;
  for (const Bytes &frame : frames) {
    parser.ParseFrameInfo(frame.data(), (uint32_t)frame.size());
    EXPECT_EQ(frame.size(), parser.GetFrameSize());
    EXPECT_EQ(64u, parser.GetXsiz());
    EXPECT_EQ(48u, parser.GetYsiz());
    EXPECT_EQ(param.tile_width, parser.GetXTsiz());
    EXPECT_EQ(param.tile_height, parser.GetYTsiz());
    EXPECT_EQ(3, parser.GetCsiz());
    EXPECT_EQ(param.component1.Ssiz, parser.GetComponentSizings().at(1).Ssiz);
    EXPECT_EQ(param.component1.XRsiz, parser.GetComponentSizings().at(1).XRsiz);
    EXPECT_EQ(param.component1.YRsiz, parser.GetComponentSizings().at(1).YRsiz);
    EXPECT_EQ(1, parser.GetNumberOfLayers());
    EXPECT_FALSE(parser.GetSPqcd().empty());

    mxfRGBALayout layout;
    ASSERT_TRUE(parser.GuessRGBALayout(param.is_cdci, !param.is_cdci, true, &layout));
    std::string text;
    // The limit of 8 covers a layout that fills the array and so has no zero code at its end.
    for (size_t i = 0; i < 8 && layout.components[i].code; i++)
      text += (char)layout.components[i].code + std::to_string(layout.components[i].depth);
    EXPECT_EQ(param.layout, text);
  }
}

// The tiled row cuts 64x48 into 32x32 tiles, two by two, so its frames have several tiles. In the
// other rows one tile covers the picture: 256x256 is the native encoder's default, and
// libopenjpeg's tiles match the image size.
INSTANTIATE_TEST_SUITE_P(
    Encoders, J2CEncodedCodestreamTest,
    testing::Values(
        EncodedCodestream{"NativeTiled422",
                          "jpeg2000 -pix_fmt yuv422p -tile_width 32 -tile_height 32",
                          32,
                          32,
                          {7, 2, 1},
                          true,
                          "Y8U8V8"},
        EncodedCodestream{"NativeRGB", "jpeg2000 -pix_fmt rgb24", 256, 256, {7, 1, 1}, false, "R8G8B8"},
        EncodedCodestream{"OpenJPEG10Bit", "libopenjpeg -pix_fmt gbrp10le", 64, 48, {9, 1, 1}, false, "R10G10B10F2"},
        EncodedCodestream{"OpenJPEG420", "libopenjpeg -pix_fmt yuv420p", 64, 48, {7, 2, 2}, true, "Y8U8V8"}),
    [](const testing::TestParamInfo<EncodedCodestream> &info) { return std::string(info.param.name); });
