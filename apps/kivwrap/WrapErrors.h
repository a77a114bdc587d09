#ifndef KIV_APPS_KIVWRAP_WRAP_ERRORS_H_
#define KIV_APPS_KIVWRAP_WRAP_ERRORS_H_

#include <cstdint>

#include "src/apps/OptionTable.h"
#include "src/common/Logging.h"

// The formatted-input conversions of unsigned numbers take a minus sign and wrap, so a value
// meant to be unsigned is refused when its first non-blank character is '-'.
bool is_unsigned_text(const char *arg);

// Reports a command-line error: the short reference, then the message; gives the exit code.
class CommandLine {
 public:
  explicit CommandLine(const char *cmd) : mCmd(cmd) {}

  int Error(const char *format, ...) KIV_PRINTF_FORMAT(2, 3);

 private:
  const char *mCmd;
};

// The program's wording of its option errors and its help and version rows.
extern const kiv::OptionWording WRAP_WORDING;
// The forms of the missing and invalid value errors: most options use WRAP_ERRORS, the others
// name theirs in their rows. Each prints its message and gives the exit code 1.
extern const kiv::OptionErrors WRAP_ERRORS;
int missing_values(const kiv::OptionCall &call);                   // "Missing arguments for Option"
int missing_some_values(const kiv::OptionCall &call);              // "Missing argument(s) for Option"
int missing_value_bare(const kiv::OptionCall &call);               // "Missing argument for %s"
int missing_some_values_bare(const kiv::OptionCall &call);         // "Missing argument(s) for %s"
int missing_some_values_after_usage(const kiv::OptionCall &call);  // the full usage first
int missing_input(const kiv::OptionCall &call);                    // an input type option without its file
int missing_input_after_usage(const kiv::OptionCall &call);

// A count of frames or bytes: a whole number, at least 0. Gives OPTION_TAKEN or the error.
int read_count(const kiv::OptionCall &call, int64_t *value);

#endif
