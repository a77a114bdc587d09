/*
 * Formats the message of the object layer's exception and reports failed checks, where the text
 * that goes to the core log with a newline is built again, without one, for the exception that is
 * thrown.
 */
#include "objects/MXFException.h"

#include <cstdarg>

#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_logging.h"
#include "mxf/mxf_utils.h"

using namespace klvobj;

MXFException::MXFException() {}

MXFException::MXFException(const char *format, ...) {
  char message[1024];
  va_list p_arg;
  va_start(p_arg, format);
  int result = mxf_vsnprintf(message, sizeof(message), format, p_arg);
  va_end(p_arg);
  // A negative result means that the formatting failed; _message then stays empty instead of
  // taking the contents of the buffer.
  if (result >= 0) _message = message;
}

MXFException::~MXFException() {}

std::string MXFException::getMessage() const { return _message; }

void klvobj::throw_check_failure(const char *expression, const char *file, int line) {
  mxf_log_error("'%s' failed, at %s:%d\n", expression, file, line);
  throw MXFException("'%s' failed, at %s:%d", expression, file, line);
}

void klvobj::throw_key_check_failure(const char *expression, const mxfKey *itemKey, const char *file, int line) {
  char keyText[48];
  mxf_sprint_key(keyText, itemKey);
  mxf_log_error("'%s' for item key '%s' failed, at %s:%d\n", expression, keyText, file, line);
  throw MXFException("'%s' for item key '%s' failed, at %s:%d", expression, keyText, file, line);
}
