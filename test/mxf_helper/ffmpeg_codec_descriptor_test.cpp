// Descriptors of real streams that ffmpeg makes at test time: DV, ProRes and DNxHD/DNxHR frames
// parsed, their helpers set up as a track writer would, and the items compared with what the
// frame headers and ffprobe say about the streams.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/common/RateAndPosition.h"
#include "src/essence_parser/DVEssenceParser.h"
#include "src/essence_parser/RDD36EssenceParser.h"
#include "src/essence_parser/VC3EssenceParser.h"
#include "src/mxf_helper/DVMXFDescriptorHelper.h"
#include "src/mxf_helper/RDD36MXFDescriptorHelper.h"
#include "src/mxf_helper/VC3MXFDescriptorHelper.h"
#include "test/support/essence_parser/coded_stream_support.h"
#include "test/support/essence_parser/raw_fixture_support.h"
#include "test/support/mxf_helper/codec_helper_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using coded_stream_test::probe;
using coded_stream_test::ProbeEntry;
using kiv_test::LabelText;

namespace {

// The stream's first ffprobe entry for the fields.
ProbeEntry probe_stream(const std::string &path, const std::string &fields) {
  std::vector<ProbeEntry> entries = probe(path, "stream=" + fields);
  // An empty entry stands for a stream that ffprobe did not report; reading a field from it then
  // fails in the test that asked.
  return entries.empty() ? ProbeEntry() : entries[0];
}

// std::stoul throws when the text does not start with a number, so a value such as N/A fails the
// test instead of being compared as 0.
uint32_t number(const ProbeEntry &entry, const char *key) { return (uint32_t)std::stoul(entry.at(key)); }

TEST(FfmpegCodecDescriptorTest, DV) {
  KIV_REQUIRE_TOOL("ffmpeg");
  struct {
    const char *name;
    // The size is the coded one, so the 100 Mbit/s streams use 1440x1080 and 960x720 rather than
    // 1920 and 1280 wide pictures. Together with the pixel format it decides which kind of DV the
    // encoder makes.
    const char *source;
    const char *pix_fmt;
    EssenceType essence_type;
    mxfRational rate;
    // The last two bytes of the container label. The first tells the kind of DV, and the 01 at the
    // end belongs to frame wrapping, which every case uses.
    const char *container;
  } cases[] = {
      {"pal_dv25", "testsrc=size=720x576:rate=25", "yuv420p", IEC_DV_25, FRAME_RATE_25, "02.01"},
      {"ntsc_dv25", "testsrc=size=720x480:rate=30000/1001", "yuv411p", DV_Based_DV_25, FRAME_RATE_2997, "40.01"},
      {"pal_dv50", "testsrc=size=720x576:rate=25", "yuv422p", DV_50, FRAME_RATE_25, "51.01"},
      {"ntsc_dv50", "testsrc=size=720x480:rate=30000/1001", "yuv422p", DV_50, FRAME_RATE_2997, "50.01"},
      {"dv100_1080i50", "testsrc=size=1440x1080:rate=25", "yuv422p", DV_100_1080i, FRAME_RATE_25, "61.01"},
      {"dv100_720p60", "testsrc=size=960x720:rate=60000/1001", "yuv422p", DV_100_720p, FRAME_RATE_5994, "62.01"},
  };
  // Indexed by the value that the parser returns, so the order must follow the parser's own enum,
  // with Unknown at 0. A type added there needs an entry at the same place here.
  const EssenceType parser_types[] = {Unknown, IEC_DV_25, DV_Based_DV_25, DV_50, DV_100_1080i, DV_100_720p};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    raw_fixture::RawFixture fixture;
    ASSERT_TRUE(raw_fixture::make_raw_fixture(std::string(c.name) + ".dv", c.source, 2,
                                              std::string("-c:v dvvideo -pix_fmt ") + c.pix_fmt, &fixture));
    ProbeEntry stream = probe_stream(fixture.path, "width,height");
    std::vector<std::vector<uint8_t>> frames = raw_fixture::read_frames(fixture.path, new DVEssenceParser());
    // Two frames were encoded, so this shows that the parser found the boundary between them
    // before one frame is examined.
    ASSERT_EQ(frames.size(), 2u);
    // A separate parser reads the frame details, apart from the one that split the file.
    DVEssenceParser parser;
    parser.ParseFrameInfo(frames[0].data(), (uint32_t)frames[0].size());
    // The helper is set up from what the parser found in the frame, not from the table, so a wrong
    // detection also shows in the descriptor checks below.
    EssenceType essence_type = parser_types[parser.GetEssenceType()];
    EXPECT_EQ(essence_type, c.essence_type);

    for (int flavour : {0x01, 0x05}) {
      kiv_test::HeaderMetadataFixture header_metadata(flavour & 0x04);
      std::unique_ptr<PictureMXFDescriptorHelper> helper(PictureMXFDescriptorHelper::Create(essence_type));
      ASSERT_TRUE(dynamic_cast<DVMXFDescriptorHelper *>(helper.get()));
      klvobj::CDCIEssenceDescriptor *cdci =
          kiv_test::create_cdci(helper.get(), &header_metadata, {essence_type, c.rate, true, flavour});
      ASSERT_TRUE(cdci);
      // Three sources must agree on the frame size: the helper's table, the packet that the
      // encoder wrote and the size that the parser worked out.
      EXPECT_EQ(helper->GetSampleSize(), fixture.packet_sizes[0]);
      EXPECT_EQ(helper->GetSampleSize(), parser.GetFrameSize());
      // Layout 1 stores the height of one field: 288 * 2 = 576 for a 625-line stream, while 720p
      // has layout 0 and counts its 720 lines once.
      uint32_t lines = cdci->getStoredHeight() * (cdci->getFrameLayout() == 1 ? 2 : 1);
      EXPECT_EQ(lines, number(stream, "height"));
      if (flavour & 0x04) {
        // Avid stores the coded width
        EXPECT_EQ(cdci->getStoredWidth(), number(stream, "width"));
      } else {
        // Each byte of the label text takes three characters with its dot, so 14 * 3 = 42 skips
        // fourteen bytes and leaves the last two, such as 02.01.
        EXPECT_EQ(LabelText(cdci->getEssenceContainer()).substr(42), c.container);
      }
    }
  }
}

TEST(FfmpegCodecDescriptorTest, ProRes) {
  KIV_REQUIRE_TOOL("ffmpeg");
  struct {
    const char *name;
    const char *source;
    // The two encoders name profiles differently: prores_ks takes words and prores_aw numbers from
    // 0 to 5. With +ildct, -top 1 puts the top field first and -top 0 the bottom field.
    const char *options;
    EssenceType essence_type;
    // 0 means that the descriptor must not carry the item. The alpha cases expect 16 although
    // their pixel format has 10 bits, so the value is independent of the component depth.
    uint32_t alpha_depth;
  } cases[] = {
      {"ks_proxy", "testsrc=size=1280x720:rate=25", "-c:v prores_ks -profile:v proxy -pix_fmt yuv422p10le",
       RDD36_422_Proxy, 0},
      {"ks_lt_1080i_tff", "testsrc=size=1920x1080:rate=25",
       "-c:v prores_ks -profile:v lt -flags +ildct -top 1 -pix_fmt yuv422p10le", RDD36_422_LT, 0},
      {"ks_standard_576i_bff", "testsrc=size=720x576:rate=25",
       "-c:v prores_ks -profile:v standard -flags +ildct -top 0 -pix_fmt yuv422p10le", RDD36_422, 0},
      {"ks_hq_1080i", "testsrc=size=1920x1080:rate=25",
       "-c:v prores_ks -profile:v hq -flags +ildct -top 1 -pix_fmt yuv422p10le", RDD36_422_HQ, 0},
      {"ks_4444_alpha", "testsrc=size=640x360:rate=25", "-c:v prores_ks -profile:v 4444 -pix_fmt yuva444p10le",
       RDD36_4444, 16},
      {"ks_4444xq", "testsrc=size=640x360:rate=25", "-c:v prores_ks -profile:v 4444xq -pix_fmt yuv444p10le",
       RDD36_4444_XQ, 0},
      {"aw_proxy", "testsrc=size=720x576:rate=25", "-c:v prores_aw -profile:v 0 -pix_fmt yuv422p10le", RDD36_422_Proxy,
       0},
      {"aw_lt", "testsrc=size=720x576:rate=25", "-c:v prores_aw -profile:v 1 -pix_fmt yuv422p10le", RDD36_422_LT, 0},
      {"aw_standard", "testsrc=size=1280x720:rate=25", "-c:v prores_aw -profile:v 2 -pix_fmt yuv422p10le", RDD36_422,
       0},
      {"aw_hq_1080i", "testsrc=size=1920x1080:rate=25",
       "-c:v prores_aw -profile:v 3 -flags +ildct -top 1 -pix_fmt yuv422p10le", RDD36_422_HQ, 0},
      {"aw_4444", "testsrc=size=640x360:rate=25", "-c:v prores_aw -profile:v 4 -pix_fmt yuv444p10le", RDD36_4444, 0},
      {"aw_4444xq", "testsrc=size=640x360:rate=25", "-c:v prores_aw -profile:v 5 -pix_fmt yuva444p10le", RDD36_4444_XQ,
       16},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    raw_fixture::RawFixture fixture;
    ASSERT_TRUE(raw_fixture::make_raw_fixture(std::string(c.name) + ".prores", c.source, 1, c.options, &fixture));
    // raw ProRes has no demuxer: ffprobe reads the same encoding in a QuickTime file
    std::string mov_path = kiv_test::TempPath(std::string(c.name) + ".mov");
    // Encodes the source a second time with the same options, so that what ffprobe reports also
    // holds for the raw frame parsed below.
    ASSERT_TRUE(coded_stream_test::run_ffmpeg("-f lavfi -i " + std::string(c.source) + " -frames:v 1 " + c.options +
                                              " '" + mov_path + "'"));
    ProbeEntry stream = probe_stream(mov_path, "width,height,field_order,pix_fmt");
    // One frame was encoded, so the whole file is that frame and needs no splitting.
    std::vector<uint8_t> frame = kiv_test::ReadFileBytes(fixture.path);
    RDD36EssenceParser parser;
    parser.ParseFrameInfo(frame.data(), (uint32_t)frame.size());
    // the encoders leave the frame rate unsaid: it is the caller's
    EXPECT_EQ(parser.GetFrameRate().numerator, 0);

    kiv_test::HeaderMetadataFixture header_metadata;
    RDD36MXFDescriptorHelper helper;
    klvobj::CDCIEssenceDescriptor *cdci =
        kiv_test::create_cdci(&helper, &header_metadata, {c.essence_type, FRAME_RATE_25, true, 0x01});
    // The size, field order, sampling and alpha are not given to create_cdci; they come from the
    // parsed frame. The update works on the descriptor that already exists, so cdci must be
    // created first and shows the new values afterwards.
    helper.UpdateFileDescriptor(&parser);
    // The parser's rate is 0 here, so the update must leave the rate given at creation alone.
    EXPECT_EQ(cdci->getSampleRate(), FRAME_RATE_25);
    EXPECT_EQ(cdci->getDisplayWidth(), number(stream, "width"));
    // ffprobe says tt or bb for interlaced pictures; other values count as progressive.
    bool interlaced = stream.at("field_order") == "tt" || stream.at("field_order") == "bb";
    EXPECT_EQ(cdci->getFrameLayout(), interlaced ? 1 : 0);
    // For 1920x1080 interlaced the descriptor holds 540 lines per field, and 540 * 2 gives the
    // 1080 of ffprobe.
    EXPECT_EQ(cdci->getDisplayHeight() * (interlaced ? 2 : 1), number(stream, "height"));
    if (interlaced) {
      // 1 means that the first field is dominant and 2 the second, so top first gives 1 and bottom
      // first gives 2. Progressive streams are left out of this check.
      EXPECT_EQ(cdci->getFieldDominance(), stream.at("field_order") == "tt" ? 1 : 2);
    }
    bool sampling_444 = stream.at("pix_fmt").find("444") != std::string::npos;
    // 4:4:4 keeps a chroma sample for every pixel, hence 1; 4:2:2 has one for two pixels, hence 2.
    EXPECT_EQ(cdci->getHorizontalSubsampling(), sampling_444 ? 1u : 2u);
    EXPECT_EQ(cdci->haveAlphaSampleDepth() ? cdci->getAlphaSampleDepth() : 0, c.alpha_depth);
    EXPECT_EQ(cdci->getComponentDepth(), 10u);
    // The type must be found again from the written items alone. Twelve streams cover six
    // profiles, each made by both encoders.
    std::unique_ptr<MXFDescriptorHelper> reader = kiv_test::read_back(&header_metadata, cdci);
    EXPECT_EQ(reader->GetEssenceType(), c.essence_type);
  }
}

TEST(FfmpegCodecDescriptorTest, DNxHD) {
  KIV_REQUIRE_TOOL("ffmpeg");
  struct {
    const char *name;
    const char *source;
    // For the fixed-size ids the encoder picks the id from the size, bit rate, interlacing and
    // pixel format, so changing one of these can give another id. The DNxHR ids are chosen by the
    // profile name.
    const char *options;
    EssenceType essence_type;
    uint32_t compression_id;
  } cases[] = {
      {"1080p_1237", "testsrc=size=1920x1080:rate=25", "-b:v 120M -pix_fmt yuv422p", VC3_1080p_1237, 1237},
      {"1080p_1235", "testsrc=size=1920x1080:rate=25", "-b:v 185M -pix_fmt yuv422p10le", VC3_1080p_1235, 1235},
      {"1080i_1242", "testsrc=size=1920x1080:rate=25", "-b:v 120M -flags +ildct -pix_fmt yuv422p", VC3_1080i_1242,
       1242},
      {"1080i_1244", "testsrc=size=1440x1080:rate=25", "-b:v 120M -flags +ildct -pix_fmt yuv422p", VC3_1080i_1244,
       1244},
      {"720p_1252", "testsrc=size=1280x720:rate=50", "-b:v 60M -pix_fmt yuv422p", VC3_720p_1252, 1252},
      {"720p_1250", "testsrc=size=1280x720:rate=50", "-b:v 180M -pix_fmt yuv422p10le", VC3_720p_1250, 1250},
      {"dnxhr_lb", "testsrc=size=1920x1080:rate=25", "-profile:v dnxhr_lb -pix_fmt yuv422p", VC3_DNXHR_LB, 1274},
      {"dnxhr_sq", "testsrc=size=2048x1080:rate=25", "-profile:v dnxhr_sq -pix_fmt yuv422p", VC3_DNXHR_SQ, 1273},
      {"dnxhr_hq", "testsrc=size=1920x1080:rate=25", "-profile:v dnxhr_hq -pix_fmt yuv422p", VC3_DNXHR_HQ, 1272},
      {"dnxhr_hqx_uhd", "testsrc=size=3840x2160:rate=25", "-profile:v dnxhr_hqx -pix_fmt yuv422p10le", VC3_DNXHR_HQX,
       1271},
      {"dnxhr_444", "testsrc=size=1920x1080:rate=25", "-profile:v dnxhr_444 -pix_fmt yuv444p10le", VC3_DNXHR_444, 1270},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    raw_fixture::RawFixture fixture;
    ASSERT_TRUE(raw_fixture::make_raw_fixture(std::string(c.name) + ".dnxhd", c.source, 1,
                                              std::string("-c:v dnxhd ") + c.options, &fixture));
    ProbeEntry stream = probe_stream(fixture.path, "width,height");
    std::vector<uint8_t> frame = kiv_test::ReadFileBytes(fixture.path);
    VC3EssenceParser parser;
    parser.ParseFrameInfo(frame.data(), (uint32_t)frame.size());
    // Confirms that the encoder made the intended kind of stream; otherwise the checks below would
    // compare a helper with the wrong frame.
    EXPECT_EQ(parser.GetCompressionId(), c.compression_id);

    for (int flavour : {0x01, 0x05}) {
      kiv_test::HeaderMetadataFixture header_metadata(flavour & 0x04);
      std::unique_ptr<PictureMXFDescriptorHelper> helper(PictureMXFDescriptorHelper::Create(c.essence_type));
      auto *vc3 = dynamic_cast<VC3MXFDescriptorHelper *>(helper.get());
      ASSERT_TRUE(vc3);
      // The DNxHR ids are not tied to one picture size: 1273 is made here at 2048x1080 and 1271 at
      // 3840x2160. The comparison relies on VC3_DNXHR_444 having the lowest value of the DNxHR
      // types and on the fixed-size types lying below it.
      bool independent = c.essence_type >= VC3_DNXHR_444;
      if (independent) {
        // The size has to be known before create_cdci, because the descriptor's dimensions and the
        // sample size of these ids depend on it.
        vc3->SetFrameWidth(parser.GetFrameWidth());
        vc3->SetFrameHeight(parser.GetFrameHeight());
      }
      klvobj::CDCIEssenceDescriptor *cdci =
          kiv_test::create_cdci(helper.get(), &header_metadata, {c.essence_type, FRAME_RATE_25, true, flavour});
      ASSERT_TRUE(cdci);
      // For the fixed-size ids this checks a size tied to the id, and for DNxHR one worked out
      // from the width and height set above. Either must match the encoder's packet to the byte.
      EXPECT_EQ(helper->GetSampleSize(), fixture.packet_sizes[0]);
      // the 12-bit DNxHR ids also carry 10-bit pictures, which ffmpeg makes; the descriptor
      // gives the id's depth
      if (cdci->getComponentDepth() == 12)
        EXPECT_LE(parser.GetBitDepth(), 12);
      else
        EXPECT_EQ(cdci->getComponentDepth(), parser.GetBitDepth());
      EXPECT_EQ(cdci->getFrameLayout(), parser.IsProgressive() ? 0 : 1);
      // The stored width is the coded one, so the 1244 stream gives 1440.
      EXPECT_EQ(cdci->getStoredWidth(), number(stream, "width"));
      uint32_t lines = cdci->getStoredHeight() * (cdci->getFrameLayout() == 1 ? 2 : 1);
      EXPECT_EQ(lines, number(stream, "height"));
      // The trip through bytes is made for flavour 0x01 and left out for the Avid one.
      if (!(flavour & 0x04)) {
        std::unique_ptr<MXFDescriptorHelper> reader = kiv_test::read_back(&header_metadata, cdci);
        EXPECT_EQ(reader->GetEssenceType(), c.essence_type);
        // For the DNxHR ids the reader can reach the same size only if the picture dimensions are
        // read back from the descriptor, since the id alone does not fix them.
        EXPECT_EQ(reader->GetSampleSize(), helper->GetSampleSize());
      }
    }
  }
}

}  // namespace
