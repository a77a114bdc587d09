#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "mxf/mxf.h"
#include "test/support/test_util.h"

// The note of the first failed write of an output, which a program reads after the writer that
// met the failure has gone, and each file's own first failure. The note is the thread's, shared by
// every case here: they run in an executable of their own.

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

// Of two files written at once only the one that failed says so, and each thread's note holds
// its own files' failures alone.
TEST(MXFFileWriteFailureTest, EachFileAndThreadKeepsItsOwnFailure) {
  mxf_file_clear_write_failure();
  std::string good = kiv_test::TempPath("own_good.mxf");
  MXFFile *full = nullptr;
  MXFFile *written = nullptr;
  ASSERT_TRUE(mxf_disk_file_open_new("/dev/full", &full));
  ASSERT_TRUE(mxf_disk_file_open_new(good.c_str(), &written));
  std::vector<uint8_t> bytes(100, 0x5A);
  for (MXFFile *file : {full, written}) {
    EXPECT_EQ(mxf_file_write(file, bytes.data(), (uint32_t)bytes.size()), 100u);
    mxf_file_flush(file);
  }
  int errnum = 0;
  EXPECT_TRUE(mxf_file_get_file_write_failure(full, &errnum));
  EXPECT_EQ(errnum, ENOSPC);
  errnum = 0;
  EXPECT_FALSE(mxf_file_get_file_write_failure(written, &errnum));
  EXPECT_EQ(errnum, 0);
  mxf_file_close(&full);
  mxf_file_close(&written);
  mxf_file_clear_write_failure();

  // one thread fills /dev/full, then another writes a regular file: each sees only its own
  Note failing_thread = {};
  Note writing_thread = {};
  std::thread failing([&] {
    MXFFile *file = nullptr;
    if (!mxf_disk_file_open_new("/dev/full", &file)) return;
    mxf_file_write(file, bytes.data(), (uint32_t)bytes.size());
    mxf_file_close(&file);
    failing_thread = read_note();
  });
  failing.join();
  std::thread writing([&] {
    MXFFile *file = nullptr;
    if (!mxf_disk_file_open_new(good.c_str(), &file)) return;
    mxf_file_write(file, bytes.data(), (uint32_t)bytes.size());
    mxf_file_close(&file);
    writing_thread = read_note();
  });
  writing.join();
  EXPECT_TRUE(failing_thread.noted);
  EXPECT_EQ(failing_thread.errnum, ENOSPC);
  EXPECT_EQ(failing_thread.name, "/dev/full");
  EXPECT_FALSE(writing_thread.noted);
  EXPECT_FALSE(read_note().noted);
}
