// The AVC-Intra descriptor helper: frame sizes, labels, the descriptor classes and geometry of
// each flavour, the AVC sub-descriptor values of a row, the colour description of a first
// frame, recognition after a trip through bytes, and the failures.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "src/common/RateAndPosition.h"
#include "mxf/mxf_avid_data_model.h"
#include "src/mxf_helper/AVCIMXFDescriptorHelper.h"
#include "src/mxf_helper/AVCMXFDescriptorHelper.h"
#include "test/support/mxf_helper/descriptor_test_support.h"
#include "test/support/writer_helper/avc_frame_support.h"

using namespace kiv;
using kiv_test::failure_of;
using kiv_test::Label;
using kiv_test::LabelText;
using kiv_test::NamesExpression;

namespace {

const int HDF = MXFDescriptorHelper::MXFDESC_ARD_ZDF_HDF_PROFILE_FLAVOUR;
const int AVID = MXFDescriptorHelper::MXFDESC_AVID_FLAVOUR;

// A configured helper whose descriptor is not created yet. Keeping Create apart lets a test change
// the wrapping or the header option first, since several setters fail once the descriptor exists.
struct Written {
  kiv_test::HeaderMetadataFixture header_metadata;
  AVCIMXFDescriptorHelper helper;
  klvobj::CDCIEssenceDescriptor *descriptor = nullptr;

  Written(EssenceType type, mxfRational rate, int flavour, bool sub_descriptor = false)
      : header_metadata((flavour & AVID) != 0) {
    helper.SetEssenceType(type);
    // Rate and type together select a row of the supported essence table, and a pair without a row
    // makes the call fail.
    helper.SetSampleRate(rate);
    helper.SetFlavour(flavour);
    helper.SetUseAVCSubDescriptor(sub_descriptor);
  }
  // Returns void because ASSERT_TRUE leaves the function with a plain return; for the same reason
  // this check cannot sit in the constructor.
  void Create() {
    descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
    ASSERT_TRUE(descriptor);
  }
};

}  // namespace

TEST(AVCIMXFDescriptorHelperTest, SampleSizesAndLabels) {
  EXPECT_EQ(568832u, AVCIMXFDescriptorHelper::GetSampleSize(AVCI_100_1080i, FRAME_RATE_25));
  // Asking for the size of an unsupported pair is no failure: 1080i at 50 frames a second has no
  // row and gives 0.
  EXPECT_EQ(0u, AVCIMXFDescriptorHelper::GetSampleSize(AVCI_100_1080i, FRAME_RATE_50));

  Written w(AVCI_100_1080i, FRAME_RATE_25, 0x01);
  EXPECT_EQ(568832u, w.helper.GetSampleSize());
  // The header takes 512 bytes: 568832 - 512 is 568320.
  EXPECT_EQ(568320u, w.helper.GetSampleWithoutHeaderSize());
  EXPECT_EQ("06.0e.2b.34.04.01.01.0a.0d.01.03.01.02.10.60.01", LabelText(w.helper.ChooseEssenceContainerUL()));
  // Changes only the last byte of the container label, from 01 to 02, and comes before Create so
  // that the descriptor is made clip wrapped.
  w.helper.SetFrameWrapped(false);
  EXPECT_EQ("06.0e.2b.34.04.01.01.0a.0d.01.03.01.02.10.60.02", LabelText(w.helper.ChooseEssenceContainerUL()));
  w.Create();
  EXPECT_EQ("06.0e.2b.34.04.01.01.0a.04.01.02.02.01.32.31.02", LabelText(w.descriptor->getPictureEssenceCoding()));

  Written w200(AVCI_200_720p, FRAME_RATE_5994, 0x01);
  w200.Create();
  EXPECT_EQ("06.0e.2b.34.04.01.01.0d.04.01.02.02.01.32.32.08", LabelText(w200.descriptor->getPictureEssenceCoding()));
  // The frame size belongs to the class, the picture format and the rate, so this row has its own.
  EXPECT_EQ(476672u, w200.helper.GetSampleSize());
}

TEST(AVCIMXFDescriptorHelperTest, DescriptorPerFlavour) {
  // The mpeg flag tells which descriptor class is expected. It is true only in the rows that
  // neither ask for the sub-descriptor nor use the HDF or Avid flavour.
  struct Case {
    const char *name;
    EssenceType type;
    mxfRational rate;
    int flavour;
    bool sub_descriptor;
    bool mpeg;
    uint32_t stored_width, stored_height, display_height;
    int32_t line_map[2];
    uint8_t frame_layout, signal_standard;
    uint32_t vertical_subsampling;
    bool field_items;         // StoredF2Offset, DisplayF2Offset, FieldDominance
    bool offsets;             // the sampled and display offsets
    int parameter_set_flags;  // -1: no item (or no sub-descriptor)
  };
  // clang-format off
  const Case cases[] = {
      {"default 1080p", AVCI_100_1080p, FRAME_RATE_25, 0x01, false, true, 1920, 1080, 1080, {42, 0}, 0, 4, 1, false, false, -1},
      {"HDF 1080p", AVCI_100_1080p, FRAME_RATE_25, HDF, false, false, 1920, 1088, 1080, {42, 0}, 0, 4, 1, false, true, 0xa0},
      {"default 1080i", AVCI_50_1080i, FRAME_RATE_2997, 0x01, false, true, 1920, 540, 540, {21, 584}, 1, 4, 2, false, false, -1},
      {"HDF 1080i", AVCI_100_1080i, FRAME_RATE_25, HDF, false, false, 1920, 544, 540, {21, 584}, 1, 4, 1, true, true, 0xa0},
      {"sub-descriptor 720p", AVCI_50_720p, FRAME_RATE_50, 0x01, true, false, 1280, 720, 720, {26, 0}, 0, 5, 2, false, false, -1},
      {"Avid 720p", AVCI_200_720p, FRAME_RATE_2997, AVID, false, false, 1280, 720, 720, {26, 0}, 0, 5, 1, false, true, -1},
  };
  // clang-format on

  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Written w(c.type, c.rate, c.flavour, c.sub_descriptor);
    w.Create();
    klvobj::CDCIEssenceDescriptor *d = w.descriptor;
    // The MPEG video descriptor is derived from the CDCI one, so the cast in Create accepts both
    // and this one tells them apart.
    EXPECT_EQ(c.mpeg, dynamic_cast<klvobj::MPEGVideoDescriptor *>(d) != nullptr);
    EXPECT_EQ(c.stored_width, d->getStoredWidth());
    // Interlaced rows store separate fields, so their heights are halved: 1080 becomes 540. The
    // HDF rows count whole macroblock rows, 1088 or 544 lines.
    EXPECT_EQ(c.stored_height, d->getStoredHeight());
    EXPECT_EQ(c.stored_width, d->getDisplayWidth());
    EXPECT_EQ(c.stored_width, d->getSampledWidth());
    EXPECT_EQ(c.display_height, d->getDisplayHeight());
    // The sampled height follows the display height even where more lines are stored, as in the
    // HDF rows.
    EXPECT_EQ(c.display_height, d->getSampledHeight());
    EXPECT_EQ(c.line_map[0], d->getVideoLineMapStruct().first);
    EXPECT_EQ(c.line_map[1], d->getVideoLineMapStruct().second);
    EXPECT_EQ(c.frame_layout, d->getFrameLayout());
    EXPECT_EQ(c.signal_standard, d->getSignalStandard());
    EXPECT_EQ(2u, d->getHorizontalSubsampling());
    // Class 50 is 4:2:0 and halves the chroma lines, giving 2; classes 100 and 200 are 4:2:2 and
    // give 1.
    EXPECT_EQ(c.vertical_subsampling, d->getVerticalSubsampling());
    EXPECT_EQ(10u, d->getComponentDepth());
    EXPECT_EQ(0, d->getColorSiting());
    // Every row is 10-bit video, so the levels are fixed: 64 and 940, with 960 - 64 + 1 = 897
    // chroma levels.
    EXPECT_EQ(64u, d->getBlackRefLevel());
    EXPECT_EQ(940u, d->getWhiteReflevel());
    EXPECT_EQ(897u, d->getColorRange());
    EXPECT_EQ(c.field_items, d->haveStoredF2Offset());
    EXPECT_EQ(c.field_items, d->haveFieldDominance());
    EXPECT_EQ(c.offsets, d->haveSampledXOffset());
    EXPECT_EQ(c.offsets, d->haveDisplayYOffset());
    EXPECT_EQ(c.flavour == HDF, d->haveImageEndOffset());
    // HDF brings the AVC sub-descriptor with it even when the caller did not ask for one.
    bool has_sub = c.sub_descriptor || c.flavour == HDF;
    ASSERT_EQ(has_sub, w.helper.GetAVCSubDescriptor() != nullptr);
    EXPECT_EQ(has_sub, d->haveSubDescriptors());
    if (has_sub) {
      klvobj::AVCSubDescriptor *sub = w.helper.GetAVCSubDescriptor();
      // Having a sub-descriptor is not enough for the flags: the 720p row has one without them,
      // and only HDF sets them.
      EXPECT_EQ(c.parameter_set_flags != -1, sub->haveAVCSequenceParameterSetFlag());
      if (c.parameter_set_flags != -1) {
        EXPECT_EQ(c.parameter_set_flags, sub->getAVCSequenceParameterSetFlag());
        EXPECT_EQ(c.parameter_set_flags, sub->getAVCPictureParameterSetFlag());
      }
    }
  }
}

TEST(AVCIMXFDescriptorHelperTest, SubDescriptorOfRow) {
  // The bit rate scales with the frame rate. Both rows come to 271360 bytes a frame: times 8 bits
  // and 25 frames it is 54272000, and at 50 frames twice that.
  struct Case {
    mxfRational rate;
    uint8_t level;
    uint32_t bit_rate;
  };
  const Case cases[] = {{FRAME_RATE_50, 42, 108544000}, {FRAME_RATE_25, 40, 54272000}};
  for (const Case &c : cases) {
    Written w(AVCI_50_1080p, c.rate, 0x01, true);
    w.Create();
    klvobj::AVCSubDescriptor *sub = w.helper.GetAVCSubDescriptor();
    EXPECT_EQ(c.level, sub->getAVCLevel());
    // Maximum and average are equal because every frame has the same size.
    EXPECT_EQ(c.bit_rate, sub->getAVCMaximumBitrate());
    EXPECT_EQ(c.bit_rate, sub->getAVCAverageBitrate());
    EXPECT_EQ(110, sub->getAVCProfile());
    EXPECT_EQ(0x10, sub->getAVCProfileConstraint());
    EXPECT_EQ(1, sub->getAVCCodedContentKind());
    // Each picture is coded on its own, so a GOP is one picture long, with no B-pictures and no
    // decoding delay.
    EXPECT_EQ(1, sub->getAVCMaximumGOPSize());
    EXPECT_EQ(0, sub->getAVCMaximumBPictureCount());
    EXPECT_EQ(0, sub->getAVCDecodingDelay());
    EXPECT_TRUE(sub->getAVCClosedGOPIndicator());
    EXPECT_TRUE(sub->getAVCIdenticalGOPIndicator());
  }
}

TEST(AVCIMXFDescriptorHelperTest, AvidFrameSampleSize) {
  // Separates a header option that was never set from one set to false: the first leaves the full
  // size, the second takes off the 512 header bytes.
  struct Case {
    bool set;
    bool include;
    int32_t size;
  };
  const Case cases[] = {{false, false, 281088}, {true, false, 281088 - 512}, {true, true, 281088}};
  for (const Case &c : cases) {
    Written w(AVCI_50_1080i, FRAME_RATE_25, AVID);
    // Comes before Create, since the option can no longer be changed once a descriptor exists.
    if (c.set) w.helper.SetIncludeHeader(c.include);
    w.Create();
    EXPECT_EQ(c.size, w.helper.GetAvidFrameSampleSize());
    // The resolution ID depends on the format and stays the same whatever the header option says.
    EXPECT_EQ(3406, w.helper.GetAvidResolutionID());
  }
}

TEST(AVCIMXFDescriptorHelperTest, ColourFromFirstFrame) {
  // The colour array holds primaries, transfer and matrix codes in that order, the order in which
  // the expected labels follow.
  struct Case {
    const char *name;
    int flavour;
    uint8_t colour[3];
    const char *primaries;  // "-": no item
    const char *transfer;
    const char *coding_equations;
  };
  // Code 2 is "unspecified" and maps to no label. What happens then depends on the flavour, so the
  // same three codes appear twice with different results.
  const Case cases[] = {
      {"all BT.709",
       0x01,
       {1, 1, 1},
       "06.0e.2b.34.04.01.01.06.04.01.01.01.03.03.00.00",
       "06.0e.2b.34.04.01.01.01.04.01.01.01.01.02.00.00",
       "06.0e.2b.34.04.01.01.01.04.01.01.01.02.02.00.00"},
      // unmapped matrix: BT.709 coding equations outside ARD ZDF HDF
      {"unspecified", 0x01, {2, 2, 2}, "-", "-", "06.0e.2b.34.04.01.01.01.04.01.01.01.02.02.00.00"},
      {"BT.2020 PQ",
       0x01,
       {9, 16, 9},
       "06.0e.2b.34.04.01.01.0d.04.01.01.01.03.04.00.00",
       "06.0e.2b.34.04.01.01.0d.04.01.01.01.01.0a.00.00",
       "06.0e.2b.34.04.01.01.0d.04.01.01.01.02.06.00.00"},
      // ARD ZDF HDF: BT.709 transfer instead
      {"HDF unspecified", HDF, {2, 2, 2}, "-", "06.0e.2b.34.04.01.01.01.04.01.01.01.01.02.00.00", "-"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    avc_test::SPSParams sps = avc_frame_test::progressive_sps();
    // Without this flag the stream carries no colour codes at all, and the ones copied below would
    // not be written.
    sps.colour_description = true;
    std::copy(c.colour, c.colour + 3, sps.colour);
    avc_test::Bytes frame = avc_frame_test::avc_frame(sps, I_FRAME, true, 0, 0, true);
    AVCEssenceParser parser;
    parser.ParseFrameInfo2(frame.data(), ParsedFrameSize((uint32_t)frame.size()));

    Written w(AVCI_100_1080p, FRAME_RATE_25, c.flavour);
    w.Create();
    // The colour items depend on the stream, so they are filled in after Create from a parser that
    // has already read a frame.
    w.helper.UpdateFileDescriptor(&parser);
    klvobj::CDCIEssenceDescriptor *d = w.descriptor;
    // Absent items are compared as "-", so one line checks both presence and value.
    EXPECT_EQ(c.primaries, d->haveColorPrimaries() ? LabelText(d->getColorPrimaries()) : "-");
    EXPECT_EQ(c.transfer, d->haveCaptureGamma() ? LabelText(d->getCaptureGamma()) : "-");
    EXPECT_EQ(c.coding_equations, d->haveCodingEquations() ? LabelText(d->getCodingEquations()) : "-");
  }
}

TEST(AVCIMXFDescriptorHelperTest, RecognisedAfterRoundTrip) {
  // Covers both wrappings and each of the three classes, with one HDF row to check that the
  // sub-descriptor is found again.
  struct Case {
    EssenceType type;
    mxfRational rate;
    int flavour;
    bool frame_wrapped;
  };
  const Case cases[] = {
      {AVCI_100_1080i, FRAME_RATE_25, 0x01, true},
      {AVCI_50_720p, FRAME_RATE_5994, HDF, false},
      {AVCI_200_1080p, FRAME_RATE_23976, 0x01, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(essence_type_to_enum_string(c.type));
    Written w(c.type, c.rate, c.flavour);
    w.helper.SetFrameWrapped(c.frame_wrapped);
    w.Create();
    // The second helper sees only what came back from the bytes, so everything it reports has been
    // derived from stored items.
    klvobj::FileDescriptor *read = w.header_metadata.RoundTrip(w.descriptor);
    ASSERT_TRUE(read);
    EXPECT_EQ(c.type, MXFDescriptorHelper::IsSupported(read, g_Null_UL));
    std::unique_ptr<MXFDescriptorHelper> helper(MXFDescriptorHelper::Create(read, 0x0103, g_Null_UL));
    AVCIMXFDescriptorHelper *avci = dynamic_cast<AVCIMXFDescriptorHelper *>(helper.get());
    ASSERT_TRUE(avci);
    EXPECT_EQ(c.type, avci->GetEssenceType());
    // Wrapping is not stored as an item of its own; it has to be recovered from the container
    // label.
    EXPECT_EQ(c.frame_wrapped, avci->IsFrameWrapped());
    // The size is looked up again from the type and rate that were read, so a wrong rate would
    // show here as well.
    EXPECT_EQ(AVCIMXFDescriptorHelper::GetSampleSize(c.type, c.rate), avci->GetSampleSize());
    EXPECT_EQ(c.flavour == HDF, avci->GetAVCSubDescriptor() != nullptr);
  }

  // the registry version byte of the coding label plays no part; the rate does
  Written w(AVCI_100_1080i, FRAME_RATE_25, 0x01);
  w.Create();
  w.descriptor->setPictureEssenceCoding(Label("06.0e.2b.34.04.01.01.0d.04.01.02.02.01.32.31.02"));
  EXPECT_EQ(AVCI_100_1080i, AVCIMXFDescriptorHelper::IsSupported(w.descriptor, g_Null_UL));
  // The labels still fit, but 1080i has no row at this rate, the same pair that gave a size of 0
  // above.
  w.descriptor->setSampleRate(FRAME_RATE_50);
  EXPECT_EQ(Unknown, AVCIMXFDescriptorHelper::IsSupported(w.descriptor, g_Null_UL));
  // an AVC container under another picture coding is no AVC-Intra
  w.descriptor->setSampleRate(FRAME_RATE_25);
  // The rate is valid again, so the container label alone decides the result; its fourteenth byte
  // is now 04 in place of 10.
  w.descriptor->setEssenceContainer(Label("06.0e.2b.34.04.01.01.0a.0d.01.03.01.02.04.60.01"));
  EXPECT_EQ(Unknown, AVCIMXFDescriptorHelper::IsSupported(w.descriptor, g_Null_UL));
}

TEST(AVCIMXFDescriptorHelperTest, Failures) {
  Written w(AVCI_100_1080p, FRAME_RATE_25, 0x01);
  w.Create();
  // These options shape the descriptor when it is created, so changing them later would leave the
  // two in disagreement; each setter refuses instead.
  EXPECT_TRUE(NamesExpression(failure_of([&] { w.helper.SetUseAVCSubDescriptor(true); }), "!mFileDescriptor"));
  EXPECT_TRUE(NamesExpression(failure_of([&] { w.helper.SetIncludeHeader(true); }), "!mFileDescriptor"));
  EXPECT_TRUE(NamesExpression(failure_of([&] { w.helper.SetSampleRate(FRAME_RATE_50); }), "!mFileDescriptor"));

  // Has no descriptor, so the call gets past that check and fails in the table search, where the
  // default type has no row for 24 frames a second.
  AVCIMXFDescriptorHelper helper;
  EXPECT_TRUE(NamesExpression(failure_of([&] { helper.SetSampleRate(FRAME_RATE_24); }),
                              "i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE)"));

  kiv_test::HeaderMetadataFixture header_metadata;
  klvobj::CDCIEssenceDescriptor other(header_metadata.get());
  // The container label by itself does not make AVC-Intra: no picture coding is set, so Initialize
  // must refuse the descriptor rather than guess a type.
  other.setEssenceContainer(AVC_FRAME_WRAPPED_EC_LABEL);
  AVCIMXFDescriptorHelper reader;
  EXPECT_TRUE(NamesExpression(failure_of([&] { reader.Initialize(&other, 0x0103, g_Null_UL); }),
                              "IsSupported(file_descriptor, alternative_ec_label)"));
}
