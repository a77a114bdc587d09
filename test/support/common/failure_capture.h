#ifndef KIV_TEST_FAILURE_CAPTURE_H_
#define KIV_TEST_FAILURE_CAPTURE_H_

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "src/common/KIVException.h"

namespace kiv_test {

// The message of the KIVException that f throws, "(no exception)" when it throws none; the
// failure report's log lines are captured and dropped.
inline std::string failure_of(const std::function<void()> &f) {
  testing::internal::CaptureStderr();
  std::string message = "(no exception)";
  try {
    f();
  } catch (const kiv::KIVException &ex) {
    message = ex.what();
  }
  testing::internal::GetCapturedStderr();
  return message;
}

}  // namespace kiv_test

#endif
