#include "apps/kivdump/CheckedOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"

using namespace kiv;
using namespace std;

void fail_output(const char *what, const string &description, int error) {
  log_error("Failed to write %s to %s: %s\n", what, description.c_str(), kiv_strerror_words(error).c_str());
  throw LoggedFailure();
}

void finish_output(FILE *file, bool close, const char *what, const string &description) {
  int error = finish_output_stream(file, close);
  if (error != 0) fail_output(what, description, error);
}

CheckedOutput::CheckedOutput() : mFile(nullptr), mFd(-1), mOwnFd(false), mError(0) {}

CheckedOutput::~CheckedOutput() {
  if (mFile) fclose(mFile);
}

ssize_t CheckedOutput::WriteBytes(void *cookie, const char *data, size_t size) {
  CheckedOutput *output = static_cast<CheckedOutput *>(cookie);
  size_t done = 0;
  while (done < size) {
    ssize_t count = write(output->mFd, data + done, size - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      if (output->mError == 0) output->mError = count < 0 ? errno : EIO;
      return done > 0 ? (ssize_t)done : -1;
    }
    done += (size_t)count;
  }
  return (ssize_t)size;
}

int CheckedOutput::CloseFd(void *cookie) {
  CheckedOutput *output = static_cast<CheckedOutput *>(cookie);
  if (!output->mOwnFd || close(output->mFd) == 0) return 0;
  if (output->mError == 0) output->mError = errno;
  return -1;
}

void CheckedOutput::OpenStream(int fd, bool own_fd, const string &description) {
  mFd = fd;
  mOwnFd = own_fd;
  mDescription = description;
  mError = 0;
  cookie_io_functions_t functions = {nullptr, WriteBytes, nullptr, CloseFd};
  mFile = fopencookie(this, "w", functions);
  if (!mFile) {
    log_error("Failed to open a stream to %s: %s\n", description.c_str(), kiv_strerror_words(errno).c_str());
    if (own_fd) close(fd);
    throw LoggedFailure();
  }
}

void CheckedOutput::Open(const string &filename, const char *open_failure) {
  int fd = open(filename.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) {
    log_error(open_failure, filename.c_str(), kiv_strerror_words(errno).c_str());
    throw LoggedFailure();
  }
  OpenStream(fd, true, "'" + filename + "'");
}

void CheckedOutput::AttachStdout() {
  fflush(stdout);
  OpenStream(STDOUT_FILENO, false, "standard output");
}

void CheckedOutput::Finish(const char *what) {
  if (!mFile) return;
  FILE *file = mFile;
  mFile = nullptr;
  int error = finish_output_stream(file, true);
  if (mError != 0) error = mError;
  if (error != 0) fail_output(what, mDescription, error);
}
