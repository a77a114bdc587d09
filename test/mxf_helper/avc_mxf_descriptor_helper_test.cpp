// The AVC descriptor helper: coding labels by profile, the three VUI colour mappings, the
// descriptor filled from a first frame (a cropped 1088-line stream, 4:2:2 10-bit, ARD ZDF XDF),
// the Avid container label, copying from another descriptor and recognition.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/AVCMXFDescriptorHelper.h"
#include "test/support/mxf_helper/descriptor_test_support.h"
#include "test/support/writer_helper/avc_frame_support.h"

using namespace kiv;
using kiv_test::failure_of;
using kiv_test::Label;
using kiv_test::LabelText;
using kiv_test::NamesExpression;

namespace {

// Stands for an absent item in the expected values; no label text can equal it.
const char TEST_NONE[] = "-";
const int XDF = MXFDescriptorHelper::MXFDESC_ARD_ZDF_XDF_PROFILE_FLAVOUR;
const int AVID = MXFDescriptorHelper::MXFDESC_AVID_FLAVOUR;

// A helper together with the descriptor it has created, ready for updates. The helper and the
// header metadata live as long as the struct, and the descriptor is a plain pointer into what they
// created.
struct Written {
  kiv_test::HeaderMetadataFixture header_metadata;
  AVCMXFDescriptorHelper helper;
  klvobj::CDCIEssenceDescriptor *descriptor;

  // The Avid bit of the flavour also decides how the header metadata is set up, so it is tested
  // before the body runs.
  Written(EssenceType type, int flavour = 0x01) : header_metadata((flavour & AVID) != 0) {
    // Type and flavour go in before the descriptor is created: the labels depend on them, and
    // SetEssenceType fails once a descriptor exists.
    helper.SetEssenceType(type);
    helper.SetFlavour(flavour);
    descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
  }
};

// Pastes the item name onto "have" and "get", so an optional item is read only when it is present.
// The descriptor argument is evaluated twice and should have no side effects.
#define ITEM_TEXT(descriptor, item) ((descriptor)->have##item() ? LabelText((descriptor)->get##item()) : TEST_NONE)

// The descriptor that a first frame with the parameter sets gives.
void update_from_frame(Written *w, const avc_test::SPSParams &sps) {
  // An I-frame that carries its own parameter sets, so a parser with no earlier input can learn
  // the picture format from it.
  avc_test::Bytes frame = avc_frame_test::avc_frame(sps, I_FRAME, true, 0, 0, true);
  AVCEssenceParser parser;
  // The parser has to have read the frame before the helper asks it for values, and the whole
  // buffer counts as one frame.
  parser.ParseFrameInfo2(frame.data(), ParsedFrameSize((uint32_t)frame.size()));
  w->helper.UpdateFileDescriptor(&parser);
}

}  // namespace

TEST(AVCMXFDescriptorHelperTest, CodingLabels) {
  struct Case {
    EssenceType type;
    const char *label;
  };
  // In these labels the fourteenth byte is 31 for the long-GOP profiles and 32 for the intra ones,
  // and the fifteenth tells the profile. The eighth is the registry version, which is 0a or 0d
  // depending on the row.
  const Case cases[] = {
      {AVC_Baseline, "06.0e.2b.34.04.01.01.0d.04.01.02.02.01.31.10.01"},
      {AVC_High, "06.0e.2b.34.04.01.01.0d.04.01.02.02.01.31.40.01"},
      {AVC_High_10_Intra, "06.0e.2b.34.04.01.01.0a.04.01.02.02.01.32.20.01"},
      {AVC_High_422_Intra, "06.0e.2b.34.04.01.01.0a.04.01.02.02.01.32.30.01"},
      {AVC_CAVLC_444_Intra, "06.0e.2b.34.04.01.01.0d.04.01.02.02.01.32.50.01"},
  };
  for (const Case &c : cases) {
    Written w(c.type);
    ASSERT_TRUE(w.descriptor);
    EXPECT_EQ(c.label, LabelText(w.descriptor->getPictureEssenceCoding()));
    EXPECT_EQ("06.0e.2b.34.04.01.01.0a.0d.01.03.01.02.10.60.01", LabelText(w.descriptor->getEssenceContainer()));
    ASSERT_TRUE(w.helper.GetAVCSubDescriptor());
    // Creating the descriptor must attach the AVC sub-descriptor once, not merely build it.
    EXPECT_EQ(1u, w.descriptor->getSubDescriptors().size());
    // Zero says that frames have no fixed size, unlike those of AVC-Intra classes.
    EXPECT_EQ(0u, w.helper.GetSampleSize());
  }
  // AVC-Intra class types belong to the other helper, so this one must turn them down.
  EXPECT_FALSE(AVCMXFDescriptorHelper::IsSupported(AVCI_50_720p));
  EXPECT_TRUE(AVCMXFDescriptorHelper::IsSupported(AVC_Baseline));
  EXPECT_TRUE(AVCMXFDescriptorHelper::IsSupported(AVC_CAVLC_444_Intra));

  // Avid files (clip wrapped) name the AVC container, not Avid's generic one
  Written avid(AVC_High, AVID);
  // Differs from the frame-wrapped label above only in the last byte, 02 in place of 01.
  EXPECT_EQ("06.0e.2b.34.04.01.01.0a.0d.01.03.01.02.10.60.02", LabelText(avid.descriptor->getEssenceContainer()));
}

TEST(AVCMXFDescriptorHelperTest, VUIMappings) {
  // One code of one VUI field. The item number selects the mapping function and the descriptor
  // item that are checked together.
  struct Case {
    int item;  // 0 primaries, 1 transfer, 2 matrix
    uint8_t code;
    const char *label;
  };
  // Codes without a label, such as 2 for primaries and matrix, must leave the item absent and not
  // fall back to some default.
  const Case cases[] = {
      {0, 1, "06.0e.2b.34.04.01.01.06.04.01.01.01.03.03.00.00"},
      {0, 2, TEST_NONE},
      {0, 5, "06.0e.2b.34.04.01.01.06.04.01.01.01.03.02.00.00"},
      {0, 10, "06.0e.2b.34.04.01.01.0d.04.01.01.01.03.05.00.00"},
      {1, 6, "06.0e.2b.34.04.01.01.01.04.01.01.01.01.02.00.00"},
      {1, 15, "06.0e.2b.34.04.01.01.0e.04.01.01.01.01.09.00.00"},
      {1, 16, "06.0e.2b.34.04.01.01.0d.04.01.01.01.01.0a.00.00"},
      {1, 17, "06.0e.2b.34.04.01.01.08.04.01.01.01.01.07.00.00"},
      {1, 13, TEST_NONE},
      {2, 0, "06.0e.2b.34.04.01.01.0d.04.01.01.01.02.05.00.00"},
      {2, 9, "06.0e.2b.34.04.01.01.0d.04.01.01.01.02.06.00.00"},
      {2, 7, "06.0e.2b.34.04.01.01.06.04.01.01.01.02.03.00.00"},
      {2, 2, TEST_NONE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.item) + " " + std::to_string(c.code));
    // A new descriptor for each row, so an item set by an earlier row cannot hide a mapping that
    // sets nothing.
    Written w(AVC_High);
    klvobj::CDCIEssenceDescriptor *d = w.descriptor;
    if (c.item == 0) {
      // The mapping functions are static and write through the helper passed to them, so the
      // result is read back from its descriptor.
      AVCMXFDescriptorHelper::MapColorPrimaries(c.code, &w.helper);
      EXPECT_EQ(c.label, ITEM_TEXT(d, ColorPrimaries));
    } else if (c.item == 1) {
      AVCMXFDescriptorHelper::MapTransferCharacteristic(c.code, &w.helper);
      EXPECT_EQ(c.label, ITEM_TEXT(d, CaptureGamma));
    } else {
      AVCMXFDescriptorHelper::MapMatrixCoefficients(c.code, &w.helper);
      EXPECT_EQ(c.label, ITEM_TEXT(d, CodingEquations));
    }
  }
}

TEST(AVCMXFDescriptorHelperTest, DescriptorFromFirstFrame) {
  // The sentinels stand for absent items: -1 where 0 could be a real value, and 0 for the
  // reference levels, which are nonzero in the rows that have them.
  struct Case {
    const char *name;
    int flavour;
    uint32_t chroma_format_idc, bit_depth_minus8;
    uint32_t sampled_height;
    uint32_t horizontal_subsampling, vertical_subsampling;
    uint8_t color_siting;
    int signal_standard;           // -1: no item
    uint32_t black, white, range;  // 0: no item
    int parameter_set_flags;       // -1: no item
  };
  // The 10-bit levels are the 8-bit ones times four: 16 becomes 64 and 235 becomes 940. The range
  // counts chroma levels inclusively, so 240 - 16 + 1 gives 225 and 960 - 64 + 1 gives 897.
  const Case cases[] = {
      {"4:2:0", 0x02, 1, 0, 1088, 2, 2, 6, -1, 0, 0, 0, -1},
      // siting 6 came after the 2004 edition
      {"4:2:0 377-2004", 0x01, 1, 0, 1088, 2, 2, 0xff, -1, 0, 0, 0, -1},
      {"4:2:0 XDF", XDF, 1, 0, 1080, 2, 2, 6, 4, 16, 235, 225, 0x30},
      {"4:2:2 10-bit XDF", XDF, 2, 2, 1080, 2, 1, 0, 4, 64, 940, 897, 0x30},
      {"4:4:4", 0x01, 3, 0, 1088, 1, 1, 0, -1, 0, 0, 0, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    avc_test::SPSParams sps = avc_frame_test::progressive_sps();
    // The profile has to allow the chroma format: 100 is High, 122 High 4:2:2 and 244 High 4:4:4
    // Predictive. The helper's own type stays AVC_High throughout.
    sps.profile_idc = c.chroma_format_idc == 1 ? 100 : (c.chroma_format_idc == 2 ? 122 : 244);
    sps.chroma_format_idc = c.chroma_format_idc;
    sps.bit_depth_luma_minus8 = c.bit_depth_minus8;
    // the crop unit is two lines for 4:2:0 and one otherwise
    sps.crop[3] = c.chroma_format_idc == 1 ? 4 : 8;
    sps.colour_description = true;
    // Value 1 means square samples, so the display aspect ratio follows from the picture size
    // alone.
    sps.aspect_ratio_idc = 1;
    Written w(AVC_High, c.flavour);
    update_from_frame(&w, sps);
    klvobj::CDCIEssenceDescriptor *d = w.descriptor;
    EXPECT_EQ(1920u, d->getStoredWidth());
    EXPECT_EQ(1088u, d->getStoredHeight());
    // Both crop values remove 8 lines, 4 units of two or 8 units of one, and 1088 - 8 is 1080.
    EXPECT_EQ(1080u, d->getDisplayHeight());
    // The sampled height follows the flavour: the stored 1088 lines in general, but the cropped
    // 1080 for ARD ZDF XDF.
    EXPECT_EQ(c.sampled_height, d->getSampledHeight());
    EXPECT_EQ(8 + c.bit_depth_minus8, d->getComponentDepth());
    EXPECT_EQ(c.horizontal_subsampling, d->getHorizontalSubsampling());
    EXPECT_EQ(c.vertical_subsampling, d->getVerticalSubsampling());
    EXPECT_EQ(c.color_siting, d->getColorSiting());
    EXPECT_EQ("06.0e.2b.34.04.01.01.06.04.01.01.01.03.03.00.00", LabelText(d->getColorPrimaries()));
    EXPECT_EQ("06.0e.2b.34.04.01.01.01.04.01.01.01.01.02.00.00", LabelText(d->getCaptureGamma()));
    EXPECT_EQ("06.0e.2b.34.04.01.01.01.04.01.01.01.02.02.00.00", LabelText(d->getCodingEquations()));
    // Presence is compared before the value, since an optional item may only be read when it is
    // there.
    EXPECT_EQ(c.signal_standard != -1, d->haveSignalStandard());
    if (c.signal_standard != -1) {
      EXPECT_EQ(c.signal_standard, d->getSignalStandard());
    }
    EXPECT_EQ(c.black != 0, d->haveBlackRefLevel());
    if (c.black != 0) {
      EXPECT_EQ(c.black, d->getBlackRefLevel());
      EXPECT_EQ(c.white, d->getWhiteReflevel());
      EXPECT_EQ(c.range, d->getColorRange());
      // A progressive picture has one entry that counts, so the second line number is 0.
      EXPECT_EQ(42, d->getVideoLineMapStruct().first);
      EXPECT_EQ(0, d->getVideoLineMapStruct().second);
    }
    // square pixels of 1920x1080
    EXPECT_EQ(16, d->getAspectRatio().numerator);
    EXPECT_EQ(9, d->getAspectRatio().denominator);
    klvobj::AVCSubDescriptor *sub = w.helper.GetAVCSubDescriptor();
    // Taken from the stream and not from the essence type, which is why it changes from row to row
    // while the type does not.
    EXPECT_EQ(sps.profile_idc, sub->getAVCProfile());
    // H.264 stores ten times the level number, so 40 is level 4.
    EXPECT_EQ(40, sub->getAVCLevel());
    // Only the XDF rows expect the parameter set flags; the other flavours leave both items out.
    EXPECT_EQ(c.parameter_set_flags != -1, sub->haveAVCSequenceParameterSetFlag());
    if (c.parameter_set_flags != -1) {
      EXPECT_EQ(c.parameter_set_flags, sub->getAVCSequenceParameterSetFlag());
      EXPECT_EQ(c.parameter_set_flags, sub->getAVCPictureParameterSetFlag());
      EXPECT_FALSE(sub->getAVCConstantBPictureFlag());
    }
  }
}

TEST(AVCMXFDescriptorHelperTest, AspectRatioFromSampleAspectRatio) {
  // 1440x1080 anamorphic with a 4:3 sample aspect ratio is 16:9; a set aspect ratio stands
  avc_test::SPSParams sps = avc_frame_test::progressive_sps();
  // The field holds the width in macroblocks minus one: (89 + 1) * 16 is 1440.
  sps.pic_width_in_mbs_minus1 = 89;
  // Value 14 is the 4:3 sample aspect ratio, and 1440 * 4 to 1080 * 3 is 5760 to 3240, or 16:9.
  sps.aspect_ratio_idc = 14;
  Written w(AVC_High);
  update_from_frame(&w, sps);
  EXPECT_EQ(16, w.descriptor->getAspectRatio().numerator);
  EXPECT_EQ(9, w.descriptor->getAspectRatio().denominator);

  Written set(AVC_High);
  // Same stream as above, so only the value set here can account for the different result.
  set.helper.SetAspectRatio(mxfRational{4, 3});
  update_from_frame(&set, sps);
  EXPECT_EQ(4, set.descriptor->getAspectRatio().numerator);
}

TEST(AVCMXFDescriptorHelperTest, CopiesOnlyMissingItems) {
  Written w(AVC_High);
  // Zero is set on purpose: the copy has to go by whether the item is present, not by whether its
  // value is nonzero.
  w.descriptor->setFrameLayout(0);
  w.descriptor->setColorPrimaries(Label("06.0e.2b.34.04.01.01.06.04.01.01.01.03.03.00.00"));

  kiv_test::HeaderMetadataFixture other_metadata;
  klvobj::CDCIEssenceDescriptor source(other_metadata.get());
  source.setFrameLayout(1);
  // Differs from the label already in the target, so an overwrite would show.
  source.setColorPrimaries(Label("06.0e.2b.34.04.01.01.0d.04.01.01.01.03.04.00.00"));
  source.setSignalStandard(4);
  source.setVideoLineMap(21, 584);
  source.setColorSiting(3);
  source.setBlackRefLevel(64);
  w.helper.UpdateFileDescriptor(&source);

  EXPECT_EQ(0, w.descriptor->getFrameLayout());
  EXPECT_EQ("06.0e.2b.34.04.01.01.06.04.01.01.01.03.03.00.00", LabelText(w.descriptor->getColorPrimaries()));
  EXPECT_EQ(4, w.descriptor->getSignalStandard());
  EXPECT_EQ(584, w.descriptor->getVideoLineMapStruct().second);
  EXPECT_EQ(3, w.descriptor->getColorSiting());
  EXPECT_EQ(64u, w.descriptor->getBlackRefLevel());
  // The source has no colour range either, and the copy must not invent one.
  EXPECT_FALSE(w.descriptor->haveColorRange());

  // The source must be a CDCI descriptor. Any other class makes the helper fail on the named check
  // instead of copying the items both classes share.
  klvobj::RGBAEssenceDescriptor rgba(other_metadata.get());
  EXPECT_TRUE(NamesExpression(failure_of([&] { w.helper.UpdateFileDescriptor(&rgba); }), "cdci_desc_in"));
}

TEST(AVCMXFDescriptorHelperTest, RecognitionAndFailures) {
  Written w(AVC_High_422_Intra);
  // Going through bytes shows that recognition needs nothing but what is stored in the file.
  klvobj::FileDescriptor *read = w.header_metadata.RoundTrip(w.descriptor);
  ASSERT_TRUE(read);
  EXPECT_EQ(AVC_High_422_Intra, MXFDescriptorHelper::IsSupported(read, g_Null_UL));
  std::unique_ptr<MXFDescriptorHelper> helper(MXFDescriptorHelper::Create(read, 0x0103, g_Null_UL));
  AVCMXFDescriptorHelper *avc = dynamic_cast<AVCMXFDescriptorHelper *>(helper.get());
  ASSERT_TRUE(avc);
  EXPECT_EQ(AVC_High_422_Intra, avc->GetEssenceType());
  EXPECT_TRUE(avc->IsFrameWrapped());
  EXPECT_TRUE(avc->GetAVCSubDescriptor());

  // registry version ignored, sample rate of no matter
  w.descriptor->setPictureEssenceCoding(Label("06.0e.2b.34.04.01.01.0d.04.01.02.02.01.32.30.01"));
  w.descriptor->setSampleRate(mxfRational{12, 1});
  // The label now has 0d in its eighth byte where the helper wrote another version, and 12 frames
  // a second is an unusual rate; neither may change the answer.
  EXPECT_EQ(AVC_High_422_Intra, AVCMXFDescriptorHelper::IsSupported(w.descriptor, g_Null_UL));
  // another container
  w.descriptor->setEssenceContainer(Label("06.0e.2b.34.04.01.01.02.0d.01.03.01.02.04.60.01"));
  EXPECT_EQ(Unknown, AVCMXFDescriptorHelper::IsSupported(w.descriptor, g_Null_UL));
  // unless the alternative label says AVC
  EXPECT_EQ(AVC_High_422_Intra, AVCMXFDescriptorHelper::IsSupported(w.descriptor, AVC_CLIP_WRAPPED_EC_LABEL));

  // The type is fixed once a descriptor exists, because its labels have been written from it.
  EXPECT_TRUE(NamesExpression(failure_of([&] { w.helper.SetEssenceType(AVC_Main); }), "!mFileDescriptor"));
  AVCMXFDescriptorHelper fresh;
  // Without a descriptor the first check passes, so the call reaches the table search, which runs
  // off the end for a type that has no row.
  EXPECT_TRUE(NamesExpression(failure_of([&] { fresh.SetEssenceType(AVCI_50_720p); }),
                              "i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE)"));
}
