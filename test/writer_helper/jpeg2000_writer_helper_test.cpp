// The JPEG 2000 writer helper: the first codestream describes the picture, and COD and QCD
// contents that never change become the sub-descriptor's defaults; ffmpeg-made codestreams
// go through it as the track gives them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/essence_parser/EssenceParser.h"
#include "src/writer_helper/JPEG2000WriterHelper.h"
#include "test/support/essence_parser/j2k_codestream_support.h"
#include "test/support/mxf_helper/descriptor_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using coded_stream_test::J2KCodestream;

namespace {

typedef std::vector<uint8_t> Bytes;

// Copies the item into a vector, which gtest can compare by content and print.
Bytes item_bytes(const klvobj::ByteArray &bytes) { return Bytes(bytes.data, bytes.data + bytes.length); }

// One complete write set-up for each test case. The writer is declared after the descriptor helper
// it is given, so it is destroyed first.
struct J2KWriter {
  J2KWriter() {
    // The essence type is set before the descriptor is created, as the cast below expects a CDCI
    // descriptor to come out.
    helper.SetEssenceType(JPEG2000_CDCI);
    descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
    writer.SetDescriptorHelper(&helper);
  }

  void Write(const Bytes &frame) { writer.ProcessFrame(frame.data(), (uint32_t)frame.size()); }

  klvobj::JPEG2000SubDescriptor *Sub() { return helper.GetJPEG2000SubDescriptor(); }

  kiv_test::HeaderMetadataFixture header_metadata;
  JPEG2000MXFDescriptorHelper helper;
  klvobj::CDCIEssenceDescriptor *descriptor;
  JPEG2000WriterHelper writer;
};

}  // namespace

TEST(JPEG2000WriterHelperTest, DefaultsThatSurviveEveryFrame) {
  J2KCodestream constant;
  J2KCodestream other_qcd;
  other_qcd.qcd = {0x22, 0x7F, 0x20, 0x7D};
  J2KCodestream longer_cod;
  // The old contents stay as a prefix and one byte is added, so a comparison over the first
  // frame's length alone would miss the change.
  longer_cod.cod.push_back(0x99);
  const Bytes cod = constant.cod;
  const Bytes qcd = constant.qcd;

  const struct {
    const char *name;
    std::vector<J2KCodestream> frames;
    // These two flags say whether a default is expected. COD and QCD are judged apart: a change in
    // one must not cost the other its default. In the QCD case the third frame returns to the
    // first contents, and there must still be no default.
    bool coding_style;
    bool quantization;
  } cases[] = {
      {"constant", {constant, constant, constant}, true, true},
      {"QCD changes in the second frame", {constant, other_qcd, constant}, true, false},
      {"COD grows in the last frame", {constant, constant, longer_cod}, false, true},
      {"one frame", {constant}, true, true},
  };
  for (const auto &c : cases) {
    J2KWriter j2k;
    for (const J2KCodestream &frame : c.frames) j2k.Write(frame.Build());
    // Called after the last frame, because until then a later frame could still change the
    // contents, as the longer COD does in frame three of three.
    j2k.writer.CompleteProcess();
    EXPECT_EQ(j2k.writer.GetFrameCount(), (int64_t)c.frames.size()) << c.name;
    ASSERT_EQ(j2k.Sub()->haveCodingStyleDefault(), c.coding_style) << c.name;
    ASSERT_EQ(j2k.Sub()->haveQuantizationDefault(), c.quantization) << c.name;
    // the segment contents after the length field
    if (c.coding_style) {
      // Read only where the item is expected, after the assertion above has shown that it is
      // there.
      EXPECT_EQ(item_bytes(j2k.Sub()->getCodingStyleDefault()), cod) << c.name;
    }
    if (c.quantization) {
      EXPECT_EQ(item_bytes(j2k.Sub()->getQuantizationDefault()), qcd) << c.name;
    }
  }
}

TEST(JPEG2000WriterHelperTest, OnlyTheFirstFrameDescribes) {
  J2KWriter j2k;
  J2KCodestream first;
  J2KCodestream second;
  second.siz[0] = 1280;
  second.siz[4] = 1280;
  j2k.Write(first.Build());
  j2k.Write(second.Build());
  // The first frame is 1920 wide and the second 1280. Both the picture descriptor and the
  // sub-descriptor have to keep the first value.
  EXPECT_EQ(j2k.descriptor->getStoredWidth(), 1920u);
  EXPECT_EQ(j2k.Sub()->getXsiz(), 1920u);

  // a frame that is no codestream ends the write with the parser's exception
  Bytes broken = first.Build();
  // Spoils the 0xFF that starts the SOC marker FF 4F, so the frame fails at its first byte.
  broken[0] = 0x00;
  EXPECT_THROW(j2k.Write(broken), InvalidData);
  Bytes cut = first.Build();
  // Takes off two bytes, the length of the marker that ends a codestream. Truncated data has its
  // own exception type, apart from the one for malformed data.
  cut.resize(cut.size() - 2);
  EXPECT_THROW(j2k.Write(cut), InsufficientBytes);
}

// Both codestream forms of ffmpeg's encoder: 4:2:2 and RGB
TEST(JPEG2000WriterHelperTest, FfmpegCodestreams) {
  KIV_REQUIRE_TOOL("ffmpeg");
  const struct {
    const char *name;
    const char *pix_fmt;
    EssenceType essence_type;
  } cases[] = {
      {"j2kwriter422", "yuv422p", JPEG2000_CDCI},
      {"j2kwriterrgb", "rgb24", JPEG2000_RGBA},
  };
  for (const auto &c : cases) {
    // ffmpeg fills in %02d itself and numbers from 1, so the first file is j2kwriter42201.j2c. The
    // loop below has to build the same names.
    std::string pattern = kiv_test::TempPath(std::string(c.name) + "%02d.j2c");
    // The option -format j2k asks for the bare codestream without the JP2 file boxes around it,
    // which is what the writer takes.
    ASSERT_TRUE(
        coded_stream_test::run_ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 3 -c:v jpeg2000 -pix_fmt " +
                                      std::string(c.pix_fmt) + " -format j2k -f image2 '" + pattern + "'"));
    kiv_test::HeaderMetadataFixture header_metadata;
    JPEG2000MXFDescriptorHelper helper;
    helper.SetEssenceType(c.essence_type);
    // Cast to the shared picture base, as the two cases create different descriptor classes; the
    // checks at the end branch on the actual one.
    auto *descriptor =
        dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
    JPEG2000WriterHelper writer;
    writer.SetDescriptorHelper(&helper);
    for (int i = 1; i <= 3; i++) {
      char name[64];
      snprintf(name, sizeof(name), "%s%02d.j2c", c.name, i);
      Bytes frame = coded_stream_test::read_file(kiv_test::TempPath(name));
      // Stops at a missing or empty file, which would otherwise show up as a parser exception.
      ASSERT_FALSE(frame.empty()) << name;
      writer.ProcessFrame(frame.data(), (uint32_t)frame.size());
    }
    writer.CompleteProcess();

    EXPECT_EQ(descriptor->getDisplayWidth(), 64u) << c.name;
    EXPECT_EQ(descriptor->getDisplayHeight(), 48u) << c.name;
    // 64x48 reduces to 4:3, the ratio for square pixels.
    EXPECT_EQ(descriptor->getAspectRatio(), (mxfRational{4, 3})) << c.name;
    EXPECT_TRUE(helper.GetJPEG2000SubDescriptor()->haveCodingStyleDefault()) << c.name;
    EXPECT_TRUE(helper.GetJPEG2000SubDescriptor()->haveQuantizationDefault()) << c.name;
    if (auto *cdci = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(descriptor)) {
      EXPECT_EQ(cdci->getComponentDepth(), 8u) << c.name;
      // In 4:2:2 the chroma is halved across the line only, so the factors are 2 and 1.
      EXPECT_EQ(cdci->getHorizontalSubsampling(), 2u) << c.name;
      EXPECT_EQ(cdci->getVerticalSubsampling(), 1u) << c.name;
    } else {
      mxfRGBALayout layout = dynamic_cast<klvobj::RGBAEssenceDescriptor *>(descriptor)->getPixelLayout();
      EXPECT_EQ(layout.components[0].code, 'R') << c.name;
      EXPECT_EQ(layout.components[2].depth, 8) << c.name;
      // Three components are in use, and a code of 0 in the fourth place ends the layout.
      EXPECT_EQ(layout.components[3].code, 0) << c.name;
    }
  }
}
