/*
 * Words the command-line errors of the option handlers: most go through CommandLine::Error, which
 * puts the short usage reference before the message, while the "after usage" forms print the full
 * usage first, and each gives 1 for the caller to pass on as exit code.
 */
#include "apps/kivwrap/WrapErrors.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>

#include "apps/kivwrap/WrapOptions.h"
#include "src/apps/OptionParsers.h"

using namespace kiv;

const OptionWording WRAP_WORDING = {ZUR_NAME, usage, "Option"};
const OptionErrors WRAP_ERRORS = {missing_option_value, invalid_option_value, &WRAP_WORDING};

// Only the sign is judged here, so the caller still has to parse the number: " -3" gives false,
// while "25" and an empty text give true. The cast keeps isspace defined for bytes above 127.
bool is_unsigned_text(const char *arg) {
  while (isspace((unsigned char)*arg)) arg++;
  return *arg != '-';
}

int CommandLine::Error(const char *format, ...) {
  usage_ref(mCmd);
  va_list args;
  va_start(args, format);
  vfprintf(stderr, format, args);
  va_end(args);
  return 1;
}

int missing_values(const OptionCall &call) {
  return CommandLine(call.cmd).Error("Missing arguments for Option '%s'\n", call.option);
}

int missing_some_values(const OptionCall &call) {
  return CommandLine(call.cmd).Error("Missing argument(s) for Option '%s'\n", call.option);
}

int missing_value_bare(const OptionCall &call) {
  return CommandLine(call.cmd).Error("Missing argument for %s\n", call.option);
}

int missing_some_values_bare(const OptionCall &call) {
  return CommandLine(call.cmd).Error("Missing argument(s) for %s\n", call.option);
}

int missing_some_values_after_usage(const OptionCall &call) {
  usage(call.cmd);
  fprintf(stderr, "Missing argument(s) for option '%s'\n", call.option);
  return 1;
}

int missing_input(const OptionCall &call) {
  return CommandLine(call.cmd).Error("Missing argument for input '%s'\n", call.option);
}

int missing_input_after_usage(const OptionCall &call) {
  usage(call.cmd);
  fprintf(stderr, "Missing argument for input '%s'\n", call.option);
  return 1;
}

int read_count(const OptionCall &call, int64_t *value) {
  long long number;
  // On an error *value keeps what it held, so a default set earlier survives. 0 passes.
  if (!parse_int(call.value(), &number) || number < 0) return call.Invalid();
  *value = number;
  return OPTION_TAKEN;
}
