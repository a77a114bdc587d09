#ifndef KIVDUMP_LOG_CAPTURE_H_
#define KIVDUMP_LOG_CAPTURE_H_

#include <cstdarg>
#include <string>
#include <vector>

#include "src/common/Logging.h"

// While a report is written every log message of at least the log level is kept for the
// report's log section; without a log file nothing reaches the console during the run.
struct LogMessage {
  kiv::LogLevel level;
  std::string source;   // empty when the message had no source tag
  std::string message;  // without trailing line ends
};

struct LogData {
  std::vector<LogMessage> messages;
  kiv::vlog2_func forward = nullptr;
};

extern LogData LOG_DATA;

void kivdump_log(kiv::LogLevel level, const char *format, ...) KIV_PRINTF_FORMAT(2, 3);
void kivdump_vlog(kiv::LogLevel level, const char *format, va_list args);
void kivdump_vlog2(kiv::LogLevel level, const char *source, const char *format, va_list args);
void forward_log_message(kiv::vlog2_func func, kiv::LogLevel level, const char *source, const char *format, ...)
    KIV_PRINTF_FORMAT(4, 5);

// Forwards to the current vlog2 when a log file is in use, to nothing otherwise, and points the
// toolkit's log functions at the capturing ones.
void start_log_capture(bool have_log_file);
// The stored messages once more, on standard error with their level and source prefixes.
void dump_log_messages();

#endif
