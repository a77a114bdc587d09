// Standard input: an ffmpeg-made OP-1A file piped in is read through the header partition, in
// mode 0 whatever mode was asked; frame-wrapped files piped in read as they do from disk, the
// index growing as the content packages go by; a random index pack before any footer fails the
// read. Swaps the process's standard input, hence a file of its own.
#include <cstdio>
#include <stdio_ext.h>
#include <memory>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "src/frame/Frame.h"
#include "src/frame/FrameBuffer.h"
#include "src/mxf_reader/EssenceReader.h"
#include "src/mxf_reader/MXFFileIndex.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "test/support/mxf_reader/clip_vbe_file_support.h"
#include "test/support/mxf_reader/essence_file_support.h"
#include "test/support/mxf_reader/partition_file_support.h"
#include "test/support/mxf_reader/read_support.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

// Standard input reads from a pipe fed by cat for as long as it lives.
class PipedStdin {
 public:
  explicit PipedStdin(const std::string &path) {
    saved_fd_ = dup(STDIN_FILENO);
    pipe_ = popen(("cat '" + path + "'").c_str(), "r");
    if (pipe_) dup2(fileno(pipe_), STDIN_FILENO);
    // bytes that an earlier reader left in the stream's buffer are not this pipe's
    __fpurge(stdin);
    clearerr(stdin);
  }
  ~PipedStdin() {
    dup2(saved_fd_, STDIN_FILENO);
    close(saved_fd_);
    __fpurge(stdin);
    clearerr(stdin);
    if (pipe_) pclose(pipe_);
  }
  bool ok() const { return pipe_ != nullptr && saved_fd_ >= 0; }

 private:
  int saved_fd_;
  FILE *pipe_;
};

TEST(MXFFileReaderStdinTest, PipedOP1AFile) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string path = kiv_test::TempPath("op1a.mxf");
  ASSERT_TRUE(kiv_test::MakeFfmpegFile(path, "-c:v mpeg2video -c:a pcm_s16le -f mxf"));

  kiv_test::ReaderLogCapture log;
  MXFFileReader reader;
  {
    PipedStdin piped(path);
    ASSERT_TRUE(piped.ok());
    ASSERT_EQ(reader.Open("", 1), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
  }
  EXPECT_EQ(reader.GetOpenMode(), 0);
  EXPECT_FALSE(reader.GetFile()->isSeekable());
  EXPECT_EQ(reader.GetFile()->getPartitions().size(), 1u);
  EXPECT_EQ(reader.GetFileIndex()->GetAbsoluteURI(reader.GetFileId()).ToString(), "stdin:");
  EXPECT_EQ(reader.GetFileIndex()->GetFilename(reader.GetFileId()), "");
  ASSERT_EQ(reader.GetNumTrackReaders(), 2u);
  EXPECT_EQ(reader.GetTrackReader(0)->GetTrackInfo()->data_def, MXF_PICTURE_DDEF);
  EXPECT_EQ(reader.GetTrackReader(1)->GetTrackInfo()->data_def, MXF_SOUND_DDEF);
  EXPECT_TRUE(reader.GetEditRate() == mxfRational({25, 1}));
  EXPECT_EQ(reader.GetDuration(), 25);
}

// Read from a pipe, writer-made (frame- and clip-wrapped) and ffmpeg-made files deliver what they
// deliver from disk; where the index segments follow the essence, each content package read adds
// one edit unit to the index. Reading on into the footer completes the file.
TEST(MXFFileReaderStdinTest, PipedFramesEqualTheSeekableRead) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string writer_made = kiv_test::TempPath("op1a.mxf");
  kiv_test::OP1AFixture fixture;
  fixture.frames = 4;
  fixture.partition_interval = 2;
  kiv_test::WriteOP1AFile(writer_made, fixture);
  std::string ffmpeg_made = kiv_test::TempPath("ffmpeg.mxf");
  ASSERT_TRUE(kiv_test::MakeFfmpegFile(ffmpeg_made, "-c:v mpeg2video -c:a pcm_s16le -f mxf"));

  std::string clip_wrapped = kiv_test::TempPath("clip.mxf");
  fixture.picture = false;
  fixture.sound_tracks = 1;
  fixture.clip_wrapped = true;
  fixture.partition_interval = 0;
  kiv_test::WriteOP1AFile(clip_wrapped, fixture);

  struct Case {
    std::string path;
    int64_t indexed;  // the index duration after every read; -1: one more per read
  } cases[] = {{writer_made, 4}, {ffmpeg_made, -1}, {clip_wrapped, 0}};
  for (const Case &c : cases) {
    const std::string &path = c.path;
    SCOPED_TRACE(path);
    std::vector<std::vector<kiv_test::ReadFrame>> seekable = kiv_test::ReadAll(path);
    ASSERT_FALSE(seekable.empty());

    PipedStdin piped(path);
    ASSERT_TRUE(piped.ok());
    MXFFileReader reader;
    ASSERT_EQ(reader.Open(""), MXFFileReader::MXF_RESULT_SUCCESS);
    EXPECT_FALSE(reader.IsSeekable());
    EXPECT_FALSE(reader.IsComplete());
    // limits beyond the end, so that reading goes on into the footer
    reader.SetReadLimits(0, (int64_t)1 << 40, false);
    for (size_t p = 0; p < seekable.size(); p++) {
      SCOPED_TRACE(p);
      std::vector<kiv_test::ReadFrame> frames = kiv_test::ReadOne(&reader);
      ASSERT_FALSE(reader.ReadError()) << reader.ReadErrorMessage();
      EXPECT_TRUE(frames == seekable[p]);
      EXPECT_EQ(reader.GetEssenceReader()->GetIndexedDuration(), c.indexed < 0 ? (int64_t)p + 1 : c.indexed);
    }
    EXPECT_TRUE(kiv_test::ReadOne(&reader).empty());
    EXPECT_FALSE(reader.ReadError()) << reader.ReadErrorMessage();
    if (path == clip_wrapped) continue;  // a clip ends with its length, before the footer is read
    // the footer made the file complete and cut the limits down to the index
    EXPECT_TRUE(reader.IsComplete());
    EXPECT_EQ(reader.GetEssenceReader()->GetIndexedDuration(), (int64_t)seekable.size());
    EXPECT_EQ(reader.GetEssenceReader()->GetReadDuration(), (int64_t)seekable.size());
  }
}

// Three content packages followed by a random index pack with no footer partition before it.
TEST(MXFFileReaderStdinTest, RandomIndexPackBeforeTheFooterFailsTheRead) {
  kiv_test::HeaderBuilder builder;
  kiv_test::PictureHeader(&builder, 5);
  std::string path = kiv_test::TempPath("rip.mxf");
  {
    std::unique_ptr<klvobj::File> file = kiv_test::StartPartitionFile(path, &builder);
    kiv_test::WritePartitionPack(file.get(), &g_ClosedComplete_Body_pp_key, 1, 0);
    for (int i = 0; i < 3; i++) {
      file->writeFixedKL(&kiv_test::TEST_PICTURE_KEY, 4, 80);
      file->writeZeros(80);
    }
    kiv_test::FinishPartitionFile(file.get());
  }

  PipedStdin piped(path);
  ASSERT_TRUE(piped.ok());
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(""), MXFFileReader::MXF_RESULT_SUCCESS);
  for (int64_t p = 0; p < 3; p++) {
    ASSERT_EQ(reader.Read(1), 1u) << reader.ReadErrorMessage();
    for (size_t t = 0; t < reader.GetNumTrackReaders(); t++)
      delete reader.GetTrackReader(t)->GetFrameBuffer()->GetLastFrame(true);
  }
  kiv_test::ReaderLogCapture log;
  EXPECT_EQ(reader.Read(1), 0u);
  EXPECT_TRUE(reader.ReadError());
  EXPECT_EQ(reader.ReadErrorMessage(), "Encountered a RIP key before a footer partition pack");
  EXPECT_EQ(reader.GetPosition(), 3);
}

// A pipe cannot go back: the frames that the open pre-reads for the ANC manifest are kept and
// delivered again by the first reads.
TEST(MXFFileReaderStdinTest, PreReadFramesDeliveredAgain) {
  std::string path = kiv_test::WriteAncFile("anc.mxf", 3);
  std::vector<std::vector<kiv_test::ReadFrame>> seekable = kiv_test::ReadAll(path);
  ASSERT_EQ(seekable.size(), 3u);

  PipedStdin piped(path);
  ASSERT_TRUE(piped.ok());
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(""), MXFFileReader::MXF_RESULT_SUCCESS);
  EXPECT_EQ(reader.GetRequireFrameInfoCount(), 0u);
  const MXFDataTrackInfo *info = dynamic_cast<const MXFDataTrackInfo *>(reader.GetTrackReader(0)->GetTrackInfo());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->anc_manifest.size(), 2u);
  for (size_t p = 0; p < seekable.size(); p++) EXPECT_TRUE(kiv_test::ReadOne(&reader) == seekable[p]) << p;
  EXPECT_FALSE(reader.ReadError()) << reader.ReadErrorMessage();
}

}  // namespace

// A clip-wrapped MGA sound track of edit units of unequal sizes, whose VBE index follows the clip:
// the walk and the pipe read ahead to the index, and deliver the edit units of the indexed read,
// each the bytes written.
TEST(MXFFileReaderStdinTest, ClipOfUnequalEditUnitsReadsAlikeInEveryMode) {
  const std::vector<uint32_t> sizes = {1200, 980, 1500, 3, 1200, 1201, 640, 2000, 77, 1100};
  std::string path = kiv_test::TempPath("mga_clip.mxf");
  std::vector<uint8_t> value = kiv_test::WriteMGAClipFile(path, sizes);
  std::vector<std::vector<uint8_t>> written;
  for (size_t offset = 0, f = 0; f < sizes.size(); offset += sizes[f++])
    written.emplace_back(value.begin() + offset, value.begin() + offset + sizes[f]);

  for (int mode = 0; mode < 3; mode++) {
    SCOPED_TRACE(mode);
    kiv_test::ReaderLogCapture log;
    MXFFileReader reader;
    std::unique_ptr<PipedStdin> piped;
    if (mode == 1) reader.SetEnableIndexFile(false);
    if (mode == 2) piped.reset(new PipedStdin(path));
    ASSERT_EQ(reader.Open(mode == 2 ? "" : path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
    ASSERT_EQ(reader.GetNumTrackReaders(), 1u);
    EXPECT_EQ(reader.GetTrackReader(0)->GetTrackInfo()->essence_type, MGA_SADM);
    std::vector<std::vector<kiv_test::ReadFrame>> read = kiv_test::ReadAll(&reader);
    ASSERT_EQ(read.size(), sizes.size()) << log.text();
    for (size_t f = 0; f < read.size(); f++) {
      SCOPED_TRACE(f);
      EXPECT_EQ(read[f][0].position, (int64_t)f);
      EXPECT_TRUE(read[f][0].bytes == written[f]);
    }
  }
}
