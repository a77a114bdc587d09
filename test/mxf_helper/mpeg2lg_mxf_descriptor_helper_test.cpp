// The MPEG-2 long GOP helper: the MPEG video descriptor of a known row, the RDD 9 and Avid
// forms, every row read back, the row search when reading, and the refusals.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/MPEG2LGMXFDescriptorHelper.h"
#include "test/support/mxf_helper/codec_helper_test_support.h"

using namespace kiv;
using kiv_test::CodecSetup;
using kiv_test::failure_of;
using kiv_test::Label;
using kiv_test::LabelText;
using kiv_test::NamesExpression;

namespace {

// Nothing in this test names a size, a label or a level itself. Each expected value follows from
// the setup: essence type, rate, frame wrapping and flavour 0x01.
TEST(MPEG2LGMXFDescriptorHelperTest, OP1A422PHL1080i) {
  kiv_test::HeaderMetadataFixture header_metadata;
  MPEG2LGMXFDescriptorHelper helper;
  kiv_test::create_cdci(&helper, &header_metadata, {MPEG_2_Long_GOP_422P_HL_1080i, FRAME_RATE_25, true, 0x01});
  auto *mpeg = dynamic_cast<klvobj::MPEGVideoDescriptor *>(helper.GetFileDescriptor());
  ASSERT_TRUE(mpeg);
  EXPECT_EQ(LabelText(mpeg->getPictureEssenceCoding()), "06.0e.2b.34.04.01.01.03.04.01.02.02.01.04.03.00");
  EXPECT_EQ(LabelText(mpeg->getEssenceContainer()), "06.0e.2b.34.04.01.01.02.0d.01.03.01.02.04.60.01");
  EXPECT_EQ(mpeg->getStoredWidth(), 1920u);
  // The heights are those of one field, because FrameLayout is 1. The 1080 lines split into 540
  // per field, and MPEG-2 codes rows of 16 lines, so the stored field is padded to 34 * 16 = 544
  // while the sampled and displayed heights stay at 540.
  EXPECT_EQ(mpeg->getStoredHeight(), 544u);
  EXPECT_EQ(mpeg->getSampledWidth(), 1920u);
  EXPECT_EQ(mpeg->getSampledHeight(), 540u);
  EXPECT_EQ(mpeg->getDisplayHeight(), 540u);
  // First picture line of each field, counted in the full 1125-line frame: 584 - 21 = 563 lines
  // apart.
  EXPECT_EQ(mpeg->getVideoLineMapStruct().first, 21);
  EXPECT_EQ(mpeg->getVideoLineMapStruct().second, 584);
  EXPECT_EQ(mpeg->getSignalStandard(), 4);
  EXPECT_EQ(mpeg->getFrameLayout(), 1);
  EXPECT_EQ(mpeg->getProfileAndLevel(), 0x82);
  EXPECT_EQ(mpeg->getCodedContentType(), 2);
  EXPECT_TRUE(mpeg->getSingleSequence());
  EXPECT_EQ(mpeg->getMaxBPictureCount(), 2);
  // Presence is tested here instead of a value: flavour 0x01 leaves both items out, while flavour
  // 0x08 in the next test writes them.
  EXPECT_FALSE(mpeg->haveMaxGOP());
  EXPECT_FALSE(mpeg->haveLowDelay());
  EXPECT_EQ(mpeg->getColorSiting(), 0);
  EXPECT_EQ(mpeg->getVerticalSubsampling(), 1u);
  EXPECT_EQ(LabelText(mpeg->getCaptureGamma()), "06.0e.2b.34.04.01.01.01.04.01.01.01.01.02.00.00");
  EXPECT_EQ(LabelText(mpeg->getCodingEquations()), "06.0e.2b.34.04.01.01.01.04.01.01.01.02.02.00.00");
  // Long GOP pictures vary in coded size, so there is no constant sample size to report and the
  // helper gives 0.
  EXPECT_EQ(helper.GetSampleSize(), 0u);
  EXPECT_EQ(helper.GetFrameLayout(), 1);
}

// The three rows with flavour 0x08 expect the GOP items, the row with 0x02 expects none. The Avid
// form follows after the loop because it yields another descriptor class.
TEST(MPEG2LGMXFDescriptorHelperTest, Flavours) {
  struct {
    CodecSetup setup;
    int max_gop;  // -1: no item
    uint8_t color_siting;
    // 1 for the 4:2:2 types (422P) and 2 for the 4:2:0 ones (MP); the colour siting changes along
    // with it, 0 against 6.
    uint32_t vert_subsampling;
    // Follows the profile and level in the type name: 0x85 for 422P at ML, 0x44 for MP at HL, 0x46
    // for MP at H14.
    uint8_t profile_and_level;
  } cases[] = {
      {{MPEG_2_Long_GOP_MP_HL_720p, FRAME_RATE_5994, true, 0x08}, 12, 6, 2, 0x44},
      {{MPEG_2_Long_GOP_MP_HL_1440_1080p, FRAME_RATE_24, true, 0x08}, 15, 6, 2, 0x44},
      {{MPEG_2_Long_GOP_422P_ML_576i, FRAME_RATE_25, false, 0x08}, 15, 0, 1, 0x85},
      {{MPEG_2_Long_GOP_MP_H14_1080i, FRAME_RATE_2997, true, 0x02}, -1, 6, 2, 0x46},
  };
  for (const auto &c : cases) {
    std::string name = kiv_test::Name(c.setup);
    kiv_test::HeaderMetadataFixture header_metadata;
    MPEG2LGMXFDescriptorHelper helper;
    kiv_test::create_cdci(&helper, &header_metadata, c.setup);
    auto *mpeg = dynamic_cast<klvobj::MPEGVideoDescriptor *>(helper.GetFileDescriptor());
    ASSERT_TRUE(mpeg) << name;
    // A missing item is mapped to -1, so one comparison covers both presence and value.
    EXPECT_EQ(mpeg->haveMaxGOP() ? mpeg->getMaxGOP() : -1, c.max_gop) << name;
    // LowDelay is expected exactly where MaxGOP is: a max_gop of 12 demands the item, -1 demands
    // its absence.
    EXPECT_EQ(mpeg->haveLowDelay(), c.max_gop >= 0) << name;
    if (c.max_gop >= 0) {
      EXPECT_FALSE(mpeg->getLowDelay()) << name;
      EXPECT_EQ(mpeg->getImageAlignmentOffset(), 0u) << name;
      // Expected for the progressive rows too, so this item does not depend on the scan type.
      EXPECT_EQ(mpeg->getFieldDominance(), 1) << name;
    }
    EXPECT_EQ(mpeg->getColorSiting(), c.color_siting) << name;
    EXPECT_EQ(mpeg->getVerticalSubsampling(), c.vert_subsampling) << name;
    EXPECT_EQ(mpeg->getProfileAndLevel(), c.profile_and_level) << name;
  }

  // Avid: a CDCI descriptor without MPEG items and with the Avid label
  kiv_test::HeaderMetadataFixture header_metadata(true);
  MPEG2LGMXFDescriptorHelper helper;
  // Frame wrapping has to be false here: with the 0x04 bit in the flavour, choosing the container
  // label asserts !mFrameWrapped, as the Refusals test shows.
  kiv_test::create_cdci(&helper, &header_metadata, {MPEG_2_Long_GOP_422P_HL_1080i, FRAME_RATE_25, false, 0x05});
  klvobj::FileDescriptor *descriptor = helper.GetFileDescriptor();
  // An MPEG video descriptor is itself a CDCI descriptor, so the cast to CDCI below would succeed
  // for both. This negative check is what tells the Avid form apart.
  EXPECT_FALSE(dynamic_cast<klvobj::MPEGVideoDescriptor *>(descriptor));
  auto *cdci = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(descriptor);
  ASSERT_TRUE(cdci);
  EXPECT_EQ(cdci->getImageAlignmentOffset(), 1u);
  EXPECT_FALSE(cdci->haveSignalStandard());
  EXPECT_EQ(cdci->getColorSiting(), 4);
  EXPECT_EQ(helper.GetAvidResolutionID(), 4074);
  EXPECT_EQ(LabelText(helper.ChooseEssenceContainerUL()), "06.0e.2b.34.04.01.01.01.0e.04.03.01.02.03.00.00");
}

// Tries each type with six rates and both wrappings, 12 setups per type. Setups without a table
// row must be refused by the row search; the others must come back from reading with the same
// type, wrapping and rate.
TEST(MPEG2LGMXFDescriptorHelperTest, EveryRowReadBack) {
  const mxfRational rates[] = {FRAME_RATE_23976, FRAME_RATE_24, FRAME_RATE_25,
                               FRAME_RATE_2997,  FRAME_RATE_50, FRAME_RATE_5994};
  int rows = 0;
  // Relies on the MPEG-2 long GOP types being consecutive in the enum, with these two as the first
  // and the last. A type placed outside that range would go untested.
  for (int type = MPEG_2_Long_GOP_422P_ML_576i; type <= MPEG_2_Long_GOP_MP_H14_1080p; type++) {
    for (mxfRational rate : rates) {
      for (bool frame_wrapped : {true, false}) {
        CodecSetup setup = {(EssenceType)type, rate, frame_wrapped, 0x02};
        kiv_test::HeaderMetadataFixture header_metadata;
        MPEG2LGMXFDescriptorHelper helper;
        std::string failure = failure_of([&] { kiv_test::create_cdci(&helper, &header_metadata, setup); });
        if (failure != "(no exception)") {
          // A refusal counts as normal just when it comes from the row search. Another failed
          // assertion or exception must not pass for an unsupported setup.
          EXPECT_TRUE(NamesExpression(failure, "i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE)")) << failure;
          continue;
        }
        // The bool adds 1 for the frame wrapped pass and 0 for the clip wrapped one, so each pair
        // of type and rate counts once.
        rows += frame_wrapped;
        std::unique_ptr<MXFDescriptorHelper> reader = kiv_test::read_back(&header_metadata, helper.GetFileDescriptor());
        auto *mpeg2 = dynamic_cast<MPEG2LGMXFDescriptorHelper *>(reader.get());
        ASSERT_TRUE(mpeg2) << kiv_test::Name(setup);
        EXPECT_EQ(mpeg2->GetEssenceType(), setup.essence_type) << kiv_test::Name(setup);
        EXPECT_EQ(mpeg2->IsFrameWrapped(), frame_wrapped) << kiv_test::Name(setup);
        EXPECT_EQ(mpeg2->GetSampleRate(), rate) << kiv_test::Name(setup);
      }
    }
  }
  // Without this count the loop would pass even if every setup were refused. A row added to or
  // removed from the table changes the number.
  EXPECT_EQ(rows, 38);
}

// One descriptor is completed item by item, and each check depends on the items set so far, so the
// order of the steps matters.
TEST(MPEG2LGMXFDescriptorHelperTest, RowSearchWhenReading) {
  kiv_test::HeaderMetadataFixture header_metadata;
  auto *descriptor = new klvobj::MPEGVideoDescriptor(header_metadata.get());
  // The last two bytes, 61.02, mark clip wrapping, which IsFrameWrapped reports as false below;
  // the frame wrapped label in the first test ends in 60.01.
  descriptor->setEssenceContainer(Label("06.0e.2b.34.04.01.01.01.0d.01.03.01.02.04.61.02"));
  descriptor->setPictureEssenceCoding(Label("06.0e.2b.34.04.01.01.05.04.01.02.02.01.03.03.00"));
  descriptor->setSampleRate(FRAME_RATE_25);
  // no StoredWidth: no row
  EXPECT_EQ(MPEG2LGMXFDescriptorHelper::IsSupported(descriptor, g_Null_UL), Unknown);
  // no FrameLayout: separate fields
  descriptor->setStoredWidth(1440);
  EXPECT_EQ(MPEG2LGMXFDescriptorHelper::IsSupported(descriptor, g_Null_UL), MPEG_2_Long_GOP_MP_HL_1440_1080i);
  // Layout 0 is a full frame, so the same width, rate and labels now lead to the progressive type
  // instead of 1080i.
  descriptor->setFrameLayout(0);
  // The position of the row in the table. Inserting a row before it shifts this number although
  // recognition still works.
  EXPECT_EQ(MPEG2LGMXFDescriptorHelper::GetEssenceIndex(descriptor, g_Null_UL), 24u);
  std::unique_ptr<MXFDescriptorHelper> reader(MXFDescriptorHelper::Create(descriptor, 0x0103, g_Null_UL));
  ASSERT_TRUE(dynamic_cast<MPEG2LGMXFDescriptorHelper *>(reader.get()));
  EXPECT_EQ(reader->GetEssenceType(), MPEG_2_Long_GOP_MP_HL_1440_1080p);
  EXPECT_FALSE(reader->IsFrameWrapped());
  // another container is not MPEG-2 long GOP
  descriptor->setEssenceContainer(Label("06.0e.2b.34.04.01.01.01.0d.01.03.01.02.10.60.01"));
  // The largest size_t stands for "no row". The label differs from the accepted one in byte 14, 10
  // instead of 04.
  EXPECT_EQ(MPEG2LGMXFDescriptorHelper::GetEssenceIndex(descriptor, g_Null_UL), (size_t)(-1));
}

TEST(MPEG2LGMXFDescriptorHelperTest, Refusals) {
  MPEG2LGMXFDescriptorHelper helper;
  helper.SetEssenceType(MPEG_2_Long_GOP_422P_HL_1080i);
  // The row search runs inside the setter, so a pair without a row, such as 1080i at 24, fails
  // here and not later when the descriptor is created.
  EXPECT_TRUE(NamesExpression(failure_of([&] { helper.SetSampleRate(FRAME_RATE_24); }),
                              "i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE)"));
  MPEG2LGMXFDescriptorHelper avid;
  // The order matters: SetFlavour with the Avid bit turns frame wrapping off, so it has to be
  // switched on again afterwards to reach the refusal.
  avid.SetFlavour(0x04);
  avid.SetFrameWrapped(true);
  EXPECT_TRUE(NamesExpression(failure_of([&] { avid.ChooseEssenceContainerUL(); }), "!mFrameWrapped"));
}

}  // namespace
