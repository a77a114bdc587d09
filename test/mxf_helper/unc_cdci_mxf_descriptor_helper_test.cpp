// The uncompressed CDCI helper: frame sizes, rectangles, Avid alignment and the items written
// for known rows, every support table row recognised again after a trip through bytes, and
// the failures.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "src/common/RateAndPosition.h"
#include "mxf/mxf_avid_data_model.h"
#include "src/mxf_helper/UncCDCIMXFDescriptorHelper.h"
#include "test/support/mxf_helper/descriptor_test_support.h"

using namespace kiv;
using kiv_test::failure_of;
using kiv_test::Label;
using kiv_test::LabelText;
using kiv_test::NamesExpression;

namespace {

// Stands in the label columns for an item that the descriptor must not have.
const char TEST_NONE[] = "-";

// One row of settings and the results expected from them. The first five fields go into the
// helper; the others are compared with the written descriptor and with the helper's own getters.
struct WriteCase {
  EssenceType essence_type;
  mxfRational rate;
  bool frame_wrapped;
  int flavour;
  uint32_t depth;  // 0: the helper's choice
  uint32_t stored_width, stored_height;
  uint32_t display_width, display_height;
  int32_t display_y_offset;
  uint32_t sampled_height;
  int32_t line_map[2];
  uint32_t frame_size;
  uint32_t start_offset;
  int32_t frame_sample_size;  // Avid; 0: no item
  int32_t resolution_id;      // Avid; 0: no item
  const char *container;      // the helper's choice of label
  const char *picture_coding;
  const char *coding_equations;
  uint8_t color_siting;
  int signal_standard;  // -1: no item
  bool field_dominance;
};

// Frame sizes follow from the stored rectangle, not the displayed one. An 8-bit row takes 2 bytes
// per pixel: 1280 x 720 x 2 = 1843200. The Avid_10b rows take 2.5: 720 x 592 x 2.5 = 1065600. The
// other 10-bit rows use 128 bytes for each 48 pixels: 1296 / 48 = 27 groups, 27 x 128 x 720 =
// 2488320.
TEST(UncCDCIMXFDescriptorHelperTest, KnownRows) {
  // clang-format off
  const WriteCase cases[] = {
      {Unc_HD_720p, FRAME_RATE_25, true, 0x01, 10, 1296, 720, 1280, 720, 0, 720, {26, 0}, 2488320, 0, 0, 0,
       "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.05.03.09", "06.0e.2b.34.04.01.01.0a.04.01.02.01.01.02.02.01",
       "06.0e.2b.34.04.01.01.01.04.01.01.01.02.02.00.00", 4, 5, false},
      {Unc_HD_720p, FRAME_RATE_25, true, 0x01, 8, 1280, 720, 1280, 720, 0, 720, {26, 0}, 1843200, 0, 0, 0,
       "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.05.03.09", "06.0e.2b.34.04.01.01.0a.04.01.02.01.01.02.01.01",
       "06.0e.2b.34.04.01.01.01.04.01.01.01.02.02.00.00", 4, 5, false},
      // Avid SD stores its 16 VBI lines above the picture and pads each frame to 8192 bytes
      {Unc_SD, FRAME_RATE_25, false, 0x05, 0, 720, 592, 720, 576, 16, 592, {15, 328}, 852480, 7680, 860160, 170,
       "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.05.01.06", TEST_NONE, TEST_NONE, 4, -1, false},
      {Avid_10b_Unc_SD, FRAME_RATE_25, false, 0x05, 0, 720, 592, 720, 576, 16, 592, {15, 328}, 1065600, 7552,
       1073152, 2022, "06.0e.2b.34.04.01.01.01.0e.04.03.01.02.07.01.0a",
       "06.0e.2b.34.04.01.01.01.0e.04.03.01.01.03.01.00", TEST_NONE, 4, -1, false},
      {Avid_10b_Unc_HD_720p, FRAME_RATE_50, false, 0x05, 0, 1280, 720, 1280, 720, 0, 720, {26, 0}, 2304000, 6144,
       2310144, 2004, "06.0e.2b.34.04.01.01.01.0e.04.03.01.02.07.02.03",
       "06.0e.2b.34.04.01.01.01.0e.04.03.01.01.03.02.00", "04.01.01.01.02.02.00.00.06.0e.2b.34.04.01.01.01", 4,
       -1, false},
      {Unc_HD_1080i, FRAME_RATE_2997, false, 0x02, 0, 1920, 1080, 1920, 1080, 0, 1080, {21, 584}, 4147200, 0, 0, 0,
       "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.05.02.3a", "06.0e.2b.34.04.01.01.0a.04.01.02.01.01.02.01.01",
       "06.0e.2b.34.04.01.01.01.04.01.01.01.02.02.00.00", 0, 4, true},
      {Unc_HD_1080i, FRAME_RATE_25, true, 0x01, 0, 1920, 1080, 1920, 1080, 0, 1080, {21, 584}, 4147200, 0, 0, 0,
       "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.05.02.29", "06.0e.2b.34.04.01.01.0a.04.01.02.01.01.02.01.01",
       "06.0e.2b.34.04.01.01.01.04.01.01.01.02.02.00.00", 4, 4, true},
      // any rate, and no coding equations
      {Unc_UHD_3840, FRAME_RATE_24, true, 0x02, 10, 3840, 2160, 3840, 2160, 0, 2160, {1, 0}, 22118400, 0, 0, 0,
       "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.05.7f.01", "06.0e.2b.34.04.01.01.0a.04.01.02.01.01.02.02.01", TEST_NONE,
       0, 0, false},
  };
  // clang-format on
  for (const WriteCase &c : cases) {
    std::string name = essence_type_to_enum_string(c.essence_type);
    // Bit 0x04 of the flavour selects the Avid form, both for the fixture and for the expectations
    // at the end of the loop.
    kiv_test::HeaderMetadataFixture header_metadata(c.flavour & 0x04);
    UncCDCIMXFDescriptorHelper helper;
    helper.SetFlavour(c.flavour);
    helper.SetEssenceType(c.essence_type);
    helper.SetSampleRate(c.rate);
    helper.SetFrameWrapped(c.frame_wrapped);
    // A depth of 0 leaves the setter uncalled, so the helper's own choice is tested as well.
    if (c.depth) helper.SetComponentDepth(c.depth);
    // All settings are made before this call, because it searches the support table for a row that
    // fits them and fails if there is none.
    auto *cdci = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
    ASSERT_TRUE(cdci) << name;

    EXPECT_EQ(cdci->getStoredWidth(), c.stored_width) << name;
    EXPECT_EQ(cdci->getStoredHeight(), c.stored_height) << name;
    EXPECT_EQ(cdci->getDisplayWidth(), c.display_width) << name;
    EXPECT_EQ(cdci->getDisplayHeight(), c.display_height) << name;
    // An absent offset counts as 0, so the same column serves descriptors with and without the
    // item.
    EXPECT_EQ(cdci->haveDisplayYOffset() ? cdci->getDisplayYOffset() : 0, c.display_y_offset) << name;
    EXPECT_EQ(cdci->getSampledHeight(), c.sampled_height) << name;
    EXPECT_EQ(cdci->getVideoLineMapStruct().first, c.line_map[0]) << name;
    EXPECT_EQ(cdci->getVideoLineMapStruct().second, c.line_map[1]) << name;
    EXPECT_EQ(helper.GetSampleSize(), c.frame_size) << name;
    EXPECT_EQ(helper.GetImageStartOffset(), c.start_offset) << name;
    // The padding counts towards the edit unit. For Avid SD it is 7680 + 852480 = 860160, which is
    // exactly 105 blocks of 8192 bytes.
    EXPECT_EQ(helper.GetEditUnitSize(), c.start_offset + c.frame_size) << name;
    // This is the specific label for the row. With the Avid flavour it differs from the one in the
    // descriptor, which is checked further down.
    EXPECT_EQ(LabelText(helper.ChooseEssenceContainerUL()), c.container) << name;
    EXPECT_EQ(cdci->havePictureEssenceCoding() ? LabelText(cdci->getPictureEssenceCoding()) : TEST_NONE,
              c.picture_coding)
        << name;
    EXPECT_EQ(cdci->haveCodingEquations() ? LabelText(cdci->getCodingEquations()) : TEST_NONE, c.coding_equations)
        << name;
    EXPECT_EQ(cdci->getColorSiting(), c.color_siting) << name;
    EXPECT_EQ(cdci->haveSignalStandard() ? cdci->getSignalStandard() : -1, c.signal_standard) << name;
    EXPECT_EQ(cdci->haveFieldDominance(), c.field_dominance) << name;
    EXPECT_EQ(cdci->getHorizontalSubsampling(), 2u);
    EXPECT_EQ(cdci->getVerticalSubsampling(), 1u);
    // The same black level on two scales: 16 at 8 bits is 64 at 10 bits.
    EXPECT_EQ(cdci->getBlackRefLevel(), cdci->getComponentDepth() == 8 ? 16u : 64u) << name;
    if (c.flavour & 0x04) {
      // The Avid descriptor itself carries only the generic label, so a reader needs the specific
      // one from elsewhere, as AvidDescriptorReadBack shows.
      EXPECT_TRUE(cdci->getEssenceContainer() == g_AvidAAFKLVEssenceContainer_esscont_label);
      EXPECT_EQ(cdci->getImageAlignmentOffset(), 8192u) << name;
      EXPECT_EQ(cdci->getImageStartOffset(), c.start_offset) << name;
      EXPECT_EQ(helper.GetAvidFrameSampleSize(), c.frame_sample_size) << name;
      EXPECT_EQ(helper.GetAvidResolutionID(), c.resolution_id) << name;
      // The Avid form writes these zero offsets out, whereas the other form leaves DisplayXOffset
      // absent.
      EXPECT_EQ(cdci->getDisplayXOffset(), 0) << name;
      EXPECT_EQ(cdci->getSampledYOffset(), 0) << name;
    } else {
      EXPECT_FALSE(cdci->haveImageAlignmentOffset()) << name;
      EXPECT_FALSE(cdci->haveDisplayXOffset()) << name;
      // An alignment of 1 means no padding, so the helper has a usable value even when the item is
      // not written.
      EXPECT_EQ(helper.GetImageAlignmentOffset(), 1u);
    }
  }
}

// Tries each essence type with each rate and both wrappings, and lets the helper decide which
// combinations exist. Those that do are written, read back and must be recognised as what they
// were. The loop counts through the enum values from Unc_SD to Avid_10b_Unc_HD_720p, so it depends
// on their order.
TEST(UncCDCIMXFDescriptorHelperTest, EveryRowRecognisedAfterWriting) {
  const mxfRational rates[] = {FRAME_RATE_25, FRAME_RATE_2997, FRAME_RATE_30, {50, 1}, FRAME_RATE_5994, {60, 1}};
  int rows = 0;
  for (int type = Unc_SD; type <= Avid_10b_Unc_HD_720p; type++) {
    EssenceType essence_type = (EssenceType)type;
    for (mxfRational rate : rates) {
      // any rate is one row: tried once
      if (essence_type == Unc_UHD_3840) rate = FRAME_RATE_24;
      for (bool frame_wrapped : {true, false}) {
        std::string name = std::string(essence_type_to_enum_string(essence_type)) + " " +
                           std::to_string(rate.numerator) + (frame_wrapped ? " frame" : " clip");
        kiv_test::HeaderMetadataFixture header_metadata;
        UncCDCIMXFDescriptorHelper helper;
        // Without bit 0x04 the descriptor holds the specific container label, which lets the
        // reading side below work with a null track label.
        helper.SetFlavour(0x02);
        helper.SetEssenceType(essence_type);
        helper.SetSampleRate(rate);
        helper.SetFrameWrapped(frame_wrapped);
        std::string failure = failure_of([&] { helper.CreateFileDescriptor(header_metadata.get()); });
        // failure_of gives this text when nothing was thrown. Any other text means that the
        // combination has no row, and the failure must then come from the row search and from
        // nowhere else.
        if (failure != "(no exception)") {
          EXPECT_TRUE(NamesExpression(failure, "UpdateEssenceIndex()")) << name << ": " << failure;
          continue;
        }
        rows++;
        klvobj::FileDescriptor *read = header_metadata.RoundTrip(helper.GetFileDescriptor());
        ASSERT_TRUE(read) << name;
        EXPECT_EQ(MXFDescriptorHelper::IsSupported(read, g_Null_UL), essence_type) << name;
        // Goes through the base class's factory, so this also checks that the factory picks this
        // helper and hands the descriptor to it.
        std::unique_ptr<MXFDescriptorHelper> created(MXFDescriptorHelper::Create(read, 0x0103, g_Null_UL));
        auto *reader = dynamic_cast<UncCDCIMXFDescriptorHelper *>(created.get());
        ASSERT_TRUE(reader) << name;
        EXPECT_EQ(reader->GetEssenceType(), essence_type) << name;
        EXPECT_EQ(reader->IsFrameWrapped(), frame_wrapped) << name;
        // Equal labels show that the reader found the same row, not just one of the same essence
        // type.
        EXPECT_TRUE(reader->ChooseEssenceContainerUL() == helper.ChooseEssenceContainerUL()) << name;
        EXPECT_EQ(reader->GetComponentDepth(), helper.GetComponentDepth()) << name;
        EXPECT_EQ(reader->GetSampleSize(), helper.GetSampleSize()) << name;
        EXPECT_EQ(reader->GetDisplayDimensions().height, helper.GetDisplayDimensions().height) << name;
      }
      // Leaves the loop over the rates after both wrappings were tried; further rates would only
      // count the same rows again.
      if (essence_type == Unc_UHD_3840) break;
    }
  }
  // A combination that fails the row search is skipped, so a row lost from the table would go
  // unnoticed without this total.
  EXPECT_EQ(rows, 46);
}

// An Avid descriptor does not say which container it has, so reading it needs the track's label as
// well. No rate is set on the writer; the geometry below equals that of the 25 fps Avid SD row in
// KnownRows.
TEST(UncCDCIMXFDescriptorHelperTest, AvidDescriptorReadBack) {
  kiv_test::HeaderMetadataFixture header_metadata(true);
  UncCDCIMXFDescriptorHelper writer;
  writer.SetFlavour(0x05);
  writer.SetEssenceType(Unc_SD);
  klvobj::FileDescriptor *descriptor = writer.CreateFileDescriptor(header_metadata.get());
  // the container is named by the track's label beside the generic Avid one
  EXPECT_EQ(MXFDescriptorHelper::IsSupported(descriptor, g_Null_UL), Picture);
  // Taken from the writer, because the descriptor holds just the generic label.
  mxfUL track_label = writer.ChooseEssenceContainerUL();
  std::unique_ptr<MXFDescriptorHelper> created(MXFDescriptorHelper::Create(descriptor, 0x0101, track_label));
  auto *reader = dynamic_cast<UncCDCIMXFDescriptorHelper *>(created.get());
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->GetEssenceType(), Unc_SD);
  EXPECT_FALSE(reader->IsFrameWrapped());
  // The writer's flavour was 0x05. The reader ends up without bit 0x04, yet the alignment and
  // padding checked next are still the Avid ones.
  EXPECT_EQ(reader->GetFlavour(), 0x01);
  // the geometry comes from the descriptor, not from a flavour
  EXPECT_EQ(reader->GetSampleSize(), 852480u);
  EXPECT_EQ(reader->GetImageAlignmentOffset(), 8192u);
  EXPECT_EQ(reader->GetImageStartOffset(), 7680u);
  // The padding and the image together: 7680 + 852480.
  EXPECT_EQ(reader->GetEditUnitSize(), 860160u);
  EXPECT_EQ(reader->GetDisplayDimensions().y_offset, 16);
  EXPECT_EQ(reader->GetVideoLineMap().first, 15);
  EXPECT_EQ(reader->GetVideoLineMap().second, 328);
}

// Makes an 8-bit 1280 x 720 descriptor with the generic Avid label, so the container has to come
// from the label given to IsSupported. No display size is set, and such a descriptor is still
// recognised.
klvobj::CDCIEssenceDescriptor *make_720p(klvobj::HeaderMetadata *header_metadata, mxfRational rate) {
  auto *descriptor = new klvobj::CDCIEssenceDescriptor(header_metadata);
  descriptor->setSampleRate(rate);
  descriptor->setEssenceContainer(g_AvidAAFKLVEssenceContainer_esscont_label);
  descriptor->setStoredWidth(1280);
  descriptor->setStoredHeight(720);
  descriptor->setFrameLayout(0);
  descriptor->setComponentDepth(8);
  return descriptor;
}

// Changes one property at a time around 720p descriptors to show which ones decide whether a row
// is found.
TEST(UncCDCIMXFDescriptorHelperTest, Recognition) {
  kiv_test::HeaderMetadataFixture header_metadata;
  const mxfUL clip_720p_60 = Label("06.0e.2b.34.04.01.01.01.0d.01.03.01.02.05.03.26");
  // Avid 720p 50 files name the 720p 60 clip-wrapped container beside the generic Avid label
  EXPECT_EQ(UncCDCIMXFDescriptorHelper::IsSupported(make_720p(header_metadata.get(), {50, 1}), clip_720p_60),
            Unc_HD_720p);
  // The leeway is for 50 only: at 25 the label for 60 does not fit and nothing is recognised.
  EXPECT_EQ(UncCDCIMXFDescriptorHelper::IsSupported(make_720p(header_metadata.get(), {25, 1}), clip_720p_60), Unknown);
  EXPECT_EQ(UncCDCIMXFDescriptorHelper::IsSupported(make_720p(header_metadata.get(), {60, 1}), clip_720p_60),
            Unc_HD_720p);
  // the generic Avid label alone names no container here
  EXPECT_EQ(UncCDCIMXFDescriptorHelper::IsSupported(make_720p(header_metadata.get(), {50, 1}), g_Null_UL), Unknown);

  // a rate in other terms, and a frame layout that does not fit the row
  klvobj::CDCIEssenceDescriptor *descriptor = make_720p(header_metadata.get(), {60000, 2002});
  // Replaces the generic label with a specific one, so the null track label in the next calls is
  // enough.
  descriptor->setEssenceContainer(Label("06.0e.2b.34.04.01.01.01.0d.01.03.01.02.05.03.12"));
  // 60000/2002 reduces to 30000/1001, so the rate must be normalised before it is compared with a
  // row.
  EXPECT_EQ(UncCDCIMXFDescriptorHelper::IsSupported(descriptor, g_Null_UL), Unc_HD_720p);
  // The 720p rows have frame layout 0; with another value the same label and rate no longer match.
  descriptor->setFrameLayout(3);
  EXPECT_EQ(UncCDCIMXFDescriptorHelper::IsSupported(descriptor, g_Null_UL), Unknown);
  // a zero width rejects the descriptor
  descriptor->setFrameLayout(0);
  // A width that is present but 0 is not the same as an absent one: this descriptor had no display
  // width until now and was recognised.
  descriptor->setDisplayWidth(0);
  EXPECT_EQ(UncCDCIMXFDescriptorHelper::IsSupported(descriptor, g_Null_UL), Unknown);
}

// Depth and stored sizes are left out on purpose. Label, rate, display size and frame layout are
// enough to find the row, so reading goes on with a warning for each missing item.
TEST(UncCDCIMXFDescriptorHelperTest, MissingItemsOnReading) {
  kiv_test::HeaderMetadataFixture header_metadata;
  auto *descriptor = new klvobj::CDCIEssenceDescriptor(header_metadata.get());
  descriptor->setSampleRate(FRAME_RATE_25);
  descriptor->setEssenceContainer(Label("06.0e.2b.34.04.01.01.01.0e.04.03.01.02.07.01.0a"));
  descriptor->setDisplayWidth(720);
  descriptor->setDisplayHeight(576);
  descriptor->setFrameLayout(3);
  UncCDCIMXFDescriptorHelper helper;
  // Capturing has to begin before Initialize. Both streams are taken and joined, so the test does
  // not depend on which one the log uses.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  helper.Initialize(descriptor, 0x0103, g_Null_UL);
  std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Uncompressed picture descriptor is missing ComponentDepth"), std::string::npos) << log;
  EXPECT_NE(log.find("Uncompressed picture descriptor is missing StoredWidth"), std::string::npos) << log;
  EXPECT_NE(log.find("Uncompressed picture descriptor is missing StoredHeight"), std::string::npos) << log;
  EXPECT_EQ(helper.GetEssenceType(), Avid_10b_Unc_SD);
  // The descriptor has no depth, so this one comes from the row that was found.
  EXPECT_EQ(helper.GetComponentDepth(), 10u);
  EXPECT_FALSE(helper.IsFrameWrapped());
  // absent sizes follow the stored ones, which are 0
  EXPECT_EQ(helper.GetSampledDimensions().width, 0u);
  // The display size is present in the descriptor and is kept, although the stored size is 0.
  EXPECT_EQ(helper.GetDisplayDimensions().width, 720u);
  // The frame size is computed from the stored rectangle, so missing stored sizes give 0 rather
  // than a failure.
  EXPECT_EQ(helper.GetSampleSize(), 0u);

  // a descriptor that no row fits
  descriptor->setDisplayWidth(704);
  // A fresh helper, so that the row found by the first one cannot play a part.
  UncCDCIMXFDescriptorHelper other;
  EXPECT_TRUE(NamesExpression(failure_of([&] { other.Initialize(descriptor, 0x0103, g_Null_UL); }),
                              "mEssenceIndex != (size_t)(-1)"));
}

// Covers failures when writing, when setting a value and when reading, together with the limits
// just before some of them.
TEST(UncCDCIMXFDescriptorHelperTest, Failures) {
  kiv_test::HeaderMetadataFixture header_metadata;
  // Each row is close to a combination that exists: 720p but at 24, 10-bit Avid SD at 25 but frame
  // wrapped, and 10-bit Avid 1080i at 50 instead of a lower rate.
  struct {
    EssenceType essence_type;
    mxfRational rate;
    bool frame_wrapped;
  } no_row[] = {{Unc_HD_720p, FRAME_RATE_24, true},
                {Avid_10b_Unc_SD, FRAME_RATE_25, true},
                {Avid_10b_Unc_HD_1080i, {50, 1}, false}};
  for (const auto &c : no_row) {
    UncCDCIMXFDescriptorHelper helper;
    helper.SetEssenceType(c.essence_type);
    helper.SetSampleRate(c.rate);
    helper.SetFrameWrapped(c.frame_wrapped);
    EXPECT_TRUE(NamesExpression(failure_of([&] { helper.CreateFileDescriptor(header_metadata.get()); }),
                                "UpdateEssenceIndex()"));
  }
  UncCDCIMXFDescriptorHelper helper;
  // Only 8 and 10 are accepted; the failure names the condition itself, so changing that
  // expression changes this text too.
  EXPECT_TRUE(NamesExpression(failure_of([&] { helper.SetComponentDepth(12); }), "depth == 8 || depth == 10"));

  // a depth set after the rate counts from the next row search on
  helper.SetEssenceType(Unc_HD_720p);
  helper.SetComponentDepth(10);
  // Setting the depth alone does not touch the stored width.
  EXPECT_EQ(helper.GetStoredDimensions().width, 1280u);
  helper.CreateFileDescriptor(header_metadata.get());
  // CreateFileDescriptor searches the row again, now with 10 bits. 1280 is not a multiple of 48,
  // so the stored width becomes 27 x 48 = 1296.
  EXPECT_EQ(helper.GetStoredDimensions().width, 1296u);

  // stored sizes from a file whose frame size does not fit 32 bits
  auto *huge = new klvobj::CDCIEssenceDescriptor(header_metadata.get());
  huge->setSampleRate(FRAME_RATE_25);
  huge->setEssenceContainer(Label("06.0e.2b.34.04.01.01.01.0d.01.03.01.02.05.02.21"));
  huge->setDisplayWidth(1920);
  huge->setDisplayHeight(1080);
  huge->setFrameLayout(0);
  huge->setComponentDepth(8);
  // With a height of 32768 the frame is 65536 x 32768 x 2 = 4294967296 bytes, one more than 32
  // bits can hold.
  huge->setStoredWidth(65536);
  huge->setStoredHeight(32768);
  // Recognition passes because the display size fits the 1080p row; the stored size causes trouble
  // only when the helper computes the frame size.
  EXPECT_EQ(MXFDescriptorHelper::IsSupported(huge, g_Null_UL), Unc_HD_1080p);
  // The delete is there for the case that Create returns after all, so that a failing test does
  // not leak the helper.
  EXPECT_NE(failure_of([&] { delete MXFDescriptorHelper::Create(huge, 0x0103, g_Null_UL); }).find("exceeds 32 bits"),
            std::string::npos);
  huge->setStoredHeight(32767);
  std::unique_ptr<MXFDescriptorHelper> large(MXFDescriptorHelper::Create(huge, 0x0103, g_Null_UL));
  // One line less gives 4294836224, which still fits, both in the helper and in the unsigned
  // arithmetic of this expectation.
  EXPECT_EQ(large->GetSampleSize(), 65536u * 32767u * 2u);

  // the base's descriptor class is required
  auto *rgba = new klvobj::RGBAEssenceDescriptor(header_metadata.get());
  rgba->setSampleRate(FRAME_RATE_25);
  rgba->setEssenceContainer(Label("06.0e.2b.34.04.01.01.01.0d.01.03.01.02.05.01.05"));
  rgba->setDisplayWidth(720);
  rgba->setDisplayHeight(576);
  rgba->setFrameLayout(3);
  // Recognition looks at label, rate, sizes and layout, not at the descriptor class, so an RGBA
  // descriptor passes here and fails only when a helper is created for it.
  EXPECT_EQ(UncCDCIMXFDescriptorHelper::IsSupported(rgba, g_Null_UL), Unc_SD);
  EXPECT_TRUE(NamesExpression(failure_of([&] { delete MXFDescriptorHelper::Create(rgba, 0x0103, g_Null_UL); }),
                              "cdci_descriptor"));
}

// Sizes and line map set by hand must win over those of the row, and a later change must reach a
// descriptor that already exists.
TEST(UncCDCIMXFDescriptorHelperTest, ExplicitDimensions) {
  kiv_test::HeaderMetadataFixture header_metadata;
  UncCDCIMXFDescriptorHelper helper;
  helper.SetEssenceType(Unc_HD_1080p);
  // Set before the descriptor is created, and kept through the row search that happens there.
  helper.SetStoredDimensions(1920, 1088);
  helper.SetVideoLineMap(41, 0);
  auto *cdci = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
  // display and sampled rectangles follow an explicit stored one
  EXPECT_EQ(cdci->getStoredHeight(), 1088u);
  EXPECT_EQ(cdci->getDisplayHeight(), 1088u);
  EXPECT_EQ(cdci->getSampledHeight(), 1088u);
  EXPECT_EQ(helper.GetSampleSize(), 1920u * 1088u * 2u);
  // The argument replaces the stored height in the calculation, giving the size of 1080 lines
  // instead of 1088.
  EXPECT_EQ(helper.GetSampleSize(1080), 1920u * 1080u * 2u);
  EXPECT_EQ(cdci->getVideoLineMapStruct().first, 41);
  // allowed after the descriptor exists, written by the next update
  helper.SetDisplayDimensions(1920, 1080, 0, 8);
  // Copies the helper's present values into the existing descriptor, so the cdci pointer stays
  // valid for the checks below.
  helper.UpdateFileDescriptor();
  EXPECT_EQ(cdci->getDisplayHeight(), 1080u);
  EXPECT_EQ(cdci->getDisplayYOffset(), 8);
}

// A 10-bit line is stored in whole groups of 48 pixels, 128 bytes each: the frame sizes of
// ffmpeg's v210 encoder at widths that 48 does not divide, whatever the stored width says.
TEST(UncCDCIMXFDescriptorHelperTest, TenBitLinesEndWithWholeGroups) {
  // Each width is rounded up to whole groups. 1000 pixels need 21 groups, 21 x 128 = 2688 bytes a
  // line; 1366 pixels need 29, which is 3712 bytes a line.
  struct {
    uint32_t width;
    uint32_t frame_size;  // of 100 lines
  } cases[] = {{720, 192000}, {1000, 268800}, {1280, 345600}, {1366, 371200}};
  for (const auto &c : cases) {
    UncCDCIMXFDescriptorHelper helper;
    helper.SetEssenceType(Unc_HD_1080p);
    helper.SetComponentDepth(10);
    // No descriptor is created in this loop, so the given width stays as it is and the rounding is
    // done by the size calculation alone.
    helper.SetStoredDimensions(c.width, 100);
    EXPECT_EQ(helper.GetSampleSize(), c.frame_size) << c.width;
  }
  // the size of a 720p frame is right before the row search rounds the stored width
  UncCDCIMXFDescriptorHelper helper;
  helper.SetEssenceType(Unc_HD_720p);
  helper.SetSampleRate(FRAME_RATE_50);
  helper.SetComponentDepth(10);
  // 1280 pixels already take 27 groups, 3456 bytes a line, the same as the 1296 pixels that the
  // row search would store.
  EXPECT_EQ(helper.GetSampleSize(), 2488320u);
  EXPECT_EQ(helper.GetSampleSize(360), 1244160u);
}

}  // namespace
