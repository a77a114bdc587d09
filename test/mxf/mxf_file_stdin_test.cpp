// These tests redirect the process's standard input, so they run in a process of their own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "mxf/mxf.h"
#include "test/support/test_util.h"

namespace {

// Puts fd on standard input for the lifetime of the object.
class StdinFrom {
 public:
  explicit StdinFrom(int fd) : saved_(dup(0)) {
    dup2(fd, 0);
    close(fd);
    clearerr(stdin);
  }
  ~StdinFrom() {
    dup2(saved_, 0);
    close(saved_);
    clearerr(stdin);
  }

 private:
  int saved_;
};

std::vector<unsigned char> Pattern(size_t n) {
  std::vector<unsigned char> b(n);
  for (size_t i = 0; i < n; i++) b[i] = (unsigned char)(i % 251);
  return b;
}

TEST(StdinWrap, RegularFileGivesSeekableDiskHandle) {
  const std::string path = kiv_test::TempPath("in.bin");
  kiv_test::WriteFileBytes(path, Pattern(5000));
  StdinFrom redirect(open(path.c_str(), O_RDONLY));

  MXFFile *file = nullptr;
  ASSERT_TRUE(mxf_stdin_wrap_read(&file));
  EXPECT_TRUE(mxf_file_is_seekable(file));
  EXPECT_EQ(mxf_file_size(file), 5000);
  ASSERT_TRUE(mxf_skip(file, 4000));
  EXPECT_EQ(mxf_file_tell(file), 4000);
  EXPECT_EQ(mxf_file_getc(file), 4000 % 251);
  ASSERT_TRUE(mxf_file_seek(file, 10, SEEK_SET));
  EXPECT_EQ(mxf_file_getc(file), 10);
  ASSERT_TRUE(mxf_file_seek(file, 0, SEEK_END));
  EXPECT_EQ(mxf_file_getc(file), EOF);
  mxf_file_close(&file);
  // Standard input itself stays open.
  EXPECT_NE(fcntl(0, F_GETFD), -1);
}

TEST(StdinWrap, PipeGivesForwardOnlyStream) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::vector<unsigned char> content = Pattern(6000);
  ASSERT_EQ(write(fds[1], content.data(), content.size()), (ssize_t)content.size());
  close(fds[1]);
  StdinFrom redirect(fds[0]);

  MXFFile *file = nullptr;
  ASSERT_TRUE(mxf_stdin_wrap_read(&file));
  EXPECT_FALSE(mxf_file_is_seekable(file));
  EXPECT_EQ(mxf_file_size(file), 0);
  // Skipping reads and drops the bytes.
  ASSERT_TRUE(mxf_skip(file, 5000));
  EXPECT_EQ(mxf_file_tell(file), 5000);
  uint8_t buf[10];
  ASSERT_EQ(mxf_file_read(file, buf, 10), 10u);
  EXPECT_EQ(buf[0], content[5000]);
  EXPECT_EQ(buf[9], content[5009]);
  EXPECT_FALSE(mxf_skip(file, 991));  // past the end
  EXPECT_TRUE(mxf_file_eof(file));
  mxf_file_close(&file);
  EXPECT_EQ(file, nullptr);
}

}  // namespace
