#include "src/common/ByteArray.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "src/common/KIVException.h"
#include "src/common/PageAlignedBuffer.h"

using namespace kiv;

namespace {

const uint32_t DEFAULT_ALLOC_BLOCK_SIZE = 256;
// Arrays of this size and more (frames, blocks of samples) are what essence is read into and
// written from: they start on a page. Smaller ones come from the heap.
const uint32_t PAGE_ALIGNED_MIN_SIZE = 64 * 1024;

// Page-aligned blocks that arrays freed, kept for the next arrays of about their size: a frame
// read, converted or written per edit unit would otherwise get a block of its own from the
// allocator, which maps a block of this size, has every page faulted in and zeroed, and unmaps it
// again when it is freed. A few blocks cover the frames of every track of one edit unit. One
// cache serves every thread, within one bound; it keeps blocks only while a reader or writer is
// open, and lets them all go when the last one closes.
class BlockCache {
 public:
  static const size_t MAX_BLOCKS = 16;
  static const uint64_t MAX_TOTAL_SIZE = 256 * 1024 * 1024;

  // A block of at least *size bytes and not much more, its size in *size; null when none is kept.
  uint8_t *Take(uint32_t *size) {
    std::lock_guard<std::mutex> lock(mMutex);
    size_t best = mBlocks.size();
    for (size_t i = 0; i < mBlocks.size(); i++) {
      const Block &block = mBlocks[i];
      if (block.size >= *size && block.size - *size <= *size / 2 &&
          (best == mBlocks.size() || block.size < mBlocks[best].size))
        best = i;
    }
    if (best == mBlocks.size()) return nullptr;
    Block block = mBlocks[best];
    mBlocks[best] = mBlocks.back();
    mBlocks.pop_back();
    mTotalSize -= block.size;
    *size = block.size;
    return block.bytes;
  }

  void Give(uint8_t *bytes, uint32_t size) {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      if (mUsers > 0 && mBlocks.size() < MAX_BLOCKS && mTotalSize + size <= MAX_TOTAL_SIZE) {
        mBlocks.push_back({bytes, size});
        mTotalSize += size;
        return;
      }
    }
    free(bytes);
  }

  void AddUser() {
    std::lock_guard<std::mutex> lock(mMutex);
    mUsers++;
  }

  void RemoveUser() {
    std::vector<Block> released;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      if (--mUsers > 0) return;
      released.swap(mBlocks);
      mTotalSize = 0;
    }
    for (const Block &block : released) free(block.bytes);
  }

  void GetSize(size_t *num_blocks, uint64_t *num_bytes) {
    std::lock_guard<std::mutex> lock(mMutex);
    *num_blocks = mBlocks.size();
    *num_bytes = mTotalSize;
  }

 private:
  struct Block {
    uint8_t *bytes;
    uint32_t size;
  };

  std::mutex mMutex;
  std::vector<Block> mBlocks;
  uint64_t mTotalSize = 0;
  size_t mUsers = 0;
};

// Never destroyed, so that arrays freed at exit (static ones) still find it; it holds no block
// once the last reader or writer has closed.
BlockCache &block_cache() {
  static BlockCache *cache = new BlockCache;
  return *cache;
}

// size bytes or more, the number in *size.
uint8_t *allocate_bytes(uint32_t *size) {
  if (*size < PAGE_ALIGNED_MIN_SIZE) return (uint8_t *)malloc(*size);
  uint8_t *bytes = block_cache().Take(size);
  if (bytes) return bytes;
  return (uint8_t *)allocate_page_aligned(*size);
}

// Owned bytes of an allocation of the size.
void free_bytes(uint8_t *bytes, uint32_t size) {
  if (bytes && size >= PAGE_ALIGNED_MIN_SIZE)
    block_cache().Give(bytes, size);
  else
    free(bytes);
}

}  // namespace

ByteArray::ByteArray()
    : mBytes(nullptr), mSize(0), mIsCopy(false), mAllocatedSize(0), mAllocBlockSize(DEFAULT_ALLOC_BLOCK_SIZE) {}

ByteArray::ByteArray(uint32_t size) : ByteArray() { Allocate(size); }

ByteArray::ByteArray(const ByteArray &other) : ByteArray() { Append(other.mBytes, other.mSize); }

ByteArray::~ByteArray() {
  if (!mIsCopy) free_bytes(mBytes, mAllocatedSize);
}

void ByteArray::SetAllocBlockSize(uint32_t block_size) {
  KIV_CHECK(block_size > 0);
  mAllocBlockSize = block_size;
}

// The smallest multiple of the block size above size, so that at least one byte is spare; near
// the 32-bit limit the allocation is capped at the largest size the array can count.
uint32_t ByteArray::GetAllocationSize(uint64_t size) const {
  KIV_CHECK(size <= UINT32_MAX);
  uint64_t alloc_size = (uint64_t)mAllocBlockSize * (size / mAllocBlockSize + 1);
  return alloc_size > UINT32_MAX ? UINT32_MAX : (uint32_t)alloc_size;
}

void ByteArray::Allocate(uint32_t size) {
  KIV_ASSERT(!mIsCopy);
  if (mAllocatedSize >= size) return;

  uint32_t alloc_size = GetAllocationSize(size);
  uint8_t *bytes = allocate_bytes(&alloc_size);
  if (!bytes) KIV_THROW("Failed to allocate %u bytes", alloc_size);
  memset(bytes, 0, alloc_size);
  free_bytes(mBytes, mAllocatedSize);
  mBytes = bytes;
  mSize = 0;
  mAllocatedSize = alloc_size;
}

void ByteArray::Reallocate(uint32_t size) {
  KIV_ASSERT(!mIsCopy);
  if (mAllocatedSize >= size) return;

  uint32_t alloc_size = GetAllocationSize(size);
  uint8_t *bytes;
  if (alloc_size < PAGE_ALIGNED_MIN_SIZE) {
    bytes = (uint8_t *)realloc(mBytes, alloc_size);
    if (!bytes) KIV_THROW("Failed to allocate %u bytes", alloc_size);
  } else {
    // A page-aligned array moves with a copy: it grows by half at least, so that growing one
    // block at a time copies each byte a bounded number of times.
    if (mAllocatedSize >= PAGE_ALIGNED_MIN_SIZE && alloc_size - mAllocatedSize < mAllocatedSize / 2)
      alloc_size = GetAllocationSize(std::min<uint64_t>((uint64_t)mAllocatedSize + mAllocatedSize / 2, UINT32_MAX));
    bytes = allocate_bytes(&alloc_size);
    if (!bytes) KIV_THROW("Failed to allocate %u bytes", alloc_size);
    if (mSize > 0) memcpy(bytes, mBytes, mSize);
    free_bytes(mBytes, mAllocatedSize);
  }
  memset(bytes + mSize, 0, alloc_size - mSize);
  mBytes = bytes;
  mAllocatedSize = alloc_size;
}

void ByteArray::Grow(uint32_t min_size) {
  KIV_ASSERT(!mIsCopy);
  if (mAllocatedSize - mSize >= min_size) return;

  // Sizes in 64 bits so that a request beyond the 32-bit range fails instead of wrapping.
  uint64_t required_size = (uint64_t)mSize + min_size;
  KIV_CHECK(required_size <= UINT32_MAX);
  Reallocate((uint32_t)required_size);
}

void ByteArray::Append(const uint8_t *data, uint32_t size) {
  KIV_ASSERT(!mIsCopy);
  if (size == 0) return;
  Grow(size);
  memcpy(mBytes + mSize, data, size);
  mSize += size;
}

void ByteArray::CopyBytes(const uint8_t *data, uint32_t size) {
  mSize = 0;
  Append(data, size);
}

uint8_t *ByteArray::GetBytesAvailable() const {
  KIV_ASSERT(!mIsCopy);
  if (!mBytes || mSize >= mAllocatedSize) return nullptr;
  return mBytes + mSize;
}

void ByteArray::SetSize(uint32_t size) {
  if (size > mAllocatedSize) KIV_THROW("Cannot set byte array size > allocated size");
  mSize = size;
}

void ByteArray::IncrementSize(uint32_t inc) {
  if ((uint64_t)mSize + inc > mAllocatedSize) KIV_THROW("Cannot set byte array size > allocated size");
  mSize += inc;
}

void ByteArray::AssignBytes(uint8_t *bytes, uint32_t size) {
  if (!mIsCopy) free_bytes(mBytes, mAllocatedSize);
  mBytes = bytes;
  mSize = size;
  mAllocatedSize = 0;
  mIsCopy = true;
}

void ByteArray::TakeBytes() {
  mBytes = nullptr;
  mSize = 0;
  mAllocatedSize = 0;
  mIsCopy = false;
}

void ByteArray::Clear() {
  if (!mIsCopy) free_bytes(mBytes, mAllocatedSize);
  mBytes = nullptr;
  mSize = 0;
  mAllocatedSize = 0;
  mIsCopy = false;
}

ByteArrayCacheUse::ByteArrayCacheUse() { block_cache().AddUser(); }

ByteArrayCacheUse::ByteArrayCacheUse(const ByteArrayCacheUse &) { block_cache().AddUser(); }

ByteArrayCacheUse::~ByteArrayCacheUse() { block_cache().RemoveUser(); }

void kiv::get_byte_array_cache_size(size_t *num_blocks, uint64_t *num_bytes) {
  block_cache().GetSize(num_blocks, num_bytes);
}
