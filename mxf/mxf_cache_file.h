#ifndef MXF_CACHE_FILE_H_
#define MXF_CACHE_FILE_H_

#include "mxf/mxf_file.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A page cache in front of another file. Target page P lives in slot P mod the page count;
   the dirty pages always form one run of consecutive slots holding consecutive target pages,
   so that each run goes to the target in one write. A write that does not cover a whole page
   loads that page from the target first, so bytes it did not receive are never replaced. */
typedef struct MXFCacheFile MXFCacheFile;

/* Takes over target (closed with the cache file) on success only. A pageSize of 0 means the
   system page size; other sizes are rounded up to a multiple of it, with a warning. The cache
   holds cacheSize / pageSize pages, at least one. */
int mxf_cache_file_open(MXFFile *target, uint32_t pageSize, uint32_t cacheSize, MXFCacheFile **cacheFile);

/* The handle to read and write through; mxf_file_close on it writes out the dirty pages,
   closes the target and frees the cache file. */
MXFFile *mxf_cache_file_get_file(MXFCacheFile *cacheFile);

int mxf_cache_file_get_dirty_count(MXFCacheFile *cacheFile);

/* Writes up to size / page size (rounded up) dirty pages, from the first dirty one, and
   returns the pages written times the page size; 0 when size is 0, nothing is dirty or the
   write failed. */
int mxf_cache_file_flush(MXFCacheFile *cacheFile, uint32_t size);

#ifdef __cplusplus
}
#endif

#endif
