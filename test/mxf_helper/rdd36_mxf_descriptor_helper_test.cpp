// The RDD 36 helper: the properties taken and guessed from the first frame header, alpha depth,
// the chroma check, the re-wrap copy and recognition.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/RDD36MXFDescriptorHelper.h"
#include "test/support/essence_parser/rdd36_frame_support.h"
#include "test/support/mxf_helper/codec_helper_test_support.h"

using namespace kiv;
using kiv_test::failure_of;
using kiv_test::Label;
using kiv_test::LabelText;
using rdd36_frame_test::FrameHeader;

namespace {

// The dotted hex matches what LabelText returns, so a label from a getter is compared as text,
// while Label turns the same form into a value for a setter.
const char BT709_PRIMARIES[] = "06.0e.2b.34.04.01.01.06.04.01.01.01.03.03.00.00";
const char BT2020_PRIMARIES[] = "06.0e.2b.34.04.01.01.0d.04.01.01.01.03.04.00.00";

// Nothing here deletes cdci. It is created through header_metadata, so a test keeps the whole
// struct in scope for as long as it reads the descriptor. The pointer stays null until write has
// called CreateFileDescriptor.
struct Written {
  kiv_test::HeaderMetadataFixture header_metadata;
  RDD36MXFDescriptorHelper helper;
  klvobj::CDCIEssenceDescriptor *cdci = nullptr;
};

// The descriptor after the first frame, the helper set up by setup first.
void write(Written *w, EssenceType essence_type, const FrameHeader &header,
           const std::function<void(RDD36MXFDescriptorHelper *)> &setup = nullptr) {
  // The setup callback runs after these two calls, so it may replace either value, and before
  // CreateFileDescriptor, so its choices already count when the descriptor is built.
  w->helper.SetEssenceType(essence_type);
  w->helper.SetSampleRate(FRAME_RATE_25);
  if (setup) setup(&w->helper);
  w->cdci = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(w->helper.CreateFileDescriptor(w->header_metadata.get()));
  std::vector<uint8_t> frame = rdd36_frame_test::rdd36_frame(header);
  RDD36EssenceParser parser;
  // The parser and the frame bytes are gone once write returns, so a later update without a parser
  // has no frame to go back to.
  parser.ParseFrameInfo(frame.data(), (uint32_t)frame.size());
  w->helper.UpdateFileDescriptor(&parser);
}

TEST(RDD36MXFDescriptorHelperTest, InterlacedHQFrame) {
  FrameHeader header;
  header.interlace_mode = 1;
  // Aspect code 0 names no ratio, so the expected 16:9 is the frame size in lowest terms: 1920 and
  // 1080 both divided by 120.
  header.aspect_ratio = 0;
  header.primaries = header.transfer = header.matrix = 1;
  Written w;
  write(&w, RDD36_422_HQ, header);
  klvobj::CDCIEssenceDescriptor *cdci = w.cdci;
  EXPECT_EQ(LabelText(cdci->getEssenceContainer()), "06.0e.2b.34.04.01.01.0d.0d.01.03.01.02.1c.01.00");
  EXPECT_EQ(LabelText(cdci->getPictureEssenceCoding()), "06.0e.2b.34.04.01.01.0d.04.01.02.02.03.06.04.00");
  // Layout 1 means separate fields, so the heights count the lines of one field: 540, half of a
  // 1080-line frame.
  EXPECT_EQ(cdci->getFrameLayout(), 1);
  EXPECT_EQ(cdci->getDisplayWidth(), 1920u);
  EXPECT_EQ(cdci->getDisplayHeight(), 540u);
  EXPECT_EQ(cdci->getStoredHeight(), 540u);
  EXPECT_EQ(cdci->getFieldDominance(), 1);
  EXPECT_EQ(cdci->getDisplayF2Offset(), 0);
  EXPECT_EQ(cdci->getSignalStandard(), 4);
  EXPECT_EQ(cdci->getVideoLineMapStruct().first, 21);
  EXPECT_EQ(cdci->getVideoLineMapStruct().second, 584);
  EXPECT_EQ(cdci->getAspectRatio(), (mxfRational{16, 9}));
  EXPECT_EQ(cdci->getComponentDepth(), 10u);
  // At 10 bits the 8-bit video levels are multiplied by 4: black 16 gives 64, white 235 gives 940,
  // and the chroma span of 224 gives 224 x 4 + 1 = 897.
  EXPECT_EQ(cdci->getBlackRefLevel(), 64u);
  EXPECT_EQ(cdci->getWhiteReflevel(), 940u);
  EXPECT_EQ(cdci->getColorRange(), 897u);
  EXPECT_EQ(cdci->getColorSiting(), 0);
  EXPECT_EQ(cdci->getHorizontalSubsampling(), 2u);
  EXPECT_EQ(LabelText(cdci->getColorPrimaries()), BT709_PRIMARIES);
  EXPECT_EQ(LabelText(cdci->getCodingEquations()), "06.0e.2b.34.04.01.01.01.04.01.01.01.02.02.00.00");
  // a later update keeps what the frame gave
  w.helper.UpdateFileDescriptor();
  EXPECT_EQ(cdci->getAspectRatio(), (mxfRational{16, 9}));
}

TEST(RDD36MXFDescriptorHelperTest, PropertiesFromTheFrame) {
  struct {
    const char *what;
    EssenceType essence_type;
    uint16_t width, height;
    uint8_t interlace_mode, aspect_ratio, primaries, transfer, matrix, chroma_format, alpha;
    bool opaque;
    int signal_standard;
    mxfRational aspect;
    int32_t line_map[2];
    int field_dominance;   // -1: no item
    uint32_t alpha_depth;  // 0: no item
  } cases[] = {
      // the BT.2020 primaries still fit the format, but not its HD signal standard
      {"BT.2020 1080i", RDD36_422_HQ, 1920, 1080, 1, 0, 9, 1, 1, 2, 0, false, 0, {16, 9}, {21, 584}, 1, 0},
      {"1440 x 1080", RDD36_422, 1440, 1080, 0, 0, 1, 1, 1, 2, 0, false, 0, {4, 3}, {1, 0}, -1, 0},
      {"bottom field first 576i at 4:3",
       RDD36_422_LT,
       720,
       576,
       2,
       2,
       5,
       1,
       6,
       2,
       0,
       false,
       1,
       {4, 3},
       {23, 336},
       2,
       0},
      {"unknown interlaced format", RDD36_422_Proxy, 1000, 500, 1, 0, 0, 0, 0, 2, 0, false, 0, {2, 1}, {1, 251}, 1, 0},
      {"4444 XQ with 16-bit alpha", RDD36_4444_XQ, 3840, 2160, 1, 3, 9, 14, 9, 3, 2, false, 0, {16, 9}, {1, 0}, 1, 16},
      {"opaque 4444 with alpha", RDD36_4444, 1280, 720, 0, 0, 1, 1, 1, 3, 1, true, 5, {16, 9}, {26, 0}, -1, 0},
      {"4444 with 8-bit alpha", RDD36_4444, 1280, 720, 0, 0, 1, 1, 1, 3, 1, false, 5, {16, 9}, {26, 0}, -1, 8},
  };
  for (const auto &c : cases) {
    FrameHeader header;
    header.width = c.width;
    header.height = c.height;
    header.interlace_mode = c.interlace_mode;
    header.aspect_ratio = c.aspect_ratio;
    header.primaries = c.primaries;
    header.transfer = c.transfer;
    header.matrix = c.matrix;
    header.chroma_format = c.chroma_format;
    header.alpha = c.alpha;
    // A new helper and descriptor for each row keep a property left by one row from satisfying the
    // next.
    Written w;
    write(&w, c.essence_type, header, [&](RDD36MXFDescriptorHelper *helper) {
      // The two 1280 x 720 rows with alpha code 1 differ only in this flag: the opaque one must
      // have no alpha depth item, the other must have 8 bits.
      if (c.opaque) helper->SetIsOpaque(true);
    });
    klvobj::CDCIEssenceDescriptor *cdci = w.cdci;
    EXPECT_EQ(cdci->getSignalStandard(), c.signal_standard) << c.what;
    EXPECT_EQ(cdci->getAspectRatio(), c.aspect) << c.what;
    EXPECT_EQ(cdci->getVideoLineMapStruct().first, c.line_map[0]) << c.what;
    EXPECT_EQ(cdci->getVideoLineMapStruct().second, c.line_map[1]) << c.what;
    // The presence check comes first so that a missing item is compared as -1 here, or as 0 for
    // alpha, instead of being read.
    EXPECT_EQ(cdci->haveFieldDominance() ? cdci->getFieldDominance() : -1, c.field_dominance) << c.what;
    EXPECT_EQ(cdci->haveAlphaSampleDepth() ? cdci->getAlphaSampleDepth() : 0, c.alpha_depth) << c.what;
    // Chroma format 3 is 4:4:4, with a chroma sample for each pixel; format 2 is 4:2:2, with one
    // for every two pixels across.
    EXPECT_EQ(cdci->getHorizontalSubsampling(), c.chroma_format == 3 ? 1u : 2u) << c.what;
    if (c.interlace_mode == 2) {
      EXPECT_EQ(cdci->getDisplayF2Offset(), -1) << c.what;
    }
  }
}

// Aspect code 2 in the header would give 4:3, as the 576i row above shows, so the 1:1 expected
// here can only come from the caller.
TEST(RDD36MXFDescriptorHelperTest, CallerSettingsWin) {
  FrameHeader header;
  header.aspect_ratio = 2;
  Written w;
  write(&w, RDD36_422, header, [](RDD36MXFDescriptorHelper *helper) {
    helper->SetAspectRatio({1, 1});
    helper->SetSignalStandard(7);
    helper->SetColorPrimaries(Label(BT2020_PRIMARIES));
    helper->SetComponentDepth(12);
    helper->SetGuessProps(false);
  });
  EXPECT_EQ(w.cdci->getAspectRatio(), (mxfRational{1, 1}));
  EXPECT_EQ(w.cdci->getSignalStandard(), 7);
  EXPECT_EQ(LabelText(w.cdci->getColorPrimaries()), BT2020_PRIMARIES);
  EXPECT_EQ(w.cdci->getComponentDepth(), 12u);
  // The levels follow the depth set by the caller: at 12 bits the factor is 16, so black is 16 x
  // 16 = 256 and the range is 224 x 16 + 1 = 3585.
  EXPECT_EQ(w.cdci->getBlackRefLevel(), 256u);
  EXPECT_EQ(w.cdci->getColorRange(), 3585u);
  // no guess: the defaults of the progressive frame
  EXPECT_EQ(w.cdci->getVideoLineMapStruct().first, 1);
  EXPECT_FALSE(w.cdci->haveColorSiting());
}

TEST(RDD36MXFDescriptorHelperTest, ChromaMustFitTheLabel) {
  FrameHeader header;
  header.chroma_format = 2;
  Written w;
  // The essence type is fixed before a frame is seen, so the clash between a 4:2:2 header and a
  // 4444 type can only surface once the parsed frame is at hand.
  std::string failure = failure_of([&] { write(&w, RDD36_4444, header); });
  EXPECT_EQ(failure, "RDD-36 chroma format does not match picture coding label");
}

TEST(RDD36MXFDescriptorHelperTest, RewrapCopyAndRecognition) {
  kiv_test::HeaderMetadataFixture input_metadata;
  auto *input = new klvobj::CDCIEssenceDescriptor(input_metadata.get());
  input->setSignalStandard(4);
  input->setAspectRatio({4, 3});
  input->setActiveFormatDescriptor(9);
  input->setComponentDepth(12);
  input->setActiveWidth(1900);

  // The output has its own header metadata, apart from the input's, and no frame is parsed, so the
  // values checked below must have been copied from the input descriptor.
  kiv_test::HeaderMetadataFixture header_metadata;
  RDD36MXFDescriptorHelper helper;
  helper.SetEssenceType(RDD36_4444);
  // Set before the copy, this 1 must outlast the 4 held by the input descriptor.
  helper.SetSignalStandard(1);
  auto *cdci = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
  helper.UpdateFileDescriptor(input);
  EXPECT_EQ(cdci->getSignalStandard(), 1);
  EXPECT_EQ(cdci->getAspectRatio(), (mxfRational{4, 3}));
  EXPECT_EQ(cdci->getActiveFormatDescriptor(), 9);
  EXPECT_EQ(cdci->getComponentDepth(), 12u);
  EXPECT_EQ(cdci->getActiveWidth(), 1900u);

  std::unique_ptr<MXFDescriptorHelper> reader = kiv_test::read_back(&header_metadata, cdci);
  ASSERT_TRUE(dynamic_cast<RDD36MXFDescriptorHelper *>(reader.get()));
  EXPECT_EQ(reader->GetEssenceType(), RDD36_4444);
  EXPECT_TRUE(reader->IsFrameWrapped());
}

}  // namespace
