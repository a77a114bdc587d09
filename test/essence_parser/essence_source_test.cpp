#include <gtest/gtest.h>

#include <vector>

#include "essence_parser/FileEssenceSource.h"
#include "essence_parser/essence_test_support.h"
#include "support/test_util.h"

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
  for (size_t i = 0; i < 50; i++)
    ASSERT_EQ(block, read_bytes(&source, block).size());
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
