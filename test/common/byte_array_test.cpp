#include "src/common/ByteArray.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "src/common/CDataBuffer.h"
#include "src/common/KIVException.h"
#include "test/support/common/failure_capture.h"

using namespace kiv;

namespace {

using kiv_test::failure_of;

bool all_zero(const uint8_t *bytes, uint32_t from, uint32_t to) {
  for (uint32_t i = from; i < to; i++)
    if (bytes[i] != 0) return false;
  return true;
}

TEST(ByteArrayTest, AllocationSizes) {
  ByteArray a;
  EXPECT_EQ(a.GetAllocatedSize(), 0u);
  uint8_t one = 1;
  a.Append(&one, 1);
  EXPECT_EQ(a.GetAllocatedSize(), 256u);
  const uint8_t *first = a.GetBytes();

  std::vector<uint8_t> fill(255, 7);
  a.Append(fill.data(), 255);
  EXPECT_EQ(a.GetSize(), 256u);
  EXPECT_EQ(a.GetAllocatedSize(), 256u);
  EXPECT_EQ(a.GetBytes(), first);  // filled exactly, no reallocation
  EXPECT_EQ(a.GetBytesAvailable(), nullptr);
  EXPECT_EQ(a.GetSizeAvailable(), 0u);

  a.Append(&one, 1);
  EXPECT_EQ(a.GetAllocatedSize(), 512u);
  EXPECT_EQ(a.GetSize(), 257u);
  EXPECT_EQ(a.GetBytes()[0], 1);
  EXPECT_EQ(a.GetBytes()[255], 7);
  EXPECT_EQ(a.GetBytes()[256], 1);
  EXPECT_TRUE(all_zero(a.GetBytes(), 257, 512));

  a.Allocate(1000);
  EXPECT_EQ(a.GetAllocatedSize(), 1024u);
  EXPECT_EQ(a.GetSize(), 0u);
  EXPECT_TRUE(all_zero(a.GetBytes(), 0, 1024));

  // Requests up to one block: the smallest multiple of the block above the request.
  struct Case {
    uint32_t block, request, expected;
  } cases[] = {
      {256, 1, 256}, {256, 255, 256}, {256, 256, 512}, {256, 511, 512}, {100, 250, 300}, {1, 5, 6},
  };
  for (const Case &c : cases) {
    ByteArray b;
    b.SetAllocBlockSize(c.block);
    b.Reallocate(c.request);
    EXPECT_EQ(b.GetAllocatedSize(), c.expected) << c.block << " " << c.request;
  }
  EXPECT_EQ(ByteArray(300).GetAllocatedSize(), 512u);
  EXPECT_EQ(ByteArray(0).GetAllocatedSize(), 0u);
  ByteArray b;
  EXPECT_EQ(failure_of([&] { b.SetAllocBlockSize(0); }), "'block_size > 0' check failed");
}

TEST(ByteArrayTest, ReallocateKeepsAndGrowFollowsBlocks) {
  ByteArray a;
  std::vector<uint8_t> data(300);
  for (size_t i = 0; i < data.size(); i++) data[i] = (uint8_t)i;
  a.Append(data.data(), 300);
  a.Reallocate(2000);
  EXPECT_EQ(a.GetAllocatedSize(), 2048u);
  EXPECT_EQ(a.GetSize(), 300u);
  EXPECT_EQ(std::vector<uint8_t>(a.GetBytes(), a.GetBytes() + 300), data);
  EXPECT_TRUE(all_zero(a.GetBytes(), 300, 2048));
  a.Reallocate(10);  // already large enough
  EXPECT_EQ(a.GetAllocatedSize(), 2048u);

  // Growing keeps the block rule: room for the bytes in use plus the request, rounded up past
  // the next block boundary, and the content is kept.
  ByteArray g;
  std::vector<uint8_t> run(300, 0x5a);
  g.Append(run.data(), 300);
  EXPECT_EQ(g.GetAllocatedSize(), 512u);
  g.Append(run.data(), 300);
  EXPECT_EQ(g.GetAllocatedSize(), 768u);
  EXPECT_EQ(g.GetSize(), 600u);
  EXPECT_EQ(std::vector<uint8_t>(g.GetBytes(), g.GetBytes() + 600), std::vector<uint8_t>(600, 0x5a));
  g.Grow(168);  // exactly the room left: no reallocation
  EXPECT_EQ(g.GetAllocatedSize(), 768u);
}

TEST(ByteArrayTest, LargeArraysStartOnAPageAndKeepTheirBytes) {
  auto on_page = [](const uint8_t *bytes) { return ((uintptr_t)bytes & 4095) == 0; };
  ByteArray a;
  std::vector<uint8_t> data(70000);
  for (size_t i = 0; i < data.size(); i++) data[i] = (uint8_t)(i * 7 + 3);
  a.Append(data.data(), 1000);  // from the heap
  a.Append(data.data() + 1000, 69000);
  EXPECT_TRUE(on_page(a.GetBytes()));
  EXPECT_EQ(std::vector<uint8_t>(a.GetBytes(), a.GetBytes() + a.GetSize()), data);
  EXPECT_TRUE(all_zero(a.GetBytes(), a.GetSize(), a.GetAllocatedSize()));

  // A page-aligned array moves with a copy, so it grows by half at least: growing a block at a
  // time stays linear.
  uint32_t before = a.GetAllocatedSize();
  a.Append(data.data(), before - a.GetSize() + 1);
  EXPECT_GE(a.GetAllocatedSize(), before + before / 2);
  EXPECT_TRUE(on_page(a.GetBytes()));
  EXPECT_EQ(std::vector<uint8_t>(a.GetBytes(), a.GetBytes() + 70000), data);
  EXPECT_TRUE(all_zero(a.GetBytes(), a.GetSize(), a.GetAllocatedSize()));

  ByteArray b(1 << 20);
  EXPECT_TRUE(on_page(b.GetBytes()));
  EXPECT_TRUE(all_zero(b.GetBytes(), 0, b.GetAllocatedSize()));
}

TEST(ByteArrayTest, SizeLimits) {
  ByteArray a(10);
  EXPECT_EQ(a.GetAllocatedSize(), 256u);
  EXPECT_EQ(failure_of([&] { a.SetSize(300); }), "Cannot set byte array size > allocated size");
  EXPECT_EQ(a.GetSize(), 0u);
  a.SetSize(256);
  EXPECT_EQ(a.GetSize(), 256u);
  a.SetSize(10);
  // An increment that would wrap the 32-bit size is refused, not wrapped.
  EXPECT_EQ(failure_of([&] { a.IncrementSize(UINT32_MAX); }), "Cannot set byte array size > allocated size");
  EXPECT_EQ(a.GetSize(), 10u);
  a.IncrementSize(246);
  EXPECT_EQ(a.GetSize(), 256u);

  // Growing past 4 GiB fails cleanly and leaves the array as it was.
  uint8_t *bytes = a.GetBytes();
  EXPECT_EQ(failure_of([&] { a.Grow(UINT32_MAX); }), "'required_size <= UINT32_MAX' check failed");
  EXPECT_EQ(a.GetBytes(), bytes);
  EXPECT_EQ(a.GetSize(), 256u);
  EXPECT_EQ(a.GetAllocatedSize(), 256u);
}

TEST(ByteArrayTest, ViewMode) {
  uint8_t external[4] = {1, 2, 3, 4};
  {
    ByteArray view;
    view.Allocate(10);
    view.AssignBytes(external, 4);  // frees its own bytes first
    EXPECT_EQ(view.GetBytes(), external);
    EXPECT_EQ(view.GetSize(), 4u);
    EXPECT_EQ(view.GetAllocatedSize(), 0u);
    uint8_t x = 9;
    EXPECT_EQ(failure_of([&] { view.Append(&x, 1); }), "'!mIsCopy' assertion failed");
    EXPECT_EQ(failure_of([&] { view.Grow(1); }), "'!mIsCopy' assertion failed");
    EXPECT_EQ(failure_of([&] { view.Allocate(1); }), "'!mIsCopy' assertion failed");
    EXPECT_EQ(failure_of([&] { view.GetBytesAvailable(); }), "'!mIsCopy' assertion failed");

    // A copy of a view owns its bytes.
    ByteArray copy(view);
    EXPECT_NE(copy.GetBytes(), external);
    EXPECT_EQ(copy.GetSize(), 4u);
    EXPECT_EQ(copy.GetBytes()[3], 4);
    copy.Append(&x, 1);
    EXPECT_EQ(copy.GetSize(), 5u);
  }  // the view's destructor leaves the bytes alone (a free of stack memory would abort here)
  EXPECT_EQ(external[0], 1);

  ByteArray view;
  view.AssignBytes(external, 4);
  view.Clear();
  EXPECT_EQ(view.GetBytes(), nullptr);
  EXPECT_EQ(view.GetSize(), 0u);
  uint8_t x = 5;
  view.Append(&x, 1);  // an owning array again
  EXPECT_EQ(view.GetAllocatedSize(), 256u);

  ByteArray owner;
  owner.Append(external, 4);
  uint8_t *taken = owner.GetBytes();
  owner.TakeBytes();
  EXPECT_EQ(owner.GetBytes(), nullptr);
  EXPECT_EQ(owner.GetAllocatedSize(), 0u);
  EXPECT_EQ(taken[2], 3);
  free(taken);

  owner.CopyBytes(external, 2);
  owner.CopyBytes(external + 2, 2);
  EXPECT_EQ(owner.GetSize(), 2u);
  EXPECT_EQ(owner.GetBytes()[0], 3);
}

TEST(CDataBufferTest, TotalSizeAndCopy) {
  const uint8_t a[] = {1, 2, 3}, b[] = {4, 5};
  CDataBuffer pieces[] = {{a, 3}, {b, 2}, {nullptr, 0}};
  EXPECT_EQ(dba_get_total_size(pieces, 0), 0u);
  EXPECT_EQ(dba_get_total_size(pieces, 3), 5u);
  uint8_t dest[5] = {};
  dba_copy_data(dest, 5, pieces, 3);
  EXPECT_EQ(std::vector<uint8_t>(dest, dest + 5), (std::vector<uint8_t>{1, 2, 3, 4, 5}));

  uint8_t small[4] = {9, 9, 9, 9};
  EXPECT_EQ(failure_of([&] { dba_copy_data(small, 4, pieces, 3); }),
            "'total_size + data_array[i].size <= dest_size' check failed");
  // The pieces before the one that does not fit are copied, nothing of it.
  EXPECT_EQ(std::vector<uint8_t>(small, small + 4), (std::vector<uint8_t>{1, 2, 3, 9}));

  CDataBuffer huge[] = {{a, UINT32_MAX}, {b, 2}};
  EXPECT_EQ(failure_of([&] { dba_get_total_size(huge, 2); }), "'total_size <= UINT32_MAX' check failed");
}

struct CacheSize {
  size_t blocks;
  uint64_t bytes;
};

CacheSize cache_size() {
  CacheSize size;
  get_byte_array_cache_size(&size.blocks, &size.bytes);
  return size;
}

// A large array's block, filled and freed, comes back for the next array of about its size while a
// reader or writer is open, zeroed where the array promises zeros; the blocks go when the last
// one closes, and none is kept while none is open.
TEST(ByteArrayTest, FreedBlocksAreReusedZeroedAndReleased) {
  { ByteArray unkept(100000); }
  EXPECT_EQ(cache_size().blocks, 0u);
  {
    ByteArrayCacheUse reader;
    const uint8_t *block;
    uint32_t block_size;
    {
      ByteArrayCacheUse writer;
      {
        ByteArray a(100000);
        block = a.GetBytes();
        block_size = a.GetAllocatedSize();
        memset(a.GetBytes(), 0xff, block_size);
        a.SetSize(block_size);
      }
      EXPECT_EQ(cache_size().blocks, 1u);
      EXPECT_EQ(cache_size().bytes, block_size);

      // Allocate: all of it zero
      ByteArray b(90000);
      EXPECT_EQ(b.GetBytes(), block);
      EXPECT_EQ(b.GetAllocatedSize(), block_size);
      EXPECT_TRUE(all_zero(b.GetBytes(), 0, block_size));
      EXPECT_EQ(cache_size().blocks, 0u);
      memset(b.GetBytes(), 0xff, block_size);
      b.Clear();

      // a block much larger than asked for stays for a larger array
      ByteArray small(65536);
      EXPECT_NE(small.GetBytes(), block);

      // Reallocate: the bytes in use moved, the rest zero
      ByteArray c;
      std::vector<uint8_t> data(70000, 0x11);
      c.Append(data.data(), 1000);
      c.Append(data.data(), 69000);
      EXPECT_EQ(c.GetBytes(), block);
      EXPECT_EQ(std::vector<uint8_t>(c.GetBytes(), c.GetBytes() + 70000), data);
      EXPECT_TRUE(all_zero(c.GetBytes(), 70000, block_size));
    }
    // the writer has gone; the reader still keeps what was freed
    EXPECT_EQ(cache_size().blocks, 2u);
  }
  EXPECT_EQ(cache_size().blocks, 0u);
  EXPECT_EQ(cache_size().bytes, 0u);
  { ByteArray unkept(100000); }
  EXPECT_EQ(cache_size().blocks, 0u);
}

// Runs body(index) on count threads that start at once, so that their calls truly overlap.
void run_together(int count, const std::function<void(int)> &body) {
  std::atomic<int> waiting(count);
  std::vector<std::thread> threads;
  for (int t = 0; t < count; t++) {
    threads.emplace_back([&waiting, &body, t] {
      waiting--;
      while (waiting.load() > 0) std::this_thread::yield();
      body(t);
    });
  }
  for (std::thread &thread : threads) thread.join();
}

// One bound of blocks holds for the whole process, whichever threads free and take them at once;
// a block is taken once. Many rounds, so that a race between the threads shows.
TEST(ByteArrayTest, BlockCacheBoundIsForTheProcess) {
  ByteArrayCacheUse use;
  const int THREADS = 4;
  const int ARRAYS = 40;  // more than the cache keeps
  for (int round = 0; round < 300; round++) {
    SCOPED_TRACE(round);
    std::vector<std::unique_ptr<ByteArray>> arrays;
    for (int i = 0; i < ARRAYS; i++) arrays.emplace_back(new ByteArray(65536));
    uint32_t block_size = arrays[0]->GetAllocatedSize();
    run_together(THREADS, [&arrays](int t) {
      for (int i = t; i < ARRAYS; i += THREADS) arrays[i].reset();
    });
    ASSERT_EQ(cache_size().blocks, 16u);
    ASSERT_EQ(cache_size().bytes, 16u * block_size);

    std::vector<const uint8_t *> taken[THREADS];
    run_together(THREADS, [&taken](int t) {
      for (int i = 0; i < 16 / THREADS; i++) {
        ByteArray array(65536);
        taken[t].push_back(array.GetBytes());
        array.TakeBytes();
      }
    });
    EXPECT_EQ(cache_size().blocks, 0u);
    std::set<const uint8_t *> distinct;
    for (const std::vector<const uint8_t *> &blocks : taken) distinct.insert(blocks.begin(), blocks.end());
    for (const uint8_t *bytes : distinct) free((void *)bytes);
    ASSERT_EQ(distinct.size(), 16u);
  }
}

}  // namespace
