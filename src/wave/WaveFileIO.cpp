#include "src/wave/WaveFileIO.h"

#include <cerrno>

#include "src/common/KIVException.h"
#include "src/common/Utils.h"

using namespace kiv;

WaveFileIO *WaveFileIO::OpenRead(const std::string &filename) {
  FILE *file = fopen(filename.c_str(), "rb");
  if (!file) KIV_THROW("Failed to open wave file '%s' for reading: %s", filename.c_str(), kiv_strerror(errno).c_str());
  return new WaveFileIO(file, true);
}

WaveFileIO *WaveFileIO::OpenNew(const std::string &filename) {
  FILE *file = fopen(filename.c_str(), "wb");
  if (!file) KIV_THROW("Failed to open wave file '%s' for writing: %s", filename.c_str(), kiv_strerror(errno).c_str());
  return new WaveFileIO(file, false);
}

WaveFileIO::WaveFileIO(FILE *file, bool read_only) : KIVFileIO(file, read_only) {}

int WaveFileIO::GetChar() { return fgetc(mFile); }

int WaveFileIO::PutChar(int c) {
  KIV_ASSERT(!mReadOnly);
  return fputc(c, mFile);
}
