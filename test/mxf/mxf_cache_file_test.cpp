#include "mxf/mxf_cache_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mxf/mxf_memory_file.h"
#include "mxf/mxf_utils.h"
#include "test/support/mxf/mem_test_util.h"

using kiv_test::Bytes;
using kiv_test::LogCapture;
using kiv_test::MemFileContent;

namespace {

// A memory file target that counts the reads and writes that reach it.
struct CountingTarget {
  MXFMemoryFile *mem = nullptr;
  int reads = 0;
  int writes = 0;
};

CountingTarget *counting(MXFFileSysData *sysData) { return reinterpret_cast<CountingTarget *>(sysData); }
MXFFile *inner(MXFFileSysData *sysData) { return mxf_mem_file_get_file(counting(sysData)->mem); }

const MXFFileOperations COUNTING_OPERATIONS = {
    [](MXFFileSysData *) {},
    [](MXFFileSysData *s, uint8_t *data, uint32_t count) {
      counting(s)->reads++;
      return mxf_file_read(inner(s), data, count);
    },
    [](MXFFileSysData *s, const uint8_t *data, uint32_t count) {
      counting(s)->writes++;
      return mxf_file_write(inner(s), data, count);
    },
    [](MXFFileSysData *s) { return mxf_file_getc(inner(s)); },
    [](MXFFileSysData *s, int c) { return mxf_file_putc(inner(s), c); },
    [](MXFFileSysData *s) { return mxf_file_eof(inner(s)); },
    [](MXFFileSysData *s, int64_t offset, int whence) { return mxf_file_seek(inner(s), offset, whence); },
    [](MXFFileSysData *s) { return mxf_file_tell(inner(s)); },
    [](MXFFileSysData *) { return 1; },
    [](MXFFileSysData *s) { return mxf_file_size(inner(s)); },
    nullptr,
    nullptr,
};

Bytes Pattern(size_t size, uint8_t seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; i++) bytes[i] = (uint8_t)(seed + i * 7 + i / 251);
  return bytes;
}

// A cache over a counting memory target that starts with the given bytes. The target lives on
// after the cache is closed, so that its content can be checked.
class CacheFile : public ::testing::Test {
 protected:
  void SetUp() override { page_ = mxf_get_system_page_size(); }
  void TearDown() override {
    if (cache_) {
      MXFFile *file = mxf_cache_file_get_file(cache_);
      mxf_file_close(&file);
    }
    if (target_.mem) {
      MXFFile *mem = mxf_mem_file_get_file(target_.mem);
      mxf_file_close(&mem);
    }
    free(target_file_);
  }

  void Open(const Bytes &initial, uint32_t page_size, uint32_t cache_size) {
    ASSERT_TRUE(mxf_mem_file_open_new(0, 0, &target_.mem));
    if (!initial.empty()) {
      ASSERT_EQ(initial.size(), mxf_file_write(mxf_mem_file_get_file(target_.mem), initial.data(), initial.size()));
    }
    target_file_ = (MXFFile *)calloc(1, sizeof(MXFFile));
    mxf_file_init(target_file_, &COUNTING_OPERATIONS, reinterpret_cast<MXFFileSysData *>(&target_), nullptr);
    ASSERT_TRUE(mxf_cache_file_open(target_file_, page_size, cache_size, &cache_));
    target_file_ = nullptr;  // the cache's now: closed and freed with it
  }

  MXFFile *file() { return mxf_cache_file_get_file(cache_); }
  void Close() {
    MXFFile *f = file();
    mxf_file_close(&f);
    cache_ = nullptr;
  }
  Bytes Target() { return MemFileContent(target_.mem); }
  void WriteAt(int64_t position, const Bytes &bytes) {
    ASSERT_TRUE(mxf_file_seek(file(), position, SEEK_SET));
    ASSERT_EQ(bytes.size(), mxf_file_write(file(), bytes.data(), bytes.size()));
  }

  uint32_t page_ = 0;
  CountingTarget target_;
  MXFFile *target_file_ = nullptr;
  MXFCacheFile *cache_ = nullptr;
};

TEST_F(CacheFile, PageSizeRoundsUpToTheSystemPageSize) {
  LogCapture log;
  uint32_t rounded = (5000 + page_ - 1) / page_ * page_;
  Open(Bytes(), 5000, 4 * rounded);
  if (page_ == 4096) {
    EXPECT_EQ(8192u, rounded);
  }
  EXPECT_EQ("Warning: MXF cache file page size 5000 is not a multiple of page size " + std::to_string(page_) +
                ". Changed cache page size to " + std::to_string(rounded) + "\n",
            log.text());
  WriteAt(0, Bytes{1});
  EXPECT_EQ((int)rounded, mxf_cache_file_flush(cache_, 1));
  EXPECT_EQ(0, mxf_cache_file_get_dirty_count(cache_));
}

TEST_F(CacheFile, CacheSmallerThanOnePageFails) {
  LogCapture log;
  MXFFile *target = nullptr;
  MXFMemoryFile *mem = nullptr;
  ASSERT_TRUE(mxf_mem_file_open_new(0, 0, &mem));
  target = mxf_mem_file_get_file(mem);
  MXFCacheFile *cache = nullptr;
  EXPECT_FALSE(mxf_cache_file_open(target, page_, page_ - 1, &cache));
  EXPECT_NE(std::string::npos, log.text().find("'numPages > 0' failed, in mxf/mxf_cache_file.cpp:"));
  mxf_file_close(&target);  // still the caller's
}

TEST_F(CacheFile, PageThatBreaksTheDirtyRunWritesTheRunOutFirst) {
  Open(Bytes(), page_, 4 * page_);
  Bytes page0 = Pattern(page_, 1), page2 = Pattern(page_, 2);
  WriteAt(0, page0);
  EXPECT_TRUE(Target().empty());
  WriteAt(2 * page_, page2);
  EXPECT_EQ(page0, Target());
  EXPECT_EQ(1, mxf_cache_file_get_dirty_count(cache_));
  EXPECT_EQ(3 * (int64_t)page_, mxf_file_size(file()));
  // the end is the cache's, beyond the target's while pages are dirty
  ASSERT_TRUE(mxf_file_seek(file(), 0, SEEK_END));
  EXPECT_EQ(3 * (int64_t)page_, mxf_file_tell(file()));
  Close();
  Bytes expected = page0;
  expected.resize(2 * page_, 0);
  expected.insert(expected.end(), page2.begin(), page2.end());
  EXPECT_EQ(expected, Target());
}

// A load into a slot in the middle of a dirty run that wraps round the table writes out the
// whole rest of the run, so that the pages left dirty are still one run.
TEST_F(CacheFile, LoadInsideAWrappedRunWritesTheRestOfTheRun) {
  Bytes original = Pattern(8 * page_, 6);
  Open(original, page_, 4 * page_);
  Bytes expected = original;
  Bytes pages = Pattern(4 * page_, 7);
  WriteAt(2 * page_, pages);  // pages 2 to 5 in slots 2, 3, 0, 1
  std::copy(pages.begin(), pages.end(), expected.begin() + 2 * page_);
  EXPECT_EQ(4, mxf_cache_file_get_dirty_count(cache_));

  Bytes got(10);
  ASSERT_TRUE(mxf_file_seek(file(), 7 * page_, SEEK_SET));  // slot 3, holding dirty page 3
  ASSERT_EQ(10u, mxf_file_read(file(), got.data(), 10));
  EXPECT_EQ(Bytes(original.begin() + 7 * page_, original.begin() + 7 * page_ + 10), got);
  EXPECT_EQ(1, mxf_cache_file_get_dirty_count(cache_));
  Close();
  EXPECT_EQ(expected, Target());
}

// Partial writes into pages the cache has not seen, also the first use of a slot, keep the
// target's other bytes; consecutive dirty pages go out in one write.
TEST_F(CacheFile, PartialWritesKeepTheTargetBytesTheyDidNotReceive) {
  Bytes original = Pattern(3 * page_ + 100, 3);
  Open(original, page_, 8 * page_);
  Bytes expected = original;
  struct Write {
    int64_t position;
    size_t size;
  };
  const Write writes[] = {{10, 5}, {page_ + 20, page_}, {3 * page_ + 90, 30}};
  for (const Write &w : writes) {
    Bytes bytes(w.size, 0xee);
    WriteAt(w.position, bytes);
    if (expected.size() < w.position + w.size) expected.resize(w.position + w.size);
    std::copy(bytes.begin(), bytes.end(), expected.begin() + w.position);
  }
  EXPECT_EQ(4, mxf_cache_file_get_dirty_count(cache_));
  EXPECT_EQ((int64_t)expected.size(), mxf_file_size(file()));
  int writes_before = target_.writes;
  Close();
  EXPECT_EQ(writes_before + 1, target_.writes);
  EXPECT_EQ(expected, Target());
}

TEST_F(CacheFile, ReadsLoadPagesInOneReadAndEndAtTheTargetEnd) {
  Bytes original = Pattern(5 * page_ + 33, 4);
  Open(original, page_, 4 * page_);
  Bytes got(3 * page_);
  ASSERT_TRUE(mxf_file_seek(file(), page_ / 2, SEEK_SET));
  int reads_before = target_.reads;
  ASSERT_EQ(got.size(), mxf_file_read(file(), got.data(), (uint32_t)got.size()));
  EXPECT_EQ(reads_before + 1, target_.reads);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), original.begin() + page_ / 2));
  EXPECT_FALSE(mxf_file_eof(file()));

  // the rest, wrapping round the table, ends short at the target's end
  Bytes rest(4 * page_);
  uint32_t expected = (uint32_t)(original.size() - (page_ / 2 + got.size()));
  ASSERT_EQ(expected, mxf_file_read(file(), rest.data(), (uint32_t)rest.size()));
  EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + expected, original.end() - expected));
  EXPECT_TRUE(mxf_file_eof(file()));

  // a dirty page is read back from the cache
  WriteAt(page_, Bytes(3, 0x55));
  Bytes back(4);
  ASSERT_TRUE(mxf_file_seek(file(), page_ - 1, SEEK_SET));
  ASSERT_EQ(4u, mxf_file_read(file(), back.data(), 4));
  EXPECT_EQ((Bytes{original[page_ - 1], 0x55, 0x55, 0x55}), back);
}

// Bytes between writes that no write reached read as zeros, within the cache and after the pages
// went out to the target.
TEST_F(CacheFile, HolesBetweenWritesReadAsZeros) {
  Open(Bytes(), page_, 4 * page_);
  WriteAt(0, Bytes(50, 0x11));
  WriteAt(5 * page_ + 10, Bytes(10, 0x22));
  EXPECT_EQ(5 * (int64_t)page_ + 20, mxf_file_size(file()));
  for (int64_t position : {(int64_t)60, (int64_t)page_ + 7, 5 * (int64_t)page_}) {
    Bytes got(10, 0xff);
    ASSERT_TRUE(mxf_file_seek(file(), position, SEEK_SET));
    ASSERT_EQ(10u, mxf_file_read(file(), got.data(), 10)) << position;
    EXPECT_EQ(Bytes(10, 0), got) << position;
  }
  Bytes last(20);
  ASSERT_TRUE(mxf_file_seek(file(), 5 * page_ + 10, SEEK_SET));
  EXPECT_EQ(10u, mxf_file_read(file(), last.data(), 20));
  EXPECT_TRUE(mxf_file_eof(file()));
  EXPECT_EQ(Bytes(10, 0x22), Bytes(last.begin(), last.begin() + 10));
}

TEST_F(CacheFile, FlushWritesWholePagesFromTheFirstDirtyOne) {
  Open(Bytes(), page_, 8 * page_);
  Bytes data = Pattern(3 * page_ + 10, 5);
  WriteAt(0, data);
  EXPECT_EQ(0, mxf_cache_file_flush(cache_, 0));
  EXPECT_EQ((int)page_, mxf_cache_file_flush(cache_, 1));
  EXPECT_EQ(Bytes(data.begin(), data.begin() + page_), Target());
  EXPECT_EQ((int)(3 * page_), mxf_cache_file_flush(cache_, 5 * page_));
  EXPECT_EQ(data, Target());
  EXPECT_EQ(0, mxf_cache_file_get_dirty_count(cache_));
  EXPECT_EQ(0, mxf_cache_file_flush(cache_, page_));
}

}  // namespace
