/*
 * Holds the part of option reading that does not depend on a program's target type.
 * OptionTable::Read finds a row through option_has_name, sizes it with option_value_count and, on
 * -1, returns what a missing-value form gives. The error forms have the signatures of the
 * OptionErrors pointers, so a program chooses its wording and form by filling in that struct.
 */
#include "src/apps/OptionTable.h"

#include <cstdio>
#include <cstring>

#include "src/apps/AppUtils.h"
#include "src/common/Utils.h"

namespace kiv {

bool option_has_name(const char *name, const char *alias, const char *arg) {
  return strcmp(name, arg) == 0 || (alias && strcmp(alias, arg) == 0);
}

int option_value_count(int num_values, int argc, const char *const *argv, int index) {
  // A lone "-" is not taken as the optional value, but an empty argument is, as its first
  // character is the terminator.
  if (num_values == OPTIONAL_VALUE) return index + 1 < argc && argv[index + 1][0] != '-' ? 1 : 0;
  // With argc 4 and index 2, one value fits (3 < 4) and two do not (4 < 4 fails), which gives -1.
  return index + num_values < argc ? num_values : -1;
}

void print_option_usage(const char *usage, std::string (*usage_text)()) {
  if (usage) fputs(usage, stdout);
  if (usage_text) fputs(usage_text().c_str(), stdout);
}

void print_usage_ref(const OptionWording &wording, const char *cmd) {
  fprintf(stderr, "%s\n", get_zur_version_info(wording.program).c_str());
  fprintf(stderr, "Run '%s -h' to show detailed commandline usage.\n", strip_path(cmd).c_str());
  fprintf(stderr, "\n");
}

int missing_option_value(const OptionCall &call) {
  print_usage_ref(*call.errors->wording, call.cmd);
  fprintf(stderr, "Missing argument for %s '%s'\n", call.errors->wording->option_noun, call.option);
  return 1;
}

int invalid_option_value(const OptionCall &call, const char *value) {
  print_usage_ref(*call.errors->wording, call.cmd);
  fprintf(stderr, "Invalid value '%s' for %s '%s'\n", value, call.errors->wording->option_noun, call.option);
  return 1;
}

int missing_option_value_after_usage(const OptionCall &call) {
  call.errors->wording->usage(call.cmd);
  fprintf(stderr, "Missing argument for %s '%s'\n", call.errors->wording->option_noun, call.option);
  return 1;
}

int invalid_option_value_after_usage(const OptionCall &call, const char *value) {
  call.errors->wording->usage(call.cmd);
  fprintf(stderr, "Invalid value '%s' for %s '%s'\n", value, call.errors->wording->option_noun, call.option);
  return 1;
}

bool print_version_alone(const OptionCall &call) {
  // argc counts the program name, so 2 means that the version option is the only argument.
  if (call.argc != 2) return false;
  printf("%s\n", get_zur_version_info(call.errors->wording->program).c_str());
  return true;
}

}  // namespace kiv
