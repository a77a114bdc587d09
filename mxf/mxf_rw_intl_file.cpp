/*
 * Wraps files so that reading and cached writing take turns in pieces of a set size. The files
 * opened through one interleaver share its read counter and its array of writer caches. Written
 * data lands in a cache; when the count of bytes read reaches a multiple of the interleave size
 * while some cache is dirty, intl_file_read lets flush_writers write pages out before it reads on.
 * Other operations go straight to the wrapped file, which for a writer is its cache. The shared
 * state has no lock, so the files of one interleaver must not be used from several threads at
 * once.
 */
#include "mxf/mxf_rw_intl_file.h"

#include <stdlib.h>
#include <string.h>

#include "mxf/mxf_cache_file.h"
#include "mxf/mxf_check.h"
#include "mxf/mxf_logging.h"

namespace {

const uint32_t WRITERS_STEP = 32;

}  // namespace

struct MXFRWInterleaver {
  uint32_t interleaveSize;
  uint32_t writerCacheSize;
  // Bytes read through all files of the interleaver together; the remainder by interleaveSize is
  // the distance from the last boundary.
  int64_t readCount;
  MXFCacheFile **writers; /* not owned */
  uint32_t numWriters;
  uint32_t numWritersAllocated;
  // Index into writers. It starts at 0, so with three new writers the first turn goes to index 1.
  uint32_t lastFlushedWriter;
};

namespace {

struct IntlFile {
  MXFRWInterleaver *interleaver;
  MXFFile *target;          /* owned; the cache file's handle for a writer */
  MXFCacheFile *cachedFile; /* a writer's cache, null for a reader */
};

IntlFile *intl(MXFFileSysData *sysData) { return reinterpret_cast<IntlFile *>(sysData); }

int reserve_writer(MXFRWInterleaver *interleaver) {
  if (interleaver->numWriters < interleaver->numWritersAllocated) return 1;
  uint32_t newAllocated = interleaver->numWritersAllocated + WRITERS_STEP;
  // For a new interleaver the array is null and realloc acts as malloc. On failure the old array
  // stays in place, so writers already open keep working.
  MXFCacheFile **newWriters = (MXFCacheFile **)realloc(interleaver->writers, sizeof(MXFCacheFile *) * newAllocated);
  if (!newWriters) {
    mxf_log_error("Failed to reallocate interleaver file writers array, in %s:%d\n", __FILE__, __LINE__);
    return 0;
  }
  interleaver->writers = newWriters;
  interleaver->numWritersAllocated = newAllocated;
  return 1;
}

int add_cached_writer(MXFRWInterleaver *interleaver, MXFFile *target, MXFCacheFile **cachedTarget) {
  // Room is made first, so that nothing can fail once the cache has taken over the target.
  if (!reserve_writer(interleaver)) return 0;
  if (!mxf_cache_file_open(target, 0, interleaver->writerCacheSize, cachedTarget)) return 0;
  interleaver->writers[interleaver->numWriters++] = *cachedTarget;
  return 1;
}

void remove_writer(MXFRWInterleaver *interleaver, MXFCacheFile *cachedFile) {
  for (uint32_t i = 0; i < interleaver->numWriters; i++) {
    if (interleaver->writers[i] != cachedFile) continue;
    memmove(&interleaver->writers[i], &interleaver->writers[i + 1],
            sizeof(MXFCacheFile *) * (interleaver->numWriters - i - 1));
    interleaver->numWriters--;
    // Keeps the index on the same writer after the shift: with 2 flushed last, removing writer 0
    // makes it 1. The next line returns it to 0 when it would point past the end.
    if (interleaver->lastFlushedWriter > i) interleaver->lastFlushedWriter--;
    if (interleaver->lastFlushedWriter >= interleaver->numWriters) interleaver->lastFlushedWriter = 0;
    return;
  }
}

int have_dirty_writer(const MXFRWInterleaver *interleaver) {
  for (uint32_t i = 0; i < interleaver->numWriters; i++) {
    if (mxf_cache_file_get_dirty_count(interleaver->writers[i]) > 0) return 1;
  }
  return 0;
}

/* The writers' turn after a chunk of a read: from the writer after the one flushed last, each
   writes out dirty pages until one interleave size is written, a writer without dirty pages is
   met or every writer has had its turn. */
int flush_writers(MXFRWInterleaver *interleaver) {
  uint32_t written = 0;
  uint32_t index = (interleaver->lastFlushedWriter + 1) % interleaver->numWriters;
  for (uint32_t turn = 0; turn < interleaver->numWriters && written < interleaver->interleaveSize; turn++) {
    MXFCacheFile *writer = interleaver->writers[index];
    if (mxf_cache_file_get_dirty_count(writer) == 0) break;
    while (mxf_cache_file_get_dirty_count(writer) > 0 && written < interleaver->interleaveSize) {
      int numFlushed = mxf_cache_file_flush(writer, interleaver->interleaveSize - written);
      // Zero is a failure too: pages are still dirty here, so carrying on could loop forever.
      if (numFlushed <= 0) {
        mxf_log_warn("R/W interleaver read failed because writer cache data flush failed\n");
        return 0;
      }
      // The cap keeps written from passing interleaveSize, where the unsigned subtraction would
      // wrap. With a size of 65536 and 61440 written, a flush that reports 8192 adds only 4096 and
      // ends the turns.
      written += (uint32_t)numFlushed < interleaver->interleaveSize - written ? (uint32_t)numFlushed
                                                                              : interleaver->interleaveSize - written;
      interleaver->lastFlushedWriter = index;
    }
    index = (index + 1) % interleaver->numWriters;
  }
  return 1;
}

void intl_file_close(MXFFileSysData *sysData) {
  IntlFile *intlFile = intl(sysData);
  // Must precede the close, which ends the cache file that the writers array still points at.
  if (intlFile->cachedFile) remove_writer(intlFile->interleaver, intlFile->cachedFile);
  intlFile->cachedFile = nullptr;
  mxf_file_close(&intlFile->target);
}

uint32_t intl_file_read(MXFFileSysData *sysData, uint8_t *data, uint32_t count) {
  IntlFile *intlFile = intl(sysData);
  MXFRWInterleaver *interleaver = intlFile->interleaver;
  uint32_t total = 0;

  // With a size of 100, readCount 250 and count 180, the sum 50 + 180 holds 2 boundaries: 50 bytes
  // are read up to 300 and 100 up to 400, each followed by a flush, and the last 30 are read after
  // the loop.
  uint64_t numBoundaries =
      ((uint64_t)(interleaver->readCount % interleaver->interleaveSize) + count) / interleaver->interleaveSize;
  while (numBoundaries > 0 && total < count && have_dirty_writer(interleaver)) {
    /* up to the next boundary */
    uint32_t chunk = interleaver->interleaveSize - (uint32_t)(interleaver->readCount % interleaver->interleaveSize);
    if (chunk > count - total) chunk = count - total;
    uint32_t numRead = mxf_file_read(intlFile->target, data ? &data[total] : nullptr, chunk);
    total += numRead;
    interleaver->readCount += numRead;
    // A short read has not reached the boundary, so no flush follows.
    if (numRead < chunk) return total;
    numBoundaries--;
    if (!flush_writers(interleaver)) return total;
  }

  // Also takes all that is left once no cache is dirty; readCount still advances, so later
  // boundaries keep their places.
  if (total < count) {
    uint32_t numRead = mxf_file_read(intlFile->target, data ? &data[total] : nullptr, count - total);
    total += numRead;
    interleaver->readCount += numRead;
  }
  return total;
}

uint32_t intl_file_write(MXFFileSysData *sysData, const uint8_t *data, uint32_t count) {
  return mxf_file_write(intl(sysData)->target, data, count);
}

int intl_file_putchar(MXFFileSysData *sysData, int c) { return mxf_file_putc(intl(sysData)->target, c); }

int intl_file_eof(MXFFileSysData *sysData) { return mxf_file_eof(intl(sysData)->target); }

int intl_file_seek(MXFFileSysData *sysData, int64_t offset, int whence) {
  return mxf_file_seek(intl(sysData)->target, offset, whence);
}

int64_t intl_file_tell(MXFFileSysData *sysData) { return mxf_file_tell(intl(sysData)->target); }

int intl_file_is_seekable(MXFFileSysData *sysData) { return mxf_file_is_seekable(intl(sysData)->target); }

int64_t intl_file_size(MXFFileSysData *sysData) { return mxf_file_size(intl(sysData)->target); }

void intl_file_free_sys_data(MXFFileSysData *sysData) { free(intl(sysData)); }

// Matched to the members by position. Single characters are fetched through intl_file_read, so
// they count towards the boundaries as well.
const MXFFileOperations INTL_FILE_OPERATIONS = {
    intl_file_close,       intl_file_read, intl_file_write,         mxf_file_getchar_by_read<intl_file_read>,
    intl_file_putchar,     intl_file_eof,  intl_file_seek,          intl_file_tell,
    intl_file_is_seekable, intl_file_size, intl_file_free_sys_data, nullptr,
};

}  // namespace

int mxf_create_rw_intl(uint32_t interleaveSize, uint32_t writerCacheSize, MXFRWInterleaver **interleaver) {
  MXFRWInterleaver *newInterleaver;
  // intl_file_read divides by this size.
  MXF_CHECK_RETURN(interleaveSize > 0);
  MXF_CHECK_RETURN((newInterleaver = (MXFRWInterleaver *)calloc(1, sizeof(MXFRWInterleaver))) != NULL);
  newInterleaver->interleaveSize = interleaveSize;
  newInterleaver->writerCacheSize = writerCacheSize;
  *interleaver = newInterleaver;
  return 1;
}

void mxf_free_rw_intl(MXFRWInterleaver **interleaver) {
  if (!interleaver || !*interleaver) return;
  free((*interleaver)->writers);
  free(*interleaver);
  *interleaver = nullptr;
}

int mxf_rw_intl_open(MXFRWInterleaver *interleaver, MXFFile *target, int isWriter, MXFFile **mxfFile) {
  MXFFile *newFile = nullptr;
  IntlFile *newIntlFile = nullptr;
  MXFCacheFile *cachedTarget = nullptr;

  MXF_CHECK_FAIL((newFile = (MXFFile *)calloc(1, sizeof(MXFFile))) != NULL);
  MXF_CHECK_FAIL((newIntlFile = (IntlFile *)calloc(1, sizeof(IntlFile))) != NULL);
  newIntlFile->interleaver = interleaver;
  newIntlFile->target = target;
  /* last, so that nothing after it can fail with the target taken over by the cache */
  if (isWriter) {
    MXF_CHECK_FAIL(add_cached_writer(interleaver, target, &cachedTarget));
    newIntlFile->cachedFile = cachedTarget;
    newIntlFile->target = mxf_cache_file_get_file(cachedTarget);
  }

  mxf_file_init(newFile, &INTL_FILE_OPERATIONS, reinterpret_cast<MXFFileSysData *>(newIntlFile), target);
  *mxfFile = newFile;
  return 1;

fail:
  // The target still belongs to the caller on this path, and free accepts whichever pointer is
  // still null.
  free(newIntlFile);
  free(newFile);
  return 0;
}
