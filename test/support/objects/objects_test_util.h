#ifndef KIV_TEST_OBJECTS_OBJECTS_TEST_UTIL_H_
#define KIV_TEST_OBJECTS_OBJECTS_TEST_UTIL_H_

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <string>

#include <gtest/gtest.h>

#include "test/support/mxf/mem_test_util.h"
#include "mxf/mxf_logging.h"
#include "objects/MXFException.h"

namespace kiv_test {

// Collects what reaches both core log hooks, each message with its console prefix: the
// formatted hook is sent through the other one.
class ObjectsLogCapture {
 public:
  ObjectsLogCapture() { mxf_log = Forward; }
  ~ObjectsLogCapture() { mxf_log = mxf_log_default; }
  const std::string &text() const { return capture_.text(); }
  void clear() { capture_.clear(); }
  bool contains(const std::string &part) const { return text().find(part) != std::string::npos; }

 private:
  static void Forward(MXFLogLevel level, const char *format, ...) {
    va_list args;
    va_start(args, format);
    mxf_vlog(level, format, args);
    va_end(args);
  }

  LogCapture capture_;
};

// The message of the MXFException that the statement throws; fails the test when none is thrown.
#define KIV_EXPECT_MXF_EXCEPTION(statement, message_var)        \
  do {                                                          \
    bool thrown_ = false;                                       \
    try {                                                       \
      statement;                                                \
    } catch (const klvobj::MXFException &e_) {                  \
      thrown_ = true;                                           \
      message_var = e_.getMessage();                            \
    }                                                           \
    EXPECT_TRUE(thrown_) << "no MXFException from " #statement; \
  } while (0)

// A check message "'<expression>' failed, at <source>:<line>" with any line.
inline bool IsCheckMessage(const std::string &message, const std::string &expression, const std::string &source) {
  std::string prefix = "'" + expression + "' failed, at " + source + ":";
  if (message.compare(0, prefix.size(), prefix) != 0 || message.size() == prefix.size()) return false;
  return std::all_of(message.begin() + prefix.size(), message.end(), [](unsigned char c) { return isdigit(c); });
}

}  // namespace kiv_test

#endif
