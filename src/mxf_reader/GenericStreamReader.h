#ifndef KIV_GENERIC_STREAM_READER_H_
#define KIV_GENERIC_STREAM_READER_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/common/KIVIO.h"
#include "src/mxf_reader/GenericStreamWalk.h"

namespace klvobj {
class File;
}

namespace kiv {

// The data of one generic stream: the values of its data elements in every partition with the
// stream's BodySID, in file order. Read either as a byte stream over a list of file byte ranges
// (built on first use) or in one pass into a stdio file, a byte stream or memory. The one-pass
// reads throw KIVException and leave the file where they found it.
class GenericStreamReader : public KIVIO {
 public:
  // No expected keys: any generic stream data element key is stream data.
  GenericStreamReader(klvobj::File *file, uint32_t stream_id, const std::vector<mxfUL> &expected_stream_keys);
  ~GenericStreamReader() override;

  uint32_t Read(uint8_t *data, uint32_t size) override;
  void Read(FILE *file) override;
  void Read(KIVIO *target) override;
  int64_t Tell() override { return mPosition; }
  int64_t Size() override;

  // A new buffer the caller owns (delete []); null and 0 for an empty stream. A range list built
  // before stays as it was.
  void Read(uint8_t **data, size_t *size);

  const std::vector<std::pair<int64_t, int64_t>> &GetFileOffsetRanges();

  bool MatchesExpectedStreamKey(const mxfUL *key) const;

  // For a file whose partition packs were not read: the stream's partitions are found by a walk
  // of the file's KLVs, from its header partition or, in a stream that cannot seek, from where the
  // stream is. A walk that finds none of the stream's partitions throws: in a stream that cannot
  // seek they may have passed already.
  void SetWalk(bool walk) { mWalk = walk; }

  // The stream's data go to the walk's target instead, as the walk passes them.
  void AddToWalk(GenericStreamWalk *walk, FILE *file) const { walk->AddStream(mStreamId, mExpectedStreamKeys, file); }
  void AddToWalk(GenericStreamWalk *walk, KIVIO *target) const {
    walk->AddStream(mStreamId, mExpectedStreamKeys, target);
  }

  uint32_t GetStreamId() const { return mStreamId; }

 private:
  typedef GenericStreamWalk::Target Target;

  void BuildRanges();
  void Rewind();
  void ReadOnePass(Target *target);
  void ReadPartitions(Target *target);

  klvobj::File *mFile;
  uint32_t mStreamId;
  std::vector<mxfUL> mExpectedStreamKeys;
  bool mWalk = false;
  bool mHaveFileOffsetRanges;
  std::vector<std::pair<int64_t, int64_t>> mFileOffsetRanges;
  int64_t mSize;
  int64_t mPosition;
  size_t mRangeIndex;
  int64_t mRangeOffset;
};

}  // namespace kiv

#endif
