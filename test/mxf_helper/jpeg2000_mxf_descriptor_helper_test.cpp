// The JPEG 2000 helper: the picture geometry, layouts and subsampling from a first codestream,
// the refusals of codestreams the descriptor cannot describe, the container label, recognition
// after a trip through bytes and the items copied from another file's descriptor.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/mxf_helper/JPEG2000MXFDescriptorHelper.h"
#include "src/mxf_helper/PictureMXFDescriptorHelper.h"
#include "test/support/essence_parser/j2k_codestream_support.h"
#include "test/support/mxf_helper/descriptor_test_support.h"

using namespace kiv;
using coded_stream_test::J2KCodestream;
using kiv_test::failure_of;
using kiv_test::LabelText;

namespace {

// One expected entry of a layout: the component's letter and its depth in bits. An entry of zeros
// stands for an unused slot.
struct LayoutEntry {
  char code;
  int depth;
};

// Compares all eight slots of the layout. Slots past the end of the expected list must be zero, so
// a surplus entry fails as surely as a wrong one: with the four entries of 12-bit RGB, slots 4 to
// 7 are checked against {0, 0}.
void ExpectLayout(const mxfRGBALayout &layout, const std::vector<LayoutEntry> &expected, const std::string &name) {
  for (size_t i = 0; i < 8; i++) {
    LayoutEntry entry = i < expected.size() ? expected[i] : LayoutEntry{0, 0};
    EXPECT_EQ(layout.components[i].code, (uint8_t)entry.code) << name << " entry " << i;
    EXPECT_EQ(layout.components[i].depth, entry.depth) << name << " entry " << i;
  }
}

// A parsed codestream in a new descriptor of the helper's kind.
class J2KDescriptor {
 public:
  // The essence type has to be set before a descriptor is created, since it decides whether that
  // is a CDCI or an RGBA descriptor.
  explicit J2KDescriptor(EssenceType essence_type) { helper.SetEssenceType(essence_type); }

  // Creates the descriptor, parses the codestream and lets the helper fill the descriptor from the
  // parser, in that order. Each call creates a new descriptor, so a test that needs one before the
  // codestream arrives goes through the members itself. When the helper refuses the codestream the
  // exception leaves from here, nothing is returned, and the test can only look at the helper's
  // state.
  klvobj::GenericPictureEssenceDescriptor *Update(const J2KCodestream &codestream) {
    auto *descriptor =
        dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
    std::vector<uint8_t> bytes = codestream.Build();
    parser.ParseFrameInfo(bytes.data(), (uint32_t)bytes.size());
    helper.UpdateFileDescriptor(&parser);
    return descriptor;
  }

  // Declared first so that it is destroyed last, after the helper and the parser that work with
  // its descriptors.
  kiv_test::HeaderMetadataFixture header_metadata;
  JPEG2000MXFDescriptorHelper helper;
  J2CEssenceParser parser;
};

}  // namespace

TEST(JPEG2000MXFDescriptorHelperTest, GeometryFromTheFirstCodestream) {
  const struct {
    const char *name;
    uint32_t siz[8];  // Xsiz, Ysiz, XOsiz, YOsiz, XTsiz, YTsiz, XTOsiz, YTOsiz
    // Whole tiles, counted from the tile offset: the distance to the end of the image is rounded
    // up to a multiple of the tile size. For "1024 tiles" 1920 / 1024 rounds up to 2, giving 2048.
    // For "offsets" (1000 - 50) / 512 and (600 - 20) / 512 both round up to 2, giving 1024 by
    // 1024.
    uint32_t stored[2];
    // The image without its offset: for "offsets" 1000 - 100 = 900 and 600 - 40 = 560.
    uint32_t display[2];
    // Where the image starts within the stored tiles, the image offset less the tile offset: 100 -
    // 50 = 50 and 40 - 20 = 20.
    int32_t display_offset[2];
    // The display size reduced to lowest terms, which treats the pixels as square: 900:560 becomes
    // 45:28.
    mxfRational aspect_ratio;
  } cases[] = {
      {"one tile", {1920, 1080, 0, 0, 1920, 1080, 0, 0}, {1920, 1080}, {1920, 1080}, {0, 0}, {16, 9}},
      {"1024 tiles", {1920, 1080, 0, 0, 1024, 1024, 0, 0}, {2048, 2048}, {1920, 1080}, {0, 0}, {16, 9}},
      // the image starts inside the tile grid
      {"offsets", {1000, 600, 100, 40, 512, 512, 50, 20}, {1024, 1024}, {900, 560}, {50, 20}, {45, 28}},
  };
  for (const auto &c : cases) {
    J2KDescriptor j2k(JPEG2000_CDCI);
    J2KCodestream codestream;
    std::copy(c.siz, c.siz + 8, codestream.siz);
    auto *cdci = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(j2k.Update(codestream));
    ASSERT_TRUE(cdci) << c.name;
    EXPECT_EQ(cdci->getStoredWidth(), c.stored[0]) << c.name;
    EXPECT_EQ(cdci->getStoredHeight(), c.stored[1]) << c.name;
    // The sampled rectangle is the whole stored one, so its offset is 0. Only the display
    // rectangle leaves out the unused parts of the tiles.
    EXPECT_EQ(cdci->getSampledWidth(), c.stored[0]) << c.name;
    EXPECT_EQ(cdci->getSampledHeight(), c.stored[1]) << c.name;
    EXPECT_EQ(cdci->getSampledXOffset(), 0) << c.name;
    EXPECT_EQ(cdci->getDisplayWidth(), c.display[0]) << c.name;
    EXPECT_EQ(cdci->getDisplayHeight(), c.display[1]) << c.name;
    EXPECT_EQ(cdci->getDisplayXOffset(), c.display_offset[0]) << c.name;
    EXPECT_EQ(cdci->getDisplayYOffset(), c.display_offset[1]) << c.name;
    // The ratio follows the display size and not the stored one: the "1024 tiles" case stores a
    // square of 2048 by 2048 and still has to give 16:9.
    EXPECT_EQ(cdci->getAspectRatio(), c.aspect_ratio) << c.name;
    // With no line map set on the helper, the pair is 1 and 0. ASetAspectRatioAndLineMapStay
    // covers a pair set by the caller.
    EXPECT_EQ(cdci->getVideoLineMapStruct().first, 1) << c.name;
    EXPECT_EQ(cdci->getVideoLineMapStruct().second, 0) << c.name;
    EXPECT_EQ(cdci->getFrameLayout(), 0) << c.name;

    klvobj::JPEG2000SubDescriptor *sub = j2k.helper.GetJPEG2000SubDescriptor();
    ASSERT_TRUE(sub);
    // The sub-descriptor keeps the codestream's own numbers, before any rounding to tiles: the
    // tile width here and the vertical tile offset below.
    EXPECT_EQ(sub->getXTsiz(), c.siz[4]) << c.name;
    EXPECT_EQ(sub->getYTOsiz(), c.siz[7]) << c.name;
    EXPECT_EQ(sub->getCsiz(), 3) << c.name;
    EXPECT_EQ(sub->getPictureComponentSizing().size(), 3u) << c.name;
  }
}

TEST(JPEG2000MXFDescriptorHelperTest, LayoutsAndSubsampling) {
  const struct {
    const char *name;
    EssenceType essence_type;
    // Each component is its depth less one, then its horizontal and vertical sampling factors. {9,
    // 2, 1} is thus a 10-bit component with half the samples across and all of them down.
    std::vector<mxfJ2KComponentSizing> components;
    // The layout in the sub-descriptor names the coded components only. It has no fill entry, even
    // where the pixel layout of the same case has one.
    std::vector<LayoutEntry> j2c_layout;
    // A fill entry 'F' pads the pixel to whole bytes: 3 * 10 = 30 bits need 2 more to make 32,
    // while 3 * 8 = 24 bits are whole bytes already and get no fill.
    std::vector<LayoutEntry> pixel_layout;  // RGBA only
    // Component depth, then horizontal and vertical subsampling. The depth is the coded value plus
    // one, and the subsampling is that of the second and third components: {9, 1, 1}, {9, 2, 1},
    // {9, 2, 1} gives 10, 2, 1.
    uint32_t depth_and_subsampling[3];      // CDCI only
  } cases[] = {
      {"4:2:2 10-bit",
       JPEG2000_CDCI,
       {{9, 1, 1}, {9, 2, 1}, {9, 2, 1}},
       {{'Y', 10}, {'U', 10}, {'V', 10}},
       {},
       {10, 2, 1}},
      {"4:2:0 8-bit", JPEG2000_CDCI, {{7, 1, 1}, {7, 2, 2}, {7, 2, 2}}, {{'Y', 8}, {'U', 8}, {'V', 8}}, {}, {8, 2, 2}},
      {"4:4:4 12-bit",
       JPEG2000_CDCI,
       {{11, 1, 1}, {11, 1, 1}, {11, 1, 1}},
       {{'Y', 12}, {'U', 12}, {'V', 12}},
       {},
       {12, 1, 1}},
      // 36 bits: a 4-bit fill makes the pixel whole bytes
      {"RGB 12-bit",
       JPEG2000_RGBA,
       {{11, 1, 1}, {11, 1, 1}, {11, 1, 1}},
       {{'R', 12}, {'G', 12}, {'B', 12}},
       {{'R', 12}, {'G', 12}, {'B', 12}, {'F', 4}},
       {}},
      {"RGB 10-bit",
       JPEG2000_RGBA,
       {{9, 1, 1}, {9, 1, 1}, {9, 1, 1}},
       {{'R', 10}, {'G', 10}, {'B', 10}},
       {{'R', 10}, {'G', 10}, {'B', 10}, {'F', 2}},
       {}},
      {"RGB 8-bit",
       JPEG2000_RGBA,
       {{7, 1, 1}, {7, 1, 1}, {7, 1, 1}},
       {{'R', 8}, {'G', 8}, {'B', 8}},
       {{'R', 8}, {'G', 8}, {'B', 8}},
       {}},
  };
  for (const auto &c : cases) {
    J2KDescriptor j2k(c.essence_type);
    J2KCodestream codestream;
    codestream.components = c.components;
    klvobj::GenericPictureEssenceDescriptor *descriptor = j2k.Update(codestream);
    ExpectLayout(j2k.helper.GetJPEG2000SubDescriptor()->getJ2CLayout(), c.j2c_layout, c.name);
    // The type of descriptor depends on the essence type, so each branch casts to its own class
    // and reads only the items of that class. The sub-descriptor layout above is common to both.
    if (c.essence_type == JPEG2000_RGBA) {
      auto *rgba = dynamic_cast<klvobj::RGBAEssenceDescriptor *>(descriptor);
      ASSERT_TRUE(rgba) << c.name;
      ExpectLayout(rgba->getPixelLayout(), c.pixel_layout, c.name);
    } else {
      auto *cdci = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(descriptor);
      ASSERT_TRUE(cdci) << c.name;
      EXPECT_EQ(cdci->getComponentDepth(), c.depth_and_subsampling[0]) << c.name;
      EXPECT_EQ(cdci->getHorizontalSubsampling(), c.depth_and_subsampling[1]) << c.name;
      EXPECT_EQ(cdci->getVerticalSubsampling(), c.depth_and_subsampling[2]) << c.name;
      EXPECT_EQ(cdci->getPaddingBits(), 0) << c.name;
    }
  }
}

// Each case breaks one rule and is refused with an exception whose whole text is compared, so a
// change of wording in the helper has to be made here too.
TEST(JPEG2000MXFDescriptorHelperTest, CodestreamsTheDescriptorCannotDescribe) {
  const struct {
    const char *name;
    EssenceType essence_type;
    // The offset case starts the image at 1920 of 1920, which leaves a width of 0. In the 32-bit
    // case the width 0xFFFFFFF0 needs two tiles of 0x80000000, and 2 * 2147483648 = 4294967296 is
    // one more than 32 bits can hold, so the product has to be formed in a wider type.
    uint32_t siz[8];
    // The subsampled components refused for RGBA are the ones a CDCI descriptor takes as 4:2:2. In
    // 0x87 the top bit marks signed samples and the rest is the depth less one, so these are 8-bit
    // components refused for their sign alone.
    std::vector<mxfJ2KComponentSizing> components;
    const char *message;
  } cases[] = {
      {"tile width 0",
       JPEG2000_CDCI,
       {1920, 1080, 0, 0, 0, 1080, 0, 0},
       {{7, 1, 1}, {7, 2, 1}, {7, 2, 1}},
       "Invalid JPEG2000 tile width 0"},
      {"tile height 0",
       JPEG2000_CDCI,
       {1920, 1080, 0, 0, 1920, 0, 0, 0},
       {{7, 1, 1}, {7, 2, 1}, {7, 2, 1}},
       "Invalid JPEG2000 tile height 0"},
      {"image offset beyond the size",
       JPEG2000_CDCI,
       {1920, 1080, 1920, 0, 1920, 1080, 0, 0},
       {{7, 1, 1}, {7, 2, 1}, {7, 2, 1}},
       "Invalid JPEG2000 image width 1920 with offset 1920 and tile offset 0"},
      {"stored size beyond 32 bits",
       JPEG2000_CDCI,
       {0xFFFFFFF0, 1080, 0, 0, 0x80000000, 1080, 0, 0},
       {{7, 1, 1}, {7, 2, 1}, {7, 2, 1}},
       "JPEG2000 stored width 4294967296 exceeds 32 bits"},
      {"subsampled RGB",
       JPEG2000_RGBA,
       {1920, 1080, 0, 0, 1920, 1080, 0, 0},
       {{7, 1, 1}, {7, 2, 1}, {7, 2, 1}},
       "Unsupported JPEG2000 component layout"},
      {"signed components",
       JPEG2000_CDCI,
       {1920, 1080, 0, 0, 1920, 1080, 0, 0},
       {{0x87, 1, 1}, {0x87, 1, 1}, {0x87, 1, 1}},
       "Unsupported JPEG2000 component layout"},
      {"four components",
       JPEG2000_CDCI,
       {1920, 1080, 0, 0, 1920, 1080, 0, 0},
       {{7, 1, 1}, {7, 1, 1}, {7, 1, 1}, {7, 1, 1}},
       "Unsupported JPEG2000 component layout"},
  };
  for (const auto &c : cases) {
    J2KDescriptor j2k(c.essence_type);
    J2KCodestream codestream;
    std::copy(c.siz, c.siz + 8, codestream.siz);
    codestream.components = c.components;
    // failure_of() gives the text of the exception. Update() has created the descriptor before it
    // throws, so the sub-descriptor exists and can be asked for its items below. The check there
    // means that the helper must validate the codestream before it writes Xsiz.
    EXPECT_EQ(failure_of([&] { j2k.Update(codestream); }), c.message) << c.name;
    // nothing of the codestream reached the sub-descriptor
    EXPECT_FALSE(j2k.helper.GetJPEG2000SubDescriptor()->haveItem(&MXF_ITEM_K(JPEG2000SubDescriptor, Xsiz))) << c.name;
  }
}

TEST(JPEG2000MXFDescriptorHelperTest, ASetAspectRatioAndLineMapStay) {
  J2KDescriptor j2k(JPEG2000_CDCI);
  // Both values are set before Update() creates the descriptor. They have to win over what the
  // codestream would give: the ratio of its display size, and the line map of 1 and 0.
  j2k.helper.SetAspectRatio({4, 3});
  j2k.helper.SetVideoLineMap(21, 584);
  J2KCodestream codestream;
  auto *descriptor = j2k.Update(codestream);
  EXPECT_EQ(descriptor->getAspectRatio(), (mxfRational{4, 3}));
  EXPECT_EQ(descriptor->getVideoLineMapStruct().first, 21);
  EXPECT_EQ(descriptor->getVideoLineMapStruct().second, 584);
}

TEST(JPEG2000MXFDescriptorHelperTest, ContainerLabelAndRecognition) {
  for (EssenceType essence_type : {JPEG2000_CDCI, JPEG2000_RGBA}) {
    std::string name = essence_type_to_enum_string(essence_type);
    J2KDescriptor j2k(essence_type);
    j2k.helper.SetFrameWrapped(false);
    J2KCodestream codestream;
    // Three components without subsampling suit both essence types, since RGBA refuses subsampled
    // ones. As the codestream is the same in both passes, it cannot be what tells the two types
    // apart when the descriptor is read back.
    codestream.components = {{7, 1, 1}, {7, 1, 1}, {7, 1, 1}};
    klvobj::GenericPictureEssenceDescriptor *descriptor = j2k.Update(codestream);
    // the same label whatever the wrapping
    EXPECT_EQ(LabelText(j2k.helper.ChooseEssenceContainerUL()), "06.0e.2b.34.04.01.01.0d.0d.01.03.01.02.0c.06.00")
        << name;
    // The label has to be in the descriptor before the trip through bytes, so that the reader has
    // it to recognise the essence by.
    descriptor->setEssenceContainer(j2k.helper.ChooseEssenceContainerUL());

    klvobj::FileDescriptor *read = j2k.header_metadata.RoundTrip(descriptor);
    EXPECT_EQ(PictureMXFDescriptorHelper::IsSupported(read, g_Null_UL), essence_type) << name;
    std::unique_ptr<PictureMXFDescriptorHelper> read_helper(
        PictureMXFDescriptorHelper::Create(read, 0x0103, g_Null_UL));
    auto *j2k_helper = dynamic_cast<JPEG2000MXFDescriptorHelper *>(read_helper.get());
    ASSERT_TRUE(j2k_helper) << name;
    EXPECT_EQ(j2k_helper->GetEssenceType(), essence_type) << name;
    // The sub-descriptor has to survive the trip along with its parent, and the new helper has to
    // find it: the width below is read from the bytes, as this helper has parsed no codestream.
    ASSERT_TRUE(j2k_helper->GetJPEG2000SubDescriptor()) << name;
    EXPECT_EQ(j2k_helper->GetJPEG2000SubDescriptor()->getXsiz(), 1920u) << name;
  }
  EXPECT_TRUE(PictureMXFDescriptorHelper::IsSupported(JPEG2000_CDCI));
  EXPECT_TRUE(PictureMXFDescriptorHelper::IsSupported(JPEG2000_RGBA));
  JPEG2000MXFDescriptorHelper helper;
  // Any refusal will do here. failure_of() gives "(no exception)" when nothing was thrown, so the
  // test does not depend on the text of the message.
  EXPECT_NE(failure_of([&] { helper.SetEssenceType(VC2); }), "(no exception)");
}

TEST(JPEG2000MXFDescriptorHelperTest, ItemsCopiedFromAnotherDescriptor) {
  // The source descriptor lives in header metadata of its own, so its items have to be copied
  // across from one file's metadata to another's.
  kiv_test::HeaderMetadataFixture other;
  auto *source = new klvobj::CDCIEssenceDescriptor(other.get());
  source->setSignalStandard(4);
  source->setAspectRatio({4, 3});
  source->setColorSiting(0);
  source->setBlackRefLevel(64);
  source->setCodingEquations(ITU709_CODING_EQ);

  J2KDescriptor j2k(JPEG2000_CDCI);
  auto *cdci =
      dynamic_cast<klvobj::CDCIEssenceDescriptor *>(j2k.helper.CreateFileDescriptor(j2k.header_metadata.get()));
  // Set before the copy, and to a value other than the source's 64, so that the check below can
  // tell an item that was kept from one that was overwritten.
  cdci->setBlackRefLevel(16);
  // This overload takes another descriptor in place of a parser. It fills in the items that the
  // helper's own descriptor lacks.
  j2k.helper.UpdateFileDescriptor(source);
  EXPECT_EQ(cdci->getSignalStandard(), 4);
  EXPECT_EQ(cdci->getAspectRatio(), (mxfRational{4, 3}));
  EXPECT_EQ(cdci->getColorSiting(), 0);
  EXPECT_EQ(LabelText(cdci->getCodingEquations()), LabelText(ITU709_CODING_EQ));
  // what the descriptor has stays
  EXPECT_EQ(cdci->getBlackRefLevel(), 16u);
  // the copied aspect ratio survives the first codestream
  std::vector<uint8_t> bytes = J2KCodestream().Build();
  j2k.parser.ParseFrameInfo(bytes.data(), (uint32_t)bytes.size());
  // The second source of values, after the copy. The ratio must still be 4:3 and not be worked out
  // again from the picture size.
  j2k.helper.UpdateFileDescriptor(&j2k.parser);
  EXPECT_EQ(cdci->getAspectRatio(), (mxfRational{4, 3}));

  // The first copy passed with no frame layout set on the source, so a missing layout is accepted.
  // One that is present and not progressive makes the helper throw.
  source->setFrameLayout(3);
  EXPECT_EQ(failure_of([&] { j2k.helper.UpdateFileDescriptor(source); }),
            "Only progressive video frame layout is currently supported");
}
