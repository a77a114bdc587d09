#ifndef KIV_CLIP_SPOOL_H_
#define KIV_CLIP_SPOOL_H_

#include <cstdint>
#include <vector>

namespace klvobj {
class File;
}

namespace kiv {

// The bytes of a clip read from a stream that cannot seek back, kept while the index after the
// clip is read: an unnamed file in TMPDIR (or /tmp), as large as the clip. Chunks are appended in
// essence order, so that a byte's spool offset is its essence offset. A failure of the spool
// itself (it cannot be made or written) throws KIVIOException; a short read of the stream throws
// KIVException.
class ClipSpool {
 public:
  ClipSpool() = default;
  ~ClipSpool();

  ClipSpool(const ClipSpool &) = delete;
  ClipSpool &operator=(const ClipSpool &) = delete;

  // Whether anything was spooled: reads then come from here.
  bool IsOpen() const { return mFd >= 0; }
  // The next size bytes of the stream, appended.
  void Append(klvobj::File *stream, uint64_t size);
  // size bytes from the essence offset.
  void Read(int64_t offset, uint8_t *bytes, uint32_t size);

 private:
  void Open();
  // Both throw on a failure: the stream's as a short read, the spool's with its errno.
  void ReadBlock(klvobj::File *stream, uint8_t *block, uint32_t count);
  void ThrowWriteFailure(int errnum);
  // The spool's write in a thread of its own, so that reading the stream and writing the spool
  // overlap; false when no thread can be had.
  bool AppendOverlapped(klvobj::File *stream, uint64_t size);

  int mFd = -1;
  uint64_t mSize = 0;  // bytes spooled
  std::vector<uint8_t> mBlocks;
};

}  // namespace kiv

#endif
