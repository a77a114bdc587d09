// The Avid MJPEG helper: the items of known rows, recognition of every row, single fields, and
// the refusals (unknown rates, a coding label at another rate, frame wrapping).
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/MJPEGMXFDescriptorHelper.h"
#include "test/support/mxf_helper/codec_helper_test_support.h"

using namespace kiv;
using kiv_test::CodecSetup;
using kiv_test::failure_of;
using kiv_test::Label;
using kiv_test::LabelText;
using kiv_test::NamesExpression;

namespace {

// The container label is the same for every row checked here. The rows differ in their picture
// coding label, so that is what recognition has to go by.
const char MJPEG_CONTAINER[] = "06.0e.2b.34.04.01.01.01.0e.04.03.01.02.01.00.00";

TEST(MJPEGMXFDescriptorHelperTest, KnownRows) {
  struct {
    EssenceType essence_type;
    mxfRational rate;
    const char *coding;
    int32_t resolution_id;
    // The stored height is the display height plus the display offset: 243 + 5 = 248 and 288 + 8 =
    // 296. The extra lines therefore all lie above the displayed picture.
    uint32_t stored_width, stored_height, display_height;
    int32_t display_y_offset;
    // 2 marks a single field and 1 two separate fields. The line map agrees with it, with one
    // first line for a single field and two for a pair.
    uint8_t frame_layout;
    std::vector<int32_t> line_map;
  } cases[] = {
      {MJPEG_15_1_S, FRAME_RATE_2997, "06.0e.2b.34.04.01.01.01.0e.04.02.01.02.01.02.01", 78, 352, 248, 243, 5, 2, {16}},
      {MJPEG_2_1, FRAME_RATE_25, "06.0e.2b.34.04.01.01.01.0e.04.02.01.02.01.01.08", 76, 720, 296, 288, 8, 1, {15, 328}},
      {MJPEG_10_1_M, FRAME_RATE_25, "06.0e.2b.34.04.01.01.01.0e.04.02.01.02.01.04.02", 110, 288, 296, 288, 8, 2, {15}},
  };
  for (const auto &c : cases) {
    // The third value asks for clip wrapping. Frame wrapping is refused, as the last block of
    // Refusals shows.
    CodecSetup setup = {c.essence_type, c.rate, false, 0x05};
    std::string name = kiv_test::Name(setup);
    kiv_test::HeaderMetadataFixture header_metadata(true);
    MJPEGMXFDescriptorHelper helper;
    klvobj::CDCIEssenceDescriptor *cdci = kiv_test::create_cdci(&helper, &header_metadata, setup);
    ASSERT_TRUE(cdci) << name;
    EXPECT_EQ(LabelText(helper.ChooseEssenceContainerUL()), MJPEG_CONTAINER) << name;
    EXPECT_EQ(LabelText(cdci->getPictureEssenceCoding()), c.coding) << name;
    EXPECT_EQ(helper.GetAvidResolutionID(), c.resolution_id) << name;
    EXPECT_EQ(cdci->getStoredWidth(), c.stored_width) << name;
    EXPECT_EQ(cdci->getDisplayWidth(), c.stored_width) << name;
    EXPECT_EQ(cdci->getStoredHeight(), c.stored_height) << name;
    EXPECT_EQ(cdci->getSampledHeight(), c.stored_height) << name;
    EXPECT_EQ(cdci->getDisplayHeight(), c.display_height) << name;
    EXPECT_EQ(cdci->getDisplayYOffset(), c.display_y_offset) << name;
    EXPECT_EQ(cdci->getFrameLayout(), c.frame_layout) << name;
    EXPECT_EQ(cdci->getVideoLineMap(), c.line_map) << name;
    EXPECT_EQ(helper.IsSingleField(), c.frame_layout == 2) << name;
    EXPECT_EQ(cdci->getSignalStandard(), 1) << name;
    EXPECT_EQ(cdci->getColorSiting(), 4) << name;
    EXPECT_EQ(cdci->getHorizontalSubsampling(), 2u) << name;
    // variable frames: the base's sample size
    EXPECT_EQ(helper.GetSampleSize(), 0u) << name;
  }
}

// Writes a descriptor for each essence type at both rates and has a new helper recognise it from
// the descriptor alone. A coding label shared by two rows, or filed under the wrong rate, would
// come back as the wrong type or rate.
TEST(MJPEGMXFDescriptorHelperTest, EveryRowRecognisedAfterWriting) {
  int rows = 0, single_field = 0;
  // Walks the enum by number, so the MJPEG values must stay next to each other, with these two as
  // the first and the last.
  for (int type = MJPEG_2_1; type <= MJPEG_15_1_S; type++) {
    for (mxfRational rate : {FRAME_RATE_25, FRAME_RATE_2997}) {
      CodecSetup setup = {(EssenceType)type, rate, false, 0x05};
      kiv_test::HeaderMetadataFixture header_metadata(true);
      MJPEGMXFDescriptorHelper helper;
      kiv_test::create_cdci(&helper, &header_metadata, setup);
      // Avid header metadata is only written with its meta-dictionary: the descriptor is read in place
      std::unique_ptr<MXFDescriptorHelper> reader(
          MXFDescriptorHelper::Create(helper.GetFileDescriptor(), 0x0101, g_Null_UL));
      auto *mjpeg = dynamic_cast<MJPEGMXFDescriptorHelper *>(reader.get());
      ASSERT_TRUE(mjpeg) << kiv_test::Name(setup);
      EXPECT_EQ(mjpeg->GetEssenceType(), setup.essence_type) << kiv_test::Name(setup);
      EXPECT_EQ(mjpeg->GetSampleRate(), rate) << kiv_test::Name(setup);
      EXPECT_FALSE(mjpeg->IsFrameWrapped());
      rows++;
      // The bool counts as 0 or 1.
      single_field += mjpeg->IsSingleField();
    }
  }
  // Seven essence types at two rates make 14 rows. Three of the types hold single fields, which
  // gives 3 * 2 = 6. A type added within the range changes these totals.
  EXPECT_EQ(rows, 14);
  EXPECT_EQ(single_field, 6);
}

TEST(MJPEGMXFDescriptorHelperTest, Refusals) {
  {
    MJPEGMXFDescriptorHelper helper;
    // No row has 24 Hz, so the search runs off the end of the table and the check on its index
    // fails. This happens as soon as the rate is set, before there is any descriptor.
    EXPECT_TRUE(NamesExpression(failure_of([&] { helper.SetSampleRate(FRAME_RATE_24); }),
                                "i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE)"));
  }
  {
    // the 25 Hz 2:1 coding label in a 29.97 Hz descriptor
    kiv_test::HeaderMetadataFixture header_metadata(true);
    auto *descriptor = new klvobj::CDCIEssenceDescriptor(header_metadata.get());
    descriptor->setEssenceContainer(Label(MJPEG_CONTAINER));
    descriptor->setPictureEssenceCoding(Label("06.0e.2b.34.04.01.01.01.0e.04.02.01.02.01.01.08"));
    // The container and the coding label are both known, but KnownRows has this coding label at 25
    // Hz. The mismatch makes IsSupported() throw; it does not merely report the essence as
    // unsupported.
    descriptor->setSampleRate(FRAME_RATE_2997);
    EXPECT_TRUE(NamesExpression(failure_of([&] { MJPEGMXFDescriptorHelper::IsSupported(descriptor, g_Null_UL); }),
                                "SUPPORTED_ESSENCE[i].sample_rate == sample_rate"));
  }
  {
    kiv_test::HeaderMetadataFixture header_metadata;
    MJPEGMXFDescriptorHelper helper;
    EXPECT_TRUE(
        NamesExpression(failure_of([&] {
                          // The third value is now true. The type and the rate are a valid row, so
                          // the wrapping alone causes the refusal.
                          kiv_test::create_cdci(&helper, &header_metadata, {MJPEG_2_1, FRAME_RATE_25, true, 0x01});
                        }),
                        "!mFrameWrapped"));
  }
}

}  // namespace
