#ifndef KIVDUMP_CHECKED_OUTPUT_H_
#define KIVDUMP_CHECKED_OUTPUT_H_

#include <sys/types.h>

#include <cstdio>
#include <string>

// A stream that the run writes (a report, a side file, standard output), checked when it is
// finished. Its bytes go out through a write function of its own, which keeps the reason of the
// first failed write: stdio drops the bytes of a failed write of its buffer, and with them the
// reason, so that a flush at the end could not tell it.
class CheckedOutput {
 public:
  CheckedOutput();
  // Closes a stream that was not finished, unchecked: the run has failed already.
  ~CheckedOutput();

  // Creates or truncates the file; a failure logs open_failure (file name, reason) and throws
  // LoggedFailure.
  void Open(const std::string &filename, const char *open_failure);
  // Standard output: flushed at the end, never closed.
  void AttachStdout();

  FILE *File() const { return mFile; }

  // Flushes and closes; a failed write, flush or close logs "Failed to write <what> to <name>:
  // <reason>" and throws LoggedFailure. Nothing is done when no stream is open.
  void Finish(const char *what);

 private:
  CheckedOutput(const CheckedOutput &) = delete;
  CheckedOutput &operator=(const CheckedOutput &) = delete;

  void OpenStream(int fd, bool own_fd, const std::string &description);
  static ssize_t WriteBytes(void *cookie, const char *data, size_t size);
  static int CloseFd(void *cookie);

  std::string mDescription;
  FILE *mFile;
  int mFd;
  bool mOwnFd;
  int mError;
};

// Finish for a plain stdio stream (closed too when close is true), for files written in large
// blocks whose every write is checked as it is made.
void finish_output(FILE *file, bool close, const char *what, const std::string &description);
// Logs "Failed to write <what> to <description>: <reason of error>" and throws LoggedFailure.
[[noreturn]] void fail_output(const char *what, const std::string &description, int error);

#endif
