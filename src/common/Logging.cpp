/*
 * Filters messages by level and writes them to the console, a log file or a standard stream. The
 * helpers from log_debug to vlog_error_nl go through the vlog2 pointer, so a program that
 * redirects them must replace that one; log and vlog serve code that calls them directly. Choosing
 * a target closes the old file, sets LOG_FILE and installs the matching console or file forms,
 * which also replaces functions a program installed itself.
 */
#include "src/common/Logging.h"

#include <cerrno>
#include <cstdio>

#include "src/common/Utils.h"
#include "mxf/mxf_logging.h"

using namespace kiv;

namespace {

// Null for console logging, else a log file or one of the standard streams.
FILE *LOG_FILE = nullptr;

// Standard streams belong to the process: they are not closed here and their lines get no time
// prefix.
bool is_std_stream(FILE *file) { return file == stdout || file == stderr; }

const char *level_word(LogLevel level) {
  switch (level) {
    case DEBUG_LOG_LEVEL:
      return "Debug";
    case INFO_LOG_LEVEL:
      return "Info";
    case WARN_LOG_LEVEL:
      return "Warning";
    case ERROR_LOG_LEVEL:
      return "ERROR";
  }
  return "";
}

// Gives "Warning: text" without a source and "Warning (klvcore): text" with one. No line end is
// added, so the format has to bring its own.
void log_message(FILE *file, LogLevel level, const char *source, const char *format, va_list args) {
  fputs(level_word(level), file);
  if (source)
    fprintf(file, " (%s): ", source);
  else
    fputs(": ", file);
  vfprintf(file, format, args);
}

void set_console_forms() {
  kiv::log = stdio_log;
  kiv::vlog = stdio_vlog;
  kiv::vlog2 = stdio_vlog2;
}

void set_file_forms() {
  kiv::log = file_log;
  kiv::vlog = file_vlog;
  kiv::vlog2 = file_vlog2;
}

void close_real_log_file() {
  if (LOG_FILE && !is_std_stream(LOG_FILE)) fclose(LOG_FILE);
  // Cleared for standard streams too, so the file forms cannot write to a target that was given
  // up.
  LOG_FILE = nullptr;
}

// vlog2 consumes the copy, which leaves the caller's own list usable.
void forward_vlog2(LogLevel level, const char *format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  vlog2(level, nullptr, format, copy);
  va_end(copy);
}

// The core library's levels have the same numbers as ours. Its logging helpers call the hooks
// unfiltered, so the core's own level (copied once from ours) is applied here before vlog2
// applies the current toolkit level.
void connect_mxf_vlog(MXFLogLevel level, const char *format, va_list args) {
  if (level < g_mxfLogLevel) return;
  vlog2((LogLevel)level, "klvcore", format, args);
}

void connect_mxf_log(MXFLogLevel level, const char *format, ...) {
  va_list args;
  va_start(args, format);
  connect_mxf_vlog(level, format, args);
  va_end(args);
}

}  // namespace

// The pointers start with the console forms, so logging works before a target is chosen.
LogLevel kiv::LOG_LEVEL = INFO_LOG_LEVEL;
log_func kiv::log = stdio_log;
vlog_func kiv::vlog = stdio_vlog;
vlog2_func kiv::vlog2 = stdio_vlog2;

void kiv::stdio_log(LogLevel level, const char *format, ...) {
  va_list args;
  va_start(args, format);
  stdio_vlog2(level, nullptr, format, args);
  va_end(args);
}

void kiv::stdio_vlog(LogLevel level, const char *format, va_list args) { stdio_vlog2(level, nullptr, format, args); }

void kiv::stdio_vlog2(LogLevel level, const char *source, const char *format, va_list args) {
  // With LOG_LEVEL at WARN_LOG_LEVEL (2), info (1) is dropped while warnings (2) and errors (3)
  // pass.
  if (level < LOG_LEVEL) return;
  log_message(level == ERROR_LOG_LEVEL ? stderr : stdout, level, source, format, args);
}

void kiv::file_log(LogLevel level, const char *format, ...) {
  va_list args;
  va_start(args, format);
  file_vlog2(level, nullptr, format, args);
  va_end(args);
}

void kiv::file_vlog(LogLevel level, const char *format, va_list args) { file_vlog2(level, nullptr, format, args); }

void kiv::file_vlog2(LogLevel level, const char *source, const char *format, va_list args) {
  time_t now = time(nullptr);
  // Without a target the message is dropped, which matters if a file form is called while console
  // logging is in force.
  if (level < LOG_LEVEL || !LOG_FILE) return;
  if (!is_std_stream(LOG_FILE)) fputs(log_time_prefix(now).c_str(), LOG_FILE);
  log_message(LOG_FILE, level, source, format, args);
}

std::string kiv::log_time_prefix(time_t t) {
  const struct tm *gmt = gmtime(&t);
  char time_str[128];
  if (!gmt || strftime(time_str, sizeof(time_str), "%Y-%m-%d %H:%M:%S", gmt) == 0) return "(?) ";
  return std::string("(") + time_str + ") ";
}

// Console logging is restored before the open, so a failure leaves a working log. An existing file
// of that name is emptied.
bool kiv::open_log_file(const std::string &filename) {
  close_real_log_file();
  set_console_forms();

  FILE *file = fopen(filename.c_str(), "wb");
  if (!file) {
    fprintf(stderr, "Failed to open log file '%s': %s\n", filename.c_str(), kiv_strerror_words(errno).c_str());
    return false;
  }
  LOG_FILE = file;
  set_file_forms();
  return true;
}

void kiv::close_log_file() {
  close_real_log_file();
  set_console_forms();
}

void kiv::set_stdio_log_file() { close_log_file(); }

// Errors go to standard output as well here, whereas the console forms send them to standard
// error.
void kiv::set_stdout_log_file() {
  close_real_log_file();
  LOG_FILE = stdout;
  set_file_forms();
}

void kiv::set_stderr_log_file() {
  close_real_log_file();
  LOG_FILE = stderr;
  set_file_forms();
}

void kiv::flush_log() {
  if (LOG_FILE) {
    fflush(LOG_FILE);
  } else {
    // The console forms write to both streams, so both are flushed.
    fflush(stderr);
    fflush(stdout);
  }
}

void kiv::log_debug(const char *format, ...) {
  va_list args;
  va_start(args, format);
  forward_vlog2(DEBUG_LOG_LEVEL, format, args);
  va_end(args);
}

void kiv::log_info(const char *format, ...) {
  va_list args;
  va_start(args, format);
  forward_vlog2(INFO_LOG_LEVEL, format, args);
  va_end(args);
}

void kiv::log_warn(const char *format, ...) {
  va_list args;
  va_start(args, format);
  forward_vlog2(WARN_LOG_LEVEL, format, args);
  va_end(args);
}

void kiv::log_error(const char *format, ...) {
  va_list args;
  va_start(args, format);
  forward_vlog2(ERROR_LOG_LEVEL, format, args);
  va_end(args);
}

void kiv::log_error_nl(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vlog_error_nl(format, args);
  va_end(args);
}

void kiv::vlog_error_nl(const char *format, va_list args) {
  // The line end is part of the message, so that a log function that takes the messages
  // elsewhere gets it and the console gets no line end of its own.
  std::string line_format = format;
  line_format += '\n';
  forward_vlog2(ERROR_LOG_LEVEL, line_format.c_str(), args);
}

// Call this once LOG_LEVEL has its value for the run. The hooks look up vlog2 at each message, so
// a later change of log target still applies to the core library's messages.
void kiv::connect_klvcore_logging() {
  g_mxfLogLevel = (MXFLogLevel)LOG_LEVEL;
  mxf_vlog = connect_mxf_vlog;
  mxf_log = connect_mxf_log;
}
