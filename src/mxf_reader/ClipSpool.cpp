#include "src/mxf_reader/ClipSpool.h"

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include <sys/types.h>
#include <unistd.h>

#include "objects/File.h"
#include "src/common/KIVException.h"

using namespace kiv;

// A short read of the stream: thrown without a log line, as the file layer's failures are.
#define THROW_SHORT_READ(cond) throw KIVException("'%s' check failed near %s:%d", #cond, __FILE__, __LINE__)

namespace {

constexpr uint32_t BLOCK_SIZE = 1 << 20;
// Blocks that the stream's reader may fill ahead of the spool's writer.
constexpr size_t BLOCK_COUNT = 4;
// Below this a thread costs more than the overlap gains.
constexpr uint64_t OVERLAP_MIN_SIZE = 4 * (uint64_t)BLOCK_SIZE;

// 0, or the errno of the failed write.
int write_all(int fd, const uint8_t *bytes, size_t size) {
  while (size > 0) {
    ssize_t num_written = write(fd, bytes, size);
    if (num_written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (num_written == 0) return ENOSPC;
    bytes += num_written;
    size -= (size_t)num_written;
  }
  return 0;
}

}  // namespace

ClipSpool::~ClipSpool() {
  if (mFd >= 0) close(mFd);
}

void ClipSpool::Open() {
  const char *dir = getenv("TMPDIR");
  std::string directory = dir && *dir ? dir : "/tmp";
  std::string pattern = directory + "/kiv_clip_XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) {
    KIV_THROW_IO("Failed to make a spool file in '%s' for the clip read from a pipe: %s", directory.c_str(),
                 strerror(errno));
  }
  // nothing is left behind, whatever becomes of the read
  unlink(name.data());
  mFd = fd;
}

void ClipSpool::ReadBlock(klvobj::File *stream, uint8_t *block, uint32_t count) {
  uint32_t num_read = stream->read(block, count);
  if (num_read != count) THROW_SHORT_READ(num_read == count);
}

void ClipSpool::ThrowWriteFailure(int errnum) {
  errno = errnum;
  KIV_THROW_IO("Failed to write the spool file for the clip read from a pipe: %s", strerror(errno));
}

void ClipSpool::Append(klvobj::File *stream, uint64_t size) {
  if (mFd < 0) Open();
  if (size >= OVERLAP_MIN_SIZE && AppendOverlapped(stream, size)) return;

  if (mBlocks.size() < BLOCK_SIZE) mBlocks.resize(BLOCK_SIZE);
  uint64_t left = size;
  while (left > 0) {
    uint32_t count = left < BLOCK_SIZE ? (uint32_t)left : BLOCK_SIZE;
    ReadBlock(stream, mBlocks.data(), count);
    int errnum = write_all(mFd, mBlocks.data(), count);
    if (errnum != 0) ThrowWriteFailure(errnum);
    mSize += count;
    left -= count;
  }
}

bool ClipSpool::AppendOverlapped(klvobj::File *stream, uint64_t size) {
  if (mBlocks.size() < BLOCK_COUNT * BLOCK_SIZE) mBlocks.resize(BLOCK_COUNT * BLOCK_SIZE);
  // A ring of blocks: this thread fills block filled % BLOCK_COUNT, the writer writes block
  // written % BLOCK_COUNT; a block is filled again only once it is written.
  std::mutex mutex;
  std::condition_variable changed;
  uint64_t filled = 0;
  uint64_t written = 0;
  uint64_t num_blocks = (size + BLOCK_SIZE - 1) / BLOCK_SIZE;
  bool stopped = false;  // the reader gives up
  int write_error = 0;

  // the last block is the only one that can be short
  auto block_size = [&](uint64_t block) {
    return block + 1 == num_blocks ? (uint32_t)(size - block * BLOCK_SIZE) : BLOCK_SIZE;
  };
  auto write_blocks = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    while (written < num_blocks) {
      changed.wait(lock, [&] { return written < filled || stopped; });
      if (written == filled) return;
      uint64_t block = written;
      uint32_t count = block_size(block);
      lock.unlock();
      int errnum = write_all(mFd, mBlocks.data() + (block % BLOCK_COUNT) * BLOCK_SIZE, count);
      lock.lock();
      if (errnum != 0) {
        write_error = errnum;
        changed.notify_all();
        return;
      }
      written++;
      // what a read cut short leaves stays readable
      mSize += count;
      changed.notify_all();
    }
  };
  std::thread writer;
  try {
    writer = std::thread(write_blocks);
  } catch (const std::system_error &) {
    return false;
  }

  // The writer is joined whatever ends the read.
  struct Join {
    std::thread &thread;
    std::mutex &mutex;
    std::condition_variable &changed;
    bool &stopped;
    ~Join() {
      {
        std::lock_guard<std::mutex> lock(mutex);
        stopped = true;
      }
      changed.notify_all();
      thread.join();
    }
  };
  {
    Join join{writer, mutex, changed, stopped};
    for (uint64_t block = 0; block < num_blocks; block++) {
      uint32_t count = block_size(block);
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return filled - written < BLOCK_COUNT || write_error != 0; });
        if (write_error != 0) break;
      }
      ReadBlock(stream, mBlocks.data() + (block % BLOCK_COUNT) * BLOCK_SIZE, count);
      std::lock_guard<std::mutex> lock(mutex);
      filled++;
      changed.notify_all();
    }
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return written == filled || write_error != 0; });
  }
  if (write_error != 0) ThrowWriteFailure(write_error);
  return true;
}

void ClipSpool::Read(int64_t offset, uint8_t *bytes, uint32_t size) {
  // bytes past those spooled: the stream ended before them
  if (offset < 0 || (uint64_t)offset > mSize || size > mSize - (uint64_t)offset) THROW_SHORT_READ(num_read == size);
  uint32_t done = 0;
  while (done < size) {
    ssize_t num_read = pread(mFd, bytes + done, size - done, (off_t)offset + done);
    if (num_read < 0 && errno == EINTR) continue;
    if (num_read < 0) KIV_THROW_IO("Failed to read the spool file for the clip read from a pipe: %s", strerror(errno));
    // the spool holds mSize bytes: it was cut by someone else
    if (num_read == 0) THROW_SHORT_READ(num_read == size);
    done += (uint32_t)num_read;
  }
}
