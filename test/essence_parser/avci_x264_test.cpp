// AVC-Intra streams from x264's AVC-Intra classes: frame sizes, type classes from the size
// table, and the AVC-Intra reader over frames with and without the 512-byte header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/common/Logging.h"
#include "src/essence_parser/AVCEssenceParser.h"
#include "src/essence_parser/AVCIRawEssenceReader.h"
#include "src/essence_parser/FileEssenceSource.h"
#include "src/essence_parser/RawEssenceReader.h"
#include "test/support/essence_parser/avc_test_support.h"
#include "src/mxf_helper/AVCIMXFDescriptorHelper.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace essence_test;
using namespace avc_test;

namespace {

struct AVCICase {
  const char *name;
  int avci_class;
  const char *size;
  mxfRational rate;
  const char *pix_fmt;
  bool interlaced;
  const char *extra;
  EssenceType type;
  // The classes that the guesses pick where a row has both (1080 at 25 and 29.97 Hz)
  EssenceType progressive_type;
  EssenceType interlaced_type;
};

const AVCICase AVCI_CASES[] = {
    {"avci50_1080i25", 50, "1440x1080", FRAME_RATE_25, "yuv420p10le", true, "", AVCI_50_1080i, AVCI_50_1080p,
     AVCI_50_1080i},
    {"avci50_720p50", 50, "960x720", FRAME_RATE_50, "yuv420p10le", false, "", AVCI_50_720p, AVCI_50_720p, AVCI_50_720p},
    {"avci100_1080i2997", 100, "1920x1080", FRAME_RATE_2997, "yuv422p10le", true, "", AVCI_100_1080i, AVCI_100_1080p,
     AVCI_100_1080i},
    {"avci100_1080p25", 100, "1920x1080", FRAME_RATE_25, "yuv422p10le", false, "", AVCI_100_1080p, AVCI_100_1080p,
     AVCI_100_1080i},
    {"avci100_720p5994", 100, "1280x720", FRAME_RATE_5994, "yuv422p10le", false, "", AVCI_100_720p, AVCI_100_720p,
     AVCI_100_720p},
    // x264 gives class 200 a level of its own unless told
    {"avci200_1080i25", 200, "1920x1080", FRAME_RATE_25, "yuv422p10le", true, "-level 4.1", AVCI_200_1080i,
     AVCI_200_1080p, AVCI_200_1080i},
};

void PrintTo(const AVCICase &c, std::ostream *os) { *os << c.name; }

// Two frames of the class, each with its header
bool make_avci(const AVCICase &c, const std::string &path) {
  std::string rate = std::to_string(c.rate.numerator) + "/" + std::to_string(c.rate.denominator);
  std::string args = std::string("-pix_fmt ") + c.pix_fmt + " " + c.extra +
                     " -x264-params avcintra-class=" + std::to_string(c.avci_class) +
                     (c.interlaced ? " -flags +ildct+ilme -top 1" : "");
  return make_x264(path, std::string("testsrc=size=") + c.size + ":rate=" + rate, args, 2);
}

typedef WarnLogParamTest<AVCICase> AVCIStreamTest;

std::vector<uint32_t> read_sample_sizes(RawEssenceReader *reader, std::vector<Bytes> *samples = nullptr) {
  std::vector<uint32_t> sizes;
  while (reader->ReadSamples(1) == 1) {
    sizes.push_back(reader->GetSampleDataSize());
    if (samples) samples->emplace_back(reader->GetSampleData(), reader->GetSampleData() + reader->GetSampleDataSize());
  }
  return sizes;
}

}  // namespace

TEST_P(AVCIStreamTest, ClassAndFrames) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  const AVCICase &c = GetParam();
  std::string path = kiv_test::TempPath(std::string(c.name) + ".264");
  ASSERT_TRUE(make_avci(c, path));
  Bytes bytes = kiv_test::ReadFileBytes(path);
  uint32_t sample_size = AVCIMXFDescriptorHelper::GetSampleSize(c.type, c.rate);
  ASSERT_NE(0u, sample_size);

  // The parsed split, ffprobe's packets and the table agree
  std::vector<uint32_t> packet_sizes = coded_stream_test::probe_packet_sizes(path);
  ASSERT_EQ(std::vector<uint32_t>(2, sample_size), packet_sizes);
  // every read below takes frames of sample_size bytes from these bytes
  ASSERT_EQ(2 * (size_t)sample_size, bytes.size());
  FileEssenceSource *file_source = new FileEssenceSource();
  ASSERT_TRUE(file_source->Open(path, 0));
  RawEssenceReader parsed_reader(file_source);
  parsed_reader.SetEssenceParser(new AVCEssenceParser());
  EXPECT_EQ(packet_sizes, read_sample_sizes(&parsed_reader));

  // The class from the first frame, with and without its header
  AVCEssenceParser parser;
  EXPECT_TRUE(parser.CheckFrameHasAVCIHeader(bytes.data(), sample_size));
  parser.ParseFrameInfo2(bytes.data(), ParsedFrameSize(sample_size));
  const AVCCodedPictureEssenceParser *coded = parser.GetCodedPictureParser();
  EXPECT_EQ(c.type, coded->GetAVCIEssenceType(sample_size, false, false));
  EXPECT_EQ(c.type, coded->GetAVCIEssenceType(sample_size - AVCI_HEADER_SIZE, false, false));
  EXPECT_EQ(c.progressive_type, coded->GetAVCIEssenceType(sample_size, false, true));
  EXPECT_EQ(c.interlaced_type, coded->GetAVCIEssenceType(sample_size, true, false));
  EXPECT_EQ(Unknown, coded->GetAVCIEssenceType(sample_size - 1, false, false));
  EXPECT_EQ(c.interlaced, !parser.IsFrameMBSOnly());
  EXPECT_TRUE(parser.IsIDRFrame());
  EXPECT_EQ(c.rate.numerator, parser.GetFrameRate().numerator);
  EXPECT_EQ(c.rate.denominator, parser.GetFrameRate().denominator);

  // A stream whose later frames come without the header: the reader takes each frame as its
  // own bytes say, and every frame still parses and classes
  Bytes mixed(bytes.begin(), bytes.begin() + sample_size);
  mixed.insert(mixed.end(), bytes.begin() + sample_size + AVCI_HEADER_SIZE, bytes.end());
  mixed.insert(mixed.end(), bytes.begin() + sample_size + AVCI_HEADER_SIZE, bytes.end());
  mixed.insert(mixed.end(), bytes.begin(), bytes.begin() + sample_size);
  mixed.insert(mixed.end(), bytes.begin(), bytes.begin() + 1000);  // a partial frame is dropped
  AVCIRawEssenceReader reader(new MemorySource(mixed));
  reader.SetFixedSampleSize(sample_size);
  std::vector<Bytes> samples;
  std::vector<uint32_t> expected = {sample_size, sample_size - AVCI_HEADER_SIZE, sample_size - AVCI_HEADER_SIZE,
                                    sample_size};
  EXPECT_EQ(expected, read_sample_sizes(&reader, &samples));
  ASSERT_EQ(4u, samples.size());
  EXPECT_TRUE(Bytes(bytes.begin() + sample_size + AVCI_HEADER_SIZE, bytes.end()) == samples[1]);
  for (const Bytes &sample : samples) {
    parser.ParseFrameInfo2(sample.data(), ParsedFrameSize((uint32_t)sample.size()));
    EXPECT_EQ(c.type, coded->GetAVCIEssenceType((uint32_t)sample.size(), false, false));
  }
  EXPECT_EQ(0u, reader.ReadSamples(1));
}

INSTANTIATE_TEST_SUITE_P(Classes, AVCIStreamTest, ::testing::ValuesIn(AVCI_CASES),
                         [](const ::testing::TestParamInfo<AVCICase> &info) { return std::string(info.param.name); });
