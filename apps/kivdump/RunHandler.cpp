/*
 * Runs the body under nested try blocks, so that an exception the inner clause rethrows still
 * reaches the outer ones, and returns 1 for whatever is caught.
 */
#include "apps/kivdump/RunHandler.h"

#include "objects/MXFException.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"

using namespace kiv;

int run_with_handler(const std::function<int()> &body, bool catch_mxf_exception) {
  try {
    try {
      return body();
    } catch (const klvobj::MXFException &ex) {
      if (!catch_mxf_exception) throw;
      log_error("MXF exception caught: %s\n", ex.getMessage().c_str());
    }
  } catch (const KIVException &ex) {
    log_error("KIV exception caught: %s\n", ex.what());
  } catch (const LoggedFailure &) {
    // The thrower has logged the cause already, so no second message is added.
    return 1;
  } catch (...) {
    log_error("Unknown exception caught\n");
  }
  return 1;
}
