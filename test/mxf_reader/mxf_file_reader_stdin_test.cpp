// Standard input: an ffmpeg-made OP-1A file piped in is read through the header partition, in
// mode 0 whatever mode was asked. Swaps the process's standard input, hence a file of its own.
#include <cstdio>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "src/mxf_reader/MXFFileIndex.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"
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
    clearerr(stdin);
  }
  ~PipedStdin() {
    dup2(saved_fd_, STDIN_FILENO);
    close(saved_fd_);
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

}  // namespace
