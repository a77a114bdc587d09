// The picture helper base: its optional properties written when set and read back from a
// descriptor that went through header metadata bytes, the AFD and aspect ratio rule, colour
// siting and coding equations per flavour, and the Avid items and geometry.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/common/MXFCoding.h"
#include "mxf/mxf_avid_data_model.h"
#include "src/mxf_helper/PictureMXFDescriptorHelper.h"
#include "test/support/mxf_helper/descriptor_test_support.h"

using namespace kiv;
using kiv_test::failure_of;
using kiv_test::Label;
using kiv_test::NamesExpression;

namespace {

// A container label that no specific picture helper claims, so a descriptor carrying it is read by
// the general picture helper.
const char TEST_LABEL[] = "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.7e.01.00";

// The picture base alone, over a CDCI or RGBA descriptor, with a fixed frame size.
class TestPictureHelper : public PictureMXFDescriptorHelper {
 public:
  explicit TestPictureHelper(bool rgba = false) : mRGBA(rgba) {}

  // The descriptor must be assigned before UpdateFileDescriptor, which writes the stored
  // properties into it. The caller gets the pointer that the helper keeps.
  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) override {
    if (mRGBA)
      mFileDescriptor = new klvobj::RGBAEssenceDescriptor(header_metadata);
    else
      mFileDescriptor = new klvobj::CDCIEssenceDescriptor(header_metadata);
    UpdateFileDescriptor();
    return mFileDescriptor;
  }
  // A round number that is easy to find again: it reappears as the Avid frame sample size and
  // inside the edit unit size.
  uint32_t GetSampleSize() const override { return 100000; }
  mxfUL ChooseEssenceContainerUL() const override { return Label(TEST_LABEL); }

 private:
  bool mRGBA;
};

// Properties are set before creation, written to a descriptor, passed through bytes and read by a
// helper that Create picks. Each value differs from what an unset property would give, or is
// checked with its Have function.
TEST(PictureMXFDescriptorHelperTest, PropertiesRoundTrip) {
  const mxfUL transfer = Label("06.0e.2b.34.04.01.01.0d.04.01.01.01.01.0a.00.00");
  const mxfUL coding = Label("06.0e.2b.34.04.01.01.01.04.01.01.01.02.02.00.00");
  const mxfUL primaries = Label("06.0e.2b.34.04.01.01.0d.04.01.01.01.03.04.00.00");
  const std::vector<mxfUL> cuts = {Label("06.0e.2b.34.04.01.01.0d.04.01.03.01.01.00.00.00"),
                                   Label("06.0e.2b.34.04.01.01.0d.04.01.03.01.02.00.00.00")};
  const mxfThreeColorPrimaries display_primaries = {{{35400, 14600}, {8500, 39850}, {6550, 2300}}};
  // Chromaticities are stored in steps of 0.00002: 15635 stands for x = 0.3127 and 16450 for y =
  // 0.3290.
  const mxfColorPrimary white_point = {15635, 16450};

  kiv_test::HeaderMetadataFixture header_metadata;
  TestPictureHelper helper;
  // Deliberately not 16:9, which is written when no ratio is set and would hide a lost value.
  helper.SetAspectRatio(ASPECT_RATIO_4_3);
  helper.SetAFD(10);
  helper.SetSignalStandard(4);
  helper.SetFrameLayout(3);
  helper.SetFieldDominance(2);
  helper.SetVideoLineMap(21, 584);
  helper.SetTransferCharacteristic(transfer);
  helper.SetCodingEquations(coding);
  helper.SetColorPrimaries(primaries);
  helper.SetColorSiting(3);
  helper.SetBlackRefLevel(64);
  helper.SetWhiteRefLevel(940);
  helper.SetColorRange(897);
  helper.SetComponentMaxRef(255);  // RGBA only: not written on this CDCI descriptor
  helper.SetMasteringDisplayPrimaries(display_primaries);
  helper.SetMasteringDisplayWhitePointChromaticity(white_point);
  helper.SetMasteringDisplayMaximumLuminance(10000000);
  helper.SetMasteringDisplayMinimumLuminance(50);
  helper.SetActiveWidth(1920);
  helper.SetActiveHeight(1080);
  helper.SetActiveXOffset(2);
  helper.SetActiveYOffset(4);
  // Negative on purpose, to show that the sign survives writing and reading.
  helper.SetDisplayF2Offset(-1);
  helper.SetAlternativeCenterCuts(cuts);
  klvobj::FileDescriptor *written = helper.CreateFileDescriptor(header_metadata.get());
  // Looked up by the item's key, because the CDCI class has no accessor for an RGBA item.
  EXPECT_FALSE(written->haveItem(&MXF_ITEM_K(RGBAEssenceDescriptor, ComponentMaxRef)));
  // The code sits above the lowest three bits: 10 << 3 = 80. The 16:9 bit 0x04 stays clear because
  // the aspect ratio is 4:3.
  EXPECT_EQ(dynamic_cast<klvobj::CDCIEssenceDescriptor *>(written)->getActiveFormatDescriptor(), 10 << 3);

  klvobj::FileDescriptor *read = header_metadata.RoundTrip(written);
  ASSERT_TRUE(read);
  // The label belongs to no known format, so Create falls back to the general picture helper; the
  // check for Picture below confirms that path.
  std::unique_ptr<MXFDescriptorHelper> created(MXFDescriptorHelper::Create(read, 0x0103, g_Null_UL));
  auto *reader = dynamic_cast<PictureMXFDescriptorHelper *>(created.get());
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->GetEssenceType(), Picture);
  // No rate was set on the writing helper, so 25/1 is its default.
  EXPECT_TRUE(reader->GetSampleRate() == mxfRational({25, 1}));
  EXPECT_TRUE(reader->HaveAspectRatio());
  EXPECT_TRUE(reader->GetAspectRatio() == ASPECT_RATIO_4_3);
  // The helper returns the bare code again, 80 >> 3 = 10, and not the byte stored in the
  // descriptor.
  EXPECT_EQ(reader->GetAFD(), 10);
  EXPECT_EQ(reader->GetSignalStandard(), 4);
  EXPECT_EQ(reader->GetFrameLayout(), 3);
  EXPECT_EQ(reader->GetFieldDominance(), 2);
  EXPECT_EQ(reader->GetVideoLineMap().first, 21);
  EXPECT_EQ(reader->GetVideoLineMap().second, 584);
  EXPECT_TRUE(reader->GetTransferCharacteristic() == transfer);
  EXPECT_TRUE(reader->GetCodingEquations() == coding);
  EXPECT_TRUE(reader->GetColorPrimaries() == primaries);
  EXPECT_EQ(reader->GetColorSiting(), 3);
  EXPECT_EQ(reader->GetBlackRefLevel(), 64u);
  EXPECT_EQ(reader->GetWhiteRefLevel(), 940u);
  EXPECT_EQ(reader->GetColorRange(), 897u);
  // The value 255 was set on the writing helper but dropped for the CDCI descriptor, so there is
  // nothing to read back.
  EXPECT_FALSE(reader->HaveComponentMaxRef());
  // One coordinate of the second primary stands for the whole array and shows that the order is
  // kept.
  EXPECT_EQ(reader->GetMasteringDisplayPrimaries().primaries[1].y, 39850);
  EXPECT_EQ(reader->GetMasteringDisplayWhitePointChromaticity().x, 15635);
  EXPECT_EQ(reader->GetMasteringDisplayMaximumLuminance(), 10000000u);
  EXPECT_EQ(reader->GetMasteringDisplayMinimumLuminance(), 50u);
  EXPECT_EQ(reader->GetActiveWidth(), 1920u);
  EXPECT_EQ(reader->GetActiveHeight(), 1080u);
  EXPECT_EQ(reader->GetActiveXOffset(), 2u);
  EXPECT_EQ(reader->GetActiveYOffset(), 4u);
  EXPECT_TRUE(reader->HaveDisplayF2Offset());
  EXPECT_EQ(reader->GetDisplayF2Offset(), -1);
  EXPECT_TRUE(reader->GetAlternativeCenterCuts() == cuts);
  // the image geometry was not written outside the Avid flavour
  EXPECT_EQ(reader->GetImageAlignmentOffset(), 1u);
  // The general helper does not know the frame size, so it cannot work out an edit unit size. The
  // value 100000 belongs to the test class and is not stored in this descriptor.
  EXPECT_EQ(reader->GetEditUnitSize(), 0u);

  // RGBA items on an RGBA descriptor; the CDCI ones are left out there
  TestPictureHelper rgba_helper(true);
  rgba_helper.SetComponentMaxRef(1023);
  rgba_helper.SetComponentMinRef(4);
  rgba_helper.SetScanningDirection(1);
  rgba_helper.SetColorSiting(2);
  rgba_helper.SetBlackRefLevel(16);
  auto *rgba = dynamic_cast<klvobj::RGBAEssenceDescriptor *>(rgba_helper.CreateFileDescriptor(header_metadata.get()));
  EXPECT_EQ(rgba->getComponentMaxRef(), 1023u);
  EXPECT_EQ(rgba->getComponentMinRef(), 4u);
  EXPECT_EQ(rgba->getScanningDirection(), 1);
  EXPECT_FALSE(rgba->haveItem(&MXF_ITEM_K(CDCIEssenceDescriptor, ColorSiting)));
  EXPECT_FALSE(rgba->haveItem(&MXF_ITEM_K(CDCIEssenceDescriptor, BlackRefLevel)));
}

// The default of 16:9 goes into the descriptor, but HaveAspectRatio stays false, so a caller can
// tell a chosen ratio from the default. AFD and field dominance have no default and are left out.
TEST(PictureMXFDescriptorHelperTest, AspectRatioIsAlwaysWritten) {
  kiv_test::HeaderMetadataFixture header_metadata;
  TestPictureHelper helper;
  auto *descriptor =
      dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
  EXPECT_TRUE(descriptor->getAspectRatio() == ASPECT_RATIO_16_9);
  EXPECT_FALSE(helper.HaveAspectRatio());
  EXPECT_FALSE(descriptor->haveActiveFormatDescriptor());
  EXPECT_FALSE(descriptor->haveFieldDominance());
}

TEST(PictureMXFDescriptorHelperTest, AFDAndAspectRatioOnReading) {
  struct {
    // The byte as stored. In version 0x0103 it is the code shifted left by 3, with 0x04 for 16:9:
    // 76 gives code 9 and 16:9, 72 gives code 9 and 4:3.
    uint8_t afd;
    bool have_aspect_ratio;
    // Selects how the byte is read. In the 0x0102 row the value 9 is the code itself; read by the
    // newer rule it would give 9 >> 3 = 1.
    uint16_t mxf_version;
    uint8_t code;
    mxfRational aspect_ratio;
  } cases[] = {
      // the AFD byte's aspect ratio only when the descriptor has no AspectRatio
      {(9 << 3) | 0x04, false, 0x0103, 9, ASPECT_RATIO_16_9},
      {(9 << 3), false, 0x0103, 9, ASPECT_RATIO_4_3},
      {(9 << 3) | 0x04, true, 0x0103, 9, {14, 9}},
      // the older bare code tells no aspect ratio
      {9, false, 0x0102, 9, {0, 1}},
  };
  for (const auto &c : cases) {
    kiv_test::HeaderMetadataFixture header_metadata;
    auto *descriptor = new klvobj::CDCIEssenceDescriptor(header_metadata.get());
    descriptor->setSampleRate({25, 1});
    descriptor->setEssenceContainer(Label(TEST_LABEL));
    descriptor->setActiveFormatDescriptor(c.afd);
    // 14:9 can come from neither state of the AFD bit, so the result shows which source won.
    if (c.have_aspect_ratio) descriptor->setAspectRatio({14, 9});
    PictureMXFDescriptorHelper helper;
    helper.Initialize(descriptor, c.mxf_version, g_Null_UL);
    EXPECT_EQ(helper.GetAFD(), c.code) << (int)c.afd;
    // True in all four rows, including the last one, where the ratio is the placeholder 0/1. Its
    // numerator has to be looked at before the ratio is used.
    EXPECT_TRUE(helper.HaveAspectRatio());
    // Compared part by part, so a ratio of the same value in other terms, such as 32/18, would not
    // pass.
    EXPECT_EQ(helper.GetAspectRatio().numerator, c.aspect_ratio.numerator) << (int)c.afd;
    EXPECT_EQ(helper.GetAspectRatio().denominator, c.aspect_ratio.denominator) << (int)c.afd;
  }
}

// The offset concerns the second field, so it is taken over for layouts 1 (separate fields) and 3
// (mixed fields) and ignored for the others. A missing FrameLayout counts as having no fields
// here, unlike in the MPEG-2 long GOP row search, which takes it as separate fields.
TEST(PictureMXFDescriptorHelperTest, DisplayF2OffsetOnlyWithFields) {
  // -1: no FrameLayout item
  const struct {
    int frame_layout;
    bool taken;
  } cases[] = {{-1, false}, {0, false}, {1, true}, {3, true}, {4, false}};
  for (const auto &c : cases) {
    kiv_test::HeaderMetadataFixture header_metadata;
    auto *descriptor = new klvobj::CDCIEssenceDescriptor(header_metadata.get());
    descriptor->setSampleRate({25, 1});
    descriptor->setEssenceContainer(Label(TEST_LABEL));
    // Present in each case, so FrameLayout alone decides the outcome.
    descriptor->setDisplayF2Offset(1);
    if (c.frame_layout >= 0) descriptor->setFrameLayout((uint8_t)c.frame_layout);
    PictureMXFDescriptorHelper helper;
    helper.Initialize(descriptor, 0x0103, g_Null_UL);
    EXPECT_EQ(helper.HaveDisplayF2Offset(), c.taken) << c.frame_layout;
  }
}

// Which siting values may be written depends on the flavour. A value the flavour does not allow is
// replaced by 0xFF: 5 becomes 0xFF under 0x01 but stays 5 under 0x02, while 7 is replaced under
// both.
TEST(PictureMXFDescriptorHelperTest, ColorSitingPerFlavour) {
  const struct {
    int flavour;
    uint8_t siting;
    uint8_t written;
  } cases[] = {
      {0x01, 4, 4}, {0x01, 5, 0xFF}, {0x01, 7, 0xFF}, {0x02, 5, 5}, {0x02, 6, 6}, {0x02, 7, 0xFF}, {0x05, 6, 0xFF},
  };
  for (const auto &c : cases) {
    // The masked value converts to bool: 0x05 & 0x04 is 4, so Avid header metadata is made for
    // that row and plain metadata for the others.
    kiv_test::HeaderMetadataFixture header_metadata(c.flavour & 0x04);
    TestPictureHelper helper;
    helper.SetFlavour(c.flavour);
    helper.SetColorSiting(c.siting);
    auto *cdci = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
    EXPECT_EQ(cdci->getColorSiting(), c.written) << c.flavour << " " << (int)c.siting;
  }

  // nothing on an RGBA descriptor; the immediate form needs a CDCI one
  kiv_test::HeaderMetadataFixture header_metadata;
  TestPictureHelper rgba_helper(true);
  // The plain setter stores the value without looking at the descriptor class; it is dropped
  // later, when the RGBA descriptor is written.
  rgba_helper.SetColorSiting(2);
  auto *rgba = dynamic_cast<klvobj::RGBAEssenceDescriptor *>(rgba_helper.CreateFileDescriptor(header_metadata.get()));
  EXPECT_FALSE(rgba->haveItem(&MXF_ITEM_K(CDCIEssenceDescriptor, ColorSiting)));
  // The Mod form writes straight into the descriptor, so a class that cannot hold the item is an
  // assertion here and not a silent omission.
  EXPECT_TRUE(NamesExpression(failure_of([&] { rgba_helper.SetColorSitingMod(2); }), "cdci_descriptor"));
  // Without a descriptor the immediate form has nothing to write to and asserts as well.
  PictureMXFDescriptorHelper no_descriptor;
  EXPECT_TRUE(
      NamesExpression(failure_of([&] { no_descriptor.SetCodingEquationsMod(g_Null_UL); }), "picture_descriptor"));
}

// The caller passes the label in its usual form for both flavours; the helper swaps the halves
// while writing. Comparing the raw item of an Avid file with the usual label would therefore fail.
TEST(PictureMXFDescriptorHelperTest, CodingEquationsInAvidFiles) {
  const mxfUL bt709 = Label("06.0e.2b.34.04.01.01.01.04.01.01.01.02.02.00.00");
  for (bool avid : {false, true}) {
    kiv_test::HeaderMetadataFixture header_metadata(avid);
    TestPictureHelper helper;
    if (avid) helper.SetFlavour(0x05);
    helper.SetCodingEquations(bt709);
    auto *descriptor =
        dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
    // Avid files hold the label in its AUID form, the two halves swapped
    const char *expected =
        avid ? "04.01.01.01.02.02.00.00.06.0e.2b.34.04.01.01.01" : "06.0e.2b.34.04.01.01.01.04.01.01.01.02.02.00.00";
    EXPECT_EQ(kiv_test::LabelText(descriptor->getCodingEquations()), expected);
  }
}

// The Avid items live in the descriptor itself and not in the helper. Their accessors therefore
// need an existing descriptor, the reverse of the setters for flavour or wrapping.
TEST(PictureMXFDescriptorHelperTest, AvidItemsAndGeometry) {
  PictureMXFDescriptorHelper no_descriptor;
  EXPECT_TRUE(NamesExpression(failure_of([&] { no_descriptor.HaveAvidResolutionID(); }), "mFileDescriptor"));
  EXPECT_TRUE(NamesExpression(failure_of([&] { no_descriptor.SetAvidFrameSampleSize(1); }), "mFileDescriptor"));

  kiv_test::HeaderMetadataFixture header_metadata(true);
  TestPictureHelper helper;
  helper.SetFlavour(0x05);
  auto *descriptor =
      dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
  // the default geometry: alignment 1 and start offset 0 are left out
  EXPECT_FALSE(descriptor->haveImageAlignmentOffset());
  EXPECT_FALSE(descriptor->haveImageStartOffset());
  EXPECT_TRUE(helper.HaveAvidFrameSampleSize());
  // Taken from GetSampleSize when the descriptor was written; the test has not set it.
  EXPECT_EQ(helper.GetAvidFrameSampleSize(), 100000);
  EXPECT_FALSE(helper.HaveAvidResolutionID());
  // The descriptor holds the generic Avid label, although this helper's ChooseEssenceContainerUL
  // returns TEST_LABEL.
  EXPECT_TRUE(descriptor->getEssenceContainer() == g_AvidAAFKLVEssenceContainer_esscont_label);

  // These take effect at once: the values are read back below without a call to
  // UpdateFileDescriptor.
  helper.SetAvidResolutionID(4711);
  helper.SetAvidImageSize(99);
  // A negative offset has to come back unchanged, so the item is signed.
  helper.SetFirstFrameOffset(-2);
  EXPECT_EQ(helper.GetAvidResolutionID(), 4711);
  EXPECT_EQ(helper.GetAvidImageSize(), 99);
  EXPECT_TRUE(helper.HaveAvidFirstFrameOffset());
  EXPECT_EQ(helper.GetAvidFirstFrameOffset(), -2);

  // geometry read from a descriptor counts in the edit unit size
  descriptor->setImageStartOffset(512);
  descriptor->setImageEndOffset(1024);
  // Uses the test class because it supplies the sample size; the general helper reports an edit
  // unit size of 0.
  TestPictureHelper reader;
  reader.Initialize(descriptor, 0x0103, g_Null_UL);
  // The offsets before and after the image add to the frame: 512 + 100000 + 1024 = 101536. The
  // alignment is 1, so nothing is rounded up.
  EXPECT_EQ(reader.GetEditUnitSize(), 512u + 100000u + 1024u);

  // The default flavour leaves the frame sample size out, although the helper knows it.
  TestPictureHelper plain;
  kiv_test::HeaderMetadataFixture plain_header_metadata;
  plain.CreateFileDescriptor(plain_header_metadata.get());
  EXPECT_FALSE(plain.GetFileDescriptor()->haveItem(&MXF_ITEM_K(GenericPictureEssenceDescriptor, FrameSampleSize)));
}

// IsSupported answers Unknown for a sound descriptor, while Initialize asserts. Recognition
// therefore has to come first when the kind of descriptor is not known.
TEST(PictureMXFDescriptorHelperTest, NotAPictureDescriptor) {
  kiv_test::HeaderMetadataFixture header_metadata;
  auto *sound = new klvobj::WaveAudioDescriptor(header_metadata.get());
  sound->setSampleRate({48000, 1});
  PictureMXFDescriptorHelper helper;
  EXPECT_TRUE(NamesExpression(failure_of([&] { helper.Initialize(sound, 0x0103, g_Null_UL); }), "picture_descriptor"));
  EXPECT_EQ(PictureMXFDescriptorHelper::IsSupported(sound, g_Null_UL), Unknown);
}

}  // namespace
