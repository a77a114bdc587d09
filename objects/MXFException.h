#ifndef KLVOBJ_MXF_EXCEPTION_H_
#define KLVOBJ_MXF_EXCEPTION_H_

#include <string>

#include "mxf/mxf_types.h"

namespace klvobj {

// The one exception of the object layer. It has no standard-exception base on purpose: the
// programs catch it by its own type and read the text with getMessage.
class MXFException {
 public:
  MXFException();
  // printf-style; the message is cut at 1023 characters.
  explicit MXFException(const char *format, ...) __attribute__((format(printf, 2, 3)));
  virtual ~MXFException();

  std::string getMessage() const;

 protected:
  std::string _message;
};

// Failure reports of the checks: an error line through the core log, then the throw. Use the
// macros below rather than calling these directly.
[[noreturn]] void throw_check_failure(const char *expression, const char *file, int line);
[[noreturn]] void throw_key_check_failure(const char *expression, const mxfKey *itemKey, const char *file, int line);

}  // namespace klvobj

// A failed condition, typically a core call that returned 0.
#define KLVOBJ_CHECK(cond)                                                 \
  do {                                                                     \
    if (!(cond)) ::klvobj::throw_check_failure(#cond, __FILE__, __LINE__); \
  } while (0)
// The same where an item is looked up by key: the message names the key.
#define KLVOBJ_CHECK_KEY(cond, itemKey)                                                 \
  do {                                                                                  \
    if (!(cond)) ::klvobj::throw_key_check_failure(#cond, itemKey, __FILE__, __LINE__); \
  } while (0)

#endif
