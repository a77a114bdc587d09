/*
 * Switches the global fill key, lays down fill by size, to a 64-byte grid and to a position in a
 * memory file, then checks the key bytes and that a reader passes over all of it to the primer
 * pack.
 */
#include <gtest/gtest.h>

#include <vector>

#include "mxf/mxf.h"
#include "mxf/mxf_memory_file.h"
#include "mxf/mxf_partition.h"

// Writers switch the process-wide fill key to the registry-version-2 key; every fill follows it
// and both versions stay recognised as fill.
TEST(FillKeyTest, FillUsesTheKeyInUse) {
  g_KLVFill_key = g_CompliantKLVFill_key;

  MXFMemoryFile *memFile = nullptr;
  ASSERT_TRUE(mxf_mem_file_open_new(0, 0, &memFile));
  MXFFile *file = mxf_mem_file_get_file(memFile);
  MXFPartition *partition = nullptr;
  ASSERT_TRUE(mxf_create_partition(&partition));
  partition->kagSize = 64;

  // With a 1-byte length the old fill ends at 17, the 20-byte fill at 37, the grid fill at 64 and
  // the position fill at 100. The primer pack's key and length add 17, hence the 117 below. Byte 7
  // of a key is its version.
  const mxfKey oldFill = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01,
                          0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00};
  ASSERT_TRUE(mxf_write_kl(file, &oldFill, 0));
  ASSERT_TRUE(mxf_write_fill(file, 20));
  ASSERT_TRUE(mxf_fill_to_kag(file, partition));
  ASSERT_TRUE(mxf_fill_to_position(file, 100));
  ASSERT_TRUE(mxf_write_k(file, &g_PrimerPack_key));
  ASSERT_TRUE(mxf_write_l(file, 0));

  std::vector<uint8_t> content(mxf_mem_file_get_size(memFile));
  ASSERT_TRUE(mxf_file_seek(file, 0, SEEK_SET));
  ASSERT_EQ(mxf_file_read(file, content.data(), (uint32_t)content.size()), content.size());
  for (size_t at : {17, 37, 64}) EXPECT_EQ(content[at + 7], 0x02) << at;

  ASSERT_TRUE(mxf_file_seek(file, 0, SEEK_SET));
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  ASSERT_TRUE(mxf_read_next_nonfiller_kl(file, &key, &llen, &len));
  EXPECT_TRUE(mxf_is_primer_pack(&key));
  EXPECT_EQ(mxf_file_tell(file), 117);
  EXPECT_TRUE(mxf_is_filler(&oldFill));

  mxf_free_partition(&partition);
  mxf_file_close(&file);
}
