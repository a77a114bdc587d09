#include "common/Utils.h"

#include <cstdio>

using namespace kiv;

void kiv::kiv_snprintf(char *buffer, size_t size, const char *format, ...) {
  va_list args;
  va_start(args, format);
  kiv_vsnprintf(buffer, size, format, args);
  va_end(args);
}

int kiv::kiv_vsnprintf(char *buffer, size_t size, const char *format, va_list args) {
  int result = vsnprintf(buffer, size, format, args);
  if (result < 0 && buffer && size > 0)
    buffer[0] = '\0';
  return result;
}

std::string kiv::kiv_strerror(int errnum) {
  char buffer[128];
  kiv_snprintf(buffer, sizeof(buffer), "error code %d", errnum);
  return buffer;
}
