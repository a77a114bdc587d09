#ifndef KIV_GENERIC_STREAM_WALK_H_
#define KIV_GENERIC_STREAM_WALK_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mxf/mxf_types.h"

namespace klvobj {
class File;
}

namespace kiv {

class KIVIO;

// One pass over a file's KLVs in file order that copies the data elements of generic streams out
// of the partitions with their BodySIDs: how the streams of a file whose partition packs were not
// read are found, and how a stream that cannot seek is read once. It takes one partition pack or
// KLV at a time, from its own loop or from another reader of the same file (the essence reader
// offers what it passes outside its essence), and keeps the stream it is in from one to the next.
// Failures throw KIVException.
class GenericStreamWalk {
 public:
  // Where a stream's data goes: the file byte ranges of its values, a stdio file, a byte stream or
  // memory.
  struct Target {
    enum Kind { RANGES, FILE_TARGET, KIVIO_TARGET, MEMORY };
    Kind kind = RANGES;
    FILE *file = nullptr;
    KIVIO *kivio = nullptr;
    std::vector<std::pair<int64_t, int64_t>> ranges;
    std::vector<uint8_t> buffer;

    // The value of len bytes at the file position, after which the file is left.
    void Take(klvobj::File *mxf_file, uint64_t len);
  };

  // No keys: any generic stream data element key is stream data.
  static bool MatchesKey(const std::vector<mxfUL> &keys, const mxfKey *key);

  explicit GenericStreamWalk(klvobj::File *file);
  ~GenericStreamWalk();

  GenericStreamWalk(const GenericStreamWalk &) = delete;
  GenericStreamWalk &operator=(const GenericStreamWalk &) = delete;

  // The stream's data elements, those whose keys match, go to the target, which stays the
  // caller's, or to the stdio file or byte stream.
  void AddStream(uint32_t stream_id, const std::vector<mxfUL> &keys, Target *target);
  void AddStream(uint32_t stream_id, const std::vector<mxfUL> &keys, FILE *file);
  void AddStream(uint32_t stream_id, const std::vector<mxfUL> &keys, KIVIO *kivio);
  bool HaveStreams() const { return !mStreams.empty(); }

  // A partition pack that the reader driving the walk has read.
  void TakePartition(uint32_t body_sid, uint64_t body_offset);
  // A KLV other than a partition pack whose key and length were just read: true when its value
  // was copied (the file is past it), false when the value is left to the caller.
  bool TakeKLV(const mxfKey *key, uint8_t llen, uint64_t len);
  // The reader driving the walk met the end of the file inside a key or length: the stream whose
  // partition the walk is in may be cut short.
  void TakeCutKLV();

  // Every KLV to the end of the file: from the header partition of a file that can seek, which is
  // left where it was, else from where the stream is.
  void Run();
  // From where the stream is, which is after the key and length of a KLV read already.
  void Run(const mxfKey *key, uint8_t llen, uint64_t len);
  // A stream none of whose partitions the walk met throws: in a stream that cannot seek they may
  // have passed before the walk began. So do a value that failed to copy, again, and a stream cut
  // short.
  void Check() const;

 private:
  struct Stream {
    uint32_t stream_id;
    std::vector<mxfUL> keys;
    Target *target;
    uint64_t expected_offset;
    bool found;
    bool have_stream_data;
  };
  static const size_t NO_STREAM = SIZE_MAX;

  bool Wants(const mxfKey *key) const;
  void TakeRest(bool have_kl, mxfKey key, uint8_t llen, uint64_t len);

  klvobj::File *mFile;
  std::vector<Stream> mStreams;
  std::vector<std::unique_ptr<Target>> mFileTargets;
  size_t mCurrent = NO_STREAM;
  std::string mFailure;
};

}  // namespace kiv

#endif
