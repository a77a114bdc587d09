#ifndef KIV_LOGGING_H_
#define KIV_LOGGING_H_

#include <cstdarg>
#include <ctime>
#include <string>

#define KIV_PRINTF_FORMAT(fmt_index, args_index) __attribute__((format(printf, fmt_index, args_index)))

namespace kiv {

// The numbers are shared with the core library's levels and must not change. The fixed
// underlying type keeps a level above ERROR_LOG_LEVEL (which silences everything) well defined.
enum LogLevel : int {
  DEBUG_LOG_LEVEL = 0,
  INFO_LOG_LEVEL = 1,
  WARN_LOG_LEVEL = 2,
  ERROR_LOG_LEVEL = 3,
};

typedef void (*log_func)(LogLevel level, const char *format, ...);
typedef void (*vlog_func)(LogLevel level, const char *format, va_list args);
typedef void (*vlog2_func)(LogLevel level, const char *source, const char *format, va_list args);

// Messages below this level are dropped.
extern LogLevel LOG_LEVEL;

// Every message passes through these; a program may point them at its own functions.
extern log_func log;
extern vlog_func vlog;
extern vlog2_func vlog2;

// Console forms: errors to standard error, other levels to standard output.
void stdio_log(LogLevel level, const char *format, ...) KIV_PRINTF_FORMAT(2, 3);
void stdio_vlog(LogLevel level, const char *format, va_list args);
void stdio_vlog2(LogLevel level, const char *source, const char *format, va_list args);

// File forms: every level to the log target, with a UTC time prefix when it is a real file.
void file_log(LogLevel level, const char *format, ...) KIV_PRINTF_FORMAT(2, 3);
void file_vlog(LogLevel level, const char *format, va_list args);
void file_vlog2(LogLevel level, const char *source, const char *format, va_list args);

bool open_log_file(const std::string &filename);
void close_log_file();
void set_stdio_log_file();
void set_stdout_log_file();
void set_stderr_log_file();
void flush_log();

void log_debug(const char *format, ...) KIV_PRINTF_FORMAT(1, 2);
void log_info(const char *format, ...) KIV_PRINTF_FORMAT(1, 2);
void log_warn(const char *format, ...) KIV_PRINTF_FORMAT(1, 2);
void log_error(const char *format, ...) KIV_PRINTF_FORMAT(1, 2);
// An error followed by a line end, both through vlog2.
void log_error_nl(const char *format, ...) KIV_PRINTF_FORMAT(1, 2);
void vlog_error_nl(const char *format, va_list args);

// Routes the core library's messages into vlog2 with the source "klvcore" and copies LOG_LEVEL
// into the core library (once: later changes do not reach it).
void connect_klvcore_logging();

// The "(time) " prefix of log-file lines for the time t, or "(?) " when t cannot be converted.
std::string log_time_prefix(time_t t);

}  // namespace kiv

#endif
