/*
 * Formats levelled log messages and sends them to the console or to one open log file. The four
 * per-level functions call whatever logger mxf_vlog holds, so a program that replaces that pointer
 * receives their messages. The hooks, the level threshold and the file stream are globals shared
 * by all callers.
 */
#include "mxf/mxf_logging.h"

#include <time.h>

mxf_vlog_func mxf_vlog = mxf_vlog_default;
mxf_log_func mxf_log = mxf_log_default;
MXFLogLevel g_mxfLogLevel = MXF_DLOG;
FILE *g_mxfFileLog = nullptr;

static const char *level_prefix(MXFLogLevel level) {
  switch (level) {
    case MXF_DLOG:
      return "Debug: ";
    case MXF_ILOG:
      return "Info: ";
    case MXF_WLOG:
      return "Warning: ";
    case MXF_ELOG:
      return "ERROR: ";
  }
  return "";
}

void mxf_vlog_default(MXFLogLevel level, const char *format, va_list p_arg) {
  if (level < g_mxfLogLevel) return;

  FILE *out = level == MXF_ELOG ? stderr : stdout;
  fputs(level_prefix(level), out);
  vfprintf(out, format, p_arg);
}

void mxf_log_default(MXFLogLevel level, const char *format, ...) {
  va_list p_arg;
  va_start(p_arg, format);
  mxf_vlog_default(level, format, p_arg);
  va_end(p_arg);
}

static void vlog_to_file(MXFLogLevel level, const char *format, va_list p_arg) {
  if (level < g_mxfLogLevel || !g_mxfFileLog) return;

  // The time stamp is in UTC; a message whose time cannot be formatted is dropped whole.
  time_t t = time(nullptr);
  struct tm gmt;
  if (!gmtime_r(&t, &gmt)) return;
  char timeText[64];
  if (strftime(timeText, sizeof(timeText), "%Y-%m-%d %H:%M:%S", &gmt) == 0) return;

  fprintf(g_mxfFileLog, "(%s) %s", timeText, level_prefix(level));
  vfprintf(g_mxfFileLog, format, p_arg);
}

static void log_to_file(MXFLogLevel level, const char *format, ...) {
  va_list p_arg;
  va_start(p_arg, format);
  vlog_to_file(level, format, p_arg);
  va_end(p_arg);
}

int mxf_log_file_open(const char *filename) {
  // An earlier log is closed first, since the stream pointer is about to be overwritten; if the
  // new file then fails to open, no log file is left open.
  mxf_log_file_close();
  g_mxfFileLog = fopen(filename, "wb");
  if (!g_mxfFileLog) return 0;

  mxf_vlog = vlog_to_file;
  mxf_log = log_to_file;
  return 1;
}

void mxf_log_file_flush(void) {
  if (g_mxfFileLog) fflush(g_mxfFileLog);
}

void mxf_log_file_close(void) {
  if (g_mxfFileLog) {
    fclose(g_mxfFileLog);
    g_mxfFileLog = nullptr;
  }
}

// va_start needs the last named parameter of the enclosing function, so this works only where that
// is called format.
#define MXF_LOG_FORWARD(level)    \
  va_list p_arg;                  \
  va_start(p_arg, format);        \
  mxf_vlog(level, format, p_arg); \
  va_end(p_arg)

void mxf_log_debug(const char *format, ...) { MXF_LOG_FORWARD(MXF_DLOG); }
void mxf_log_info(const char *format, ...) { MXF_LOG_FORWARD(MXF_ILOG); }
void mxf_log_warn(const char *format, ...) { MXF_LOG_FORWARD(MXF_WLOG); }
void mxf_log_error(const char *format, ...) { MXF_LOG_FORWARD(MXF_ELOG); }
