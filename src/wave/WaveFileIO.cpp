#include "src/wave/WaveFileIO.h"

#include <cerrno>

#include "src/common/KIVException.h"
#include "src/common/Utils.h"

using namespace kiv;

namespace {

// The samples come an edit unit (some 46 KB of 8 channels) at a time: the stream's default
// buffer of a disk block split each into two or three system calls.
const size_t WRITE_BUFFER_SIZE = 256 * 1024;

}  // namespace

WaveFileIO *WaveFileIO::OpenRead(const std::string &filename) {
  // a directory opens as a stream whose first read fails
  if (check_is_dir(filename))
    KIV_THROW("Failed to open wave file '%s' for reading: %s", filename.c_str(), kiv_strerror_words(EISDIR).c_str());
  FILE *file = fopen(filename.c_str(), "rb");
  if (!file)
    KIV_THROW("Failed to open wave file '%s' for reading: %s", filename.c_str(), kiv_strerror_words(errno).c_str());
  return new WaveFileIO(file, true);
}

WaveFileIO *WaveFileIO::OpenNew(const std::string &filename) {
  FILE *file = fopen(filename.c_str(), "wb");
  if (!file)
    KIV_THROW("Failed to open wave file '%s' for writing: %s", filename.c_str(), kiv_strerror_words(errno).c_str());
  WaveFileIO *io = new WaveFileIO(file, false);
  io->mName = filename;
  // the stream is new: no byte has gone through it yet
  io->mWriteBuffer = make_page_aligned_buffer(WRITE_BUFFER_SIZE);
  if (!io->mWriteBuffer || setvbuf(file, io->mWriteBuffer.get(), _IOFBF, WRITE_BUFFER_SIZE) != 0)
    io->mWriteBuffer.reset();
  return io;
}

WaveFileIO::WaveFileIO(FILE *file, bool read_only) : KIVFileIO(file, read_only) {}

WaveFileIO::~WaveFileIO() {
  if (mFile) fclose(mFile);
  mFile = nullptr;
}

int WaveFileIO::GetChar() { return fgetc(mFile); }

int WaveFileIO::PutChar(int c) {
  KIV_ASSERT(!mReadOnly);
  return fputc(c, mFile);
}
