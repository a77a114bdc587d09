/*
 * Turns failures into exceptions that carry a formatted message and, for KIVIOException, a system
 * error number. The throw functions behind the KIV_* macros first log the full message and its
 * source position, then build the exception from the same arguments. The error number passes
 * through errno, so it has to be put back after logging and before the exception is constructed.
 */
#include "src/common/KIVException.h"

#include <cerrno>
#include <cstdarg>

#include "src/common/Logging.h"
#include "src/common/Utils.h"

using namespace kiv;

namespace {

// Exception messages are cut to fit a buffer of this size.
const size_t MESSAGE_BUFFER_SIZE = 1024;

std::string format_message(const char *format, va_list args) {
  char buffer[MESSAGE_BUFFER_SIZE];
  // A formatting failure gives an empty message rather than an exception from inside a
  // constructor.
  if (kiv_vsnprintf(buffer, sizeof(buffer), format, args) < 0) buffer[0] = '\0';
  return buffer;
}

}  // namespace

KIVException::KIVException() {}

KIVException::KIVException(const char *format, ...) {
  va_list args;
  va_start(args, format);
  mMessage = format_message(format, args);
  va_end(args);
}

KIVException::KIVException(const std::string &message) : mMessage(message) {}

KIVException::~KIVException() noexcept {}

const char *KIVException::what() const noexcept { return mMessage.c_str(); }

KIVIOException::KIVIOException() : mErrno(errno) {}

// mErrno is set before the body runs, so formatting cannot change the number that is kept.
KIVIOException::KIVIOException(const char *format, ...) : mErrno(errno) {
  va_list args;
  va_start(args, format);
  mMessage = format_message(format, args);
  va_end(args);
}

KIVIOException::KIVIOException(const std::string &message) : KIVException(message), mErrno(errno) {}

std::string KIVIOException::GetStrError() const { return kiv_strerror(mErrno); }

namespace {

// The two log lines of a failure report; returns the exception message.
std::string report_failure(const char *file, int line, const char *format, va_list args) {
  // Logging uses up the argument list it is given, so it gets a copy and args stays valid for
  // format_message.
  va_list log_args;
  va_copy(log_args, args);
  vlog_error_nl(format, log_args);
  va_end(log_args);
  log_error("    near %s:%d\n", file, line);
  return format_message(format, args);
}

}  // namespace

void kiv::throw_failure(const char *file, int line, const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = report_failure(file, line, format, args);
  va_end(args);
  // The finished text goes to the std::string constructor; as a format, a '%' in it would be
  // interpreted a second time.
  throw KIVException(message);
}

void kiv::throw_io_failure(const char *file, int line, int errnum, const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = report_failure(file, line, format, args);
  va_end(args);
  // The exception keeps the error number of the failed call, not whatever logging left behind.
  errno = errnum;
  throw KIVIOException(message);
}
