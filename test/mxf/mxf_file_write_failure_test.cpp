#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "mxf/mxf.h"
#include "test/support/test_util.h"

// The note of the first failed write of an output, which a program reads after the writer that
// met the failure has gone. It is process-wide: these cases run in an executable of their own.

namespace {

struct Note {
  bool noted;
  int errnum;
  std::string name;
};

Note read_note() {
  int errnum = 0;
  const char *name = nullptr;
  bool noted = mxf_file_get_write_failure(&errnum, &name) != 0;
  return {noted, errnum, name ? name : "(null)"};
}

}  // namespace

TEST(MXFFileWriteFailureTest, DiskFilesNoteTheirFirstFailedWriteAndItOutlivesThem) {
  mxf_file_clear_write_failure();
  EXPECT_FALSE(read_note().noted);

  // a write the stream takes in its buffer fails only when the buffer goes out, at the close
  MXFFile *file = nullptr;
  ASSERT_TRUE(mxf_disk_file_open_new("/dev/full", &file));
  std::vector<uint8_t> bytes(100, 0x5A);
  EXPECT_EQ(mxf_file_write(file, bytes.data(), (uint32_t)bytes.size()), 100u);
  EXPECT_FALSE(read_note().noted);
  mxf_file_close(&file);
  Note note = read_note();
  EXPECT_TRUE(note.noted);
  EXPECT_EQ(note.errnum, ENOSPC);
  EXPECT_EQ(note.name, "/dev/full");

  // a regular file that writes well leaves the first note as it was; so does a later failure
  std::string good = kiv_test::TempPath("good.mxf");
  ASSERT_TRUE(mxf_disk_file_open_new(good.c_str(), &file));
  EXPECT_EQ(mxf_file_write(file, bytes.data(), (uint32_t)bytes.size()), 100u);
  mxf_file_close(&file);
  mxf_file_note_write_failure("other.mxf", EFBIG);
  note = read_note();
  EXPECT_EQ(note.errnum, ENOSPC);
  EXPECT_EQ(note.name, "/dev/full");

  mxf_file_clear_write_failure();
  EXPECT_FALSE(read_note().noted);

  // a write larger than the stream's buffer fails at once, and errno is still the system's
  ASSERT_TRUE(mxf_disk_file_open_new("/dev/full", &file));
  std::vector<uint8_t> large(1 << 20, 0);
  errno = 0;
  EXPECT_LT(mxf_file_write(file, large.data(), (uint32_t)large.size()), (uint32_t)large.size());
  EXPECT_EQ(errno, ENOSPC);
  note = read_note();
  EXPECT_TRUE(note.noted);
  EXPECT_EQ(note.errnum, ENOSPC);
  mxf_file_close(&file);
  mxf_file_clear_write_failure();
}
