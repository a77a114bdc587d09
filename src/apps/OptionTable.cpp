#include "src/apps/OptionTable.h"

#include <cstdio>
#include <cstring>

namespace kiv {

bool option_has_name(const char *name, const char *alias, const char *arg) {
  return strcmp(name, arg) == 0 || (alias && strcmp(alias, arg) == 0);
}

int option_value_count(int num_values, int argc, const char *const *argv, int index) {
  if (num_values == OPTIONAL_VALUE) return index + 1 < argc && argv[index + 1][0] != '-' ? 1 : 0;
  return index + num_values < argc ? num_values : -1;
}

void print_option_usage(const char *usage, std::string (*usage_text)()) {
  if (usage) fputs(usage, stdout);
  if (usage_text) fputs(usage_text().c_str(), stdout);
}

}  // namespace kiv
