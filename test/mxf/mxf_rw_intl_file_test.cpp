#include "mxf/mxf_rw_intl_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "mxf/mxf_memory_file.h"
#include "mxf/mxf_utils.h"
#include "test/support/mxf/mem_test_util.h"

using kiv_test::Bytes;
using kiv_test::MemFileContent;

namespace {

// Reads through the interleaver make its writers' caches write out one interleave size of
// dirty pages at each interleave boundary they cross; the rest stays cached until close.
TEST(RWInterleaver, ReadsFlushWriterCachesBetweenChunks) {
  const uint32_t page = mxf_get_system_page_size();
  MXFRWInterleaver *interleaver = nullptr;
  ASSERT_TRUE(mxf_create_rw_intl(2 * page, 16 * page, &interleaver));

  MXFMemoryFile *written[2] = {nullptr, nullptr};
  MXFFile *writers[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; i++) {
    ASSERT_TRUE(mxf_mem_file_open_new(0, 0, &written[i]));
    MXFFile *target = mxf_mem_file_get_file(written[i]);
    mxf_file_set_min_llen(target, 4);
    ASSERT_TRUE(mxf_rw_intl_open(interleaver, target, 1, &writers[i]));
    EXPECT_EQ(4, mxf_get_min_llen(writers[i]));
  }
  Bytes data(6 * page);
  for (size_t i = 0; i < data.size(); i++) data[i] = (uint8_t)(i * 31 + i / 97);
  ASSERT_EQ(data.size(), mxf_file_write(writers[0], data.data(), (uint32_t)data.size()));
  ASSERT_EQ(data.size(), mxf_file_write(writers[1], data.data(), (uint32_t)data.size()));
  EXPECT_EQ(0, mxf_mem_file_get_size(written[0]));

  Bytes source(20 * page);
  for (size_t i = 0; i < source.size(); i++) source[i] = (uint8_t)(i * 7);
  MXFMemoryFile *source_mem = nullptr;
  ASSERT_TRUE(mxf_mem_file_open_read(source.data(), (int64_t)source.size(), 0, &source_mem));
  MXFFile *reader = nullptr;
  ASSERT_TRUE(mxf_rw_intl_open(interleaver, mxf_mem_file_get_file(source_mem), 0, &reader));

  struct Step {
    uint32_t read;
    int64_t first_written;
    int64_t second_written;
  };
  const Step steps[] = {
      // no boundary crossed
      {page, 0, 0},
      // one boundary: the turn of the writer after the one flushed last (initially the first)
      {2 * page, 0, 2 * page},
      // ending at a boundary counts as crossing it: the first writer's turn
      {page, 2 * page, 2 * page},
      // two boundaries: the second writer's turn, then the first's
      {4 * page, 4 * page, 4 * page},
  };
  Bytes got;
  for (const Step &step : steps) {
    Bytes chunk(step.read);
    ASSERT_EQ(step.read, mxf_file_read(reader, chunk.data(), step.read));
    got.insert(got.end(), chunk.begin(), chunk.end());
    EXPECT_EQ(step.first_written, mxf_mem_file_get_size(written[0]));
    EXPECT_EQ(step.second_written, mxf_mem_file_get_size(written[1]));
  }
  EXPECT_EQ(Bytes(source.begin(), source.begin() + got.size()), got);
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 4 * page), MemFileContent(written[0]));

  // a closed writer writes out its cache (and closes its target) and leaves the interleaver
  mxf_file_close(&writers[1]);
  Bytes rest(8 * page);
  ASSERT_EQ(rest.size(), mxf_file_read(reader, rest.data(), (uint32_t)rest.size()));
  EXPECT_EQ(6 * (int64_t)page, mxf_mem_file_get_size(written[0]));

  mxf_file_close(&writers[0]);
  mxf_file_close(&reader);
  mxf_free_rw_intl(&interleaver);
  EXPECT_EQ(nullptr, interleaver);
}

}  // namespace
