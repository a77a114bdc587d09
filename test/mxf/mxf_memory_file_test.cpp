/*
 * Tests the file kept in memory as a row of fixed-size chunks, through the general mxf_file calls
 * and its own chunk queries. A virtual start shifts the positions a caller sees, while the stored
 * size and the chunks count real bytes, so many checks compare both views. The fixture owns one
 * memory file, made by OpenNew or opened over a caller's buffer, and closes it through its
 * MXFFile. Small chunk sizes make short writes cross boundaries.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "mxf/mxf.h"
#include "mxf/mxf_memory_file.h"
#include "test/support/mxf/mem_test_util.h"
#include "test/support/test_util.h"

using kiv_test::Bytes;

namespace {

class MemoryFileTest : public ::testing::Test {
 protected:
  // A test that closes the file itself has to null memFile_, or this would ask a closed memory
  // file for its MXFFile.
  void TearDown() override {
    MXFFile *file = memFile_ ? mxf_mem_file_get_file(memFile_) : nullptr;
    mxf_file_close(&file);
  }

  MXFFile *OpenNew(uint32_t chunkSize, int64_t virtualStart = 0) {
    // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(mxf_mem_file_open_new(chunkSize, virtualStart, &memFile_));
    return mxf_mem_file_get_file(memFile_);
  }

  Bytes Content() { return kiv_test::MemFileContent(memFile_); }

  kiv_test::LogCapture log_;
  MXFMemoryFile *memFile_ = nullptr;
};

// The i * 7 term alone repeats every 256 bytes. Adding i >> 8 makes neighbouring blocks differ, so
// data misplaced by 256 bytes is noticed.
Bytes Pattern(size_t n, uint8_t seed = 1) {
  Bytes b(n);
  for (size_t i = 0; i < n; i++) b[i] = (uint8_t)(seed + i * 7 + (i >> 8));
  return b;
}

TEST_F(MemoryFileTest, VirtualStartPosition) {
  MXFFile *f = OpenNew(0, 1000);
  EXPECT_EQ(mxf_file_tell(f), 1000);
  // An empty file already reports its virtual start as its size. After ten bytes this becomes
  // 1010, while mxf_mem_file_get_size gives 10.
  EXPECT_EQ(mxf_file_size(f), 1000);
  Bytes data = Pattern(10);
  ASSERT_EQ(mxf_file_write(f, data.data(), 10), 10u);
  EXPECT_EQ(mxf_file_tell(f), 1010);
  EXPECT_EQ(mxf_file_size(f), 1010);
  EXPECT_EQ(mxf_mem_file_get_size(memFile_), 10);

  ASSERT_TRUE(mxf_file_seek(f, 1005, SEEK_SET));
  uint8_t buf[10];
  EXPECT_FALSE(mxf_file_eof(f));
  // Position 1005 is byte 5 of 10, so five bytes are left. It is the short read that sets the end
  // flag, not the seek.
  EXPECT_EQ(mxf_file_read(f, buf, 10), 5u);
  EXPECT_TRUE(mxf_file_eof(f));
  EXPECT_EQ(Bytes(buf, buf + 5), Bytes(data.begin() + 5, data.end()));
  EXPECT_EQ(mxf_file_getc(f), EOF);

  // Seeking clears the end flag; positions before the virtual start do not exist.
  ASSERT_TRUE(mxf_file_seek(f, -2, SEEK_END));
  EXPECT_FALSE(mxf_file_eof(f));
  EXPECT_EQ(mxf_file_tell(f), 1008);
  EXPECT_EQ(mxf_file_getc(f), data[8]);
  EXPECT_FALSE(mxf_file_seek(f, 999, SEEK_SET));
  // The position is 1009 by now, so this aims at -1. Refused seeks, including the one with an
  // unknown origin, leave the position alone.
  EXPECT_FALSE(mxf_file_seek(f, -1010, SEEK_CUR));
  EXPECT_FALSE(mxf_file_seek(f, 0, 7));
  EXPECT_EQ(mxf_file_tell(f), 1009);
  EXPECT_TRUE(mxf_file_is_seekable(f));
}

TEST_F(MemoryFileTest, Chunking) {
  MXFFile *f = OpenNew(4);
  Bytes data = Pattern(10);
  ASSERT_EQ(mxf_file_write(f, data.data(), 10), 10u);
  ASSERT_EQ(mxf_mem_file_get_num_chunks(memFile_), 3u);
  EXPECT_EQ(mxf_mem_file_get_chunk_size(memFile_, 0), 4);
  EXPECT_EQ(mxf_mem_file_get_chunk_size(memFile_, 1), 4);
  EXPECT_EQ(mxf_mem_file_get_chunk_size(memFile_, 2), 2);
  EXPECT_EQ(Content(), data);

  EXPECT_EQ(mxf_mem_file_get_chunk_size(memFile_, 3), 0);
  EXPECT_EQ(mxf_mem_file_get_chunk_data(memFile_, 3), nullptr);
  EXPECT_NE(log_.text().find("ERROR: Invalid chunk index value 3, in mxf/mxf_memory_file.cpp:"), std::string::npos)
      << log_.text();

  // Filling the last chunk exactly adds no chunk; the next byte does.
  ASSERT_EQ(mxf_file_write(f, data.data(), 2), 2u);
  EXPECT_EQ(mxf_mem_file_get_num_chunks(memFile_), 3u);
  ASSERT_EQ(mxf_file_putc(f, 0xab), 0xab);
  EXPECT_EQ(mxf_mem_file_get_num_chunks(memFile_), 4u);
  EXPECT_EQ(mxf_mem_file_get_size(memFile_), 13);

  // An overwrite across chunk boundaries keeps the size.
  ASSERT_TRUE(mxf_file_seek(f, 3, SEEK_SET));
  // Covers bytes 3 to 8: the last byte of chunk 0, all of chunk 1 and the first byte of chunk 2.
  Bytes patch = {0xf0, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5};
  ASSERT_EQ(mxf_file_write(f, patch.data(), 6), 6u);
  Bytes expected = data;
  expected.insert(expected.end(), {data[0], data[1], 0xab});
  std::copy(patch.begin(), patch.end(), expected.begin() + 3);
  EXPECT_EQ(Content(), expected);
  EXPECT_EQ(mxf_mem_file_get_size(memFile_), 13);
}

TEST_F(MemoryFileTest, GrowthKeepsContentInPlace) {
  MXFFile *f = OpenNew(100);
  Bytes data = Pattern(250000, 3);
  ASSERT_EQ(mxf_file_write(f, data.data(), 50), 50u);
  // Kept to show that later growth doesn't move a chunk a caller may already point to.
  const unsigned char *first = mxf_mem_file_get_chunk_data(memFile_, 0);

  // Pieces of odd sizes, some larger than a chunk.
  size_t done = 50;
  // Sizes run 1, 4, 13, 40, 121, 364, 84 and so on. The + 1 keeps them between 1 and 1009, so the
  // loop always advances.
  for (uint32_t piece = 1; done < data.size(); piece = piece * 3 % 1009 + 1) {
    uint32_t n = (uint32_t)std::min<size_t>(piece, data.size() - done);
    ASSERT_EQ(mxf_file_write(f, &data[done], n), n);
    done += n;
  }
  EXPECT_EQ(mxf_mem_file_get_chunk_data(memFile_, 0), first);
  EXPECT_EQ(mxf_mem_file_get_num_chunks(memFile_), 2500u);
  EXPECT_EQ(Content(), data);

  // Read back through the file in pieces that cross chunks.
  ASSERT_TRUE(mxf_file_seek(f, 0, SEEK_SET));
  Bytes back(data.size());
  size_t got = 0;
  while (got < back.size()) {
    uint32_t want = (uint32_t)std::min<size_t>(777, back.size() - got);
    uint32_t n = mxf_file_read(f, &back[got], want);
    ASSERT_EQ(n, want);
    got += n;
  }
  EXPECT_EQ(back, data);
  // Reading exactly up to the end doesn't set the flag; the next read, which finds nothing, does.
  EXPECT_FALSE(mxf_file_eof(f));
  uint8_t b;
  EXPECT_EQ(mxf_file_read(f, &b, 1), 0u);
  EXPECT_TRUE(mxf_file_eof(f));
}

TEST_F(MemoryFileTest, SeekPastEnd) {
  MXFFile *f = OpenNew(4, 100);
  Bytes data = Pattern(3);
  ASSERT_EQ(mxf_file_write(f, data.data(), 3), 3u);

  // The end is 100 + 3 = 103, so five further is 108. The seek alone doesn't change the size.
  ASSERT_TRUE(mxf_file_seek(f, 5, SEEK_END));
  EXPECT_EQ(mxf_file_tell(f), 108);
  uint8_t buf[4];
  EXPECT_EQ(mxf_file_read(f, buf, 4), 0u);  // nothing there yet
  EXPECT_TRUE(mxf_file_eof(f));
  EXPECT_EQ(mxf_file_size(f), 103);

  // Writing there makes the gap content that reads as zero bytes.
  ASSERT_TRUE(mxf_file_seek(f, 108, SEEK_SET));
  ASSERT_EQ(mxf_file_putc(f, 0x77), 0x77);
  // Position 108 is byte 8, so bytes 3 to 7 are the gap and the content grows to nine bytes.
  Bytes expected = {data[0], data[1], data[2], 0, 0, 0, 0, 0, 0x77};
  EXPECT_EQ(Content(), expected);
  EXPECT_EQ(mxf_file_size(f), 109);

  // A write that would extend the content by more than 4 GiB is refused without growing.
  ASSERT_TRUE(mxf_file_seek(f, 0x100000000LL, SEEK_END));
  EXPECT_EQ(mxf_file_write(f, data.data(), 1), 0u);
  EXPECT_EQ(mxf_mem_file_get_size(memFile_), 9);
  EXPECT_EQ(mxf_mem_file_get_num_chunks(memFile_), 3u);
}

TEST_F(MemoryFileTest, ReadOnlyOverCallersBuffer) {
  Bytes data = Pattern(20);
  const Bytes original = data;
  ASSERT_TRUE(mxf_mem_file_open_read(data.data(), (int64_t)data.size(), 50, &memFile_));
  MXFFile *f = mxf_mem_file_get_file(memFile_);
  EXPECT_EQ(mxf_mem_file_get_num_chunks(memFile_), 1u);
  // The same address means the buffer is used without a copy, so it has to outlive the memory
  // file.
  EXPECT_EQ(mxf_mem_file_get_chunk_data(memFile_, 0), data.data());
  EXPECT_EQ(mxf_file_size(f), 70);

  uint8_t buf[8];
  ASSERT_TRUE(mxf_file_seek(f, 62, SEEK_SET));
  EXPECT_EQ(mxf_file_read(f, buf, 8), 8u);
  EXPECT_EQ(Bytes(buf, buf + 8), Bytes(data.begin() + 12, data.end()));
  // Moves back inside the data, so that the refused writes can't be put down to standing at the
  // end.
  ASSERT_TRUE(mxf_file_seek(f, 60, SEEK_SET));
  EXPECT_EQ(mxf_file_write(f, buf, 4), 0u);
  EXPECT_EQ(mxf_file_putc(f, 1), EOF);

  mxf_file_close(&f);
  memFile_ = nullptr;
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(data, original);
}

TEST_F(MemoryFileTest, FlushToFile) {
  MXFFile *f = OpenNew(7, 3);
  Bytes data = Pattern(50);
  ASSERT_EQ(mxf_file_write(f, data.data(), 50), 50u);

  std::string path = kiv_test::TempPath("flush.bin");
  MXFFile *disk = nullptr;
  ASSERT_TRUE(mxf_disk_file_open_new(path.c_str(), &disk));
  Bytes head = {0xaa, 0xbb, 0xcc};
  // Moves the disk file to position 3, because the flush writes from the target's current
  // position: 3 + 50 = 53.
  ASSERT_EQ(mxf_file_write(disk, head.data(), 3), 3u);
  ASSERT_TRUE(mxf_mem_file_flush_to_file(memFile_, disk));
  EXPECT_EQ(mxf_file_tell(disk), 53);
  mxf_file_close(&disk);

  Bytes expected = head;
  expected.insert(expected.end(), data.begin(), data.end());
  EXPECT_EQ(kiv_test::ReadFileBytes(path), expected);

  // An empty memory file flushes nothing; a read-only one flushes the caller's bytes.
  MXFMemoryFile *empty = nullptr;
  MXFMemoryFile *target = nullptr;
  ASSERT_TRUE(mxf_mem_file_open_new(0, 0, &empty));
  ASSERT_TRUE(mxf_mem_file_open_new(0, 0, &target));
  ASSERT_TRUE(mxf_mem_file_flush_to_file(empty, mxf_mem_file_get_file(target)));
  EXPECT_EQ(mxf_mem_file_get_size(target), 0);
  MXFMemoryFile *reader = nullptr;
  ASSERT_TRUE(mxf_mem_file_open_read(head.data(), 3, 0, &reader));
  ASSERT_TRUE(mxf_mem_file_flush_to_file(reader, mxf_mem_file_get_file(target)));
  EXPECT_EQ(mxf_mem_file_get_size(target), 3);
  for (MXFMemoryFile *m : {empty, target, reader}) {
    MXFFile *file = mxf_mem_file_get_file(m);
    mxf_file_close(&file);
  }

  // A target that takes nothing fails the flush.
  std::string readOnlyPath = kiv_test::TempPath("ro.bin");
  kiv_test::WriteFileBytes(readOnlyPath, head);
  MXFFile *readOnly = nullptr;
  ASSERT_TRUE(mxf_disk_file_open_read(readOnlyPath.c_str(), &readOnly));
  // memFile_ still holds 50 bytes. An empty source would have nothing to write and could not show
  // the failure.
  EXPECT_FALSE(mxf_mem_file_flush_to_file(memFile_, readOnly));
  mxf_file_close(&readOnly);
}

}  // namespace
