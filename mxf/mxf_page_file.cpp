/*
 * Presents a series of numbered files of equal size as one MXFFile. Opening checks the name
 * template, counts and measures the pages that exist unless the file is new, and attaches the
 * state to a handle. Reads and writes split at page boundaries: the position gives page and
 * offset, open_page supplies a stream, and position_page seeks if needed. Open streams sit in a
 * list ordered by last use, whose tail is closed when a further page is needed and 32 are open.
 * Only the last page may be short, which the mapping and the total size both depend on.
 */
#include "mxf/mxf_page_file.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mxf/mxf_check.h"
#include "mxf/mxf_logging.h"
#include "mxf/mxf_utils.h"

namespace {

const size_t MAX_NAME_SIZE = 4096;
const int MAX_OPEN_PAGE_FILES = 32;
const int64_t PAGE_TABLE_STEP = 64;

enum PageFileMode { READ_MODE = 0, NEW_MODE = 1, MODIFY_MODE = 2 };

struct OpenPage {
  FILE *file;
  // An index rather than a pointer, because add_page may move the page table when it grows.
  int64_t pageIndex;
  OpenPage *prev; /* towards the most recently used */
  OpenPage *next;
};

struct Page {
  // Set by forward truncation and not reset; open_page then refuses the page, while its size still
  // counts towards the total.
  int wasRemoved;
  OpenPage *openPage; /* null while closed */
  // Tells new mode to reopen the page with its content instead of emptying it.
  int wasOpenedBefore;
  int64_t index;
  int64_t size;     /* known size in bytes */
  int64_t offset;   /* in the open page file; -1 when unknown */
  int lastWasWrite; /* stdio needs a seek between a write and a read */
};

}  // namespace

struct MXFPageFile {
  MXFFile *mxfFile;
  char *filenameTemplate;
  int64_t pageSize;
  int mode;
  int64_t position;
  Page *pages;
  int64_t numPages;
  int64_t numPagesAllocated;
  OpenPage *mruFirst;
  OpenPage *mruLast;
  int numOpen;
};

namespace {

MXFPageFile *page_file(MXFFileSysData *sysData) { return reinterpret_cast<MXFPageFile *>(sysData); }

/* The template takes the page number in its one "%d"; "%%" stands for '%'. Any other
   conversion is refused: the template is never used as a printf format. */
int check_template(const char *filenameTemplate) {
  int numD = 0;
  int other = 0;
  for (const char *p = filenameTemplate; *p; p++) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      p++;
    } else if (p[1] == 'd') {
      numD++;
      p++;
    } else {
      other = 1;
    }
  }
  if (numD == 0) {
    mxf_log_error("Filename template '%s' doesn't contain %%d\n", filenameTemplate);
    return 0;
  }
  if (numD > 1 || other) {
    mxf_log_error("Filename template '%s' may hold one %%d and no other conversion than %%%%\n", filenameTemplate);
    return 0;
  }
  return 1;
}

// Expands the template by hand into name, which must hold MAX_NAME_SIZE bytes: "a%%b_%d.mxf" with
// page 12 gives "a%b_12.mxf".
int form_name(const char *filenameTemplate, int64_t pageIndex, char *name) {
  char number[32];
  mxf_snprintf(number, sizeof(number), "%lld", (long long)pageIndex);
  size_t len = 0;
  for (const char *p = filenameTemplate; *p; p++) {
    const char *piece = p;
    size_t pieceLen = 1;
    if (*p == '%' && p[1] == '%') {
      p++;
    } else if (*p == '%' && p[1] == 'd') {
      piece = number;
      pieceLen = strlen(number);
      p++;
    }
    if (len + pieceLen >= MAX_NAME_SIZE) {
      mxf_log_error("Page file name from template '%s' is longer than %zu bytes\n", filenameTemplate,
                    MAX_NAME_SIZE - 1);
      return 0;
    }
    memcpy(&name[len], piece, pieceLen);
    len += pieceLen;
  }
  name[len] = 0;
  return 1;
}

// A missing neighbour means the entry is at that end of the list, so the list's head or tail moves
// instead.
void mru_unlink(MXFPageFile *pageFile, OpenPage *openPage) {
  if (openPage->prev)
    openPage->prev->next = openPage->next;
  else
    pageFile->mruFirst = openPage->next;
  if (openPage->next)
    openPage->next->prev = openPage->prev;
  else
    pageFile->mruLast = openPage->prev;
  openPage->prev = nullptr;
  openPage->next = nullptr;
}

void mru_push_front(MXFPageFile *pageFile, OpenPage *openPage) {
  openPage->prev = nullptr;
  openPage->next = pageFile->mruFirst;
  if (pageFile->mruFirst) pageFile->mruFirst->prev = openPage;
  pageFile->mruFirst = openPage;
  if (!pageFile->mruLast) pageFile->mruLast = openPage;
}

void close_page(MXFPageFile *pageFile, Page *page) {
  if (!page->openPage) return;
  mru_unlink(pageFile, page->openPage);
  fclose(page->openPage->file);
  free(page->openPage);
  page->openPage = nullptr;
  pageFile->numOpen--;
}

int add_page(MXFPageFile *pageFile) {
  if (pageFile->numPages == pageFile->numPagesAllocated) {
    /* grown geometrically: a long file has many pages */
    int64_t newAllocated =
        pageFile->numPagesAllocated < PAGE_TABLE_STEP ? PAGE_TABLE_STEP : 2 * pageFile->numPagesAllocated;
    // May move the table, so Page pointers obtained earlier must not be used after this call.
    Page *newPages = (Page *)realloc(pageFile->pages, sizeof(Page) * (size_t)newAllocated);
    MXF_CHECK_RETURN(newPages != NULL);
    pageFile->pages = newPages;
    pageFile->numPagesAllocated = newAllocated;
  }
  Page *page = &pageFile->pages[pageFile->numPages];
  memset(page, 0, sizeof(*page));
  page->index = pageFile->numPages;
  pageFile->numPages++;
  return 1;
}

// Hands out the page with an open stream, at the front of the list. Asking for the index just past
// the last page adds one, except in read mode; anything further is refused, which keeps the pages
// without gaps. The pointer handed out holds until the table next grows.
int open_page(MXFPageFile *pageFile, int64_t pageIndex, Page **pagePtr) {
  int added = 0;
  if (pageIndex > pageFile->numPages) return 0;
  if (pageIndex == pageFile->numPages) {
    if (pageFile->mode == READ_MODE) return 0;
    if (!add_page(pageFile)) return 0;
    added = 1;
  }

  Page *page = &pageFile->pages[pageIndex];
  if (page->wasRemoved) {
    mxf_log_warn("Failed to open mxf page file which was removed after truncation\n");
    return 0;
  }
  if (page->openPage) {
    mru_unlink(pageFile, page->openPage);
    mru_push_front(pageFile, page->openPage);
    *pagePtr = page;
    return 1;
  }

  // Makes room before opening, so no more than 32 streams are kept at once. The list cannot be
  // empty here, as numOpen counts its entries.
  if (pageFile->numOpen >= MAX_OPEN_PAGE_FILES) close_page(pageFile, &pageFile->pages[pageFile->mruLast->pageIndex]);

  char name[MAX_NAME_SIZE];
  FILE *file = nullptr;
  OpenPage *openPage = nullptr;
  if (!form_name(pageFile->filenameTemplate, pageIndex, name)) goto fail;
  if (pageFile->mode == READ_MODE) {
    file = fopen(name, "rb");
  } else if (pageFile->mode == NEW_MODE) {
    // "w+b" empties whatever file bears that name, which suits the first use; a page closed to
    // make room must come back with "r+b" or its content would be lost.
    file = fopen(name, page->wasOpenedBefore ? "r+b" : "w+b");
  } else {
    file = fopen(name, "r+b");
    if (!file) file = fopen(name, "w+b");
  }
  if (!file) {
    char errorBuf[128];
    mxf_log_error("Failed to open paged mxf file '%s': %s\n", name, mxf_strerror(errno, errorBuf, sizeof(errorBuf)));
    goto fail;
  }
  MXF_CHECK_FAIL((openPage = (OpenPage *)calloc(1, sizeof(OpenPage))) != NULL);
  openPage->file = file;
  openPage->pageIndex = pageIndex;
  mru_push_front(pageFile, openPage);
  pageFile->numOpen++;
  page->openPage = openPage;
  page->wasOpenedBefore = 1;
  // A fresh stream stands at 0 with nothing written, so a first read at 0 needs no seek.
  page->offset = 0;
  page->lastWasWrite = 0;
  *pagePtr = page;
  return 1;

fail:
  if (file) fclose(file);
  // The new entry is withdrawn, or the table would hold a page whose file could not be opened.
  if (added) pageFile->numPages--;
  return 0;
}

/* Moves the page file to the offset when it is elsewhere, or when stdio needs it between a
   write and a read. */
int position_page(Page *page, int64_t offset, int forWrite) {
  // Sequential access in one direction passes here without a seek. An offset of -1 matches no
  // request, so after a failure the next call seeks again.
  if (page->offset == offset && page->lastWasWrite == forWrite) return 1;
  if (fseeko(page->openPage->file, (off_t)offset, SEEK_SET) != 0) {
    page->offset = -1;
    return 0;
  }
  page->offset = offset;
  page->lastWasWrite = forWrite;
  return 1;
}

int64_t content_size(const MXFPageFile *pageFile) {
  if (pageFile->numPages == 0) return 0;
  // Pages before the last count as full: three pages of 1000 with 250 bytes in the last make 2250.
  return (pageFile->numPages - 1) * pageFile->pageSize + pageFile->pages[pageFile->numPages - 1].size;
}

/* Serves at most the rest of the current page. */
uint32_t read_page(MXFPageFile *pageFile, uint8_t *data, uint32_t count) {
  int64_t pageIndex = pageFile->position / pageFile->pageSize;
  int64_t offset = pageFile->position % pageFile->pageSize;
  Page *page;
  if (!open_page(pageFile, pageIndex, &page)) return 0;
  if (offset >= page->size) return 0;

  uint32_t n = (page->size - offset < (int64_t)count ? (uint32_t)(page->size - offset) : count);
  if (!position_page(page, offset, 0)) return 0;
  uint32_t numRead = (uint32_t)fread(data, 1, n, page->openPage->file);
  if (numRead != n) {
    char errorBuf[128];
    mxf_log_error("fread failed: %s\n", mxf_strerror(errno, errorBuf, sizeof(errorBuf)));
    // After a short transfer the stream's place is taken as unknown, which forces a seek next
    // time.
    page->offset = -1;
  } else {
    page->offset += numRead;
  }
  pageFile->position += numRead;
  return numRead;
}

// Fills at most the rest of the current page and leaves the remainder to the caller's loop. With
// pages of 1000, 500 bytes at position 1800 become 200 at offset 800 of page 1, then 300 at the
// start of page 2.
uint32_t write_page(MXFPageFile *pageFile, const uint8_t *data, uint32_t count) {
  int64_t pageIndex = pageFile->position / pageFile->pageSize;
  int64_t offset = pageFile->position % pageFile->pageSize;
  Page *page;
  if (!open_page(pageFile, pageIndex, &page)) return 0;
  if (offset > page->size) return 0;

  uint32_t n = (pageFile->pageSize - offset < (int64_t)count ? (uint32_t)(pageFile->pageSize - offset) : count);
  if (!position_page(page, offset, 1)) return 0;
  uint32_t numWritten = (uint32_t)fwrite(data, 1, n, page->openPage->file);
  if (numWritten != n) {
    char errorBuf[128];
    mxf_log_error("fwrite failed: %s\n", mxf_strerror(errno, errorBuf, sizeof(errorBuf)));
    page->offset = -1;
  } else {
    page->offset += numWritten;
  }
  if (offset + numWritten > page->size) page->size = offset + numWritten;
  pageFile->position += numWritten;
  return numWritten;
}

void page_file_close(MXFFileSysData *sysData) {
  MXFPageFile *pageFile = page_file(sysData);
  for (int64_t i = 0; i < pageFile->numPages; i++) close_page(pageFile, &pageFile->pages[i]);
  MXF_FREE(pageFile->pages);
  MXF_FREE(pageFile->filenameTemplate);
  pageFile->numPages = 0;
  pageFile->numPagesAllocated = 0;
}

uint32_t page_file_read(MXFFileSysData *sysData, uint8_t *data, uint32_t count) {
  if (!data) {
    if (count != 0) mxf_log_error("fread failed: passed NULL data ptr\n");
    return 0;
  }
  uint32_t total = 0;
  while (total < count) {
    uint32_t n = read_page(page_file(sysData), &data[total], count - total);
    // A call without progress ends the loop, so the caller learns of the end or an error from a
    // total below count.
    if (n == 0) break;
    total += n;
  }
  return total;
}

uint32_t page_file_write(MXFFileSysData *sysData, const uint8_t *data, uint32_t count) {
  if (!data) {
    if (count != 0) mxf_log_error("fwrite failed: passed NULL data ptr\n");
    return 0;
  }
  uint32_t total = 0;
  while (total < count) {
    uint32_t n = write_page(page_file(sysData), &data[total], count - total);
    if (n == 0) break;
    total += n;
  }
  return total;
}

// True as soon as the position reaches the end, without a read that fails first.
int page_file_eof(MXFFileSysData *sysData) {
  MXFPageFile *pageFile = page_file(sysData);
  return pageFile->numPages == 0 || pageFile->position >= content_size(pageFile);
}

int page_file_seek(MXFFileSysData *sysData, int64_t offset, int whence) {
  MXFPageFile *pageFile = page_file(sysData);
  int64_t size = content_size(pageFile);
  int64_t base;
  switch (whence) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = pageFile->position;
      break;
    case SEEK_END:
      base = size;
      break;
    default:
      return 0;
  }
  int64_t newPosition;
  // Positions past the end are refused, as pages in between would not exist; the end itself is
  // allowed so that writes can append.
  if (__builtin_add_overflow(base, offset, &newPosition) || newPosition < 0 || newPosition > size) return 0;
  pageFile->position = newPosition;
  return 1;
}

int64_t page_file_tell(MXFFileSysData *sysData) { return page_file(sysData)->position; }

int page_file_is_seekable(MXFFileSysData *) { return 1; }

int64_t page_file_size(MXFFileSysData *sysData) { return content_size(page_file(sysData)); }

void page_file_free_sys_data(MXFFileSysData *sysData) { free(page_file(sysData)); }

const MXFFileOperations PAGE_FILE_OPERATIONS = {
    page_file_close,
    page_file_read,
    page_file_write,
    mxf_file_getchar_by_read<page_file_read>,
    mxf_file_putchar_by_write<page_file_write>,
    page_file_eof,
    page_file_seek,
    page_file_tell,
    page_file_is_seekable,
    page_file_size,
    page_file_free_sys_data,
    nullptr,
};

int stat_size(const char *name, int64_t *size) {
  struct stat st;
  if (stat(name, &st) != 0) {
    char errorBuf[128];
    mxf_log_error("Failed to stat file '%s': %s\n", name, mxf_strerror(errno, errorBuf, sizeof(errorBuf)));
    return 0;
  }
  *size = (int64_t)st.st_size;
  return 1;
}

int open_page_file(const char *filenameTemplate, int64_t pageSize, int mode, MXFPageFile **pageFile) {
  MXFFile *newFile = nullptr;
  MXFPageFile *newPageFile = nullptr;
  char name[MAX_NAME_SIZE];
  int64_t numExisting = 0;

  if (!check_template(filenameTemplate)) return 0;

  if (mode != NEW_MODE) {
    for (;;) {
      MXF_CHECK_RETURN(form_name(filenameTemplate, numExisting, name));
      FILE *file = fopen(name, "rb");
      if (!file) break;
      fclose(file);
      numExisting++;
    }
    if (numExisting == 0) return 0;

    int64_t firstSize;
    MXF_CHECK_RETURN(form_name(filenameTemplate, 0, name));
    if (!stat_size(name, &firstSize)) return 0;
    // Read mode takes the page size from page 0. In modify mode a single page is also the last and
    // may be short, so here it is compared only when others follow.
    if (mode == READ_MODE) {
      pageSize = firstSize;
    } else if (numExisting > 1 && firstSize != pageSize) {
      mxf_log_error("Size of first file '%s' (%lld does not equal page size %lld\n", name, (long long)firstSize,
                    (long long)pageSize);
      return 0;
    }
  }
  // Positions are divided by the page size, so 0 must not get through; an empty page 0 in read
  // mode fails here.
  MXF_CHECK_RETURN(pageSize > 0);

  MXF_CHECK_FAIL((newFile = (MXFFile *)calloc(1, sizeof(MXFFile))) != NULL);
  MXF_CHECK_FAIL((newPageFile = (MXFPageFile *)calloc(1, sizeof(MXFPageFile))) != NULL);
  MXF_CHECK_FAIL((newPageFile->filenameTemplate = strdup(filenameTemplate)) != NULL);
  newPageFile->mxfFile = newFile;
  newPageFile->pageSize = pageSize;
  newPageFile->mode = mode;

  for (int64_t i = 0; i < numExisting; i++) {
    MXF_CHECK_FAIL(add_page(newPageFile));
    // Each page is first taken as full; the last one gets its measured size below.
    newPageFile->pages[i].size = pageSize;
    newPageFile->pages[i].wasOpenedBefore = 1;
  }
  if (numExisting > 0) {
    int64_t lastSize;
    MXF_CHECK_FAIL(form_name(filenameTemplate, numExisting - 1, name));
    if (!stat_size(name, &lastSize)) goto fail;
    /* a last page larger than the others would break the mapping of positions to pages */
    MXF_CHECK_FAIL(lastSize <= pageSize);
    newPageFile->pages[numExisting - 1].size = lastSize;
  }

  mxf_file_init(newFile, &PAGE_FILE_OPERATIONS, reinterpret_cast<MXFFileSysData *>(newPageFile), nullptr);
  *pageFile = newPageFile;
  return 1;

fail:
  // The new page file has opened no stream up to here, so freeing the memory is enough.
  if (newPageFile) {
    free(newPageFile->pages);
    free(newPageFile->filenameTemplate);
    free(newPageFile);
  }
  free(newFile);
  return 0;
}

}  // namespace

int mxf_page_file_open_new(const char *filenameTemplate, int64_t pageSize, MXFPageFile **pageFile) {
  return open_page_file(filenameTemplate, pageSize, NEW_MODE, pageFile);
}

int mxf_page_file_open_read(const char *filenameTemplate, MXFPageFile **pageFile) {
  return open_page_file(filenameTemplate, 0, READ_MODE, pageFile);
}

int mxf_page_file_open_modify(const char *filenameTemplate, int64_t pageSize, MXFPageFile **pageFile) {
  return open_page_file(filenameTemplate, pageSize, MODIFY_MODE, pageFile);
}

MXFFile *mxf_page_file_get_file(MXFPageFile *pageFile) { return pageFile->mxfFile; }

int64_t mxf_page_file_get_page_size(MXFPageFile *pageFile) { return pageFile->pageSize; }

int mxf_page_file_is_page_filename(const char *filename) { return strstr(filename, "%d") != NULL; }

// Works on whole pages: with pages of 1000 and position 2500, pages 0 and 1 are emptied and page
// 2, which holds the position, stays.
int mxf_page_file_forward_truncate(MXFPageFile *pageFile) {
  if (pageFile->mode == READ_MODE) {
    mxf_log_error("Cannot forward truncate read-only mxf page file\n");
    return 0;
  }
  int64_t endIndex = pageFile->position / pageFile->pageSize;
  if (endIndex > pageFile->numPages) endIndex = pageFile->numPages;
  for (int64_t i = 0; i < endIndex; i++) {
    Page *page = &pageFile->pages[i];
    if (page->wasRemoved) continue;
    // Closed before the truncation, since buffered data written out later would fill the file
    // again.
    close_page(pageFile, page);
    char name[MAX_NAME_SIZE];
    MXF_CHECK_RETURN(form_name(pageFile->filenameTemplate, i, name));
    // Emptied rather than deleted, so the numbering has no gap and mxf_page_file_remove and
    // mxf_page_file_get_size still reach the later pages. A failure only warns, and the page is
    // marked as removed all the same.
    if (truncate(name, 0) != 0) {
      char errorBuf[128];
      mxf_log_warn("Failed to truncate '%s' to zero length: %s\n", name,
                   mxf_strerror(errno, errorBuf, sizeof(errorBuf)));
    }
    page->wasRemoved = 1;
  }
  return 1;
}

// Works from the template alone and needs no open page file; a refused template gives 0, the same
// as no page found.
int mxf_page_file_remove(const char *filenameTemplate) {
  char name[MAX_NAME_SIZE];
  int64_t numRemoved = 0;
  if (!check_template(filenameTemplate)) return 0;
  for (;;) {
    if (!form_name(filenameTemplate, numRemoved, name) || remove(name) != 0) break;
    numRemoved++;
  }
  return numRemoved > 0;
}

// Adds up the file sizes on disk, so pages emptied by forward truncation add 0 and the sum falls
// below the size seen through the handle.
int64_t mxf_page_file_get_size(const char *filenameTemplate) {
  char name[MAX_NAME_SIZE];
  int64_t total = 0;
  if (!check_template(filenameTemplate)) return 0;
  for (int64_t i = 0;; i++) {
    struct stat st;
    if (!form_name(filenameTemplate, i, name) || stat(name, &st) != 0) break;
    total += (int64_t)st.st_size;
  }
  return total;
}
