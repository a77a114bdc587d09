// Picture descriptors of the AVC-Intra and AVC files that ffmpeg writes, recognised and read
// back.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/AVCIMXFDescriptorHelper.h"
#include "src/mxf_helper/AVCMXFDescriptorHelper.h"
#include "test/support/essence_parser/coded_stream_support.h"
#include "test/support/mxf_helper/descriptor_test_support.h"
#include "test/support/objects/header_file_test_util.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

// One ffmpeg run and what its file must be recognised as. A sample_size of 0 means that no fixed
// frame size is expected, and it also selects the helper class the test looks for.
struct Case {
  const char *name;
  const char *source;
  const char *args;
  EssenceType type;
  uint32_t sample_size;
};

const Case CASES[] = {
    {"avci100_1080p25", "testsrc=size=1920x1080:rate=25", "-pix_fmt yuv422p10le -x264-params avcintra-class=100",
     AVCI_100_1080p, 568832},
    {"avci50_720p50", "testsrc=size=960x720:rate=50", "-pix_fmt yuv420p10le -x264-params avcintra-class=50",
     AVCI_50_720p, 140800},
    {"high", "testsrc=size=640x360:rate=25", "-pix_fmt yuv420p -bf 2", AVC_High, 0},
    {"high_422_intra", "testsrc=size=320x240:rate=25", "-pix_fmt yuv422p10le -x264-params keyint=1", AVC_High_422_Intra,
     0},
};

// Adds nothing to the base; it gives the parameterised tests a suite name.
class AVCFfmpegRecognitionTest : public ::testing::TestWithParam<Case> {};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Failures then show the name and not the raw bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

}  // namespace

TEST_P(AVCFfmpegRecognitionTest, RecognisedAndReadBack) {
  // Has to come first, since everything below reads the file that ffmpeg writes.
  KIV_REQUIRE_TOOL("ffmpeg");
  const Case &c = GetParam();
  std::string path = kiv_test::TempPath(std::string(c.name) + ".mxf");
  ASSERT_TRUE(coded_stream_test::run_ffmpeg(std::string("-f lavfi -i ") + c.source + " -frames:v 3 -c:v libx264 " +
                                            c.args + " -f mxf '" + path + "'"));
  std::unique_ptr<klvobj::File> file(klvobj::File::openRead(path));
  // Declared before the header metadata, which keeps a pointer to it, so that it is destroyed
  // after it.
  klvobj::DataModel data_model;
  klvobj::HeaderMetadata header_metadata(&data_model);
  kiv_test::ReadHeaderMetadata(file.get(), &header_metadata);
  std::vector<klvobj::SourcePackage *> packages = header_metadata.getPreface()->findFileSourcePackages();
  ASSERT_EQ(1u, packages.size());
  klvobj::FileDescriptor *descriptor = dynamic_cast<klvobj::FileDescriptor *>(packages[0]->getDescriptor());
  ASSERT_TRUE(descriptor);

  // Recognition is checked on its own first, then again through the helper that Create picks for
  // the same descriptor.
  EXPECT_EQ(c.type, MXFDescriptorHelper::IsSupported(descriptor, g_Null_UL));
  std::unique_ptr<MXFDescriptorHelper> helper(MXFDescriptorHelper::Create(descriptor, 0x0103, g_Null_UL));
  ASSERT_TRUE(helper);
  EXPECT_EQ(c.type, helper->GetEssenceType());
  EXPECT_TRUE(helper->IsFrameWrapped());
  EXPECT_EQ(c.sample_size, helper->GetSampleSize());
  // Both helpers accept files in an AVC container, so the concrete class shows which of them
  // claimed the descriptor.
  if (c.sample_size) {
    EXPECT_TRUE(dynamic_cast<AVCIMXFDescriptorHelper *>(helper.get()));
  } else {
    EXPECT_TRUE(dynamic_cast<AVCMXFDescriptorHelper *>(helper.get()));
  }
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, AVCFfmpegRecognitionTest, ::testing::ValuesIn(CASES));
