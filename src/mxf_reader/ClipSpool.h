#ifndef KIV_CLIP_SPOOL_H_
#define KIV_CLIP_SPOOL_H_

#include <cstdint>
#include <cstdio>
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
  bool IsOpen() const { return mSpool != nullptr; }
  // The next size bytes of the stream, appended.
  void Append(klvobj::File *stream, uint64_t size);
  // size bytes from the essence offset.
  void Read(int64_t offset, uint8_t *bytes, uint32_t size);

 private:
  void Open();

  FILE *mSpool = nullptr;
  bool mUnflushed = false;
  std::vector<uint8_t> mBlock;
};

}  // namespace kiv

#endif
