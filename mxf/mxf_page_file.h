#ifndef MXF_PAGE_FILE_H_
#define MXF_PAGE_FILE_H_

#include "mxf/mxf_file.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One logical file kept as numbered page files of equal size: page n holds the bytes from
   n x page size and is named by the template with n in place of its one "%d" ("%%" stands for
   a '%'; no other conversion is accepted). At most 32 page files are open at once. */
typedef struct MXFPageFile MXFPageFile;

/* New: no pages yet. Read: the page size is that of page 0. Modify: page 0 must have the given
   size when there is more than one page. Read and modify count the page files from 0 up to the
   first that cannot be opened, and fail without a message when there is no page 0. */
int mxf_page_file_open_new(const char *filenameTemplate, int64_t pageSize, MXFPageFile **pageFile);
int mxf_page_file_open_read(const char *filenameTemplate, MXFPageFile **pageFile);
int mxf_page_file_open_modify(const char *filenameTemplate, int64_t pageSize, MXFPageFile **pageFile);

/* The handle to read and write through; mxf_file_close on it closes the page files and frees
   the page file. */
MXFFile *mxf_page_file_get_file(MXFPageFile *pageFile);
int64_t mxf_page_file_get_page_size(MXFPageFile *pageFile);

/* 1 when the name contains "%d". */
int mxf_page_file_is_page_filename(const char *filename);

/* Empties the page files wholly before the current position (not in read mode); those pages
   can no longer be read or written, and positions keep their meaning. */
int mxf_page_file_forward_truncate(MXFPageFile *pageFile);

/* Removes the page files from 0 up to the first that cannot be removed; 1 when one was. */
int mxf_page_file_remove(const char *filenameTemplate);

/* The sum of the sizes of the page files from 0 up to the first that cannot be examined. */
int64_t mxf_page_file_get_size(const char *filenameTemplate);

#ifdef __cplusplus
}
#endif

#endif
