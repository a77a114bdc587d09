#ifndef KIV_FILE_ESSENCE_SOURCE_H_
#define KIV_FILE_ESSENCE_SOURCE_H_

#include <cstdio>
#include <vector>

#include "src/common/PageAlignedBuffer.h"
#include "src/essence_parser/EssenceSource.h"

namespace kiv {

// A file read from a start offset. A FIFO (standard input, a pipe) records what it delivers
// so that it can be rewound and replayed while every byte delivered since the start is held.
class FileEssenceSource : public EssenceSource {
 public:
  // Recording stops with the first read that finds the buffer holding more than this.
  static const uint32_t MAX_REPLAY_RECORD_SIZE = 49999999;

 public:
  FileEssenceSource();
  ~FileEssenceSource() override;

  bool Open(const std::string &filename, int64_t start_offset);

  uint32_t Read(uint8_t *data, uint32_t size) override;
  bool SeekStart() override;
  bool Skip(int64_t offset) override;

  bool HaveError() const override { return mErrno != 0; }
  int GetErrno() const override { return mErrno; }
  std::string GetStrError() const override;

 private:
  void Close();
  uint32_t ReadDescriptor(uint8_t *data, uint32_t size);
  uint32_t ReadFifo(uint8_t *data, uint32_t size);
  bool SkipFifo(int64_t offset);

 private:
  FILE *mFile;
  PageAlignedBuffer mStreamBuffer;
  // a file's bytes read ahead into the buffer, from mBufferPos to mBufferEnd
  uint32_t mBufferPos;
  uint32_t mBufferEnd;
  int64_t mStartOffset;
  int mErrno;
  bool mIsFifo;
  // FIFO replay: the bytes delivered from the start while mCanReplay, and the position in
  // the stream, which is a read index into the buffer while it is below the buffer's size.
  bool mCanReplay;
  std::vector<uint8_t> mReplayBuffer;
  uint64_t mFifoPosition;
};

}  // namespace kiv

#endif
