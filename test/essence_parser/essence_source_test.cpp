#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <unistd.h>
#include <vector>

#include "src/common/Utils.h"
#include "src/essence_parser/FileEssenceSource.h"
#include "src/essence_parser/FilePatternEssenceSource.h"
#include "test/support/essence_parser/essence_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace essence_test;

TEST(FileEssenceSourceTest, RegularFile) {
  std::vector<uint8_t> data = pattern_bytes(30000);
  std::string path = kiv_test::TempPath("data.raw");
  kiv_test::WriteFileBytes(path, data);

  FileEssenceSource source;
  ASSERT_TRUE(source.Open(path, 100));
  EXPECT_EQ(slice(data, 100, 1000), read_bytes(&source, 1000));
  EXPECT_TRUE(source.Skip(20000));
  EXPECT_EQ(slice(data, 21100, 8900), read_bytes(&source, 10000));
  EXPECT_FALSE(source.HaveError());
  ASSERT_TRUE(source.SeekStart());
  EXPECT_EQ(slice(data, 100, 50), read_bytes(&source, 50));

  // Beyond the end: opens, reads nothing, no error
  FileEssenceSource beyond;
  ASSERT_TRUE(beyond.Open(path, 40000));
  EXPECT_TRUE(read_bytes(&beyond, 10).empty());
  EXPECT_FALSE(beyond.HaveError());

  FileEssenceSource missing;
  EXPECT_FALSE(missing.Open(kiv_test::TempPath("missing.raw"), 0));
  EXPECT_EQ(ENOENT, missing.GetErrno());
  EXPECT_EQ("error code 2", missing.GetStrError());
}

// Reads of every size against the read-ahead buffer (small ones from it, large ones straight
// into the caller's memory) mixed with skips inside and past it, back and forth, and rewinds.
TEST(FileEssenceSourceTest, ReadsAndSkipsAcrossTheBuffer) {
  std::vector<uint8_t> data = pattern_bytes(600000);
  std::string path = kiv_test::TempPath("mixed.raw");
  kiv_test::WriteFileBytes(path, data);
  FileEssenceSource source;
  ASSERT_TRUE(source.Open(path, 7));
  struct Step {
    int64_t skip;  // before the read; INT64_MIN rewinds
    uint32_t read;
  } steps[] = {
      {0, 10},        {0, 65535}, {0, 65536},  {100, 3},    {-50, 70000},   {0, 1},      {40000, 200000}, {-1000, 8},
      {INT64_MIN, 5}, {0, 65537}, {-65000, 9}, {1, 131072}, {250000, 2000}, {0, 100000}, {-10, 20},       {0, 500000},
  };
  uint64_t position = 7;
  for (const Step &step : steps) {
    if (step.skip == INT64_MIN) {
      ASSERT_TRUE(source.SeekStart());
      position = 7;
    } else {
      ASSERT_TRUE(source.Skip(step.skip));
      position += step.skip;
    }
    uint64_t available = position < data.size() ? data.size() - position : 0;
    uint32_t expected = (uint32_t)std::min<uint64_t>(step.read, available);
    ASSERT_EQ(slice(data, (uint32_t)position, expected), read_bytes(&source, step.read))
        << step.skip << " " << step.read;
    position += expected;
  }
  EXPECT_FALSE(source.HaveError());
  EXPECT_FALSE(source.Skip(-(int64_t)position - 1));  // before the file's start
  EXPECT_EQ(EINVAL, source.GetErrno());

  // a failed skip leaves the position, and what is buffered, where they were
  ASSERT_TRUE(source.SeekStart());
  EXPECT_EQ(slice(data, 7, 100), read_bytes(&source, 100));  // 100 read, the rest buffered
  EXPECT_FALSE(source.Skip(-108));
  EXPECT_EQ(EINVAL, source.GetErrno());
  EXPECT_EQ(slice(data, 107, 10), read_bytes(&source, 10));  // from where it was
}

TEST(FileEssenceSourceTest, FifoReplaysAfterRewind) {
  std::vector<uint8_t> data = pattern_bytes(3000000);
  std::string path = kiv_test::TempPath("fifo");
  PipeWriter writer(path, data);

  FileEssenceSource source;
  ASSERT_TRUE(source.Open(path, 0));
  EXPECT_EQ(slice(data, 0, 1000000), read_bytes(&source, 1000000));
  ASSERT_TRUE(source.SeekStart());
  // The recorded first 1 MB, then the live stream straight after it
  EXPECT_EQ(slice(data, 0, 2000000), read_bytes(&source, 2000000));
  // A second rewind replays again, now from the longer record
  ASSERT_TRUE(source.SeekStart());
  EXPECT_EQ(slice(data, 0, 1500000), read_bytes(&source, 1500000));
  EXPECT_EQ(slice(data, 1500000, 1500000), read_bytes(&source, 2000000));
  EXPECT_FALSE(source.HaveError());
  ASSERT_TRUE(source.SeekStart());
  EXPECT_EQ(data, read_bytes(&source, 4000000));
}

TEST(FileEssenceSourceTest, FifoSkipReads) {
  std::vector<uint8_t> data = pattern_bytes(50000);
  std::string path = kiv_test::TempPath("fifo");
  PipeWriter writer(path, data);

  FileEssenceSource source;
  ASSERT_TRUE(source.Open(path, 0));
  EXPECT_TRUE(source.Skip(20000));
  EXPECT_EQ(slice(data, 20000, 10), read_bytes(&source, 10));
  ASSERT_TRUE(source.SeekStart());
  // The skipped bytes were recorded; skipping inside the record needs no live bytes
  EXPECT_TRUE(source.Skip(19990));
  EXPECT_EQ(slice(data, 19990, 100), read_bytes(&source, 100));
  // Skipping past the end is the end of the data, not an error
  EXPECT_TRUE(source.Skip(1000000));
  EXPECT_TRUE(read_bytes(&source, 10).empty());
  EXPECT_FALSE(source.HaveError());
}

TEST(FileEssenceSourceTest, FifoRefusesRewindPastRecord) {
  const size_t block = 1000000;
  std::vector<uint8_t> data = pattern_bytes(52 * block);
  std::string path = kiv_test::TempPath("fifo");
  PipeWriter writer(path, data);

  FileEssenceSource source;
  ASSERT_TRUE(source.Open(path, 0));
  // Every read is recorded while the record holds at most 49,999,999 bytes, so 50 blocks
  // are held and the 51st block is the first one delivered but not held
  for (size_t i = 0; i < 50; i++) ASSERT_EQ(block, read_bytes(&source, block).size());
  ASSERT_TRUE(source.SeekStart());
  EXPECT_EQ(slice(data, 0, 50 * block), read_bytes(&source, 50 * block));
  EXPECT_EQ(slice(data, 50 * block, block), read_bytes(&source, block));
  EXPECT_FALSE(source.SeekStart());
  EXPECT_EQ(ESPIPE, source.GetErrno());
  // The live stream goes on where it was; nothing recorded is spliced in
  EXPECT_EQ(slice(data, 51 * block, block), read_bytes(&source, 2 * block));
}

TEST(FileEssenceSourceTest, FifoCannotStartAtOffset) {
  std::string path = kiv_test::TempPath("fifo");
  PipeWriter writer(path, pattern_bytes(10));
  FileEssenceSource source;
  EXPECT_FALSE(source.Open(path, 5));
  EXPECT_EQ(ESPIPE, source.GetErrno());
}

namespace {

// img000001.j2c = "A" x 1000, img000003.j2c = "C" x 3000, and names that must not match.
std::string make_sequence_dir() {
  std::string dir = kiv_test::TempDir();
  kiv_test::WriteFileBytes(dir + "/img000001.j2c", std::vector<uint8_t>(1000, 'A'));
  kiv_test::WriteFileBytes(dir + "/img000003.j2c", std::vector<uint8_t>(3000, 'C'));
  kiv_test::WriteFileBytes(dir + "/img000002.j2c.bak", std::vector<uint8_t>(10, 'B'));
  kiv_test::WriteFileBytes(dir + "/img000004.j2", std::vector<uint8_t>(10, 'D'));
  kiv_test::WriteFileBytes(dir + "/xmg000005.j2c", std::vector<uint8_t>(10, 'E'));
  return dir;
}

std::vector<uint8_t> repeat(uint8_t c, size_t n) { return std::vector<uint8_t>(n, c); }

}  // namespace

TEST(FilePatternEssenceSourceTest, SequenceWithGap) {
  std::string dir = make_sequence_dir();
  std::vector<uint8_t> filled = repeat('A', 2000);
  append(&filled, repeat('C', 3000));
  std::vector<uint8_t> plain = repeat('A', 1000);
  append(&plain, repeat('C', 3000));

  for (bool fill_gaps : {true, false}) {
    const std::vector<uint8_t> &expected = fill_gaps ? filled : plain;
    FilePatternEssenceSource source(fill_gaps);
    ASSERT_TRUE(source.Open(dir + "/img%06d.j2c", 0));
    // Reads that cross file boundaries and end exactly on one
    std::vector<uint8_t> got = read_bytes(&source, 999);
    append(&got, read_bytes(&source, 1));
    append(&got, read_bytes(&source, 1500));
    append(&got, read_bytes(&source, 100000));
    EXPECT_EQ(expected, got) << fill_gaps;
    EXPECT_TRUE(read_bytes(&source, 10).empty());
    EXPECT_FALSE(source.HaveError());

    ASSERT_TRUE(source.SeekStart());
    EXPECT_EQ(expected, read_bytes(&source, 100000));

    // A start offset, and skips across whole files
    FilePatternEssenceSource offset_source(fill_gaps);
    ASSERT_TRUE(offset_source.Open(dir + "/img%06d.j2c", 500));
    EXPECT_EQ(slice(expected, 500, 10), read_bytes(&offset_source, 10));
    EXPECT_TRUE(offset_source.Skip((int64_t)expected.size() - 600));
    EXPECT_EQ(slice(expected, expected.size() - 90, 90), read_bytes(&offset_source, 1000));
    EXPECT_FALSE(offset_source.Skip(10));
  }
}

TEST(FilePatternEssenceSourceTest, SkipDoesNotReadWholeFiles) {
  std::string dir = kiv_test::TempDir();
  kiv_test::WriteFileBytes(dir + "/f1.bin", repeat('1', 100));
  kiv_test::WriteFileBytes(dir + "/f3.bin", repeat('3', 100));
  // A sparse 5 GiB file is too large to buffer, so skipping it whole shows it is not read
  const int64_t big = 5LL << 30;
  kiv_test::WriteFileBytes(dir + "/f2.bin", {});
  ASSERT_EQ(0, truncate((dir + "/f2.bin").c_str(), big));
  FilePatternEssenceSource source(false);
  ASSERT_TRUE(source.Open(dir + "/f%d.bin", 0));
  EXPECT_TRUE(source.Skip(big + 150));
  EXPECT_EQ(repeat('3', 50), read_bytes(&source, 100));
  ASSERT_TRUE(source.SeekStart());
  EXPECT_EQ(repeat('1', 100), read_bytes(&source, 100));
  LogCapture log;
  EXPECT_EQ("'file_size <= UINT32_MAX' check failed", failure_text([&] { read_bytes(&source, 100); }));
}

TEST(FilePatternEssenceSourceTest, PatternCheck) {
  struct Case {
    const char *pattern;
    bool valid;
  } cases[] = {
      {"img%06d.j2c", true},  {"img%d.j2c", true},     {"%i", true},
      {"100%%_%u.jxs", true}, {"f%x.bin", true},       {"dir%s/img%d.j2c", true},
      {"img.j2c", false},     {"img%d_%d.j2c", false}, {"img%s.j2c", false},
      {"img%n%d.j2c", false}, {"img%*d.j2c", false},   {"img%ld.j2c", false},
      {"img%hhd.j2c", false}, {"img%d%", false},       {"img%[0-9].j2c", false},
      {"img%0d.j2c", false},  {"img%f.j2c", false},    {"%%d", false},
  };
  for (const Case &c : cases) {
    char conversion = 0;
    EXPECT_EQ(c.valid, FilePatternEssenceSource::CheckFileNamePattern(strip_path(c.pattern), &conversion)) << c.pattern;
  }

  std::string dir = make_sequence_dir();
  LogCapture log;
  FilePatternEssenceSource source(false);
  EXPECT_FALSE(source.Open(dir + "/img%d%s.j2c", 0));
  EXPECT_EQ(EINVAL, source.GetErrno());
  EXPECT_EQ(1u, log.Count(ERROR_LOG_LEVEL));

  // A usable pattern that matches nothing gives an empty stream
  FilePatternEssenceSource empty(false);
  EXPECT_TRUE(empty.Open(dir + "/none%d.j2c", 0));
  EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "No files found for file pattern\n"));
  EXPECT_TRUE(read_bytes(&empty, 10).empty());

  FilePatternEssenceSource no_dir(false);
  EXPECT_FALSE(no_dir.Open(dir + "/missing/img%d.j2c", 0));
  EXPECT_EQ(ENOENT, no_dir.GetErrno());
}

TEST(FilePatternEssenceSourceTest, RelativePatternAndHexNumbers) {
  std::string dir = kiv_test::TempDir();
  kiv_test::WriteFileBytes(dir + "/f9.bin", repeat('9', 1));
  kiv_test::WriteFileBytes(dir + "/fa.bin", repeat('a', 1));
  kiv_test::WriteFileBytes(dir + "/f10.bin", repeat('g', 1));
  std::string cwd = get_cwd();
  ASSERT_EQ(0, chdir(dir.c_str()));
  FilePatternEssenceSource source(true);
  bool opened = source.Open("f%x.bin", 0);
  ASSERT_EQ(0, chdir(cwd.c_str()));
  ASSERT_TRUE(opened);
  // 9, a (10), then 0x10 (16) after five repeats of a
  std::vector<uint8_t> expected = {'9', 'a', 'a', 'a', 'a', 'a', 'a', 'g'};
  EXPECT_EQ(expected, read_bytes(&source, 100));
}

// The files that the pattern names, as Open finds them: in number order, gaps not filled, and
// none for a pattern that cannot be used or a directory that cannot be read.
TEST(FilePatternEssenceSourceTest, ListFilePaths) {
  std::string dir = make_sequence_dir();
  std::vector<std::string> expected = {dir + "/img000001.j2c", dir + "/img000003.j2c"};
  EXPECT_EQ(expected, FilePatternEssenceSource::ListFilePaths(dir + "/img%06d.j2c"));
  EXPECT_TRUE(FilePatternEssenceSource::ListFilePaths(dir + "/img%d%s.j2c").empty());
  EXPECT_TRUE(FilePatternEssenceSource::ListFilePaths(dir + "/missing/img%d.j2c").empty());
  EXPECT_TRUE(FilePatternEssenceSource::ListFilePaths(dir + "/none%d.j2c").empty());
}
