/*
 * Collects log messages in a global list by pointing the toolkit's log functions at its own, and
 * can replay them on standard error. All the capturing functions end in kivdump_vlog2, which
 * filters, formats, forwards and stores.
 */
#include "apps/kivdump/LogCapture.h"

#include <cstring>

#include "src/common/Utils.h"

using namespace kiv;
using namespace std;

LogData LOG_DATA;

void kivdump_log(LogLevel level, const char *format, ...) {
  va_list args;
  va_start(args, format);
  kivdump_vlog2(level, nullptr, format, args);
  va_end(args);
}

void kivdump_vlog(LogLevel level, const char *format, va_list args) { kivdump_vlog2(level, nullptr, format, args); }

void kivdump_vlog2(LogLevel level, const char *source, const char *format, va_list args) {
  if (level < LOG_LEVEL) return;

  char buffer[1024];
  kiv_vsnprintf(buffer, sizeof(buffer), format, args);
  // The finished text is passed on through "%s", so that a percent sign in it is not taken as a
  // format again.
  if (LOG_DATA.forward) forward_log_message(LOG_DATA.forward, level, source, "%s", buffer);

  size_t len = strlen(buffer);
  while (len > 0 && (buffer[len - 1] == '\n' || buffer[len - 1] == '\r')) len--;
  LOG_DATA.messages.push_back({level, source ? source : "", string(buffer, len)});
}

void forward_log_message(vlog2_func func, LogLevel level, const char *source, const char *format, ...) {
  va_list args;
  va_start(args, format);
  func(level, source, format, args);
  va_end(args);
}

void start_log_capture(bool have_log_file) {
  // Has to come before vlog2 is replaced below: taken later, the forward would be kivdump_vlog2
  // itself and every message would recurse without end.
  LOG_DATA.forward = have_log_file ? kiv::vlog2 : nullptr;
  kiv::log = kivdump_log;
  kiv::vlog = kivdump_vlog;
  kiv::vlog2 = kivdump_vlog2;
}

void dump_log_messages() {
  set_stderr_log_file();
  for (const LogMessage &message : LOG_DATA.messages) {
    forward_log_message(kiv::vlog2, message.level, message.source.empty() ? nullptr : message.source.c_str(), "%s\n",
                        message.message.c_str());
  }
}
