#include "src/essence_parser/FileEssenceSource.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "src/common/KIVException.h"
#include "src/common/Utils.h"

using namespace kiv;

namespace {

const uint32_t SKIP_BLOCK_SIZE = 8192;
// The parsers ask for a few KB at a time: the buffer is filled this much per system call. A
// request of this size or more (a whole frame) is read straight into the caller's memory, in
// one system call and without a copy.
const uint32_t STREAM_BUFFER_SIZE = 64 * 1024;

}  // namespace

FileEssenceSource::FileEssenceSource() {
  mFile = 0;
  mStartOffset = 0;
  mErrno = 0;
  mIsFifo = false;
  mCanReplay = true;
  mFifoPosition = 0;
  mBufferPos = 0;
  mBufferEnd = 0;
}

FileEssenceSource::~FileEssenceSource() { Close(); }

bool FileEssenceSource::Open(const std::string &filename, int64_t start_offset) {
  Close();
  mStartOffset = start_offset;
  mErrno = 0;

  mFile = fopen(filename.c_str(), "rb");
  if (!mFile) {
    mErrno = errno;
    return false;
  }
  struct stat st;
  if (fstat(fileno(mFile), &st) == 0 && S_ISFIFO(st.st_mode)) mIsFifo = true;

  // the buffer stays with the source, so that it outlives the stream. A FIFO is read through the
  // stream; a file through its descriptor, the stream holding nothing.
  if (!mStreamBuffer) mStreamBuffer = make_page_aligned_buffer(STREAM_BUFFER_SIZE);
  if (mIsFifo && mStreamBuffer)
    setvbuf(mFile, mStreamBuffer.get(), _IOFBF, STREAM_BUFFER_SIZE);
  else if (!mIsFifo)
    setvbuf(mFile, nullptr, _IONBF, 0);

  if (start_offset != 0) {
    if (mIsFifo) {
      mErrno = ESPIPE;  // a FIFO cannot start at an offset
      Close();
      return false;
    }
    if (!SeekStart()) {
      Close();
      return false;
    }
  }
  return true;
}

uint32_t FileEssenceSource::Read(uint8_t *data, uint32_t size) {
  KIV_ASSERT(mFile);
  mErrno = 0;
  if (mIsFifo) return ReadFifo(data, size);

  uint32_t total = std::min(size, mBufferEnd - mBufferPos);
  if (total > 0) memcpy(data, mStreamBuffer.get() + mBufferPos, total);
  mBufferPos += total;
  while (total < size) {
    uint32_t remaining = size - total;
    if (!mStreamBuffer || remaining >= STREAM_BUFFER_SIZE) {
      uint32_t num_read = ReadDescriptor(data + total, remaining);
      if (num_read == 0) break;
      total += num_read;
      continue;
    }
    uint32_t num_read = ReadDescriptor((uint8_t *)mStreamBuffer.get(), STREAM_BUFFER_SIZE);
    if (num_read == 0) break;
    uint32_t count = std::min(remaining, num_read);
    memcpy(data + total, mStreamBuffer.get(), count);
    mBufferPos = count;
    mBufferEnd = num_read;
    total += count;
  }
  return total;
}

// What one read of the descriptor gave, 0 at the end or on a failure (which is recorded).
uint32_t FileEssenceSource::ReadDescriptor(uint8_t *data, uint32_t size) {
  ssize_t num_read;
  do {
    num_read = read(fileno(mFile), data, size);
  } while (num_read < 0 && errno == EINTR);
  if (num_read < 0) {
    mErrno = errno;
    return 0;
  }
  return (uint32_t)num_read;
}

bool FileEssenceSource::SeekStart() {
  KIV_ASSERT(mFile);
  mErrno = 0;
  if (mIsFifo) {
    // A rewind must not splice the recorded head onto a later part of the live stream
    if (!mCanReplay) {
      mErrno = ESPIPE;
      return false;
    }
    mFifoPosition = 0;
    return true;
  }

  mBufferPos = mBufferEnd = 0;
  if (lseek(fileno(mFile), (off_t)mStartOffset, SEEK_SET) < 0) {
    mErrno = errno;
    return false;
  }
  return true;
}

bool FileEssenceSource::Skip(int64_t offset) {
  KIV_ASSERT(mFile);
  mErrno = 0;
  if (mIsFifo) return SkipFifo(offset);

  if (offset == 0) return true;
  uint32_t buffered = mBufferEnd - mBufferPos;
  if (offset > 0 && (uint64_t)offset <= buffered) {
    mBufferPos += (uint32_t)offset;
    return true;
  }
  // the descriptor is ahead of the position by the bytes still buffered
  if (offset < LLONG_MIN + (int64_t)buffered) {
    mErrno = EINVAL;
    return false;
  }
  if (lseek(fileno(mFile), (off_t)(offset - (int64_t)buffered), SEEK_CUR) < 0) {
    mErrno = errno;  // the position stays where it was
    return false;
  }
  mBufferPos = mBufferEnd = 0;
  return true;
}

std::string FileEssenceSource::GetStrError() const { return kiv_strerror(mErrno); }

void FileEssenceSource::Close() {
  if (mFile) fclose(mFile);
  mFile = 0;
  mBufferPos = mBufferEnd = 0;
  mIsFifo = false;
  mCanReplay = true;
  std::vector<uint8_t>().swap(mReplayBuffer);
  mFifoPosition = 0;
}

uint32_t FileEssenceSource::ReadFifo(uint8_t *data, uint32_t size) {
  uint32_t total = 0;
  if (mCanReplay && mFifoPosition < mReplayBuffer.size()) {
    uint32_t count = (uint32_t)std::min<uint64_t>(size, mReplayBuffer.size() - mFifoPosition);
    memcpy(data, &mReplayBuffer[mFifoPosition], count);
    mFifoPosition += count;
    total = count;
    if (total == size) return total;
  }

  size_t num_read = fread(data + total, 1, size - total, mFile);
  if (num_read < size - total && ferror(mFile)) mErrno = errno;
  if (num_read > 0 && mCanReplay) {
    if (mReplayBuffer.size() <= MAX_REPLAY_RECORD_SIZE) {
      mReplayBuffer.insert(mReplayBuffer.end(), data + total, data + total + num_read);
    } else {
      // These bytes are not held, so the stream can no longer be rewound
      mCanReplay = false;
      std::vector<uint8_t>().swap(mReplayBuffer);
    }
  }
  mFifoPosition += num_read;
  return total + (uint32_t)num_read;
}

bool FileEssenceSource::SkipFifo(int64_t offset) {
  // A FIFO cannot seek: the bytes are read (and recorded like any other read)
  uint8_t buffer[SKIP_BLOCK_SIZE];
  int64_t remaining = offset;
  while (remaining > 0 && mErrno == 0) {
    uint32_t count = (uint32_t)std::min<int64_t>(remaining, SKIP_BLOCK_SIZE);
    uint32_t num_read = ReadFifo(buffer, count);
    remaining -= num_read;
    if (num_read < count) break;
  }
  return mErrno == 0;
}
