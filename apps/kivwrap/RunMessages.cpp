#include "apps/kivwrap/RunMessages.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "src/common/KIVException.h"

using namespace std;
using namespace kiv;

void fail_run(const char *format, ...) {
  va_list args;
  va_start(args, format);
  char message[512];  // the fatal messages are short lines
  vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  log_error("%s", message);
  throw LoggedFailure();
}

const char *input_name(const RawInput &input) { return input.filename ? input.filename : input.file_pattern; }

string fault_text(const char *text) {
  string fault = text;
  while (!fault.empty() && fault.back() == '\n') fault.pop_back();
  return fault;
}

[[noreturn]] void fail_data_element(size_t index, const RawInput &input, int64_t frame, const string &fault) {
  fail_run("Input %zu ('%s') frame %lld is not a valid ST 436 %s element: %s\n", index, input_name(input),
           (long long)frame, input.essence_type == VBI_Data ? "VBI" : "ANC", fault_text(fault.c_str()).c_str());
}
