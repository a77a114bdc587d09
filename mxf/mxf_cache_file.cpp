#include "mxf/mxf_cache_file.h"

#include <stdlib.h>
#include <string.h>

#include "mxf/mxf_check.h"
#include "mxf/mxf_logging.h"
#include "mxf/mxf_utils.h"

namespace {

struct CachePage {
  int64_t position; /* of the page in the target; -1 for an unused slot */
  uint32_t size;    /* valid bytes */
  int dirty;
};

}  // namespace

struct MXFCacheFile {
  MXFFile *mxfFile; /* the handle callers use */
  MXFFile *target;  /* owned */
  int64_t position;
  uint8_t *cacheData; /* numPages x pageSize bytes, aligned to the system page size */
  uint32_t pageSize;
  uint32_t numPages;
  CachePage *pages;
  uint32_t firstDirty;
  uint32_t numDirty;
  int eof;
  /* -1, or where the target was found to end by a short load, moved on by the writes since:
     pages from there on hold nothing of the target and need no load */
  int64_t targetEnd;
};

namespace {

MXFCacheFile *cache(MXFFileSysData *sysData) { return reinterpret_cast<MXFCacheFile *>(sysData); }

uint32_t min_u32(uint32_t a, uint32_t b) { return a < b ? a : b; }

/* Writes numPagesToWrite dirty slots from cleanIndex (not beyond the table end) with one target
   write: whole pages, the last with its valid size. */
int write_slots(MXFCacheFile *sysData, uint32_t cleanIndex, uint32_t numPagesToWrite) {
  uint32_t lastIndex = cleanIndex + numPagesToWrite - 1;
  uint32_t numWrite = (numPagesToWrite - 1) * sysData->pageSize + sysData->pages[lastIndex].size;
  MXF_CHECK_RETURN(mxf_file_seek(sysData->target, sysData->pages[cleanIndex].position, SEEK_SET));
  if (numWrite > 0) {
    MXF_CHECK_RETURN(mxf_file_write(sysData->target, &sysData->cacheData[cleanIndex * sysData->pageSize], numWrite) ==
                     numWrite);
  }
  int64_t writeEnd = sysData->pages[cleanIndex].position + numWrite;
  if (sysData->targetEnd >= 0 && writeEnd > sysData->targetEnd) sysData->targetEnd = writeEnd;
  for (uint32_t i = cleanIndex; i <= lastIndex; i++) sysData->pages[i].dirty = 0;
  return 1;
}

/* Writes the dirty pages of numSlots slots from firstSlot (wrapping at the table end), one
   target write per stretch of the run up to the table end. A stretch that starts inside the run
   goes on to the run's end, also round the table end and beyond the request, so that the pages
   left dirty still form one run. Returns the pages written, -1 on failure. */
int64_t flush_dirty_pages(MXFCacheFile *sysData, uint32_t firstSlot, uint32_t numSlots) {
  uint32_t cleanIndex = firstSlot % sysData->numPages;
  uint32_t remaining = numSlots;
  int64_t numPagesWritten = 0;

  while (remaining > 0 && sysData->numDirty > 0) {
    if (!sysData->pages[cleanIndex].dirty) {
      uint32_t step =
          (cleanIndex < sysData->firstDirty ? sysData->firstDirty - cleanIndex : sysData->numPages - cleanIndex);
      remaining -= min_u32(step, remaining);
      cleanIndex = (cleanIndex + step) % sysData->numPages;
      continue;
    }

    uint32_t toTableEnd = sysData->numPages - cleanIndex;
    uint32_t numPagesToWrite;
    if (cleanIndex == sysData->firstDirty) {
      numPagesToWrite = min_u32(min_u32(sysData->numDirty, toTableEnd), remaining);
      if (!write_slots(sysData, cleanIndex, numPagesToWrite)) return -1;
      sysData->firstDirty = (cleanIndex + numPagesToWrite) % sysData->numPages;
    } else {
      uint32_t runOffset = (cleanIndex + sysData->numPages - sysData->firstDirty) % sysData->numPages;
      numPagesToWrite = sysData->numDirty - runOffset;
      uint32_t first = min_u32(numPagesToWrite, toTableEnd);
      if (!write_slots(sysData, cleanIndex, first)) return -1;
      if (numPagesToWrite > first && !write_slots(sysData, 0, numPagesToWrite - first)) return -1;
    }
    sysData->numDirty -= numPagesToWrite;
    numPagesWritten += numPagesToWrite;
    remaining -= min_u32(numPagesToWrite, remaining);
    cleanIndex = (cleanIndex + numPagesToWrite) % sysData->numPages;
  }
  return numPagesWritten;
}

/* Loads up to numPagesRead pages from target page pageNumber into their slots (not beyond the
   table end) with one read, after writing out the dirty pages there. Returns the bytes read,
   -1 on failure. */
int64_t load_pages(MXFCacheFile *sysData, int64_t pageNumber, uint32_t numPagesRead) {
  uint32_t pageIndex = (uint32_t)(pageNumber % sysData->numPages);
  numPagesRead = min_u32(numPagesRead, sysData->numPages - pageIndex);
  if (flush_dirty_pages(sysData, pageIndex, numPagesRead) < 0) {
    MXF_LOG_CHECK_FAILED("flush_dirty_pages(sysData, pageIndex, numPagesRead)");
    return -1;
  }

  int64_t pagePosition = pageNumber * sysData->pageSize;
  if (!mxf_file_seek(sysData->target, pagePosition, SEEK_SET)) {
    MXF_LOG_CHECK_FAILED("mxf_file_seek(sysData->target, pagePosition, SEEK_SET)");
    return -1;
  }
  uint32_t numRead = mxf_file_read(sysData->target, &sysData->cacheData[pageIndex * sysData->pageSize],
                                   numPagesRead * sysData->pageSize);

  for (uint32_t i = 0; i < numPagesRead && (uint64_t)i * sysData->pageSize < numRead; i++) {
    CachePage *page = &sysData->pages[pageIndex + i];
    page->position = pagePosition + (int64_t)i * sysData->pageSize;
    page->size = min_u32(sysData->pageSize, numRead - i * sysData->pageSize);
  }
  return numRead;
}

/* The number of pages from the page of position that count more bytes touch. */
uint32_t pages_spanned(const MXFCacheFile *sysData, int64_t position, uint32_t count) {
  uint64_t offset = (uint64_t)(position % sysData->pageSize);
  uint64_t numPages = (offset + count + sysData->pageSize - 1) / sysData->pageSize;
  return numPages > sysData->numPages ? sysData->numPages : (uint32_t)numPages;
}

void cache_file_close(MXFFileSysData *sysData) {
  MXFCacheFile *cacheFile = cache(sysData);
  if (cacheFile->numDirty > 0 && flush_dirty_pages(cacheFile, 0, cacheFile->numPages) < 0)
    MXF_LOG_CHECK_FAILED("flush_dirty_pages(sysData, 0, sysData->numPages)");
  mxf_file_close(&cacheFile->target);
  MXF_FREE(cacheFile->cacheData);
  MXF_FREE(cacheFile->pages);
}

int64_t cache_file_size(MXFFileSysData *fileSysData);

uint32_t cache_file_read(MXFFileSysData *fileSysData, uint8_t *data, uint32_t count) {
  MXFCacheFile *sysData = cache(fileSysData);
  uint32_t numRead = 0;
  int64_t reloadedPage = -1;

  while (numRead < count) {
    int64_t pageNumber = sysData->position / sysData->pageSize;
    int64_t pagePosition = pageNumber * sysData->pageSize;
    uint32_t offset = (uint32_t)(sysData->position - pagePosition);
    uint32_t slot = (uint32_t)(pageNumber % sysData->numPages);
    CachePage *page = &sysData->pages[slot];

    if (page->position == pagePosition) {
      if (offset >= page->size) {
        /* A short page that the file has since grown beyond (a write of a later page): what the
           target holds of it now, and zeros for the hole that no write filled. */
        int64_t fileSize = cache_file_size(fileSysData);
        if (reloadedPage != pageNumber && page->size < sysData->pageSize && fileSize > sysData->position) {
          reloadedPage = pageNumber;
          if (load_pages(sysData, pageNumber, 1) < 0) return numRead;
          int64_t end = fileSize - pagePosition;
          uint32_t holeEnd = (end < sysData->pageSize ? (uint32_t)end : sysData->pageSize);
          if (page->position == pagePosition && page->size < holeEnd) {
            memset(&sysData->cacheData[slot * sysData->pageSize + page->size], 0, holeEnd - page->size);
            page->size = holeEnd;
          }
          continue;
        }
        sysData->eof = 1;
        return numRead;
      }
      uint32_t n = min_u32(page->size - offset, count - numRead);
      if (data) memcpy(&data[numRead], &sysData->cacheData[slot * sysData->pageSize + offset], n);
      numRead += n;
      sysData->position += n;
      continue;
    }

    int64_t loaded = load_pages(sysData, pageNumber, pages_spanned(sysData, sysData->position, count - numRead));
    if (loaded < 0) return numRead;
    if (loaded == 0) {
      sysData->eof = 1;
      return numRead;
    }
  }
  sysData->eof = 0;
  return numRead;
}

/* Makes the page of the slot dirty, keeping the dirty pages one run of consecutive target pages:
   a page that does not follow the run's last writes the run out first. */
int make_dirty(MXFCacheFile *sysData, uint32_t slot) {
  CachePage *page = &sysData->pages[slot];
  if (page->dirty) return 1;

  if (sysData->numDirty > 0) {
    uint32_t prevSlot = (slot + sysData->numPages - 1) % sysData->numPages;
    CachePage *prevPage = &sysData->pages[prevSlot];
    if (prevPage->dirty && prevPage->position + sysData->pageSize == page->position) {
      /* a whole page now lies before this one: bytes it never received read as zero */
      if (prevPage->size < sysData->pageSize) {
        memset(&sysData->cacheData[prevSlot * sysData->pageSize + prevPage->size], 0,
               sysData->pageSize - prevPage->size);
        prevPage->size = sysData->pageSize;
      }
    } else if (flush_dirty_pages(sysData, 0, sysData->numPages) < 0) {
      MXF_LOG_CHECK_FAILED("flush_dirty_pages(sysData, 0, sysData->numPages)");
      return 0;
    }
  }
  if (sysData->numDirty == 0) sysData->firstDirty = slot;
  page->dirty = 1;
  sysData->numDirty++;
  return 1;
}

uint32_t cache_file_write(MXFFileSysData *fileSysData, const uint8_t *data, uint32_t count) {
  MXFCacheFile *sysData = cache(fileSysData);
  uint32_t numWritten = 0;

  if (!data) return 0;
  while (numWritten < count) {
    int64_t pageNumber = sysData->position / sysData->pageSize;
    int64_t pagePosition = pageNumber * sysData->pageSize;
    uint32_t offset = (uint32_t)(sysData->position - pagePosition);
    uint32_t slot = (uint32_t)(pageNumber % sysData->numPages);
    uint32_t n = min_u32(sysData->pageSize - offset, count - numWritten);
    CachePage *page = &sysData->pages[slot];

    if (page->position != pagePosition) {
      uint32_t numSlots = pages_spanned(sysData, sysData->position, count - numWritten);
      int wholePage = (offset == 0 && n == sysData->pageSize);
      int beyondTarget = (sysData->targetEnd >= 0 && pagePosition >= sysData->targetEnd);
      if (!wholePage && !beyondTarget) {
        int64_t loaded = load_pages(sysData, pageNumber, numSlots);
        if (loaded < 0) return numWritten;
        int64_t requested = (int64_t)min_u32(numSlots, sysData->numPages - slot) * sysData->pageSize;
        if (loaded < requested && (sysData->targetEnd < 0 || pagePosition + loaded > sysData->targetEnd))
          sysData->targetEnd = pagePosition + loaded;
      } else if (flush_dirty_pages(sysData, slot, wholePage ? 1 : numSlots) < 0) {
        return numWritten;
      }
      if (page->position != pagePosition) {
        /* beyond the target's end, or wholly overwritten: nothing to keep */
        if (page->dirty && flush_dirty_pages(sysData, slot, 1) < 0) return numWritten;
        page->position = pagePosition;
        page->size = 0;
      }
    }

    if (!make_dirty(sysData, slot)) return numWritten;
    uint8_t *pageData = &sysData->cacheData[slot * sysData->pageSize];
    if (offset > page->size) memset(&pageData[page->size], 0, offset - page->size);
    memcpy(&pageData[offset], &data[numWritten], n);
    if (offset + n > page->size) page->size = offset + n;
    numWritten += n;
    sysData->position += n;
  }
  return numWritten;
}

int cache_file_eof(MXFFileSysData *sysData) { return cache(sysData)->eof; }

int64_t cache_file_size(MXFFileSysData *fileSysData) {
  MXFCacheFile *sysData = cache(fileSysData);
  int64_t size = mxf_file_size(sysData->target);
  if (sysData->numDirty > 0) {
    const CachePage *last = &sysData->pages[(sysData->firstDirty + sysData->numDirty - 1) % sysData->numPages];
    if (last->position + last->size > size) size = last->position + last->size;
  }
  return size;
}

int cache_file_seek(MXFFileSysData *fileSysData, int64_t offset, int whence) {
  MXFCacheFile *sysData = cache(fileSysData);
  int64_t base;
  switch (whence) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = sysData->position;
      break;
    case SEEK_END:
      /* the cache's own size: dirty pages may reach beyond the target's end */
      base = cache_file_size(fileSysData);
      break;
    default:
      return 0;
  }
  int64_t newPosition;
  if (__builtin_add_overflow(base, offset, &newPosition) || newPosition < 0) return 0;

  sysData->eof = 0;
  sysData->position = newPosition;
  int64_t pageNumber = newPosition / sysData->pageSize;
  if (sysData->pages[pageNumber % sysData->numPages].position == pageNumber * sysData->pageSize) pageNumber++;
  return mxf_file_seek(sysData->target, pageNumber * sysData->pageSize, SEEK_SET);
}

int64_t cache_file_tell(MXFFileSysData *sysData) { return cache(sysData)->position; }

int cache_file_is_seekable(MXFFileSysData *sysData) { return mxf_file_is_seekable(cache(sysData)->target); }

void cache_file_free_sys_data(MXFFileSysData *sysData) { free(cache(sysData)); }

const MXFFileOperations CACHE_FILE_OPERATIONS = {
    cache_file_close,
    cache_file_read,
    cache_file_write,
    mxf_file_getchar_by_read<cache_file_read>,
    mxf_file_putchar_by_write<cache_file_write>,
    cache_file_eof,
    cache_file_seek,
    cache_file_tell,
    cache_file_is_seekable,
    cache_file_size,
    cache_file_free_sys_data,
    nullptr,
};

}  // namespace

int mxf_cache_file_open(MXFFile *target, uint32_t pageSize, uint32_t cacheSize, MXFCacheFile **cacheFile) {
  uint32_t systemPageSize = mxf_get_system_page_size();
  MXFFile *newFile = nullptr;
  MXFCacheFile *newCacheFile = nullptr;
  uint32_t numPages;

  if (pageSize == 0) {
    pageSize = systemPageSize;
  } else if (pageSize % systemPageSize != 0) {
    uint64_t rounded = ((uint64_t)pageSize / systemPageSize + 1) * systemPageSize;
    MXF_CHECK_RETURN(rounded <= UINT32_MAX);
    mxf_log_warn("MXF cache file page size %u is not a multiple of page size %u. Changed cache page size to %u\n",
                 pageSize, systemPageSize, (uint32_t)rounded);
    pageSize = (uint32_t)rounded;
  }
  numPages = cacheSize / pageSize;
  MXF_CHECK_RETURN(numPages > 0);
  MXF_CHECK_RETURN(numPages < UINT32_MAX / 2);

  MXF_CHECK_FAIL((newFile = (MXFFile *)calloc(1, sizeof(MXFFile))) != NULL);
  MXF_CHECK_FAIL((newCacheFile = (MXFCacheFile *)calloc(1, sizeof(MXFCacheFile))) != NULL);
  MXF_CHECK_FAIL(posix_memalign((void **)&newCacheFile->cacheData, systemPageSize, (size_t)numPages * pageSize) == 0);
  MXF_CHECK_FAIL((newCacheFile->pages = (CachePage *)malloc(sizeof(CachePage) * numPages)) != NULL);
  /* every slot starts unused, so that no slot can pass for a target page it never loaded */
  for (uint32_t i = 0; i < numPages; i++) {
    newCacheFile->pages[i].position = -1;
    newCacheFile->pages[i].size = 0;
    newCacheFile->pages[i].dirty = 0;
  }
  newCacheFile->mxfFile = newFile;
  newCacheFile->target = target;
  newCacheFile->pageSize = pageSize;
  newCacheFile->numPages = numPages;
  newCacheFile->targetEnd = -1;

  mxf_file_init(newFile, &CACHE_FILE_OPERATIONS, reinterpret_cast<MXFFileSysData *>(newCacheFile), target);

  *cacheFile = newCacheFile;
  return 1;

fail:
  if (newCacheFile) {
    free(newCacheFile->cacheData);
    free(newCacheFile->pages);
    free(newCacheFile);
  }
  free(newFile);
  return 0;
}

MXFFile *mxf_cache_file_get_file(MXFCacheFile *cacheFile) { return cacheFile->mxfFile; }

int mxf_cache_file_get_dirty_count(MXFCacheFile *cacheFile) { return (int)cacheFile->numDirty; }

int mxf_cache_file_flush(MXFCacheFile *cacheFile, uint32_t size) {
  if (size == 0 || cacheFile->numDirty == 0) return 0;
  /* the result must fit an int */
  uint64_t numPages = ((uint64_t)size + cacheFile->pageSize - 1) / cacheFile->pageSize;
  uint64_t maxPages = (uint64_t)INT32_MAX / cacheFile->pageSize;
  if (numPages > maxPages) numPages = maxPages;
  if (numPages == 0) return 0;
  int64_t written = flush_dirty_pages(cacheFile, cacheFile->firstDirty, (uint32_t)numPages);
  if (written < 0) return 0;
  return (int)(written * cacheFile->pageSize);
}
