/*
 * Implements a byte stream on a stdio FILE and makes sure that lost output is noticed. Failed
 * writes, flushes and closes are passed to mxf_file_note_write_failure with the file's name when
 * it is known, and errno is kept for the caller. Because stdio buffers, a write can succeed and
 * its bytes still fail later, so a writer should call Close and check its result before deleting
 * the object.
 */
#include "src/common/KIVFileIO.h"

#include <cerrno>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"
#include "mxf/mxf_file.h"

using namespace kiv;

KIVFileIO *KIVFileIO::OpenRead(const std::string &filename) {
  FILE *file = fopen(filename.c_str(), "rb");
  if (!file) KIV_THROW_IO("Failed to open file '%s' for reading: %s", filename.c_str(), kiv_strerror(errno).c_str());
  return new KIVFileIO(file, true);
}

// Empties an existing file. The caller owns the returned object; the name is kept because failure
// notes need it.
KIVFileIO *KIVFileIO::OpenNew(const std::string &filename) {
  FILE *file = fopen(filename.c_str(), "wb");
  if (!file) KIV_THROW_IO("Failed to open file '%s' for writing: %s", filename.c_str(), kiv_strerror(errno).c_str());
  KIVFileIO *io = new KIVFileIO(file, false);
  io->mName = filename;
  return io;
}

KIVFileIO::KIVFileIO(FILE *file, bool read_only) : mFile(file), mReadOnly(read_only) {}

KIVFileIO::~KIVFileIO() {
  if (mFile) fclose(mFile);
}

uint32_t KIVFileIO::Read(uint8_t *data, uint32_t size) {
  if (!data) {
    if (size != 0) log_error("Failed to read %u bytes: passed NULL data ptr\n", size);
    return 0;
  }
  uint32_t num_read = (uint32_t)fread(data, 1, size, mFile);
  // A short count alone may just be the end of the file; only a stream error is logged.
  if (num_read != size && ferror(mFile)) log_error("Failed to read %u bytes: %s\n", size, kiv_strerror(errno).c_str());
  return num_read;
}

uint32_t KIVFileIO::Write(const uint8_t *data, uint32_t size) {
  KIV_ASSERT(!mReadOnly);
  if (!data) {
    if (size != 0) log_error("Failed to write %u bytes: passed NULL data ptr\n", size);
    return 0;
  }
  uint32_t num_write = (uint32_t)fwrite(data, 1, size, mFile);
  if (num_write != size) ReportWriteFailure("Failed to write " + std::to_string(size) + " bytes");
  return num_write;
}

bool KIVFileIO::Seek(int64_t offset, int whence) { return fseeko(mFile, offset, whence) == 0; }

int64_t KIVFileIO::Tell() { return ftello(mFile); }

bool KIVFileIO::Flush() {
  if (mReadOnly || fflush(mFile) == 0) return true;
  ReportWriteFailure("Failed to write buffered bytes");
  return false;
}

bool KIVFileIO::Close() {
  if (!mFile) return true;
  FILE *file = mFile;
  // Cleared before the stream is finished, so neither the destructor nor a second Close touches it
  // again.
  mFile = nullptr;
  int error = finish_output_stream(file, true);
  if (error != 0 && !mReadOnly) mxf_file_note_write_failure(mName.empty() ? nullptr : mName.c_str(), error);
  errno = error;
  return error == 0;
}

void KIVFileIO::ReportWriteFailure(const std::string &what) {
  // Saved first, since logging and the note may change errno, and restored at the end for the
  // caller.
  int errnum = errno;
  log_error("%s: %s\n", what.c_str(), kiv_strerror(errnum).c_str());
  mxf_file_note_write_failure(mName.empty() ? nullptr : mName.c_str(), errnum);
  errno = errnum;
}

int64_t KIVFileIO::Size() {
  // bytes held back by the stream would be missing from the size, and a failure to write them
  // would go unseen
  if (!Flush()) return -1;
  try {
    return get_file_size(mFile);
  } catch (const KIVIOException &ex) {
    errno = ex.GetErrno();
    return -1;
  }
}
