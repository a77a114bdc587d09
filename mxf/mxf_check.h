#ifndef MXF_CHECK_H_
#define MXF_CHECK_H_

#include <stdlib.h>

#include "mxf/mxf_logging.h"

/* Checks of the core library: a failed condition is logged where it is detected with its source
   text, file and line, and the function returns 0 (ORET) or jumps to its "fail" label (OFAIL). */

#define MXF_LOG_CHECK_FAILED(cond_text) \
  mxf_log_error("'%s' failed, in %s:%d\n", cond_text, __FILE__, __LINE__)

#define CHK_ORET(cond)                 \
  do {                                 \
    if (!(cond)) {                     \
      MXF_LOG_CHECK_FAILED(#cond);     \
      return 0;                        \
    }                                  \
  } while (0)

#define CHK_OFAIL(cond)                \
  do {                                 \
    if (!(cond)) {                     \
      MXF_LOG_CHECK_FAILED(#cond);     \
      goto fail;                       \
    }                                  \
  } while (0)

/* Logs the failed condition and carries on. */
#define CHK_O(cond)                    \
  do {                                 \
    if (!(cond)) {                     \
      MXF_LOG_CHECK_FAILED(#cond);     \
    }                                  \
  } while (0)

#define CHK_MALLOC_ORET(var, type) CHK_ORET((var = (type*)malloc(sizeof(type))) != NULL)
#define CHK_MALLOC_OFAIL(var, type) CHK_OFAIL((var = (type*)malloc(sizeof(type))) != NULL)
#define CHK_MALLOC_ARRAY_ORET(var, type, length) \
  CHK_ORET((var = (type*)malloc(sizeof(type) * (length))) != NULL)
#define CHK_MALLOC_ARRAY_OFAIL(var, type, length) \
  CHK_OFAIL((var = (type*)malloc(sizeof(type) * (length))) != NULL)

#define SAFE_FREE(ptr) \
  do {                 \
    free(ptr);         \
    ptr = NULL;        \
  } while (0)

#endif
