#ifndef MXF_LOGGING_H_
#define MXF_LOGGING_H_

#include <stdarg.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A fixed underlying type: levels outside the four (the toolkit's "silence everything" level
   above errors, an unknown level passed to a hook) are then well defined values. */
typedef enum : int { MXF_DLOG = 0, MXF_ILOG = 1, MXF_WLOG = 2, MXF_ELOG = 3 } MXFLogLevel;

typedef void (*mxf_vlog_func)(MXFLogLevel level, const char *format, va_list p_arg);
typedef void (*mxf_log_func)(MXFLogLevel level, const char *format, ...);

/* Replaceable hooks through which every core message passes; programs route them into their own
   logging. They start as the console logger. */
extern mxf_vlog_func mxf_vlog;
extern mxf_log_func mxf_log;

/* Messages below this level are dropped by the loggers of this file. */
extern MXFLogLevel g_mxfLogLevel;

/* The file logger's stream; null when no log file is open. */
extern FILE *g_mxfFileLog;

void mxf_log_debug(const char *format, ...) __attribute__((format(printf, 1, 2)));
void mxf_log_info(const char *format, ...) __attribute__((format(printf, 1, 2)));
void mxf_log_warn(const char *format, ...) __attribute__((format(printf, 1, 2)));
void mxf_log_error(const char *format, ...) __attribute__((format(printf, 1, 2)));

/* Console logger: errors to standard error with "ERROR: ", the rest to standard output. */
void mxf_vlog_default(MXFLogLevel level, const char *format, va_list p_arg);
void mxf_log_default(MXFLogLevel level, const char *format, ...) __attribute__((format(printf, 2, 3)));

/* File logger: installs itself in both hooks when the file opens. Closing the file does not
   restore the console hooks, so later messages are dropped until hooks are installed again. */
int mxf_log_file_open(const char *filename);
void mxf_log_file_flush(void);
void mxf_log_file_close(void);

#ifdef __cplusplus
}
#endif

#endif
