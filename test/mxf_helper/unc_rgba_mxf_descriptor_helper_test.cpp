// The Avid alpha helper: frame sizes, padding after the image and the items written for known
// rows, every support table row recognised again after a trip through bytes, and the failures.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "src/common/RateAndPosition.h"
#include "mxf/mxf_avid_data_model.h"
#include "src/mxf_helper/UncRGBAMXFDescriptorHelper.h"
#include "test/support/mxf_helper/descriptor_test_support.h"

using namespace kiv;
using kiv_test::failure_of;
using kiv_test::Label;
using kiv_test::LabelText;
using kiv_test::NamesExpression;

namespace {

// One label serves all the alpha rows checked here, so it cannot tell them apart; rate and picture
// size have to do that.
const char ALPHA_LABEL[] = "06.0e.2b.34.04.01.01.01.0e.04.03.01.02.08.01.00";

// Alpha takes one byte per pixel of the stored rectangle: 720 x 592 = 426240. With the Avid
// flavour the frame is then filled up to a multiple of 8192 bytes: 426240 + 7936 = 434176, which
// is 53 blocks.
TEST(UncRGBAMXFDescriptorHelperTest, KnownRows) {
  const struct {
    EssenceType essence_type;
    mxfRational rate;
    int flavour;
    uint32_t stored_height;
    uint32_t display_height;
    int32_t display_y_offset;
    int32_t line_map[2];
    uint32_t frame_size;
    uint32_t end_offset;
  } cases[] = {
      {Avid_Unc_Alpha_SD, FRAME_RATE_25, 0x05, 592, 576, 16, {15, 328}, 426240, 7936},
      {Avid_Unc_Alpha_SD, FRAME_RATE_2997, 0x05, 496, 486, 10, {16, 278}, 357120, 3328},
      {Avid_Unc_Alpha_HD_1080i, FRAME_RATE_25, 0x05, 1080, 1080, 0, {21, 584}, 2073600, 7168},
      // without the Avid flavour: no alignment, no padding
      {Avid_Unc_Alpha_SD, FRAME_RATE_25, 0x01, 576, 576, 0, {23, 336}, 414720, 0},
      {Avid_Unc_Alpha_HD_720p, {60, 1}, 0x02, 720, 720, 0, {26, 0}, 921600, 0},
  };
  for (const auto &c : cases) {
    std::string name = essence_type_to_enum_string(c.essence_type);
    // Bit 0x04 of the flavour is the Avid one and has to be given to the fixture as well as to the
    // helper.
    kiv_test::HeaderMetadataFixture header_metadata(c.flavour & 0x04);
    UncRGBAMXFDescriptorHelper helper;
    helper.SetFlavour(c.flavour);
    helper.SetEssenceType(c.essence_type);
    helper.SetSampleRate(c.rate);
    auto *rgba = dynamic_cast<klvobj::RGBAEssenceDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
    ASSERT_TRUE(rgba) << name;

    EXPECT_EQ(rgba->getStoredHeight(), c.stored_height) << name;
    EXPECT_EQ(rgba->getDisplayHeight(), c.display_height) << name;
    // The item may be absent when the offset is 0, so absence is compared as 0.
    EXPECT_EQ(rgba->haveDisplayYOffset() ? rgba->getDisplayYOffset() : 0, c.display_y_offset) << name;
    EXPECT_EQ(rgba->getVideoLineMapStruct().first, c.line_map[0]) << name;
    EXPECT_EQ(rgba->getVideoLineMapStruct().second, c.line_map[1]) << name;
    EXPECT_EQ(helper.GetSampleSize(), c.frame_size) << name;
    EXPECT_EQ(helper.GetImageEndOffset(), c.end_offset) << name;
    // The padding follows the image here, unlike in the CDCI helper, where it comes first. Code
    // that locates the picture in an edit unit must keep the two apart.
    EXPECT_EQ(helper.GetImageStartOffset(), 0u) << name;
    EXPECT_EQ(helper.GetEditUnitSize(), c.frame_size + c.end_offset) << name;
    EXPECT_EQ(LabelText(helper.ChooseEssenceContainerUL()), ALPHA_LABEL) << name;
    mxfRGBALayout layout = rgba->getPixelLayout();
    // The layout is a single 8-bit alpha component; a code of 0 in the next place ends the list.
    EXPECT_EQ(layout.components[0].code, 'A');
    EXPECT_EQ(layout.components[0].depth, 8);
    EXPECT_EQ(layout.components[1].code, 0);
    // Neither offset is written to the descriptor, not even for the padded rows. The padding is
    // known only through the helper's getters.
    EXPECT_FALSE(rgba->haveImageStartOffset()) << name;
    EXPECT_FALSE(rgba->haveImageEndOffset()) << name;
    if (c.flavour & 0x04) {
      EXPECT_EQ(rgba->getImageAlignmentOffset(), 8192u) << name;
      // The Avid sample size includes the padding, so it equals the edit unit size.
      EXPECT_EQ(helper.GetAvidFrameSampleSize(), (int32_t)(c.frame_size + c.end_offset)) << name;
      EXPECT_FALSE(helper.HaveAvidResolutionID()) << name;
    } else {
      EXPECT_FALSE(rgba->haveImageAlignmentOffset()) << name;
      EXPECT_EQ(helper.GetImageAlignmentOffset(), 1u);
    }
  }
}

// Tries each alpha type with each rate and lets the row search reject what does not exist. The
// rest goes through bytes and must come back as the same type and rate. The loop relies on the
// enum order from Avid_Unc_Alpha_SD to Avid_Unc_Alpha_HD_720p.
TEST(UncRGBAMXFDescriptorHelperTest, EveryRowRecognisedAfterWriting) {
  const mxfRational rates[] = {FRAME_RATE_25, FRAME_RATE_2997, FRAME_RATE_30, {50, 1}, FRAME_RATE_5994, {60, 1}};
  int rows = 0;
  for (int type = Avid_Unc_Alpha_SD; type <= Avid_Unc_Alpha_HD_720p; type++) {
    EssenceType essence_type = (EssenceType)type;
    for (mxfRational rate : rates) {
      std::string name = std::string(essence_type_to_enum_string(essence_type)) + " " + std::to_string(rate.numerator);
      kiv_test::HeaderMetadataFixture header_metadata;
      UncRGBAMXFDescriptorHelper helper;
      helper.SetEssenceType(essence_type);
      helper.SetSampleRate(rate);
      std::string failure = failure_of([&] { helper.CreateFileDescriptor(header_metadata.get()); });
      // A rejected combination may fail only in the row search; a failure from any other place is
      // an error in the test's eyes.
      if (failure != "(no exception)") {
        EXPECT_TRUE(NamesExpression(failure, "UpdateEssenceIndex()")) << name << ": " << failure;
        continue;
      }
      rows++;
      klvobj::FileDescriptor *read = header_metadata.RoundTrip(helper.GetFileDescriptor());
      ASSERT_TRUE(read) << name;
      std::unique_ptr<MXFDescriptorHelper> created(MXFDescriptorHelper::Create(read, 0x0103, g_Null_UL));
      auto *reader = dynamic_cast<UncRGBAMXFDescriptorHelper *>(created.get());
      ASSERT_TRUE(reader) << name;
      EXPECT_EQ(reader->GetEssenceType(), essence_type) << name;
      // The container label does not name a rate, so the rate has to survive the trip in its own
      // item.
      EXPECT_TRUE(reader->GetSampleRate() == rate) << name;
      EXPECT_FALSE(reader->IsFrameWrapped()) << name;
      EXPECT_EQ(reader->GetSampleSize(), helper.GetSampleSize()) << name;
    }
  }
  // Rejected combinations are skipped without an error, so this total is what notices a row that
  // has gone missing.
  EXPECT_EQ(rows, 17);
}

// Starts from a descriptor that fits the 1080i row at 25 and changes one property at a time.
// Changed values are put back before the next one is tried, so each rejection has a single cause.
TEST(UncRGBAMXFDescriptorHelperTest, Recognition) {
  kiv_test::HeaderMetadataFixture header_metadata;
  auto *descriptor = new klvobj::RGBAEssenceDescriptor(header_metadata.get());
  descriptor->setSampleRate(FRAME_RATE_25);
  descriptor->setEssenceContainer(g_AvidAAFKLVEssenceContainer_esscont_label);
  descriptor->setStoredWidth(1920);
  descriptor->setStoredHeight(1234);  // the height plays no part
  descriptor->setFrameLayout(3);
  // Zeroing the whole layout first leaves code 0 after the alpha component, which ends the list.
  mxfRGBALayout layout = {};
  layout.components[0] = {'A', 8};
  descriptor->setPixelLayout(layout);
  // The descriptor has only the generic Avid label, so the track's label identifies the container.
  // The next check shows that without it nothing is recognised.
  EXPECT_EQ(UncRGBAMXFDescriptorHelper::IsSupported(descriptor, Label(ALPHA_LABEL)), Avid_Unc_Alpha_HD_1080i);
  EXPECT_EQ(UncRGBAMXFDescriptorHelper::IsSupported(descriptor, g_Null_UL), Unknown);
  descriptor->setEssenceContainer(Label(ALPHA_LABEL));
  EXPECT_EQ(UncRGBAMXFDescriptorHelper::IsSupported(descriptor, g_Null_UL), Avid_Unc_Alpha_HD_1080i);
  // no FrameLayout item matches no row
  descriptor->removeItem(&MXF_ITEM_K(GenericPictureEssenceDescriptor, FrameLayout));
  EXPECT_EQ(UncRGBAMXFDescriptorHelper::IsSupported(descriptor, g_Null_UL), Unknown);
  // Puts the layout back, or the following checks would be rejected for the missing item instead
  // of for what they change.
  descriptor->setFrameLayout(3);
  // the rate must be the row's exactly, after normalising
  descriptor->setSampleRate({50, 2});
  // 50/2 reduces to 25/1, the rate of the row.
  EXPECT_EQ(UncRGBAMXFDescriptorHelper::IsSupported(descriptor, g_Null_UL), Avid_Unc_Alpha_HD_1080i);
  descriptor->setSampleRate({24, 1});
  EXPECT_EQ(UncRGBAMXFDescriptorHelper::IsSupported(descriptor, g_Null_UL), Unknown);
  descriptor->setSampleRate(FRAME_RATE_25);
  // The depth of the alpha component must match too: 16 bits are rejected although the code is
  // still 'A'.
  layout.components[0] = {'A', 16};
  descriptor->setPixelLayout(layout);
  EXPECT_EQ(UncRGBAMXFDescriptorHelper::IsSupported(descriptor, g_Null_UL), Unknown);
  layout.components[0] = {'A', 8};
  // A second component after a correct alpha one is also rejected, so the whole layout is compared
  // and not just its start.
  layout.components[1] = {'R', 8};
  descriptor->setPixelLayout(layout);
  EXPECT_EQ(UncRGBAMXFDescriptorHelper::IsSupported(descriptor, g_Null_UL), Unknown);
}

// The row search must fail both when writing a rate without a row and when reading a descriptor
// that is no alpha picture.
TEST(UncRGBAMXFDescriptorHelperTest, Failures) {
  kiv_test::HeaderMetadataFixture header_metadata;
  UncRGBAMXFDescriptorHelper helper;
  helper.SetEssenceType(Avid_Unc_Alpha_HD_720p);
  helper.SetSampleRate(FRAME_RATE_23976);
  EXPECT_TRUE(
      NamesExpression(failure_of([&] { helper.CreateFileDescriptor(header_metadata.get()); }), "UpdateEssenceIndex()"));

  // A CDCI descriptor with nothing but a rate matches no alpha row, so Initialize fails on the
  // missing row.
  auto *cdci = new klvobj::CDCIEssenceDescriptor(header_metadata.get());
  cdci->setSampleRate(FRAME_RATE_25);
  UncRGBAMXFDescriptorHelper reader;
  EXPECT_TRUE(NamesExpression(failure_of([&] { reader.Initialize(cdci, 0x0103, g_Null_UL); }),
                              "mEssenceIndex != (size_t)(-1)"));
}

}  // namespace
