// The VC-3 helper: fixed-size and resolution-independent rows with and without the Avid
// flavour, the DNxHR frame size (64-bit arithmetic at 8K), recognition, and the refusals.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/VC3MXFDescriptorHelper.h"
#include "test/support/mxf_helper/codec_helper_test_support.h"

using namespace kiv;
using kiv_test::CodecSetup;
using kiv_test::failure_of;
using kiv_test::Label;
using kiv_test::LabelText;
using kiv_test::NamesExpression;

namespace {

// The two labels differ only in the next to last byte, 01 for frame wrapping and 02 for clip
// wrapping.
const char VC3_FRAME_WRAPPED[] = "06.0e.2b.34.04.01.01.0a.0d.01.03.01.02.11.01.00";
const char VC3_CLIP_WRAPPED[] = "06.0e.2b.34.04.01.01.0a.0d.01.03.01.02.11.02.00";

// One row of the writing test: the setup, an optional frame size, and everything expected from the
// helper and its descriptor. Flavour bit 0x04 selects the Avid form, which adds the alignment item
// and can add a resolution id.
struct WriteCase {
  CodecSetup setup;
  // Zero marks a fixed-size type, whose dimensions follow from the essence type. The DNxHR rows
  // have to supply a size.
  uint32_t frame_width, frame_height;  // 0: not set
  const char *container;               // the helper's choice
  const char *coding;
  // Stored and display widths differ for the 1440-sample type, which is displayed as 1920.
  // Interlaced heights are those of one field.
  uint32_t stored_width, stored_height, display_width, display_height;
  uint8_t frame_layout;
  int32_t line_map[2];
  // The 12-bit rows expect the same 64, 940 and 897 as the 10-bit row; the levels are not scaled
  // with the depth.
  uint32_t depth, black, white, range;
  // DNxHR sizes are rounded to the nearest multiple of 4096: 3,643,030 is 889.4 units, giving 889
  // x 4096 = 3641344.
  uint32_t sample_size;
  uint32_t alignment;  // 0: no item
  int32_t resolution_id;
  mxfRational aspect_ratio;
};

// Runs each row through a new helper and compares the descriptor, the sample size and, for the
// Avid flavour, the resolution id and the container label actually stored.
TEST(VC3MXFDescriptorHelperTest, KnownRows) {
  // clang-format off
  const WriteCase cases[] = {
      {{VC3_1080i_1244, FRAME_RATE_25, true, 0x01}, 0, 0, VC3_FRAME_WRAPPED,
       "06.0e.2b.34.04.01.01.0a.04.01.02.02.71.0a.00.00", 1440, 540, 1920, 540, 1, {21, 584}, 8, 16, 235, 225,
       606208, 0, 0, {16, 9}},
      {{VC3_1080i_1244, FRAME_RATE_25, false, 0x05}, 0, 0, "06.0e.2b.34.04.01.01.01.0e.04.03.01.02.06.02.04",
       "06.0e.2b.34.04.01.01.01.0e.04.02.01.02.04.01.00", 1440, 540, 1920, 540, 1, {21, 584}, 8, 16, 235, 225,
       606208, 8192, 1244, {16, 9}},
      {{VC3_1080p_1235, FRAME_RATE_25, false, 0x02}, 0, 0, VC3_CLIP_WRAPPED,
       "06.0e.2b.34.04.01.01.0a.04.01.02.02.71.01.00.00", 1920, 1080, 1920, 1080, 0, {42, 0}, 10, 64, 940, 897,
       917504, 0, 0, {16, 9}},
      // q = 240 x 135 x 28672 / 255 = 3,643,030
      {{VC3_DNXHR_HQX, FRAME_RATE_24, true, 0x01}, 3840, 2160, VC3_FRAME_WRAPPED,
       "06.0e.2b.34.04.01.01.0d.04.01.02.02.71.25.00.00", 3840, 2160, 3840, 2160, 0, {1, 0}, 12, 64, 940, 897,
       3641344, 0, 0, {16, 9}},
      {{VC3_DNXHR_LB, FRAME_RATE_25, false, 0x05}, 1920, 1080, VC3_CLIP_WRAPPED,
       "06.0e.2b.34.04.01.01.0d.04.01.02.02.71.28.00.00", 1920, 1080, 1920, 1080, 0, {1, 0}, 8, 16, 235, 225,
       188416, 4096, 0, {16, 9}},
      // 8K 4:4:4: the macroblocks times the numerator pass 32 bits; 4096 x 2160 DCI gives 256:135
      {{VC3_DNXHR_444, FRAME_RATE_25, false, 0x05}, 8192, 4320, VC3_CLIP_WRAPPED,
       "06.0e.2b.34.04.01.01.0d.04.01.02.02.71.24.00.00", 8192, 4320, 8192, 4320, 0, {1, 0}, 12, 64, 940, 897,
       31088640, 4096, 0, {256, 135}},
  };
  // clang-format on
  for (const WriteCase &c : cases) {
    std::string name = kiv_test::Name(c.setup);
    kiv_test::HeaderMetadataFixture header_metadata(c.setup.flavour & 0x04);
    VC3MXFDescriptorHelper helper;
    // The size has to be known before the descriptor is created, because creation refuses a DNxHR
    // type without its height.
    if (c.frame_width) {
      helper.SetFrameWidth(c.frame_width);
      helper.SetFrameHeight(c.frame_height);
    }
    klvobj::CDCIEssenceDescriptor *cdci = kiv_test::create_cdci(&helper, &header_metadata, c.setup);
    ASSERT_TRUE(cdci) << name;
    EXPECT_EQ(LabelText(helper.ChooseEssenceContainerUL()), c.container) << name;
    EXPECT_EQ(LabelText(cdci->getPictureEssenceCoding()), c.coding) << name;
    EXPECT_EQ(cdci->getStoredWidth(), c.stored_width) << name;
    EXPECT_EQ(cdci->getStoredHeight(), c.stored_height) << name;
    EXPECT_EQ(cdci->getDisplayWidth(), c.display_width) << name;
    EXPECT_EQ(cdci->getDisplayHeight(), c.display_height) << name;
    // The sampled width follows the display width, not the stored one: 1920 for the type that
    // stores 1440.
    EXPECT_EQ(cdci->getSampledWidth(), c.display_width) << name;
    EXPECT_EQ(cdci->getFrameLayout(), c.frame_layout) << name;
    EXPECT_EQ(cdci->getVideoLineMapStruct().first, c.line_map[0]) << name;
    EXPECT_EQ(cdci->getVideoLineMapStruct().second, c.line_map[1]) << name;
    EXPECT_EQ(cdci->getComponentDepth(), c.depth) << name;
    EXPECT_EQ(cdci->getBlackRefLevel(), c.black) << name;
    EXPECT_EQ(cdci->getWhiteReflevel(), c.white) << name;
    EXPECT_EQ(cdci->getColorRange(), c.range) << name;
    EXPECT_EQ(helper.GetSampleSize(), c.sample_size) << name;
    EXPECT_EQ(cdci->haveImageAlignmentOffset() ? cdci->getImageAlignmentOffset() : 0, c.alignment) << name;
    EXPECT_EQ(cdci->getAspectRatio(), c.aspect_ratio) << name;
    // Only the fixed-size types name a signal standard; the DNxHR rows carry colour primaries
    // instead.
    EXPECT_EQ(cdci->haveSignalStandard(), c.frame_width == 0) << name;
    bool independent = c.frame_width != 0;
    EXPECT_EQ(cdci->haveColorPrimaries(), independent) << name;
    // Only the 4:4:4 type has full horizontal colour resolution.
    EXPECT_EQ(cdci->getHorizontalSubsampling(), c.setup.essence_type == VC3_DNXHR_444 ? 1u : 2u) << name;
    if (c.setup.flavour & 0x04) {
      // The DNxHR LB and 444 rows expect no id or a zero id, since an absent one is read as 0
      // here.
      EXPECT_EQ(helper.HaveAvidResolutionID() ? helper.GetAvidResolutionID() : 0, c.resolution_id) << name;
      // the resolution-independent ids name the VC-3 container in place of the generic Avid one
      EXPECT_EQ(LabelText(cdci->getEssenceContainer()),
                independent ? VC3_CLIP_WRAPPED : LabelText(g_AvidAAFKLVEssenceContainer_esscont_label))
          << name;
    }
  }
}

// Builds descriptors by hand and checks type and wrapping as a reader finds them. The Unknown row
// has the same final coding bytes as the HQ row but another eighth byte and no display size, and
// must not be taken for VC-3.
TEST(VC3MXFDescriptorHelperTest, Recognition) {
  struct {
    const char *container;
    const char *alternative;
    const char *coding;
    uint32_t display_width, display_height;
    EssenceType expected;
    bool frame_wrapped;
  } cases[] = {
      {VC3_CLIP_WRAPPED, nullptr, "06.0e.2b.34.04.01.01.0a.04.01.02.02.71.13.00.00", 1920, 1080, VC3_1080p_1253, false},
      {VC3_FRAME_WRAPPED, nullptr, "06.0e.2b.34.04.01.01.0a.04.01.02.02.71.26.00.00", 0, 0, Unknown, true},
      {VC3_FRAME_WRAPPED, nullptr, "06.0e.2b.34.04.01.01.0d.04.01.02.02.71.26.00.00", 2048, 1080, VC3_DNXHR_HQ, true},
      // Avid: the track's DNxHD label beside the generic Avid label
      {"06.0e.2b.34.01.01.01.ff.4b.46.41.41.00.0d.4d.4f", "06.0e.2b.34.04.01.01.01.0e.04.03.01.02.06.03.04",
       "06.0e.2b.34.04.01.01.01.0e.04.02.01.02.04.01.00", 1280, 720, VC3_720p_1258, false},
  };
  for (const auto &c : cases) {
    kiv_test::HeaderMetadataFixture header_metadata;
    auto *descriptor = new klvobj::CDCIEssenceDescriptor(header_metadata.get());
    descriptor->setEssenceContainer(Label(c.container));
    descriptor->setPictureEssenceCoding(Label(c.coding));
    descriptor->setSampleRate(FRAME_RATE_25);
    // DNxHR labels do not fix a picture size, so the reader takes it from the descriptor; the HQ
    // row needs it for its sample size.
    if (c.display_width) {
      descriptor->setDisplayWidth(c.display_width);
      descriptor->setDisplayHeight(c.display_height);
    }
    mxfUL alternative = c.alternative ? Label(c.alternative) : g_Null_UL;
    // A descriptor that no specific helper accepts is still reported as a general picture.
    EXPECT_EQ(MXFDescriptorHelper::IsSupported(descriptor, alternative), c.expected == Unknown ? Picture : c.expected)
        << c.coding;
    // No VC-3 helper can be expected for this row, so the cast below would fail.
    if (c.expected == Unknown) continue;
    std::unique_ptr<MXFDescriptorHelper> reader(MXFDescriptorHelper::Create(descriptor, 0x0103, alternative));
    auto *vc3 = dynamic_cast<VC3MXFDescriptorHelper *>(reader.get());
    ASSERT_TRUE(vc3) << c.coding;
    EXPECT_EQ(vc3->GetEssenceType(), c.expected);
    EXPECT_EQ(vc3->IsFrameWrapped(), c.frame_wrapped);
    if (c.expected == VC3_DNXHR_HQ) {
      // 239 x 4096, worked out from the 2048 x 1080 display size of this row.
      EXPECT_EQ(vc3->GetSampleSize(), 978944u);
    }
  }
}

// Takes one helper through its incomplete states in turn: an unsupported type, a missing height,
// then a height out of range. Later steps rely on the type and width set before them.
TEST(VC3MXFDescriptorHelperTest, Refusals) {
  VC3MXFDescriptorHelper helper;
  EXPECT_TRUE(
      NamesExpression(failure_of([&] { helper.SetEssenceType(MJPEG_2_1); }), "i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE)"));
  helper.SetEssenceType(VC3_DNXHR_SQ);
  helper.SetFrameWidth(1920);
  std::string failure = failure_of([&] { helper.GetSampleSize(); });
  EXPECT_NE(failure.find("mFrameHeight"), std::string::npos) << failure;
  kiv_test::HeaderMetadataFixture header_metadata;
  // Creating a descriptor needs the complete size as well, not only the sample size calculation.
  failure = failure_of([&] { helper.CreateFileDescriptor(header_metadata.get()); });
  EXPECT_NE(failure.find("mFrameHeight"), std::string::npos) << failure;
  // 16-bit picture sizes only
  helper.SetFrameHeight(70000);
  // The setter accepts 70000; the limit of 65535 is applied when the size is used.
  failure = failure_of([&] { helper.GetSampleSize(); });
  EXPECT_NE(failure.find("UINT16_MAX"), std::string::npos) << failure;
}

}  // namespace
