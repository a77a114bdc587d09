#ifndef MXF_RW_INTL_FILE_H_
#define MXF_RW_INTL_FILE_H_

#include "mxf/mxf_file.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Makes reads of some files wait, in turns, for the writes of other files to reach the disk:
   every writer goes through a cache, and a read that crosses an interleave boundary first has
   the writers' caches write out about one interleave size of their dirty pages.

   Ownership: the interleaver refers to its writers' cache files without owning them. Closing a
   writer's file flushes its cache, closes its target and takes the writer out of the
   interleaver, so later reads never reach it. Every file opened through an interleaver must be
   closed before the interleaver is freed. */
typedef struct MXFRWInterleaver MXFRWInterleaver;

int mxf_create_rw_intl(uint32_t interleaveSize, uint32_t writerCacheSize, MXFRWInterleaver **interleaver);
/* Frees the interleaver and clears the pointer; a null pointer is ignored. */
void mxf_free_rw_intl(MXFRWInterleaver **interleaver);

/* A new file that forwards to target, which it takes over on success (closing the file closes
   target). A writer's target is placed behind a cache file of the system page size and the
   writer cache size. */
int mxf_rw_intl_open(MXFRWInterleaver *interleaver, MXFFile *target, int isWriter, MXFFile **mxfFile);

#ifdef __cplusplus
}
#endif

#endif
