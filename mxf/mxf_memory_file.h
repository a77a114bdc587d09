#ifndef MXF_MEMORY_FILE_H_
#define MXF_MEMORY_FILE_H_

#include "mxf/mxf_file.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A file kept in memory as a list of fixed-size chunks; content never moves once written.
 * Positions seen through the file handle are offset by a virtual start position, so that a
 * memory file can stand for a part of a larger file. */
typedef struct MXFMemoryFile MXFMemoryFile;

/* A chunk size of 0 selects 4096 bytes */
int mxf_mem_file_open_new(uint32_t chunkSize, int64_t virtualStartPos, MXFMemoryFile **mxfMemFile);

/* Presents the caller's bytes as a read-only file; they are neither copied nor freed and must
 * outlive the memory file */
int mxf_mem_file_open_read(const unsigned char *data, int64_t size, int64_t virtualStartPos,
                           MXFMemoryFile **mxfMemFile);

/* The handle to read and write through; mxf_file_close on it frees the memory file */
MXFFile *mxf_mem_file_get_file(MXFMemoryFile *mxfMemFile);

size_t mxf_mem_file_get_num_chunks(MXFMemoryFile *mxfMemFile);
unsigned char *mxf_mem_file_get_chunk_data(MXFMemoryFile *mxfMemFile, size_t index);
int64_t mxf_mem_file_get_chunk_size(MXFMemoryFile *mxfMemFile, size_t index);

/* The content size, without the virtual start position */
int64_t mxf_mem_file_get_size(MXFMemoryFile *mxfMemFile);

/* Writes the whole content at the current position of another file */
int mxf_mem_file_flush_to_file(MXFMemoryFile *mxfMemFile, MXFFile *mxfFile);

#ifdef __cplusplus
}
#endif

#endif
