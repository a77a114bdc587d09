/*
 * Ends a run with a logged message and words the faults that such messages quote;
 * fail_data_element goes through fail_run, whose LoggedFailure tells the catcher not to log again.
 */
#include "apps/kivwrap/RunMessages.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "src/common/KIVException.h"
#include "src/common/Utils.h"

using namespace std;
using namespace kiv;

void fail_run(const char *format, ...) {
  va_list args;
  va_start(args, format);
  char message[512];  // the fatal messages are short lines
  vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  // Passed as an argument, not as the format, so a percent sign in a file name is not read as a
  // conversion.
  log_error("%s", message);
  throw LoggedFailure();
}

const char *input_name(const RawInput &input) { return input.filename ? input.filename : input.file_pattern; }

int read_open_error(const char *filename) {
  // Tested first, because on some systems fopen opens a directory for reading and the result would
  // be 0.
  if (check_is_dir(filename)) return EISDIR;
  FILE *file = fopen(filename, "rb");
  if (!file) return errno;
  fclose(file);
  return 0;
}

string open_error_words(const char *filename) {
  int error = read_open_error(filename);
  return error == 0 ? string() : ": " + kiv_strerror_words(error);
}

string fault_text(const char *text) {
  string fault = text;
  while (!fault.empty() && fault.back() == '\n') fault.pop_back();
  return fault;
}

[[noreturn]] void fail_data_element(size_t index, const RawInput &input, int64_t frame, const string &fault) {
  fail_run("Input %zu ('%s') frame %lld is not a valid ST 436 %s element: %s\n", index, input_name(input),
           (long long)frame, input.essence_type == VBI_Data ? "VBI" : "ANC", fault_text(fault.c_str()).c_str());
}
