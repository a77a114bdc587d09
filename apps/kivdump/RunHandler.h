#ifndef KIVDUMP_RUN_HANDLER_H_
#define KIVDUMP_RUN_HANDLER_H_

#include <functional>

// Runs the body and turns what it throws into an exit code after logging: a thrown bool gives
// 0 for true and 1 for false. The file-checksums-only mode has no clause for the object layer's
// exception, which then counts as unknown.
int run_with_handler(const std::function<int()> &body, bool catch_mxf_exception);

#endif
