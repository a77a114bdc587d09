// The DV helper: the items written for known rows, every row recognised again after a trip
// through bytes, Avid recognition by the generic Avid label, and the refusals.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/DVMXFDescriptorHelper.h"
#include "test/support/mxf_helper/codec_helper_test_support.h"

using namespace kiv;
using kiv_test::CodecSetup;
using kiv_test::failure_of;
using kiv_test::Label;
using kiv_test::LabelText;
using kiv_test::NamesExpression;

namespace {

// The 625-line and 525-line DV_50 codings differ in the fifteenth byte, 04 against 03.
const char DV50_625_CODING[] = "06.0e.2b.34.04.01.01.01.04.01.02.02.02.02.04.00";
const char DV50_525_CODING[] = "06.0e.2b.34.04.01.01.01.04.01.02.02.02.02.03.00";

TEST(DVMXFDescriptorHelperTest, KnownRows) {
  struct {
    CodecSetup setup;
    const char *container;
    // A DIF sequence is 150 blocks of 80 bytes, or 12000 bytes, and the sizes are multiples of it:
    // 12 sequences make the 144000 bytes of a 25 Mbit/s frame at 25 fps, and 10 make the 120000
    // bytes at 30000/1001.
    uint32_t sample_size;
    // 0 stands for a row without an Avid id, as for DV_100_1080i. The value is compared for the
    // Avid flavour alone.
    int32_t resolution_id;
    // The height is that of one field when frame_layout is 1, so 288 means a 576-line frame; the
    // 720p row has layout 0 and its full 720 lines. The width of DV_100_1080i depends on the
    // setup: 1280 in the Avid row at 30000/1001 and 1920 in the other one at 25.
    uint32_t stored_width, stored_height;
    uint32_t horiz_subsampling, vert_subsampling;
    uint8_t frame_layout, signal_standard, color_siting;
    // The first line of each field. The progressive row has no second field and gives 0 there.
    int32_t line_map[2];
    // The AUID form swaps the two halves of the label: 06.0e.2b.34.04.01.01.01 followed by
    // 04.01.01.01.02.01.00.00 is written with the second eight bytes first.
    const char *coding_equations;
  } cases[] = {
      {{DV_100_720p, FRAME_RATE_23976, true, 0x01},
       "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.02.62.01",
       240000,
       0,
       1280,
       720,
       2,
       1,
       0,
       5,
       4,
       {26, 0},
       "06.0e.2b.34.04.01.01.01.04.01.01.01.02.02.00.00"},
      // the Avid flavour: the clip-wrapped row, its resolution id, coding equations in AUID form;
      // line-alternating siting (5) is beyond the 377-2004 flavour's values
      {{IEC_DV_25, FRAME_RATE_25, false, 0x05},
       "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.02.02.02",
       144000,
       141,
       720,
       288,
       2,
       2,
       1,
       1,
       0xff,
       {23, 335},
       "04.01.01.01.02.01.00.00.06.0e.2b.34.04.01.01.01"},
      {{DV_100_1080i, FRAME_RATE_2997, false, 0x05},
       "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.02.60.02",
       480000,
       0,
       1280,
       540,
       2,
       1,
       1,
       4,
       4,
       {21, 584},
       "04.01.01.01.02.02.00.00.06.0e.2b.34.04.01.01.01"},
      {{DV_100_1080i, FRAME_RATE_25, true, 0x02},
       "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.02.61.01",
       576000,
       0,
       1920,
       540,
       2,
       1,
       1,
       4,
       4,
       {21, 584},
       "06.0e.2b.34.04.01.01.01.04.01.01.01.02.02.00.00"},
      {{DV_Based_DV_25, FRAME_RATE_2997, false, 0x01},
       "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.02.40.02",
       120000,
       140,
       720,
       240,
       4,
       1,
       1,
       1,
       4,
       {23, 285},
       "06.0e.2b.34.04.01.01.01.04.01.01.01.02.01.00.00"},
  };
  for (const auto &c : cases) {
    std::string name = kiv_test::Name(c.setup);
    kiv_test::HeaderMetadataFixture header_metadata(c.setup.flavour & 0x04);
    DVMXFDescriptorHelper helper;
    klvobj::CDCIEssenceDescriptor *cdci = kiv_test::create_cdci(&helper, &header_metadata, c.setup);
    ASSERT_TRUE(cdci) << name;
    // The helper names the row's specific label in both flavours. The label stored in the
    // descriptor is compared separately below, because the Avid flavour replaces it.
    EXPECT_EQ(LabelText(helper.ChooseEssenceContainerUL()), c.container) << name;
    EXPECT_EQ(helper.GetSampleSize(), c.sample_size) << name;
    EXPECT_EQ(cdci->getStoredWidth(), c.stored_width) << name;
    EXPECT_EQ(cdci->getDisplayWidth(), c.stored_width) << name;
    EXPECT_EQ(cdci->getSampledWidth(), c.stored_width) << name;
    EXPECT_EQ(cdci->getStoredHeight(), c.stored_height) << name;
    EXPECT_EQ(cdci->getDisplayHeight(), c.stored_height) << name;
    EXPECT_EQ(cdci->getHorizontalSubsampling(), c.horiz_subsampling) << name;
    EXPECT_EQ(cdci->getVerticalSubsampling(), c.vert_subsampling) << name;
    EXPECT_EQ(cdci->getFrameLayout(), c.frame_layout) << name;
    EXPECT_EQ(cdci->getSignalStandard(), c.signal_standard) << name;
    EXPECT_EQ(cdci->getColorSiting(), c.color_siting) << name;
    EXPECT_EQ(cdci->getVideoLineMapStruct().first, c.line_map[0]) << name;
    EXPECT_EQ(cdci->getVideoLineMapStruct().second, c.line_map[1]) << name;
    EXPECT_EQ(LabelText(cdci->getCodingEquations()), c.coding_equations) << name;
    // No depth is set by these cases, so 8 is the default, and the reference levels 16 and 235
    // belong to it.
    EXPECT_EQ(cdci->getComponentDepth(), 8u) << name;
    EXPECT_EQ(cdci->getBlackRefLevel(), 16u) << name;
    EXPECT_EQ(cdci->getWhiteReflevel(), 235u) << name;
    EXPECT_EQ(cdci->getColorRange(), 225u) << name;
    EXPECT_EQ(cdci->getImageAlignmentOffset(), 1u) << name;
    if (c.setup.flavour & 0x04) {
      EXPECT_TRUE(cdci->getEssenceContainer() == g_AvidAAFKLVEssenceContainer_esscont_label) << name;
      // The id is asked for only after HaveAvidResolutionID, and a row without one counts as 0 to
      // match the table.
      EXPECT_EQ(helper.HaveAvidResolutionID() ? helper.GetAvidResolutionID() : 0, c.resolution_id) << name;
      EXPECT_EQ(helper.GetAvidFrameSampleSize(), (int32_t)c.sample_size) << name;
      // The Avid flavour writes these offsets even though they are zero. In the other flavours the
      // display X offset must be absent, not merely zero, hence the have check below.
      EXPECT_EQ(cdci->getDisplayXOffset(), 0) << name;
      EXPECT_EQ(cdci->getSampledYOffset(), 0) << name;
    } else {
      EXPECT_EQ(LabelText(cdci->getEssenceContainer()), c.container) << name;
      EXPECT_FALSE(cdci->haveDisplayXOffset()) << name;
    }
  }
}

TEST(DVMXFDescriptorHelperTest, EveryRowRecognisedAfterWriting) {
  const mxfRational rates[] = {FRAME_RATE_25, FRAME_RATE_2997, FRAME_RATE_50, FRAME_RATE_5994, FRAME_RATE_23976};
  // Counts the combinations that could be written. Unsupported ones are skipped without failing,
  // so the total at the end is what notices a row lost from the table or a loop that skipped
  // everything.
  int rows = 0;
  // Walks the enum by value, so the DV types must stay together between these two. A type inserted
  // between them would join the loop and could change the count.
  for (int type = IEC_DV_25; type <= DV_100_720p; type++) {
    for (mxfRational rate : rates) {
      for (bool frame_wrapped : {true, false}) {
        CodecSetup setup = {(EssenceType)type, rate, frame_wrapped, 0x02};
        kiv_test::HeaderMetadataFixture header_metadata;
        DVMXFDescriptorHelper helper;
        // create_cdci throws when the type, rate and wrapping have no row, and the text of that
        // failure decides whether the combination is skipped.
        std::string failure = failure_of([&] { kiv_test::create_cdci(&helper, &header_metadata, setup); });
        if (failure != "(no exception)") {
          // Skipping is allowed for a failed table search alone; another kind of exception fails
          // the test here instead of passing for an unsupported row.
          EXPECT_TRUE(NamesExpression(failure, "i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE)")) << failure;
          continue;
        }
        rows++;
        // The reader is built from the descriptor after the byte trip and not from the helper, so
        // what it knows must have been written into the items.
        std::unique_ptr<MXFDescriptorHelper> reader = kiv_test::read_back(&header_metadata, helper.GetFileDescriptor());
        ASSERT_TRUE(dynamic_cast<DVMXFDescriptorHelper *>(reader.get())) << kiv_test::Name(setup);
        EXPECT_EQ(reader->GetEssenceType(), setup.essence_type) << kiv_test::Name(setup);
        EXPECT_EQ(reader->IsFrameWrapped(), frame_wrapped) << kiv_test::Name(setup);
        // Labels alone do not settle this for 720p, so the stored sample rate has to survive the
        // trip and take part in the match.
        EXPECT_EQ(reader->GetSampleRate(), rate) << kiv_test::Name(setup);
        EXPECT_EQ(reader->GetSampleSize(), helper.GetSampleSize()) << kiv_test::Name(setup);
      }
    }
  }
  // the 720p rows that share their labels are told apart by rate
  EXPECT_EQ(rows, 26);
}

TEST(DVMXFDescriptorHelperTest, AvidRecognition) {
  struct {
    const char *coding;
    mxfRational rate;
    EssenceType expected;
    // Left empty for the Unknown case, where the loop moves on before comparing it.
    mxfRational expected_rate;
  } cases[] = {
      {DV50_625_CODING, FRAME_RATE_25, DV_50, FRAME_RATE_25},
      // 29.97 written as 2997/1000 is normalised
      {DV50_525_CODING, {2997, 1000}, DV_50, FRAME_RATE_2997},
      {DV50_625_CODING, {2997, 1000}, Unknown, {}},
  };
  for (const auto &c : cases) {
    kiv_test::HeaderMetadataFixture header_metadata(true);
    auto *descriptor = new klvobj::CDCIEssenceDescriptor(header_metadata.get());
    // The generic label says nothing about the kind of DV, so the coding label and the rate must
    // settle it together. The last case shows this: the 625-line coding with the rate accepted for
    // the 525-line one gives Unknown.
    descriptor->setEssenceContainer(g_AvidAAFKLVEssenceContainer_esscont_label);
    descriptor->setPictureEssenceCoding(Label(c.coding));
    descriptor->setSampleRate(c.rate);
    EXPECT_EQ(DVMXFDescriptorHelper::IsSupported(descriptor, g_Null_UL), c.expected) << c.coding;
    if (c.expected == Unknown) continue;
    std::unique_ptr<MXFDescriptorHelper> reader(MXFDescriptorHelper::Create(descriptor, 0x0101, g_Null_UL));
    auto *dv = dynamic_cast<DVMXFDescriptorHelper *>(reader.get());
    ASSERT_TRUE(dv);
    EXPECT_EQ(dv->GetEssenceType(), c.expected);
    // With the generic Avid label the wrapping cannot be read from the container, and the helper
    // settles on clip wrapping.
    EXPECT_FALSE(dv->IsFrameWrapped());
    EXPECT_EQ(dv->GetSampleRate(), c.expected_rate);
    // the Avid id of the row is written again
    kiv_test::HeaderMetadataFixture writer_metadata(true);
    DVMXFDescriptorHelper writer;
    // The type and rate go from the reader straight into a new Avid helper, so a rate left as it
    // was read would find no row. Both DV_50 cases end at the same id, 142.
    kiv_test::create_cdci(&writer, &writer_metadata, {dv->GetEssenceType(), dv->GetSampleRate(), false, 0x05});
    EXPECT_EQ(writer.GetAvidResolutionID(), 142);
  }
}

TEST(DVMXFDescriptorHelperTest, Refusals) {
  DVMXFDescriptorHelper helper;
  helper.SetEssenceType(IEC_DV_25);
  // IEC_DV_25 has no row at 50 fps, and the setter reports this at once instead of leaving it to
  // CreateFileDescriptor.
  EXPECT_TRUE(NamesExpression(failure_of([&] { helper.SetSampleRate(FRAME_RATE_50); }),
                              "i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE)"));
  // A depth other than 8 is refused for this type. The text is searched for a part of the failed
  // condition, not compared as a whole.
  std::string failure = failure_of([&] { helper.SetComponentDepth(10); });
  EXPECT_NE(failure.find("depth == 8"), std::string::npos) << failure;
  // The helper is used again after the refusals, so a valid rate is put in place before the type
  // changes. These two calls are not wrapped in failure_of, and an exception from them would fail
  // the test.
  helper.SetSampleRate(FRAME_RATE_25);
  helper.SetEssenceType(DV_100_720p);
  // The same call that failed for IEC_DV_25 passes now, so the depth rule depends on the type set
  // at that moment. SetEssenceType has to come before SetComponentDepth.
  EXPECT_EQ(failure_of([&] { helper.SetComponentDepth(10); }), "(no exception)");

  kiv_test::HeaderMetadataFixture header_metadata;
  helper.CreateFileDescriptor(header_metadata.get());
  auto *cdci = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(helper.GetFileDescriptor());
  EXPECT_EQ(cdci->getComponentDepth(), 10u);
  // The existing descriptor already reflects the wrapping, so the setter refuses a change from
  // here on.
  EXPECT_TRUE(NamesExpression(failure_of([&] { helper.SetFrameWrapped(false); }), "!mFileDescriptor"));
}

}  // namespace
