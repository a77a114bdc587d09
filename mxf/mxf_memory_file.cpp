/*
 * Keeps a growing byte stream in heap chunks, or wraps a caller's buffer, and serves it through
 * the operation table of an MXFFile. Opening pairs a handle with its state; reads and writes then
 * turn the current position into a chunk and offset, and walk on from chunk to chunk. A write
 * reserves all its space before it copies, so it stores everything or nothing. Internal positions
 * count from 0, and the virtual start is applied only in seek, tell and size. Closing frees the
 * chunks, while the state struct goes in a separate step.
 */
#include "mxf/mxf_memory_file.h"

#include <stdlib.h>
#include <string.h>

#include "mxf/mxf_check.h"
#include "mxf/mxf_logging.h"

namespace {

const uint32_t DEFAULT_CHUNK_SIZE = 4096;
/* A single write never extends the content by more than this */
const int64_t MAX_EXTENSION = 0xFFFFFFFF;

struct Chunk {
  unsigned char *data; /* owned unless the file is read-only */
  int64_t allocSize;
  int64_t size;
};

}  // namespace

/* Every chunk but the last is full, so a position maps to its chunk by division and the content
   size follows from the last chunk alone. */
struct MXFMemoryFile {
  MXFFile *mxfFile;
  uint32_t chunkSize; /* 0 for a read-only file, whose one chunk is the caller's buffer */
  int readOnly;
  // Position that callers see for the first content byte; not negative, as both open functions
  // check.
  int64_t virtualStartPos;
  Chunk *chunks;
  size_t numChunks;
  size_t chunksCapacity;
  // Counts from the first content byte, without the virtual start; may lie past the end after a
  // seek.
  int64_t position;
  // Set by a read that comes up short, not by one that ends exactly at the last byte; a successful
  // seek clears it.
  int eof;
};

namespace {

MXFMemoryFile *mem(MXFFileSysData *sysData) { return reinterpret_cast<MXFMemoryFile *>(sysData); }

int64_t content_size(const MXFMemoryFile *memFile) {
  if (memFile->numChunks == 0) return 0;
  // Three chunks of 4096 bytes with 712 bytes in the last give 8192 + 712 = 8904. A read-only file
  // has chunk size 0 and one chunk, so the product vanishes and the result is the buffer's size.
  return (int64_t)memFile->chunkSize * (int64_t)(memFile->numChunks - 1) + memFile->chunks[memFile->numChunks - 1].size;
}

/* The chunk and offset of a position within the content or at its end */
void locate(const MXFMemoryFile *memFile, int64_t position, size_t *index, int64_t *offset) {
  // Also keeps the division below from meeting the chunk size 0 of a read-only file.
  if (memFile->numChunks == 1) {
    *index = 0;
    *offset = position;
    return;
  }
  *index = (size_t)(position / memFile->chunkSize);
  *offset = position % memFile->chunkSize;
  // Two full chunks of 4096 and position 8192 give index 2, which does not exist; the result
  // becomes chunk 1, offset 4096.
  if (*index == memFile->numChunks) {
    (*index)--;
    *offset = memFile->chunkSize;
  }
}

/* Adds chunks for at least extraBytes beyond the last chunk's space. The chunk array grows
   geometrically; the chunks themselves never move. On failure nothing is added. */
int add_chunks(MXFMemoryFile *memFile, int64_t extraBytes) {
  // Rounds up: 4808 more bytes at 4096 a chunk take 2 chunks.
  size_t count = (size_t)((extraBytes + memFile->chunkSize - 1) / memFile->chunkSize);
  size_t oldNumChunks = memFile->numChunks;

  if (memFile->numChunks + count > memFile->chunksCapacity) {
    size_t newCapacity = memFile->chunksCapacity < 16 ? 16 : memFile->chunksCapacity;
    while (newCapacity < memFile->numChunks + count) newCapacity *= 2;
    Chunk *newChunks = (Chunk *)realloc(memFile->chunks, newCapacity * sizeof(Chunk));
    if (!newChunks) {
      mxf_log_error("Failed to reallocate memory file chunks, in %s:%d\n", __FILE__, __LINE__);
      return 0;
    }
    memFile->chunks = newChunks;
    memFile->chunksCapacity = newCapacity;
  }

  for (size_t i = 0; i < count; i++) {
    Chunk *chunk = &memFile->chunks[memFile->numChunks];
    /* zeroed: bytes that a seek beyond the end skips over read as 0 */
    MXF_CHECK_FAIL((chunk->data = (unsigned char *)calloc(1, memFile->chunkSize)) != NULL);
    chunk->allocSize = memFile->chunkSize;
    chunk->size = 0;
    memFile->numChunks++;
  }
  return 1;

fail:
  /* an unfilled chunk in the middle would break the full-chunk rule that positions rely on */
  while (memFile->numChunks > oldNumChunks) free(memFile->chunks[--memFile->numChunks].data);
  return 0;
}

/* Makes the content newSize bytes long, from oldSize; the chunks must already hold that many */
void set_content_size(MXFMemoryFile *memFile, int64_t oldSize, int64_t newSize) {
  // Starts at the chunk where the old content ended, as those before it are full. Growing from
  // 5000 to 13000 with 4096-byte chunks sets chunks 1 and 2 to 4096 and chunk 3 to 13000 - 12288 =
  // 712.
  for (size_t i = (size_t)(oldSize / memFile->chunkSize); i < memFile->numChunks; i++) {
    int64_t size = newSize - (int64_t)i * memFile->chunkSize;
    if (size > memFile->chunks[i].allocSize) size = memFile->chunks[i].allocSize;
    memFile->chunks[i].size = size;
  }
}

void mem_file_close(MXFFileSysData *sysData) {
  MXFMemoryFile *memFile = mem(sysData);
  if (!memFile->readOnly) {
    for (size_t i = 0; i < memFile->numChunks; i++) free(memFile->chunks[i].data);
  }
  MXF_FREE(memFile->chunks);
  memFile->numChunks = 0;
  memFile->chunksCapacity = 0;
}

uint32_t mem_file_read(MXFFileSysData *sysData, uint8_t *data, uint32_t count) {
  MXFMemoryFile *memFile = mem(sysData);
  if (count == 0) return 0;

  int64_t size = content_size(memFile);
  if (memFile->position >= size) {
    memFile->eof = 1;
    return 0;
  }

  size_t index;
  int64_t offset;
  locate(memFile, memFile->position, &index, &offset);
  uint32_t numRead = 0;
  while (numRead < count && index < memFile->numChunks) {
    const Chunk *chunk = &memFile->chunks[index];
    int64_t avail = chunk->size - offset;
    uint32_t n = (avail < (int64_t)(count - numRead) ? (uint32_t)avail : count - numRead);
    memcpy(&data[numRead], &chunk->data[offset], n);
    numRead += n;
    index++;
    offset = 0;
  }
  memFile->position += numRead;
  if (numRead < count) memFile->eof = 1;
  return numRead;
}

uint32_t mem_file_write(MXFFileSysData *sysData, const uint8_t *data, uint32_t count) {
  MXFMemoryFile *memFile = mem(sysData);
  if (count == 0 || memFile->readOnly) return 0;

  int64_t size = content_size(memFile);
  // Written as a subtraction so that the test itself cannot overflow.
  MXF_CHECK_RETURN(memFile->position <= INT64_MAX - count);
  int64_t end = memFile->position + count;
  if (end > size) {
    // Measured from the end of the content, so a gap left by a seek counts too.
    MXF_CHECK_RETURN(end - size <= MAX_EXTENSION);
    int64_t space = (memFile->numChunks == 0 ? 0
                                             : memFile->chunks[memFile->numChunks - 1].allocSize -
                                                   memFile->chunks[memFile->numChunks - 1].size);
    // Only what the last chunk's free space cannot take needs new chunks: with 4096-byte chunks,
    // writing 8000 bytes at the end of 5000 finds 3192 free in the second chunk and asks for 4808.
    if (space < end - size) MXF_CHECK_RETURN(add_chunks(memFile, end - size - space));
    set_content_size(memFile, size, end);
  }

  size_t index;
  int64_t offset;
  // Located after growth, since the position may fall in a chunk that was just added.
  locate(memFile, memFile->position, &index, &offset);
  uint32_t numWritten = 0;
  while (numWritten < count) {
    Chunk *chunk = &memFile->chunks[index];
    int64_t avail = chunk->allocSize - offset;
    uint32_t n = (avail < (int64_t)(count - numWritten) ? (uint32_t)avail : count - numWritten);
    memcpy(&chunk->data[offset], &data[numWritten], n);
    numWritten += n;
    index++;
    offset = 0;
  }
  memFile->position = end;
  return count;
}

int mem_file_eof(MXFFileSysData *sysData) { return mem(sysData)->eof; }

int mem_file_seek(MXFFileSysData *sysData, int64_t offset, int whence) {
  MXFMemoryFile *memFile = mem(sysData);
  int64_t base;
  switch (whence) {
    case SEEK_SET:
      // Callers give absolute positions: with a virtual start of 1000, offset 1500 becomes 500,
      // while 900 becomes -100 and is refused below.
      base = -memFile->virtualStartPos;
      break;
    case SEEK_CUR:
      base = memFile->position;
      break;
    case SEEK_END:
      base = content_size(memFile);
      break;
    default:
      return 0;
  }
  int64_t newPosition;
  // The content size is no upper limit: a position past the end is accepted, and a later write
  // fills the gap with zeros.
  if (__builtin_add_overflow(base, offset, &newPosition) || newPosition < 0) return 0;
  memFile->position = newPosition;
  memFile->eof = 0;
  return 1;
}

int64_t mem_file_tell(MXFFileSysData *sysData) { return mem(sysData)->position + mem(sysData)->virtualStartPos; }

int mem_file_is_seekable(MXFFileSysData *) { return 1; }

int64_t mem_file_size(MXFFileSysData *sysData) { return content_size(mem(sysData)) + mem(sysData)->virtualStartPos; }

void mem_file_free_sys_data(MXFFileSysData *sysData) { free(mem(sysData)); }

// Entries are positional and must keep the member order of MXFFileOperations.
const MXFFileOperations MEM_FILE_OPERATIONS = {
    mem_file_close,
    mem_file_read,
    mem_file_write,
    mxf_file_getchar_by_read<mem_file_read>,
    mxf_file_putchar_by_write<mem_file_write>,
    mem_file_eof,
    mem_file_seek,
    mem_file_tell,
    mem_file_is_seekable,
    mem_file_size,
    mem_file_free_sys_data,
    nullptr,
};

int open_mem_file(uint32_t chunkSize, int readOnly, int64_t virtualStartPos, MXFMemoryFile **memFile) {
  MXFFile *newFile = nullptr;
  MXFMemoryFile *newMemFile = nullptr;

  MXF_CHECK_FAIL((newFile = (MXFFile *)calloc(1, sizeof(MXFFile))) != NULL);
  MXF_CHECK_FAIL((newMemFile = (MXFMemoryFile *)calloc(1, sizeof(MXFMemoryFile))) != NULL);
  newMemFile->mxfFile = newFile;
  newMemFile->chunkSize = chunkSize;
  newMemFile->readOnly = readOnly;
  newMemFile->virtualStartPos = virtualStartPos;

  mxf_file_init(newFile, &MEM_FILE_OPERATIONS, reinterpret_cast<MXFFileSysData *>(newMemFile), nullptr);

  *memFile = newMemFile;
  return 1;

fail:
  // Only the handle can exist here, since the second allocation is the last step that can fail.
  free(newFile);
  return 0;
}

}  // namespace

int mxf_mem_file_open_new(uint32_t chunkSize, int64_t virtualStartPos, MXFMemoryFile **mxfMemFile) {
  MXF_CHECK_RETURN(virtualStartPos >= 0);
  return open_mem_file(chunkSize == 0 ? DEFAULT_CHUNK_SIZE : chunkSize, 0, virtualStartPos, mxfMemFile);
}

int mxf_mem_file_open_read(const unsigned char *data, int64_t size, int64_t virtualStartPos,
                           MXFMemoryFile **mxfMemFile) {
  MXFMemoryFile *newMemFile;
  MXF_CHECK_RETURN(size >= 0 && virtualStartPos >= 0);
  MXF_CHECK_RETURN(open_mem_file(0, 1, virtualStartPos, &newMemFile));

  MXF_CHECK_FAIL((newMemFile->chunks = (Chunk *)malloc(sizeof(Chunk))) != NULL);
  newMemFile->chunksCapacity = 1;
  newMemFile->numChunks = 1;
  /* never written or freed through a read-only file */
  newMemFile->chunks[0].data = const_cast<unsigned char *>(data);
  newMemFile->chunks[0].allocSize = size;
  newMemFile->chunks[0].size = size;

  *mxfMemFile = newMemFile;
  return 1;

fail:
  MXFFile *file = newMemFile->mxfFile; /* freed with the memory file */
  mxf_file_close(&file);
  return 0;
}

MXFFile *mxf_mem_file_get_file(MXFMemoryFile *mxfMemFile) { return mxfMemFile->mxfFile; }

size_t mxf_mem_file_get_num_chunks(MXFMemoryFile *mxfMemFile) { return mxfMemFile->numChunks; }

// The pointer stays valid until the file is closed, since growth may move the array of chunks but
// not their data.
unsigned char *mxf_mem_file_get_chunk_data(MXFMemoryFile *mxfMemFile, size_t index) {
  if (index >= mxfMemFile->numChunks) {
    mxf_log_error("Invalid chunk index value %zu, in %s:%d\n", index, __FILE__, __LINE__);
    return nullptr;
  }
  return mxfMemFile->chunks[index].data;
}

int64_t mxf_mem_file_get_chunk_size(MXFMemoryFile *mxfMemFile, size_t index) {
  if (index >= mxfMemFile->numChunks) {
    mxf_log_error("Invalid chunk index value %zu, in %s:%d\n", index, __FILE__, __LINE__);
    return 0;
  }
  return mxfMemFile->chunks[index].size;
}

int64_t mxf_mem_file_get_size(MXFMemoryFile *mxfMemFile) { return content_size(mxfMemFile); }

// Reads the chunks directly, so the memory file's own position does not move. On failure the bytes
// already written stay in the target.
int mxf_mem_file_flush_to_file(MXFMemoryFile *mxfMemFile, MXFFile *mxfFile) {
  for (size_t i = 0; i < mxfMemFile->numChunks; i++) {
    const Chunk *chunk = &mxfMemFile->chunks[i];
    int64_t done = 0;
    while (done < chunk->size) {
      int64_t remaining = chunk->size - done;
      // The piece length is 32-bit, while the one chunk of a read-only file can be larger: 5 GiB
      // goes out as 4294967295 and then 1073741825 bytes when each write is complete.
      uint32_t pieceLen = (remaining > 0xFFFFFFFF ? 0xFFFFFFFFu : (uint32_t)remaining);
      uint32_t numWritten = mxf_file_write(mxfFile, &chunk->data[done], pieceLen);
      MXF_CHECK_RETURN(numWritten > 0);
      done += numWritten;
    }
  }
  return 1;
}
