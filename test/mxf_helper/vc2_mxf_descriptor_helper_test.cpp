// The VC-2 helper: the picture values from a sequence header in frame and field coding, the
// standard format guess and its fallbacks, 10-bit levels, header values that do not fit the
// descriptor, and recognition that needs the sub-descriptor.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/mxf_helper/VC2MXFDescriptorHelper.h"
#include "test/support/essence_parser/vc2_stream_support.h"
#include "test/support/mxf_helper/descriptor_test_support.h"

using namespace kiv;
using kiv_test::failure_of;
using kiv_test::LabelText;

namespace {

// The header that the parser reads from a base video format without custom parameters.
VC2EssenceParser::SequenceHeader base_format_header(uint64_t base_video_format, uint64_t picture_coding_mode) {
  // These are coded bytes put through the real parser, so the header has the same derived fields
  // as one read from a stream. The check is non-fatal: a failed parse is reported and the header
  // is still returned.
  std::vector<uint8_t> bytes = coded_stream_test::sequence_header(base_video_format, picture_coding_mode);
  VC2EssenceParser::SequenceHeader header;
  EXPECT_GT(VC2EssenceParser::ParseSequenceHeader(bytes.data(), (uint32_t)bytes.size(), &header), 0);
  return header;
}

// Holds one descriptor under test together with what it depends on. The metadata is declared
// first, so it exists before the helper adds sets to it and goes away after the helper. The
// wrapping is set before the descriptor is created.
struct VC2Descriptor {
  explicit VC2Descriptor(bool frame_wrapped = true) {
    helper.SetFrameWrapped(frame_wrapped);
    // The cast gives null if the helper creates some other descriptor class, and the tests use the
    // pointer without a further check.
    cdci = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
  }

  kiv_test::HeaderMetadataFixture header_metadata;
  VC2MXFDescriptorHelper helper;
  klvobj::CDCIEssenceDescriptor *cdci;
};

}  // namespace

// Each row is a base format, a coding mode and the guess switch, with the descriptor items they
// must give. Rows that differ in one input show what that input controls: for format 14, field
// coding halves the stored height, and turning the guess off drops the signal standard and colour
// siting.
TEST(VC2MXFDescriptorHelperTest, PictureFromTheSequenceHeader) {
  const struct {
    const char *name;
    uint64_t base_video_format;
    uint64_t picture_coding_mode;
    bool guess;
    // In these rows interlaced pictures give 3 in frame coding and 1 in field coding; progressive
    // ones give 0 and 4.
    uint8_t frame_layout;
    // Width and height of one coded picture, so field coding expects half the frame height: 1080
    // lines become 540.
    uint32_t stored[2];
    int signal_standard;  // -1: none
    mxfRational aspect_ratio;
    int32_t line_map[2];
    int color_siting;     // -1: none
    int field_dominance;  // -1: none
  } cases[] = {
      {"1080i frame coding", 12, 0, true, 3, {1920, 1080}, 4, {16, 9}, {21, 584}, 0, 1},
      {"1080i field coding", 12, 1, true, 1, {1920, 540}, 4, {16, 9}, {21, 584}, 0, 1},
      {"1080p", 14, 0, true, 0, {1920, 1080}, 4, {16, 9}, {42, 0}, 0, -1},
      // the guess does not look at the coding mode
      {"1080p field coding", 14, 1, true, 4, {1920, 540}, 4, {16, 9}, {42, 0}, 0, -1},
      {"1080p field coding without the guess", 14, 1, false, 4, {1920, 540}, -1, {16, 9}, {1, 541}, -1, -1},
      {"576i", 8, 0, true, 3, {720, 576}, 1, {4, 3}, {23, 336}, 0, 1},
      // the clean area's shape times the pixel shape: 704 x 12 / (576 x 11)
      {"576i without the guess", 8, 0, false, 3, {720, 576}, -1, {4, 3}, {1, 289}, -1, 1},
      {"480i bottom field first", 7, 0, true, 3, {720, 480}, 1, {4, 3}, {23, 285}, 0, 2},
      {"CIF progressive", 4, 0, true, 0, {352, 288}, -1, {4, 3}, {1, 0}, -1, -1},
  };
  // A new descriptor for each row keeps optional items set by one row from showing up in the next,
  // where their absence is expected.
  for (const auto &c : cases) {
    VC2Descriptor vc2;
    // The guess switch comes first because setting the header fills in the descriptor at once;
    // there is no separate update call before the checks.
    vc2.helper.SetGuessProps(c.guess);
    VC2EssenceParser::SequenceHeader header = base_format_header(c.base_video_format, c.picture_coding_mode);
    vc2.helper.SetSequenceHeader(&header);
    klvobj::CDCIEssenceDescriptor *cdci = vc2.cdci;
    EXPECT_EQ(cdci->getFrameLayout(), c.frame_layout) << c.name;
    EXPECT_EQ(cdci->getStoredWidth(), c.stored[0]) << c.name;
    EXPECT_EQ(cdci->getStoredHeight(), c.stored[1]) << c.name;
    EXPECT_EQ(cdci->getDisplayWidth(), c.stored[0]) << c.name;
    EXPECT_EQ(cdci->getDisplayHeight(), c.stored[1]) << c.name;
    // An absent item is mapped to -1, so the same comparison covers both a wrong value and an item
    // that should not be there.
    EXPECT_EQ(cdci->haveSignalStandard() ? cdci->getSignalStandard() : -1, c.signal_standard) << c.name;
    EXPECT_EQ(cdci->getAspectRatio(), c.aspect_ratio) << c.name;
    EXPECT_EQ(cdci->getVideoLineMapStruct().first, c.line_map[0]) << c.name;
    EXPECT_EQ(cdci->getVideoLineMapStruct().second, c.line_map[1]) << c.name;
    EXPECT_EQ(cdci->haveColorSiting() ? cdci->getColorSiting() : -1, c.color_siting) << c.name;
    EXPECT_EQ(cdci->haveFieldDominance() ? cdci->getFieldDominance() : -1, c.field_dominance) << c.name;
  }
}

// Follows one descriptor from its defaults, through the sequence header and the settings known
// only at the end of writing, to a final update. The default versions 1, 0, 1, 1 differ from the
// header's 2, 0, 3, 3, so an update that restored the defaults would be noticed.
TEST(VC2MXFDescriptorHelperTest, LevelsLabelsAndVersions) {
  VC2Descriptor vc2;
  // before the end of writing: the fixed labels and the default versions
  klvobj::VC2SubDescriptor *sub = vc2.helper.GetVC2SubDescriptor();
  EXPECT_EQ(LabelText(vc2.cdci->getPictureEssenceCoding()), "06.0e.2b.34.04.01.01.0d.04.01.02.02.03.03.01.00");
  EXPECT_EQ(sub->getVC2MajorVersion(), 1);
  EXPECT_EQ(sub->getVC2MinorVersion(), 0);
  EXPECT_EQ(sub->getVC2Profile(), 1);
  EXPECT_EQ(sub->getVC2Level(), 1);

  // base format 12: 4:2:2, luma 64 + 876, colour difference excursion 896, HDTV colour
  VC2EssenceParser::SequenceHeader header = base_format_header(12, 0);
  vc2.helper.SetSequenceHeader(&header);
  vc2.helper.SetWaveletFilters({1, 3});
  vc2.helper.SetIdenticalSequence(true);
  vc2.helper.SetCompleteSequence(false);
  // a later update keeps the header's versions
  vc2.helper.UpdateFileDescriptor();
  EXPECT_EQ(vc2.cdci->getComponentDepth(), 10u);
  EXPECT_EQ(vc2.cdci->getHorizontalSubsampling(), 2u);
  EXPECT_EQ(vc2.cdci->getVerticalSubsampling(), 1u);
  EXPECT_EQ(vc2.cdci->getBlackRefLevel(), 64u);
  // White is the offset plus the excursion, 64 + 876 = 940.
  EXPECT_EQ(vc2.cdci->getWhiteReflevel(), 940u);
  // The range counts levels with both ends included, hence 896 + 1.
  EXPECT_EQ(vc2.cdci->getColorRange(), 897u);
  EXPECT_EQ(LabelText(vc2.cdci->getCaptureGamma()), "06.0e.2b.34.04.01.01.01.04.01.01.01.01.02.00.00");
  EXPECT_EQ(LabelText(vc2.cdci->getCodingEquations()), "06.0e.2b.34.04.01.01.01.04.01.01.01.02.02.00.00");
  EXPECT_EQ(LabelText(vc2.cdci->getColorPrimaries()), "06.0e.2b.34.04.01.01.06.04.01.01.01.03.03.00.00");
  EXPECT_EQ(sub->getVC2MajorVersion(), 2);
  EXPECT_EQ(sub->getVC2MinorVersion(), 0);
  EXPECT_EQ(sub->getVC2Profile(), 3);
  EXPECT_EQ(sub->getVC2Level(), 3);
  EXPECT_EQ(sub->getVC2WaveletFilters(), (std::vector<uint8_t>{1, 3}));
  EXPECT_TRUE(sub->getVC2SequenceHeadersIdentical());
  EXPECT_FALSE(sub->getVC2EditUnitsAreCompleteSequences());

  // digital cinema: 4:4:4 12-bit, colour indexes 3 (the labels of the highest index)
  VC2Descriptor cinema;
  header = base_format_header(15, 0);
  cinema.helper.SetSequenceHeader(&header);
  EXPECT_EQ(cinema.cdci->getComponentDepth(), 12u);
  EXPECT_EQ(cinema.cdci->getHorizontalSubsampling(), 1u);
  // The 12-bit white level is the 8-bit level 235 scaled by 16.
  EXPECT_EQ(cinema.cdci->getWhiteReflevel(), 3760u);
  EXPECT_EQ(LabelText(cinema.cdci->getCaptureGamma()), "06.0e.2b.34.04.01.01.08.04.01.01.01.01.07.00.00");
  EXPECT_EQ(LabelText(cinema.cdci->getCodingEquations()), "06.0e.2b.34.04.01.01.0d.04.01.01.01.02.05.00.00");
  EXPECT_EQ(LabelText(cinema.cdci->getColorPrimaries()), "06.0e.2b.34.04.01.01.0d.04.01.01.01.03.05.00.00");
  // 2048 x 1080 with square pixels, divided by the common factor 8.
  EXPECT_EQ(cinema.cdci->getAspectRatio(), (mxfRational{256, 135}));
}

// 64-bit header values are refused, not truncated, before anything is written
TEST(VC2MXFDescriptorHelperTest, ValuesBeyondTheItems) {
  // Every row starts from a valid 1080p header and spoils one quantity, so the message shows which
  // check refused it.
  const struct {
    const char *name;
    void (*change)(VC2EssenceParser::SequenceHeader *);
    const char *message;
  } cases[] = {
      {"frame width", [](VC2EssenceParser::SequenceHeader *h) { h->frame_width = 1ull << 32; },
       "VC-2 sequence header frame width 4294967296 does not fit a 32-bit descriptor item"},
      {"white level", [](VC2EssenceParser::SequenceHeader *h) { h->luma_excursion = UINT32_MAX; },
       "VC-2 sequence header luma offset + excursion 4294967359 does not fit a 32-bit descriptor item"},
      {"colour range", [](VC2EssenceParser::SequenceHeader *h) { h->color_diff_excursion = UINT32_MAX; },
       "VC-2 sequence header colour difference excursion + 1 4294967296 does not fit a 32-bit descriptor item"},
      {"clean width",
       [](VC2EssenceParser::SequenceHeader *h) {
         // With a frame width that matches a standard, the aspect ratio need not come from the
         // clean area, and this check would not be reached.
         h->frame_width = 4000;  // no standard format
         h->clean_width = 1ull << 40;
       },
       "VC-2 sequence header clean area 1099511627776x1080 with pixel aspect ratio 1/1 does not fit a 32-bit "
       "descriptor item"},
      {"aspect ratio",
       [](VC2EssenceParser::SequenceHeader *h) {
         h->frame_width = 4000;
         h->clean_width = 0xFFFFFFFF;
         // Both factors fit 32 bits, so only the reduced ratio is too large. 4294967295 x
         // 4294967291 / 1080 has the common factor 15, which leaves 286331153 x 4294967291 =
         // 1229782936529316523 over 72.
         h->pixel_aspect_ratio_numer = 0xFFFFFFFB;
       },
       "VC-2 aspect ratio 1229782936529316523/72 does not fit a 32-bit descriptor item"},
  };
  for (const auto &c : cases) {
    VC2Descriptor vc2;
    VC2EssenceParser::SequenceHeader header = base_format_header(14, 0);
    c.change(&header);
    EXPECT_EQ(failure_of([&] { vc2.helper.SetSequenceHeader(&header); }), c.message) << c.name;
    // The frame width is valid in the white level and colour range rows, so a check made between
    // the writes would leave a stored width behind.
    EXPECT_FALSE(vc2.cdci->haveStoredWidth()) << c.name;
  }
}

// Writes a descriptor, reads it back and lets the generic picture code choose the helper. Then it
// builds a descriptor by hand to show that the sub-descriptor and the coding label are both
// required.
TEST(VC2MXFDescriptorHelperTest, RecognitionNeedsTheSubDescriptor) {
  for (bool frame_wrapped : {true, false}) {
    VC2Descriptor vc2(frame_wrapped);
    EXPECT_EQ(LabelText(vc2.helper.ChooseEssenceContainerUL()),
              frame_wrapped ? "06.0e.2b.34.04.01.01.0d.0d.01.03.01.02.15.01.00"
                            : "06.0e.2b.34.04.01.01.0d.0d.01.03.01.02.15.02.00");
    vc2.cdci->setEssenceContainer(vc2.helper.ChooseEssenceContainerUL());
    // The round trip makes recognition work on what was really stored, not on the objects that the
    // writing helper set up.
    klvobj::FileDescriptor *read = vc2.header_metadata.RoundTrip(vc2.cdci);
    EXPECT_EQ(PictureMXFDescriptorHelper::IsSupported(read, g_Null_UL), VC2);
    std::unique_ptr<PictureMXFDescriptorHelper> read_helper(
        PictureMXFDescriptorHelper::Create(read, 0x0103, g_Null_UL));
    // Fatal, because the next check goes through the helper that was created.
    ASSERT_TRUE(dynamic_cast<VC2MXFDescriptorHelper *>(read_helper.get()));
    EXPECT_EQ(read_helper->IsFrameWrapped(), frame_wrapped);
  }

  // the same descriptor without its VC-2 sub-descriptor is some other picture
  kiv_test::HeaderMetadataFixture header_metadata;
  auto *cdci = new klvobj::CDCIEssenceDescriptor(header_metadata.get());
  cdci->setEssenceContainer(g_VC2FrameWrapped_esscont_label);
  cdci->setPictureEssenceCoding(g_VC2_compdef_label);
  // The VC-2 check answers Unknown, and the general picture check then falls back to plain Picture
  // instead of refusing the descriptor.
  EXPECT_EQ(VC2MXFDescriptorHelper::IsSupported(cdci, g_Null_UL), Unknown);
  EXPECT_EQ(PictureMXFDescriptorHelper::IsSupported(cdci, g_Null_UL), Picture);
  cdci->appendSubDescriptors(new klvobj::VC2SubDescriptor(header_metadata.get()));
  EXPECT_EQ(VC2MXFDescriptorHelper::IsSupported(cdci, g_Null_UL), VC2);
  // With the sub-descriptor in place, a foreign coding label alone is enough to lose the
  // recognition.
  cdci->setPictureEssenceCoding(g_JPEG2000_UNDEFINED_compdef_label);
  EXPECT_EQ(VC2MXFDescriptorHelper::IsSupported(cdci, g_Null_UL), Unknown);
}
