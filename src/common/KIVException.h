#ifndef KIV_KIV_EXCEPTION_H_
#define KIV_KIV_EXCEPTION_H_

#include <cerrno>
#include <cstdarg>
#include <exception>
#include <string>

namespace kiv {

// Thrown by a program's own steps once they have logged why the run cannot go on: the top of the
// program ends the run with exit code 1 and adds nothing to the log.
class LoggedFailure {};

// The one exception type through which toolkit code reports failure.
class KIVException : public std::exception {
 public:
  KIVException();
  // printf-style; the message is cut at 1023 characters.
  explicit KIVException(const char *format, ...) __attribute__((format(printf, 2, 3)));
  explicit KIVException(const std::string &message);
  ~KIVException() noexcept override;

  const char *what() const noexcept override;

 protected:
  std::string mMessage;
};

// A failure with a system error number, taken when the exception is constructed.
class KIVIOException : public KIVException {
 public:
  KIVIOException();
  explicit KIVIOException(const char *format, ...) __attribute__((format(printf, 2, 3)));
  explicit KIVIOException(const std::string &message);

  int GetErrno() const { return mErrno; }
  std::string GetStrError() const;

 private:
  int mErrno;
};

// Failure reports: an error line with the message, a "near" line with the source position,
// then the throw. Use the macros below rather than calling these directly.
[[noreturn]] void throw_failure(const char *file, int line, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
[[noreturn]] void throw_io_failure(const char *file, int line, int errnum, const char *format, ...)
    __attribute__((format(printf, 4, 5)));

}  // namespace kiv

// An internal invariant.
#define KIV_ASSERT(cond)                                                                   \
  do {                                                                                     \
    if (!(cond)) ::kiv::throw_failure(__FILE__, __LINE__, "'%s' assertion failed", #cond); \
  } while (0)
// A condition on input or state.
#define KIV_CHECK(cond)                                                                \
  do {                                                                                 \
    if (!(cond)) ::kiv::throw_failure(__FILE__, __LINE__, "'%s' check failed", #cond); \
  } while (0)
// A failure with a message of its own (printf-style).
#define KIV_THROW(...) ::kiv::throw_failure(__FILE__, __LINE__, __VA_ARGS__)
// The same as a KIVIOException that keeps the errno in force where the macro is used.
#define KIV_THROW_IO(...) ::kiv::throw_io_failure(__FILE__, __LINE__, errno, __VA_ARGS__)

#endif
