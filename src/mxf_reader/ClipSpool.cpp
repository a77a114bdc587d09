#include "src/mxf_reader/ClipSpool.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/types.h>
#include <unistd.h>

#include "objects/File.h"
#include "src/common/KIVException.h"

using namespace kiv;

// A short read of the stream: thrown without a log line, as the file layer's failures are.
#define THROW_SHORT_READ(cond) throw KIVException("'%s' check failed near %s:%d", #cond, __FILE__, __LINE__)

ClipSpool::~ClipSpool() {
  if (mSpool) fclose(mSpool);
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
  mSpool = fdopen(fd, "w+b");
  if (!mSpool) {
    close(fd);
    KIV_THROW_IO("Failed to open the spool file for the clip read from a pipe: %s", strerror(errno));
  }
  mBlock.resize(1 << 20);
}

void ClipSpool::Append(klvobj::File *stream, uint64_t size) {
  if (!mSpool) Open();
  uint64_t left = size;
  while (left > 0) {
    uint32_t count = left < mBlock.size() ? (uint32_t)left : (uint32_t)mBlock.size();
    uint32_t num_read = stream->read(mBlock.data(), count);
    if (num_read != count) THROW_SHORT_READ(num_read == count);
    if (fwrite(mBlock.data(), 1, count, mSpool) != count)
      KIV_THROW_IO("Failed to write the spool file for the clip read from a pipe: %s", strerror(errno));
    mUnflushed = true;
    left -= count;
  }
}

void ClipSpool::Read(int64_t offset, uint8_t *bytes, uint32_t size) {
  // a full disk may tell only when the buffered bytes go out
  if (mUnflushed && fflush(mSpool) != 0)
    KIV_THROW_IO("Failed to write the spool file for the clip read from a pipe: %s", strerror(errno));
  mUnflushed = false;
  if (fseeko(mSpool, (off_t)offset, SEEK_SET) != 0 || (fread(bytes, 1, size, mSpool) != size && ferror(mSpool)))
    KIV_THROW_IO("Failed to read the spool file for the clip read from a pipe: %s", strerror(errno));
  // bytes past those spooled: the stream ended before them
  if (feof(mSpool)) THROW_SHORT_READ(num_read == size);
}
