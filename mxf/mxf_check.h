#ifndef MXF_CHECK_H_
#define MXF_CHECK_H_

#include <stdlib.h>

#include "mxf/mxf_logging.h"

/* Checks of the core library: a failed condition is logged where it is detected with its source
   text, file and line, and the function returns 0 (..._RETURN) or jumps to its "fail" label (..._FAIL). */

#define MXF_LOG_CHECK_FAILED(cond_text) mxf_log_error("'%s' failed, in %s:%d\n", cond_text, __FILE__, __LINE__)

#define MXF_CHECK_RETURN(cond)     \
  do {                             \
    if (!(cond)) {                 \
      MXF_LOG_CHECK_FAILED(#cond); \
      return 0;                    \
    }                              \
  } while (0)

#define MXF_CHECK_FAIL(cond)       \
  do {                             \
    if (!(cond)) {                 \
      MXF_LOG_CHECK_FAILED(#cond); \
      goto fail;                   \
    }                              \
  } while (0)

/* Logs the failed condition and carries on. */
#define MXF_CHECK_LOG(cond)        \
  do {                             \
    if (!(cond)) {                 \
      MXF_LOG_CHECK_FAILED(#cond); \
    }                              \
  } while (0)

#define MXF_MALLOC_OR_RETURN(var, type) MXF_CHECK_RETURN((var = (type *)malloc(sizeof(type))) != NULL)
#define MXF_MALLOC_OR_FAIL(var, type) MXF_CHECK_FAIL((var = (type *)malloc(sizeof(type))) != NULL)
#define MXF_MALLOC_ARRAY_OR_RETURN(var, type, length) \
  MXF_CHECK_RETURN((var = (type *)malloc(sizeof(type) * (length))) != NULL)
#define MXF_MALLOC_ARRAY_OR_FAIL(var, type, length) \
  MXF_CHECK_FAIL((var = (type *)malloc(sizeof(type) * (length))) != NULL)

#define MXF_FREE(ptr) \
  do {                \
    free(ptr);        \
    ptr = nullptr;    \
  } while (0)

#endif
