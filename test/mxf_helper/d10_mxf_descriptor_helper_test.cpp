// The D-10 helper: the fixed items of the frame-wrapped and Avid rows, the defined-template
// container recognised, the sample size override, and the rows that writing refuses.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/D10MXFDescriptorHelper.h"
#include "test/support/mxf_helper/codec_helper_test_support.h"

using namespace kiv;
using kiv_test::CodecSetup;
using kiv_test::failure_of;
using kiv_test::Label;
using kiv_test::LabelText;
using kiv_test::NamesExpression;

namespace {

TEST(D10MXFDescriptorHelperTest, KnownRows) {
  struct {
    // Holds the essence type, the rate, whether the essence is frame wrapped, and the flavour, in
    // that order. Bit 0x04 of the flavour marks an Avid setup.
    CodecSetup setup;
    const char *container;
    const char *coding;
    // A frame-wrapped size is the bit rate over one frame: 50 Mbit/s at 25 fps is 50000000 / 8 /
    // 25 = 250000 bytes, and 30 Mbit/s at 30000/1001 fps is 125125. The clip-wrapped sizes are
    // rounded up to a multiple of 4096: 250000 becomes 62 * 4096 = 253952, and 40 Mbit/s at
    // 30000/1001 becomes 41 * 4096 = 167936.
    uint32_t sample_size;
    // Compared just for setups with flavour bit 0x04, which here is the D10_40 row with 161.
    int32_t resolution_id;
    // Both heights count the lines of one field. The stored picture has extra lines above the
    // displayed one, and display_y_offset is their number: 304 - 288 = 16 and 256 - 243 = 13.
    uint32_t stored_height, display_height;
    int32_t display_y_offset;
    int32_t line_map[2];
  } cases[] = {
      {{D10_50, FRAME_RATE_25, true, 0x01},
       "06.0e.2b.34.04.01.01.02.0d.01.03.01.02.01.01.7f",
       "06.0e.2b.34.04.01.01.01.04.01.02.02.01.02.01.01",
       250000,
       0,
       304,
       288,
       16,
       {7, 320}},
      {{D10_50, FRAME_RATE_25, false, 0x01},
       "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.01.01.7f",
       "06.0e.2b.34.04.01.01.01.04.01.02.02.01.02.01.01",
       253952,
       160,
       304,
       288,
       16,
       {7, 320}},
      {{D10_30, FRAME_RATE_2997, true, 0x02},
       "06.0e.2b.34.04.01.01.02.0d.01.03.01.02.01.06.7f",
       "06.0e.2b.34.04.01.01.01.04.01.02.02.01.02.01.06",
       125125,
       0,
       256,
       243,
       13,
       {7, 270}},
      {{D10_40, FRAME_RATE_2997, false, 0x05},
       "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.01.04.7f",
       "06.0e.2b.34.04.01.01.01.04.01.02.02.01.02.01.04",
       167936,
       161,
       256,
       243,
       13,
       {7, 270}},
  };
  for (const auto &c : cases) {
    std::string name = kiv_test::Name(c.setup);
    // The fixture must match the flavour: 0x05 & 0x04 is non-zero and asks for Avid metadata,
    // while 0x01 and 0x02 give zero.
    kiv_test::HeaderMetadataFixture header_metadata(c.setup.flavour & 0x04);
    D10MXFDescriptorHelper helper;
    // a display F2 offset set by the caller is never written
    helper.SetDisplayF2Offset(-1);
    klvobj::CDCIEssenceDescriptor *cdci = kiv_test::create_cdci(&helper, &header_metadata, c.setup);
    // Fatal on null, because the checks below dereference the descriptor.
    ASSERT_TRUE(cdci) << name;
    EXPECT_EQ(LabelText(helper.ChooseEssenceContainerUL()), c.container) << name;
    EXPECT_EQ(LabelText(cdci->getPictureEssenceCoding()), c.coding) << name;
    EXPECT_EQ(helper.GetSampleSize(), c.sample_size) << name;
    // The two sizes agree as long as the caller sets no sample size of its own;
    // SampleSizeSetByTheTrack shows them apart.
    EXPECT_EQ(helper.GetMaxSampleSize(), c.sample_size) << name;
    EXPECT_EQ(cdci->getStoredWidth(), 720u) << name;
    EXPECT_EQ(cdci->getDisplayWidth(), 720u) << name;
    EXPECT_EQ(cdci->getStoredHeight(), c.stored_height) << name;
    EXPECT_EQ(cdci->getSampledHeight(), c.stored_height) << name;
    EXPECT_EQ(cdci->getDisplayHeight(), c.display_height) << name;
    EXPECT_EQ(cdci->getDisplayYOffset(), c.display_y_offset) << name;
    EXPECT_EQ(cdci->getVideoLineMapStruct().first, c.line_map[0]) << name;
    EXPECT_EQ(cdci->getVideoLineMapStruct().second, c.line_map[1]) << name;
    EXPECT_EQ(cdci->getDisplayF2Offset(), 0) << name;
    EXPECT_EQ(cdci->getSignalStandard(), 1) << name;
    EXPECT_EQ(cdci->getFrameLayout(), 1) << name;
    EXPECT_EQ(cdci->getColorSiting(), 4) << name;
    EXPECT_EQ(cdci->getColorRange(), 225u) << name;
    EXPECT_EQ(LabelText(cdci->getCaptureGamma()), "06.0e.2b.34.04.01.01.01.04.01.01.01.01.01.00.00") << name;
    EXPECT_EQ(cdci->getImageAlignmentOffset(), 0u) << name;
    if (c.setup.flavour & 0x04) {
      EXPECT_EQ(helper.GetAvidResolutionID(), c.resolution_id) << name;
    }
  }
}

TEST(D10MXFDescriptorHelperTest, SampleSizeSetByTheTrack) {
  D10MXFDescriptorHelper helper;
  helper.SetEssenceType(D10_50);
  helper.SetSampleSize(249000);
  EXPECT_EQ(helper.GetSampleSize(), 249000u);
  // The maximum still comes from the table row, so a track can write smaller frames without
  // changing the limit. No rate was set, and the helper answers with the 25 fps size.
  EXPECT_EQ(helper.GetMaxSampleSize(), 250000u);
  kiv_test::HeaderMetadataFixture header_metadata;
  helper.CreateFileDescriptor(header_metadata.get());
  // Once the descriptor exists the size is fixed, and even the row's own 250000 is refused. The
  // setter must therefore run before CreateFileDescriptor.
  EXPECT_TRUE(NamesExpression(failure_of([&] { helper.SetSampleSize(250000); }), "!mFileDescriptor"));
}

TEST(D10MXFDescriptorHelperTest, Recognition) {
  struct {
    const char *container;
    EssenceType expected;
    bool frame_wrapped;
    // Non-zero marks the Avid clip-wrapped row, and the checks below use it to pick the expected
    // label and sample size.
    int32_t resolution_id;
  } cases[] = {
      {"06.0e.2b.34.04.01.01.02.0d.01.03.01.02.01.01.7f", D10_50, true, 0},
      // the defined template keeps its own row
      {"06.0e.2b.34.04.01.01.01.0d.01.03.01.02.01.01.01", D10_50, true, 0},
      // Avid files are clip wrapped: the generic Avid label is the Avid row
      {"06.0e.2b.34.01.01.01.ff.4b.46.41.41.00.0d.4d.4f", D10_50, false, 160},
      {"06.0e.2b.34.04.01.01.01.0d.01.03.01.02.01.03.01", Unknown, false, 0},
  };
  for (const auto &c : cases) {
    kiv_test::HeaderMetadataFixture header_metadata;
    auto *descriptor = new klvobj::CDCIEssenceDescriptor(header_metadata.get());
    descriptor->setEssenceContainer(Label(c.container));
    // The coding is that of D10_50 in every case, so the container label decides the result. The
    // last case pairs it with a container ending in 03.01 and gets Unknown.
    descriptor->setPictureEssenceCoding(Label("06.0e.2b.34.04.01.01.01.04.01.02.02.01.02.01.01"));
    descriptor->setSampleRate(FRAME_RATE_25);
    EXPECT_EQ(D10MXFDescriptorHelper::IsSupported(descriptor, g_Null_UL), c.expected) << c.container;
    // No helper is created for an unrecognised descriptor, since the checks below need a D-10 one.
    if (c.expected == Unknown) continue;
    std::unique_ptr<MXFDescriptorHelper> reader(MXFDescriptorHelper::Create(descriptor, 0x0103, g_Null_UL));
    auto *d10 = dynamic_cast<D10MXFDescriptorHelper *>(reader.get());
    ASSERT_TRUE(d10) << c.container;
    EXPECT_EQ(d10->IsFrameWrapped(), c.frame_wrapped) << c.container;
    // The generic Avid label is not handed back: the helper answers with the specific label of the
    // clip-wrapped row. The other labels come back as they were read, including the defined
    // template ending in 01.01.
    EXPECT_EQ(LabelText(d10->ChooseEssenceContainerUL()),
              c.resolution_id ? "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.01.01.7f" : c.container)
        << c.container;
    EXPECT_EQ(d10->GetSampleSize(), c.resolution_id ? 253952u : 250000u) << c.container;
    if (c.resolution_id) {
      // and so it stays when the track names the picture-only label, which differs from the
      // frame-wrapped row's only in the registry version
      std::unique_ptr<MXFDescriptorHelper> track_reader(
          MXFDescriptorHelper::Create(descriptor, 0x0103, Label("06.0e.2b.34.04.01.01.01.0d.01.03.01.02.01.01.7f")));
      // The eighth byte is 01 in the label passed here and 02 in the frame-wrapped row. A match
      // that ignored this byte could take the clip-wrapped file for a frame-wrapped one.
      EXPECT_FALSE(track_reader->IsFrameWrapped());
    }
  }
}

TEST(D10MXFDescriptorHelperTest, Refusals) {
  D10MXFDescriptorHelper helper;
  helper.SetEssenceType(D10_50);
  // The table has no D10_50 row at 24 fps, so the search index reaches the table size and the
  // check on it throws from the setter itself, before a descriptor is made.
  EXPECT_TRUE(NamesExpression(failure_of([&] { helper.SetSampleRate(FRAME_RATE_24); }),
                              "i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE)"));
}

}  // namespace
