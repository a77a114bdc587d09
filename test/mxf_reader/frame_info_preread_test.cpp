// What the open learns from the first frames and puts back: the AVC-Intra header, the D-10 AES3
// channel flags and the ANC manifest, with the first read still delivering edit unit 0; a
// pre-read that finds no frame yet keeps every read failing until the essence arrives.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objects/File.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/clip_writer/ClipWriterTrack.h"
#include "src/common/ByteArray.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "src/st436/ST436Element.h"
#include "test/support/essence_parser/essence_test_support.h"
#include "test/support/essence_parser/raw_fixture_support.h"
#include "test/support/mxf_reader/essence_file_support.h"
#include "test/support/mxf_reader/read_support.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

const mxfRational RATE_25 = {25, 1};

TEST(FrameInfoPreReadTest, AVCIntraHeaderOfTheFirstFrame) {
  KIV_REQUIRE_TOOL("ffmpeg");
  raw_fixture::RawFixture fixture;
  ASSERT_TRUE(raw_fixture::make_raw_fixture("avci100.h264", "testsrc=size=1920x1080:rate=25", 2,
                                            "-c:v libx264 -pix_fmt yuv422p10le -x264-params avcintra-class=100",
                                            &fixture));
  std::vector<unsigned char> stream = kiv_test::ReadFileBytes(fixture.path);
  ASSERT_EQ(fixture.packet_sizes.size(), 2u);

  struct Case {
    AVCIMode mode;
    bool have_header;
  } cases[] = {{AVCI_ALL_FRAME_HEADER_MODE, true}, {AVCI_NO_FRAME_HEADER_MODE, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    std::string path = kiv_test::TempPath("avci.mxf");
    {
      std::unique_ptr<ClipWriter> clip(
          ClipWriter::OpenNewOP1AClip(OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(path), RATE_25));
      clip->CreateTrack(AVCI_100_1080p)->SetAVCIMode(c.mode);
      clip->PrepareWrite();
      size_t offset = 0;
      for (uint32_t size : fixture.packet_sizes) {
        clip->WriteSamples(0, stream.data() + offset, size, 1);
        offset += size;
      }
      clip->CompleteWrite();
    }

    kiv_test::ReaderLogCapture log;
    MXFFileReader reader;
    ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
    EXPECT_EQ(reader.GetRequireFrameInfoCount(), 0u);
    MXFTrackReader *track = reader.GetTrackReader(0);
    EXPECT_EQ(static_cast<MXFPictureTrackInfo *>(track->GetTrackInfo())->have_avci_header, c.have_header);
    EXPECT_EQ(track->HaveAVCIHeader(), c.have_header);
    if (c.have_header) {
      ASSERT_TRUE(track->GetAVCIHeader());
      EXPECT_TRUE(std::equal(stream.begin(), stream.begin() + 512, track->GetAVCIHeader()));
    } else {
      EXPECT_FALSE(track->GetAVCIHeader());
    }
    EXPECT_EQ(log.contains("W: First frame in AVC-Intra track does not have sequence and picture parameter sets\n"),
              !c.have_header)
        << log.text();

    // the pre-read put everything back: the first read delivers edit unit 0
    std::vector<kiv_test::ReadFrame> frames = kiv_test::ReadOne(&reader);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].position, 0);
    // without the header the frame is the class 100 frame size less the 512 header bytes
    ASSERT_EQ(frames[0].bytes.size(), c.have_header ? fixture.packet_sizes[0] : fixture.packet_sizes[0] - 512);
    if (c.have_header) {
      EXPECT_TRUE(std::equal(frames[0].bytes.begin(), frames[0].bytes.end(), stream.begin()));
    }
  }
}

// ffmpeg's D-10 AES3 sound: the channel valid flags are the fourth byte of the first element.
TEST(FrameInfoPreReadTest, D10AES3ValidFlags) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string path = kiv_test::TempPath("d10.mxf");
  ASSERT_TRUE(essence_test::make_d10_fixture(path, "pcm_s16le", kiv_test::TempPath("d10.pcm"), "s16le"));
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS);
  ASSERT_EQ(reader.GetNumTrackReaders(), 2u);
  MXFTrackInfo *sound = reader.GetTrackReader(1)->GetTrackInfo();
  ASSERT_EQ(sound->essence_type, D10_AES3_PCM);
  std::vector<kiv_test::FileKLV> elements =
      kiv_test::FileElements(kiv_test::ReadFileKLVs(path), sound->file_track_number);
  ASSERT_FALSE(elements.empty());
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  uint8_t flags = bytes[(size_t)elements[0].position + 16 + elements[0].llen + 3];
  EXPECT_NE(flags, 0);
  EXPECT_EQ(static_cast<MXFSoundTrackInfo *>(sound)->d10_aes3_valid_flags, flags);
}

std::vector<uint16_t> ManifestLines(const MXFReader &reader) {
  std::vector<uint16_t> lines;
  const MXFDataTrackInfo *info = dynamic_cast<const MXFDataTrackInfo *>(reader.GetTrackReader(0)->GetTrackInfo());
  if (!info) return lines;
  for (const ANCManifestElement &element : info->anc_manifest) lines.push_back(element.line_number);
  return lines;
}

// The manifest lists the distinct packets of as many first frames as asked (two by default); a
// file of one edit unit gives what it has, with a warning.
TEST(FrameInfoPreReadTest, ANCManifestOfTheFirstFrames) {
  std::string three = kiv_test::WriteAncFile("anc3.mxf", 3);
  std::string one = kiv_test::WriteAncFile("anc1.mxf", 1);
  struct Case {
    const std::string *path;
    uint32_t count;  // 0: the default
    std::vector<uint16_t> lines;
    bool end_warning;
  } cases[] = {
      {&three, 0, {9, 10}, false},
      {&three, 1, {9}, false},
      {&three, 3, {9, 10, 12}, false},
      {&one, 0, {9}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(*c.path + " " + std::to_string(c.count));
    kiv_test::ReaderLogCapture log;
    MXFFileReader reader;
    if (c.count) reader.SetST436ManifestFrameCount(c.count);
    ASSERT_EQ(reader.Open(*c.path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
    EXPECT_EQ(reader.GetRequireFrameInfoCount(), 0u);
    EXPECT_EQ(ManifestLines(reader), c.lines);
    EXPECT_EQ(log.contains("W: Reached the end of the essence data whilst extracting information\n"), c.end_warning)
        << log.text();
    const MXFDataTrackInfo *info = static_cast<const MXFDataTrackInfo *>(reader.GetTrackReader(0)->GetTrackInfo());
    EXPECT_EQ(info->anc_manifest[0].did, 0x61);
    EXPECT_EQ(info->anc_manifest[0].sdid, 0x01);

    std::vector<kiv_test::ReadFrame> frames = kiv_test::ReadOne(&reader);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].position, 0);
    EXPECT_EQ(frames[0].bytes, kiv_test::AncFrame(kiv_test::ANC_FRAMES[0]));
  }
}

// A file still being written that holds no essence yet: the pre-read stays pending and reads
// fail until the essence is there; then the manifest is learnt and reading starts at edit unit 0.
TEST(FrameInfoPreReadTest, PendingUntilTheEssenceArrives) {
  std::string path = kiv_test::WriteAncFile("anc.mxf", 3);
  std::vector<kiv_test::FileKLV> klvs = kiv_test::ReadFileKLVs(path);
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  size_t cut = 0;
  for (const kiv_test::FileKLV &klv : klvs) {
    if (mxf_is_gc_essence_element(&klv.key)) {
      cut = (size_t)klv.position;
      break;
    }
  }
  ASSERT_GT(cut, 0u);
  std::string growing = kiv_test::TempPath("growing.mxf");
  kiv_test::WriteFileBytes(growing, std::vector<unsigned char>(bytes.begin(), bytes.begin() + cut));

  kiv_test::ReaderLogCapture log;
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(growing), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
  EXPECT_EQ(reader.GetRequireFrameInfoCount(), 2u);
  for (int attempt = 0; attempt < 2; attempt++) {
    EXPECT_EQ(reader.Read(1), 0u);
    EXPECT_TRUE(reader.ReadError());
    EXPECT_EQ(reader.ReadErrorMessage(), "Failed to extract information from frame(s)");
    EXPECT_EQ(reader.GetPosition(), 0);
  }

  {
    std::unique_ptr<klvobj::File> file(klvobj::File::openModify(growing));
    file->seek(0, SEEK_END);
    file->write(&bytes[cut], (uint32_t)(bytes.size() - cut));
  }
  std::vector<kiv_test::ReadFrame> frames = kiv_test::ReadOne(&reader);
  EXPECT_FALSE(reader.ReadError()) << reader.ReadErrorMessage();
  EXPECT_EQ(reader.GetRequireFrameInfoCount(), 0u);
  EXPECT_EQ(ManifestLines(reader), (std::vector<uint16_t>{9, 10}));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].position, 0);
  EXPECT_EQ(frames[0].bytes, kiv_test::AncFrame(kiv_test::ANC_FRAMES[0]));
  frames = kiv_test::ReadOne(&reader);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].bytes, kiv_test::AncFrame(kiv_test::ANC_FRAMES[1]));
}

}  // namespace
