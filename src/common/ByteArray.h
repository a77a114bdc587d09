#ifndef KIV_BYTE_ARRAY_H_
#define KIV_BYTE_ARRAY_H_

#include <cstddef>
#include <cstdint>

namespace kiv {

// A growable owned byte buffer, or a non-owning view of somebody else's bytes. Allocated bytes
// past the size are zero when allocated.
class ByteArray {
 public:
  ByteArray();
  explicit ByteArray(uint32_t size);
  ByteArray(const ByteArray &other);
  ~ByteArray();

  ByteArray &operator=(const ByteArray &) = delete;

  void SetAllocBlockSize(uint32_t block_size);

  // Both keep the allocation when it already holds size bytes. Allocate discards the content,
  // Reallocate keeps the bytes in use.
  void Allocate(uint32_t size);
  void Reallocate(uint32_t size);
  // Makes room for at least min_size more bytes.
  void Grow(uint32_t min_size);

  void Append(const uint8_t *data, uint32_t size);
  void CopyBytes(const uint8_t *data, uint32_t size);

  uint8_t *GetBytes() const { return mBytes; }
  uint32_t GetSize() const { return mSize; }
  uint32_t GetAllocatedSize() const { return mAllocatedSize; }
  uint32_t GetSizeAvailable() const { return mAllocatedSize - mSize; }
  uint8_t *GetBytesAvailable() const;

  void SetSize(uint32_t size);
  void IncrementSize(uint32_t inc);

  // Becomes a view of bytes that stay owned by the caller.
  void AssignBytes(uint8_t *bytes, uint32_t size);
  // Hands the bytes (taken with GetBytes before) to the caller and becomes empty.
  void TakeBytes();
  void Clear();

 private:
  uint32_t GetAllocationSize(uint64_t size) const;

  uint8_t *mBytes;
  uint32_t mSize;
  bool mIsCopy;
  uint32_t mAllocatedSize;
  uint32_t mAllocBlockSize;
};

// The large page-aligned blocks that arrays free are kept for the next arrays of the process
// while at least one of these lives: each reader and writer holds one while it is open, and the
// blocks are released when the last goes.
class ByteArrayCacheUse {
 public:
  ByteArrayCacheUse();
  ByteArrayCacheUse(const ByteArrayCacheUse &);
  ~ByteArrayCacheUse();

  ByteArrayCacheUse &operator=(const ByteArrayCacheUse &) { return *this; }
};

// The blocks kept now and their bytes.
void get_byte_array_cache_size(size_t *num_blocks, uint64_t *num_bytes);

}  // namespace kiv

#endif
