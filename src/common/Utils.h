#ifndef KIV_UTILS_H_
#define KIV_UTILS_H_

#include <cstdarg>
#include <cstddef>
#include <string>

#define KIV_ARRAY_SIZE(array) (sizeof(array) / sizeof((array)[0]))

namespace kiv {

// vsnprintf that leaves the empty string behind when formatting fails.
void kiv_snprintf(char *buffer, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
int kiv_vsnprintf(char *buffer, size_t size, const char *format, va_list args);

// "error code N": the system's own error texts are not used.
std::string kiv_strerror(int errnum);

}  // namespace kiv

#endif
