// The JPEG XS helper: the picture coding label by profile, the geometry and the CDCI
// subsampling and RGBA layout from the component table, recognition after a trip through
// bytes.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/mxf_helper/JPEGXSMXFDescriptorHelper.h"
#include "test/support/essence_parser/jxs_codestream_support.h"
#include "test/support/mxf_helper/descriptor_test_support.h"

using namespace kiv;
using coded_stream_test::JXSCodestream;
using kiv_test::failure_of;
using kiv_test::LabelText;

namespace {

typedef std::vector<uint8_t> Bytes;

// A parsed header in a new descriptor of the helper's kind.
class JXSDescriptor {
 public:
  // The essence type comes first because it decides the class of the descriptor. The descriptor is
  // made here and not in Update(), so a test can still set values on the helper before the first
  // header arrives, and can update the same descriptor again.
  explicit JXSDescriptor(EssenceType essence_type) {
    helper.SetEssenceType(essence_type);
    descriptor =
        dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
  }

  // The parser is given a pointer into the local buffer, and the helper takes what it needs from
  // the parser while that buffer is still alive.
  void Update(const JXSCodestream &codestream) {
    Bytes bytes = codestream.Build();
    parser.ParseFrameInfo(bytes.data(), (uint32_t)bytes.size());
    helper.UpdateFileDescriptor(&parser);
  }

  kiv_test::HeaderMetadataFixture header_metadata;
  JPEGXSMXFDescriptorHelper helper;
  // Created by the helper in the constructor, within header_metadata. It stays the same object
  // through every update.
  klvobj::GenericPictureEssenceDescriptor *descriptor;
  JXSEssenceParser parser;
};

}  // namespace

TEST(JPEGXSMXFDescriptorHelperTest, CodingLabelByProfile) {
  // For 1, 2, 5 and 9 the last byte but one of the label is the profile number itself. The values
  // 0, 10 and 0x1500 have no label of their own here and share that of profile 1.
  const struct {
    uint16_t ppih;
    const char *label;
  } cases[] = {
      {0, "06.0e.2b.34.04.01.01.0d.04.01.02.02.03.08.01.00"},
      {1, "06.0e.2b.34.04.01.01.0d.04.01.02.02.03.08.01.00"},
      {2, "06.0e.2b.34.04.01.01.0d.04.01.02.02.03.08.02.00"},
      {5, "06.0e.2b.34.04.01.01.0d.04.01.02.02.03.08.05.00"},
      {9, "06.0e.2b.34.04.01.01.0d.04.01.02.02.03.08.09.00"},
      {10, "06.0e.2b.34.04.01.01.0d.04.01.02.02.03.08.01.00"},
      {0x1500, "06.0e.2b.34.04.01.01.0d.04.01.02.02.03.08.01.00"},
  };
  for (const auto &c : cases) {
    JXSDescriptor jxs(JPEGXS_CDCI);
    JXSCodestream codestream;
    codestream.ppih = c.ppih;
    jxs.Update(codestream);
    EXPECT_EQ(LabelText(jxs.descriptor->getPictureEssenceCoding()), c.label) << c.ppih;
    // The sub-descriptor keeps the header's value unchanged, also where the label falls back: for
    // 0x1500 the label is that of profile 1, but the item still reads 0x1500.
    EXPECT_EQ(jxs.helper.GetJPEGXSSubDescriptor()->getJPEGXSPpih(), c.ppih);
  }
}

TEST(JPEGXSMXFDescriptorHelperTest, PictureFromTheFirstHeader) {
  JXSDescriptor jxs(JPEGXS_CDCI);
  JXSCodestream codestream;
  codestream.cw = 5;
  jxs.Update(codestream);
  auto *cdci = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(jxs.descriptor);
  ASSERT_TRUE(cdci);
  // Stored, sampled and display sizes are all the frame size of the header. There is no rounding
  // up to tiles as in the JPEG 2000 helper.
  for (uint32_t width : {cdci->getStoredWidth(), cdci->getSampledWidth(), cdci->getDisplayWidth()})
    EXPECT_EQ(width, 1920u);
  for (uint32_t height : {cdci->getStoredHeight(), cdci->getSampledHeight(), cdci->getDisplayHeight()})
    EXPECT_EQ(height, 1080u);
  EXPECT_EQ(cdci->getSampledXOffset(), 0);
  EXPECT_EQ(cdci->getFrameLayout(), 0);
  // Worked out from the frame size, 1920:1080 in lowest terms, as no ratio was set on the helper.
  EXPECT_EQ(cdci->getAspectRatio(), (mxfRational{16, 9}));
  EXPECT_EQ(cdci->getComponentDepth(), 10u);
  EXPECT_EQ(cdci->getPaddingBits(), 0);

  klvobj::JPEGXSSubDescriptor *sub = jxs.helper.GetJPEGXSSubDescriptor();
  EXPECT_EQ(sub->getJPEGXSPlev(), 0x2040);
  EXPECT_EQ(sub->getJPEGXSWf(), 1920);
  EXPECT_EQ(sub->getJPEGXSHf(), 1080);
  EXPECT_EQ(sub->getJPEGXSNc(), 3);
  EXPECT_EQ(sub->getJPEGXSHsl(), 16);
  EXPECT_EQ(sub->getJPEGXSCw(), 5);
  klvobj::ByteArray table = sub->getJPEGXSComponentTable();
  // The array carries its own length, so the comparison fails on a missing or surplus byte as well
  // as on a wrong one.
  EXPECT_EQ(Bytes(table.data, table.data + table.length),
            (Bytes{0xFF, 0x13, 0x00, 0x08, 0x0A, 0x11, 0x0A, 0x21, 0x0A, 0x21}));
  // no parse gives a maximum bit rate
  EXPECT_FALSE(sub->haveItem(&MXF_ITEM_K(JPEGXSSubDescriptor, JPEGXSMaximumBitRate)));

  // a set aspect ratio stays; a later update keeps what the frame gave
  JXSDescriptor set(JPEGXS_CDCI);
  // Has to come before the update, which would otherwise give 16:9 for this frame.
  set.helper.SetAspectRatio({4, 3});
  set.Update(codestream);
  // An update without a parser has no frame to read from, so it must leave the stored width of the
  // earlier one in place.
  set.helper.UpdateFileDescriptor();
  EXPECT_EQ(set.descriptor->getAspectRatio(), (mxfRational{4, 3}));
  EXPECT_EQ(set.descriptor->getStoredWidth(), 1920u);
}

// The sampling factors of the colour difference components, whatever the profile says
TEST(JPEGXSMXFDescriptorHelperTest, SubsamplingFromTheComponentTable) {
  const struct {
    const char *name;
    uint16_t ppih;
    // Two bytes for each component: the depth in bits, then the sampling factors with the
    // horizontal one in the upper four bits and the vertical one in the lower four. 0x21 is 2
    // across and 1 down, and 0x22 is 2 both ways.
    Bytes components;
    // A factor of 0 is no usable subsampling. For 0x20 neither item is written, not even the
    // horizontal one, whose factor of 2 could be read.
    bool have_subsampling;
    uint32_t horizontal;
    uint32_t vertical;
  } cases[] = {
      {"4:2:2 main 422", 2, {10, 0x11, 10, 0x21, 10, 0x21}, true, 2, 1},
      {"4:4:4 main 444", 3, {12, 0x11, 12, 0x11, 12, 0x11}, true, 1, 1},
      {"4:4:4 high 444", 8, {12, 0x11, 12, 0x11, 12, 0x11}, true, 1, 1},
      {"4:2:2 light subline", 7, {10, 0x11, 10, 0x21, 10, 0x21}, true, 2, 1},
      {"4:2:0 unrestricted", 0, {8, 0x11, 8, 0x22, 8, 0x22}, true, 2, 2},
      {"no vertical factor", 0, {8, 0x11, 8, 0x20, 8, 0x20}, false, 0, 0},
  };
  for (const auto &c : cases) {
    JXSDescriptor jxs(JPEGXS_CDCI);
    JXSCodestream codestream;
    codestream.ppih = c.ppih;
    codestream.components = c.components;
    jxs.Update(codestream);
    auto *cdci = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(jxs.descriptor);
    // Asserted, so that the getters below are reached only when both items have the expected
    // presence.
    ASSERT_EQ(cdci->haveHorizontalSubsampling(), c.have_subsampling) << c.name;
    ASSERT_EQ(cdci->haveVerticalSubsampling(), c.have_subsampling) << c.name;
    if (c.have_subsampling) {
      EXPECT_EQ(cdci->getHorizontalSubsampling(), c.horizontal) << c.name;
      EXPECT_EQ(cdci->getVerticalSubsampling(), c.vertical) << c.name;
    }
    // The depth comes from the first component, as written and without adding one. It is expected
    // in every case, also where the subsampling is left out.
    EXPECT_EQ(cdci->getComponentDepth(), c.components[0]) << c.name;
  }
}

TEST(JPEGXSMXFDescriptorHelperTest, RGBLayoutAndRecognition) {
  for (EssenceType essence_type : {JPEGXS_CDCI, JPEGXS_RGBA}) {
    std::string name = essence_type_to_enum_string(essence_type);
    JXSDescriptor jxs(essence_type);
    JXSCodestream codestream;
    // The same three full-size 12-bit components serve both types, so only the kind of descriptor
    // can tell CDCI from RGBA when it is read back.
    codestream.components = {12, 0x11, 12, 0x11, 12, 0x11};
    jxs.Update(codestream);
    if (essence_type == JPEGXS_RGBA) {
      mxfRGBALayout layout = dynamic_cast<klvobj::RGBAEssenceDescriptor *>(jxs.descriptor)->getPixelLayout();
      // The 0 stands for the unused fourth slot. Unlike the JPEG 2000 pixel layout, which adds a
      // 4-bit fill to 12-bit RGB, this one ends after the three components.
      const char codes[] = {'R', 'G', 'B', 0};
      for (int i = 0; i < 4; i++) {
        EXPECT_EQ(layout.components[i].code, (uint8_t)codes[i]) << i;
        EXPECT_EQ(layout.components[i].depth, i < 3 ? 12 : 0) << i;
      }
    }
    EXPECT_EQ(LabelText(jxs.helper.ChooseEssenceContainerUL()), "06.0e.2b.34.04.01.01.0d.0d.01.03.01.02.21.01.00");
    // Put in before the trip through bytes. The container label is the same for both essence
    // types, so it does not tell the reader which of them it has.
    jxs.descriptor->setEssenceContainer(jxs.helper.ChooseEssenceContainerUL());

    klvobj::FileDescriptor *read = jxs.header_metadata.RoundTrip(jxs.descriptor);
    EXPECT_EQ(PictureMXFDescriptorHelper::IsSupported(read, g_Null_UL), essence_type) << name;
    std::unique_ptr<PictureMXFDescriptorHelper> read_helper(
        PictureMXFDescriptorHelper::Create(read, 0x0103, g_Null_UL));
    auto *jxs_helper = dynamic_cast<JPEGXSMXFDescriptorHelper *>(read_helper.get());
    ASSERT_TRUE(jxs_helper) << name;
    EXPECT_EQ(jxs_helper->GetEssenceType(), essence_type) << name;
    ASSERT_TRUE(jxs_helper->GetJPEGXSSubDescriptor()) << name;
    EXPECT_EQ(jxs_helper->GetJPEGXSSubDescriptor()->getJPEGXSWf(), 1920) << name;
  }
  JPEGXSMXFDescriptorHelper helper;
  // An essence type of another codec must be refused with an exception, whatever its text.
  EXPECT_NE(failure_of([&] { helper.SetEssenceType(JPEG2000_CDCI); }), "(no exception)");
}
