#include "mxf/mxf_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mxf/mxf_check.h"
#include "mxf/mxf_item_values.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"

namespace {

struct DiskFile {
  FILE *file;
  int mode; /* 0 new, 1 read, 2 modify */
  int isSeekable;
  char *buffer;     /* the stream's buffer when it is ours; freed after the stream is closed */
  uint8_t *scratch; /* for writes whose bytes lie badly against their file offsets; see below */
  /* the stream position, kept so that tell needs no system call (ftello asks the kernel on a
     stream that was written); -1 when not known, after a failed transfer or a seek from the end */
  int64_t position;
  char *name;            /* as opened; null for a standard stream */
  int writeFailureErrno; /* the first failed write, flush or close of this file; 0 when none */
};

struct StreamFile {
  MXFFile *origFile;
  MXFFile *mxfFile; /* the stream's own handle, through which gaps are skipped or filled */
  int readMode;
  int64_t position;        /* bytes transferred on origFile */
  int64_t virtualPosition; /* the position callers see; never below position */
};

DiskFile *disk(MXFFileSysData *sysData) { return reinterpret_cast<DiskFile *>(sysData); }
StreamFile *stream(MXFFileSysData *sysData) { return reinterpret_cast<StreamFile *>(sysData); }

const uint32_t SKIP_PIECE_SIZE = 2048;
/* for reading and writing alike: larger buffers measured no faster, and each open track file
   of a clip holds one */
const size_t DISK_FILE_BUFFER_SIZE = 64 * 1024;
/* A copy whose destination lies 1 to 31 bytes past its source within a memory page runs
   several times slower on some processors, in the kernel's copy to the page cache and in memcpy
   alike. Large writes whose file offsets lie so against their bytes' addresses are copied in
   blocks to the offsets' places in a page of a scratch buffer first, with vector moves that are
   not slowed, and written from there. */
const uint32_t SCRATCH_WRITE_MIN_SIZE = 16384;
const uint32_t SCRATCH_BLOCK_SIZE = 64 * 1024;
const uintptr_t MEMORY_PAGE_SIZE = 4096;
/* the largest that a user may set without privileges, by default */
const size_t STDIN_PIPE_SIZE = 1024 * 1024;
const uint32_t ZEROS_BUFFER_MAX = 16384;
const uint32_t ZEROS_BUFFER_STEP = 2048;

}  // namespace

static int is_std_stream(FILE *file) { return file == stdin || file == stdout || file == stderr; }

/* The first failed write of an output in this thread; see mxf_file_get_write_failure. Per thread,
   so that files written in one thread never answer for those of another. */
struct WriteFailureNote {
  int errnum = 0;
  char *name = nullptr;
  ~WriteFailureNote() { free(name); }
};
static thread_local WriteFailureNote g_writeFailure;

/* Logs a failed write, flush or close (of the call named, when one is) with the error number in
   force, keeps the first such failure of an output with the file and in the thread's note, and
   leaves errno as the failed call set it. */
static void report_write_failure(DiskFile *diskFile, const char *call) {
  int errnum = errno;
  char errorBuf[128];
  if (call) mxf_log_error("%s failed: %s\n", call, mxf_strerror(errnum, errorBuf, sizeof(errorBuf)));
  if (diskFile->mode != 1) {
    if (diskFile->writeFailureErrno == 0) diskFile->writeFailureErrno = errnum;
    mxf_file_note_write_failure(diskFile->name, errnum);
  }
  errno = errnum;
}

void mxf_file_note_write_failure(const char *filename, int errnum) {
  if (g_writeFailure.errnum != 0 || errnum == 0) return;
  g_writeFailure.errnum = errnum;
  g_writeFailure.name = filename ? strdup(filename) : nullptr;
}

int mxf_file_get_write_failure(int *errnum, const char **filename) {
  if (g_writeFailure.errnum == 0) return 0;
  *errnum = g_writeFailure.errnum;
  *filename = g_writeFailure.name;
  return 1;
}

void mxf_file_clear_write_failure(void) {
  free(g_writeFailure.name);
  g_writeFailure.name = nullptr;
  g_writeFailure.errnum = 0;
}

/* Disk kind ----------------------------------------------------------------------------------- */

static void disk_file_close(MXFFileSysData *sysData) {
  DiskFile *diskFile = disk(sysData);
  if (!diskFile->file) return;
  if (is_std_stream(diskFile->file)) {
    if (diskFile->mode != 1 && fflush(diskFile->file) != 0) report_write_failure(diskFile, "fflush");
  } else if (fclose(diskFile->file) != 0) {
    /* the final flush can fail (disk full): report it rather than lose data silently */
    report_write_failure(diskFile, "fclose");
  }
  diskFile->file = nullptr;
}

static uint32_t disk_file_read(MXFFileSysData *sysData, uint8_t *data, uint32_t count) {
  DiskFile *diskFile = disk(sysData);
  if (!data) {
    if (count != 0) mxf_log_error("fread failed: passed NULL data ptr\n");
    return 0;
  }
  uint32_t numRead = (uint32_t)fread(data, 1, count, diskFile->file);
  if (diskFile->position >= 0) diskFile->position += numRead;
  if (numRead != count && ferror(diskFile->file)) {
    diskFile->position = -1;
    char errorBuf[128];
    mxf_log_error("fread failed: %s\n", mxf_strerror(errno, errorBuf, sizeof(errorBuf)));
  }
  return numRead;
}

static int is_slow_copy_distance(uintptr_t to, uintptr_t from) {
  uintptr_t distance = (to - from) & (MEMORY_PAGE_SIZE - 1);
  return distance >= 1 && distance <= 31;
}

static void copy_with_vector_moves(uint8_t *to, const uint8_t *from, uint32_t count) {
  uint32_t i = 0;
#if defined(__SSE2__)
  for (; i + 64 <= count; i += 64) {
    __m128i a = _mm_loadu_si128((const __m128i *)(from + i));
    __m128i b = _mm_loadu_si128((const __m128i *)(from + i + 16));
    __m128i c = _mm_loadu_si128((const __m128i *)(from + i + 32));
    __m128i d = _mm_loadu_si128((const __m128i *)(from + i + 48));
    _mm_storeu_si128((__m128i *)(to + i), a);
    _mm_storeu_si128((__m128i *)(to + i + 16), b);
    _mm_storeu_si128((__m128i *)(to + i + 32), c);
    _mm_storeu_si128((__m128i *)(to + i + 48), d);
  }
#endif
  memcpy(to + i, from + i, count - i);
}

/* Whether a write is one for the scratch buffer, which is made the first time it is needed (a
   write goes direct when it cannot be). */
static int goes_through_scratch(DiskFile *diskFile, const uint8_t *data, uint32_t count) {
  if (count < SCRATCH_WRITE_MIN_SIZE || diskFile->position < 0 ||
      !is_slow_copy_distance((uintptr_t)diskFile->position, (uintptr_t)data))
    return 0;
  if (!diskFile->scratch &&
      posix_memalign((void **)&diskFile->scratch, MEMORY_PAGE_SIZE, SCRATCH_BLOCK_SIZE + MEMORY_PAGE_SIZE) != 0) {
    diskFile->scratch = nullptr;
    return 0;
  }
  return 1;
}

/* Writes count bytes through the scratch buffer, a block at a time; what fwrite wrote. */
static uint32_t write_through_scratch(DiskFile *diskFile, const uint8_t *data, uint32_t count) {
  uint32_t numWrite = 0;
  int64_t position = diskFile->position;
  while (numWrite < count) {
    uint32_t block = count - numWrite < SCRATCH_BLOCK_SIZE ? count - numWrite : SCRATCH_BLOCK_SIZE;
    uint8_t *place = diskFile->scratch + (uintptr_t)(position + numWrite) % MEMORY_PAGE_SIZE;
    copy_with_vector_moves(place, data + numWrite, block);
    uint32_t done = (uint32_t)fwrite(place, 1, block, diskFile->file);
    numWrite += done;
    if (done != block) break;
  }
  return numWrite;
}

static uint32_t disk_file_write(MXFFileSysData *sysData, const uint8_t *data, uint32_t count) {
  DiskFile *diskFile = disk(sysData);
  if (!data) {
    if (count != 0) mxf_log_error("fwrite failed: passed NULL data ptr\n");
    return 0;
  }
  uint32_t numWrite;
  if (goes_through_scratch(diskFile, data, count))
    numWrite = write_through_scratch(diskFile, data, count);
  else
    numWrite = (uint32_t)fwrite(data, 1, count, diskFile->file);
  if (numWrite != count) {
    /* stdio may have taken more of the bytes than it reports */
    diskFile->position = -1;
    report_write_failure(diskFile, "fwrite");
  }
  if (diskFile->position >= 0) diskFile->position += numWrite;
  return numWrite;
}

static int disk_file_getchar(MXFFileSysData *sysData) {
  DiskFile *diskFile = disk(sysData);
  int c = fgetc(diskFile->file);
  if (c != EOF && diskFile->position >= 0) diskFile->position++;
  return c;
}

static int disk_file_putchar(MXFFileSysData *sysData, int c) {
  DiskFile *diskFile = disk(sysData);
  int result = fputc(c, diskFile->file);
  if (result == EOF) {
    diskFile->position = -1;
    report_write_failure(diskFile, nullptr);
  } else if (diskFile->position >= 0) {
    diskFile->position++;
  }
  return result;
}

static int disk_file_eof(MXFFileSysData *sysData) { return feof(disk(sysData)->file); }

static int disk_file_seek(MXFFileSysData *sysData, int64_t offset, int whence) {
  DiskFile *diskFile = disk(sysData);
  if (fseeko(diskFile->file, (off_t)offset, whence) != 0) {
    diskFile->position = -1;
    /* the seek wrote the stream's buffered bytes first, and that failed */
    if (diskFile->mode != 1 && ferror(diskFile->file)) report_write_failure(diskFile, nullptr);
    return 0;
  }
  if (whence == SEEK_SET)
    diskFile->position = offset;
  else if (whence == SEEK_CUR && diskFile->position >= 0)
    diskFile->position += offset;
  else
    diskFile->position = -1;
  return 1;
}

static int64_t disk_file_tell(MXFFileSysData *sysData) {
  DiskFile *diskFile = disk(sysData);
  if (diskFile->position < 0) diskFile->position = (int64_t)ftello(diskFile->file);
  return diskFile->position;
}

static int disk_file_is_seekable(MXFFileSysData *sysData) { return disk(sysData)->isSeekable; }

static int64_t disk_file_size(MXFFileSysData *sysData) {
  DiskFile *diskFile = disk(sysData);
  /* include what is still in the stdio buffer */
  if (diskFile->mode != 1 && fflush(diskFile->file) != 0) report_write_failure(diskFile, nullptr);
  struct stat st;
  if (fstat(fileno(diskFile->file), &st) != 0) return -1;
  return (int64_t)st.st_size;
}

static void disk_file_free_sys_data(MXFFileSysData *sysData) {
  free(disk(sysData)->name);
  free(disk(sysData)->scratch);
  free(disk(sysData)->buffer);
  free(disk(sysData));
}

static int disk_file_flush(MXFFileSysData *sysData) {
  DiskFile *diskFile = disk(sysData);
  if (diskFile->mode == 1) return 1;
  if (fflush(diskFile->file) == 0) return 1;
  diskFile->position = -1;
  report_write_failure(diskFile, "fflush");
  return 0;
}

static const MXFFileOperations DISK_FILE_OPERATIONS = {
    disk_file_close, disk_file_read, disk_file_write,       disk_file_getchar, disk_file_putchar,       disk_file_eof,
    disk_file_seek,  disk_file_tell, disk_file_is_seekable, disk_file_size,    disk_file_free_sys_data, disk_file_flush,
};

static int disk_file_open(FILE *file, const char *name, int mode, char *buffer, MXFFile **mxfFile) {
  MXFFile *newFile = nullptr;
  DiskFile *newDiskFile = nullptr;
  MXFFile *streamFile = nullptr;

  struct stat st;
  if (fstat(fileno(file), &st) != 0) {
    char errorBuf[128];
    mxf_log_error("unexpected fstat error when checking seek support: %s\n",
                  mxf_strerror(errno, errorBuf, sizeof(errorBuf)));
    goto fail;
  }

  MXF_CHECK_FAIL((newFile = (MXFFile *)calloc(1, sizeof(MXFFile))) != NULL);
  MXF_CHECK_FAIL((newDiskFile = (DiskFile *)calloc(1, sizeof(DiskFile))) != NULL);
  newDiskFile->file = file;
  newDiskFile->mode = mode;
  newDiskFile->isSeekable = S_ISREG(st.st_mode) ? 1 : 0;
  newDiskFile->buffer = buffer;
  newDiskFile->position = -1;
  buffer = nullptr;
  MXF_CHECK_FAIL(!name || (newDiskFile->name = strdup(name)) != NULL);

  mxf_file_init(newFile, &DISK_FILE_OPERATIONS, reinterpret_cast<MXFFileSysData *>(newDiskFile), nullptr);

  if (newDiskFile->isSeekable) {
    *mxfFile = newFile;
    return 1;
  }

  /* pipes, FIFOs and terminals can only be read or written forwards */
  MXF_CHECK_FAIL(mxf_stream_file_wrap(newFile, mode == 1, &streamFile));
  *mxfFile = streamFile;
  return 1;

fail:
  if (!is_std_stream(file)) fclose(file);
  if (newDiskFile) {
    free(newDiskFile->buffer);
    free(newDiskFile->name);
  }
  free(buffer);
  free(newDiskFile);
  free(newFile);
  return 0;
}

static int disk_file_open_name(const char *filename, const char *fopenMode, int mode, MXFFile **mxfFile) {
  FILE *file = fopen(filename, fopenMode);
  if (!file) return 0;
  /* essence is read and written a few KB per element: a large buffer turns that into few system
     calls. It starts on a memory page: the kernel copies between a buffer and file offsets that
     are both on a page fastest, and on some processors several times slower when the
     destination lies 1 to 31 bytes past the source within a page. */
  char *buffer = nullptr;
  if (posix_memalign((void **)&buffer, MEMORY_PAGE_SIZE, DISK_FILE_BUFFER_SIZE) != 0) buffer = nullptr;
  if (buffer && setvbuf(file, buffer, _IOFBF, DISK_FILE_BUFFER_SIZE) != 0) {
    free(buffer);
    buffer = nullptr;
  }
  return disk_file_open(file, filename, mode, buffer, mxfFile);
}

int mxf_disk_file_open_new(const char *filename, MXFFile **mxfFile) {
  return disk_file_open_name(filename, "w+b", 0, mxfFile);
}

int mxf_disk_file_open_read(const char *filename, MXFFile **mxfFile) {
  return disk_file_open_name(filename, "rb", 1, mxfFile);
}

int mxf_disk_file_open_modify(const char *filename, MXFFile **mxfFile) {
  return disk_file_open_name(filename, "r+b", 2, mxfFile);
}

int mxf_stdin_wrap_read(MXFFile **mxfFile) {
#if defined(F_SETPIPE_SZ) && defined(F_GETPIPE_SZ)
  /* A pipe larger than the default lets its writer run further ahead, so that the two processes
     switch less often. Anything but a pipe refuses, as may the user's pipe memory: either way
     standard input reads as it is. A larger pipe is left so. */
  int pipeSize = fcntl(fileno(stdin), F_GETPIPE_SZ);
  if (pipeSize > 0 && (size_t)pipeSize < STDIN_PIPE_SIZE)
    (void)fcntl(fileno(stdin), F_SETPIPE_SZ, (int)STDIN_PIPE_SIZE);
#endif
  return disk_file_open(stdin, nullptr, 1, nullptr, mxfFile);
}

int mxf_stdout_wrap_write(MXFFile **mxfFile) { return disk_file_open(stdout, nullptr, 0, nullptr, mxfFile); }

/* Forward-only stream kind ---------------------------------------------------------------------- */

/* Brings the real position up to the virtual one before a transfer: in read mode by reading and
   dropping the gap, in write mode by writing zero bytes. The stream's own skip and zero writer
   come back through its operations with no gap left. */
static int stream_file_close_gap(StreamFile *streamFile) {
  if (streamFile->virtualPosition <= streamFile->position) return 1;

  int64_t target = streamFile->virtualPosition;
  streamFile->virtualPosition = streamFile->position;
  int result;
  if (streamFile->readMode)
    result = mxf_skip(streamFile->mxfFile, (uint64_t)(target - streamFile->position));
  else
    result = mxf_write_zeros(streamFile->mxfFile, (uint64_t)(target - streamFile->position));
  if (!result) {
    streamFile->virtualPosition = target;
    return 0;
  }
  return 1;
}

static void stream_file_close(MXFFileSysData *sysData) { mxf_file_close(&stream(sysData)->origFile); }

static uint32_t stream_file_read(MXFFileSysData *sysData, uint8_t *data, uint32_t count) {
  StreamFile *streamFile = stream(sysData);
  if (!streamFile->readMode || !stream_file_close_gap(streamFile)) return 0;

  uint32_t numRead = mxf_file_read(streamFile->origFile, data, count);
  streamFile->position += numRead;
  streamFile->virtualPosition = streamFile->position;
  return numRead;
}

static uint32_t stream_file_write(MXFFileSysData *sysData, const uint8_t *data, uint32_t count) {
  StreamFile *streamFile = stream(sysData);
  if (streamFile->readMode || !stream_file_close_gap(streamFile)) return 0;

  uint32_t numWrite = mxf_file_write(streamFile->origFile, data, count);
  streamFile->position += numWrite;
  streamFile->virtualPosition = streamFile->position;
  return numWrite;
}

static int stream_file_getchar(MXFFileSysData *sysData) {
  StreamFile *streamFile = stream(sysData);
  if (!streamFile->readMode || !stream_file_close_gap(streamFile)) return EOF;

  int c = mxf_file_getc(streamFile->origFile);
  if (c == EOF) return EOF;
  streamFile->position++;
  streamFile->virtualPosition = streamFile->position;
  return c;
}

static int stream_file_putchar(MXFFileSysData *sysData, int c) {
  StreamFile *streamFile = stream(sysData);
  if (streamFile->readMode || !stream_file_close_gap(streamFile)) return EOF;

  int result = mxf_file_putc(streamFile->origFile, c);
  if (result == EOF) return EOF;
  streamFile->position++;
  streamFile->virtualPosition = streamFile->position;
  return result;
}

static int stream_file_eof(MXFFileSysData *sysData) { return mxf_file_eof(stream(sysData)->origFile); }

static int stream_file_seek(MXFFileSysData *sysData, int64_t offset, int whence) {
  StreamFile *streamFile = stream(sysData);
  int64_t newPosition;
  if (whence == SEEK_SET) {
    newPosition = offset;
  } else if (whence == SEEK_CUR) {
    if (offset > INT64_MAX - streamFile->virtualPosition) return 0;
    newPosition = streamFile->virtualPosition + offset;
  } else {
    return 0;
  }
  if (newPosition < streamFile->position) return 0;

  streamFile->virtualPosition = newPosition;
  return 1;
}

static int64_t stream_file_tell(MXFFileSysData *sysData) { return stream(sysData)->virtualPosition; }

static int stream_file_is_seekable(MXFFileSysData *sysData) {
  (void)sysData;
  return 0;
}

static int64_t stream_file_size(MXFFileSysData *sysData) {
  (void)sysData;
  return 0;
}

static void stream_file_free_sys_data(MXFFileSysData *sysData) { free(stream(sysData)); }

static int stream_file_flush(MXFFileSysData *sysData) { return mxf_file_flush(stream(sysData)->origFile); }

static const MXFFileOperations STREAM_FILE_OPERATIONS = {
    stream_file_close,       stream_file_read, stream_file_write,         stream_file_getchar,
    stream_file_putchar,     stream_file_eof,  stream_file_seek,          stream_file_tell,
    stream_file_is_seekable, stream_file_size, stream_file_free_sys_data, stream_file_flush,
};

int mxf_stream_file_wrap(MXFFile *mxfFile, int readMode, MXFFile **streamFile) {
  MXFFile *newFile = nullptr;
  StreamFile *newStreamFile = nullptr;

  MXF_CHECK_FAIL((newFile = (MXFFile *)calloc(1, sizeof(MXFFile))) != NULL);
  MXF_CHECK_FAIL((newStreamFile = (StreamFile *)calloc(1, sizeof(StreamFile))) != NULL);
  newStreamFile->origFile = mxfFile;
  newStreamFile->mxfFile = newFile;
  newStreamFile->readMode = readMode;

  mxf_file_init(newFile, &STREAM_FILE_OPERATIONS, reinterpret_cast<MXFFileSysData *>(newStreamFile), mxfFile);

  *streamFile = newFile;
  return 1;

fail:
  free(newStreamFile);
  free(newFile);
  return 0;
}

/* Handle and forwarders ------------------------------------------------------------------------ */

int mxf_file_get_file_write_failure(MXFFile *mxfFile, int *errnum) {
  if (mxfFile->close == disk_file_close) {
    const DiskFile *diskFile = disk(mxfFile->sysData);
    if (diskFile->writeFailureErrno == 0) return 0;
    *errnum = diskFile->writeFailureErrno;
    return 1;
  }
  if (mxfFile->close == stream_file_close)
    return mxf_file_get_file_write_failure(stream(mxfFile->sysData)->origFile, errnum);
  return 0;
}

void mxf_file_init(MXFFile *mxfFile, const MXFFileOperations *operations, MXFFileSysData *sysData,
                   const MXFFile *wrapped) {
  memset(mxfFile, 0, sizeof(*mxfFile));
  mxfFile->close = operations->close;
  mxfFile->read = operations->read;
  mxfFile->write = operations->write;
  mxfFile->getchar = operations->getchar;
  mxfFile->putchar = operations->putchar;
  mxfFile->eof = operations->eof;
  mxfFile->seek = operations->seek;
  mxfFile->tell = operations->tell;
  mxfFile->is_seekable = operations->is_seekable;
  mxfFile->size = operations->size;
  mxfFile->free_sys_data = operations->free_sys_data;
  mxfFile->flush = operations->flush;
  mxfFile->sysData = sysData;
  if (wrapped) {
    mxfFile->minLLen = wrapped->minLLen;
    mxfFile->runinLen = wrapped->runinLen;
  }
}

static void close_handle(MXFFile *mxfFile) {
  MXF_FREE(mxfFile->zerosBuffer);
  mxfFile->zerosBufferSize = 0;
  if (mxfFile->sysData) {
    mxfFile->close(mxfFile->sysData);
    if (mxfFile->free_sys_data) mxfFile->free_sys_data(mxfFile->sysData);
    mxfFile->sysData = nullptr;
  }
}

void mxf_file_close(MXFFile **mxfFile) {
  if (!*mxfFile) return;
  close_handle(*mxfFile);
  MXF_FREE(*mxfFile);
}

void mxf_file_close_2(MXFFile **mxfFile, void (*freeFunc)(MXFFile *mxfFile)) {
  if (!*mxfFile) return;
  close_handle(*mxfFile);
  freeFunc(*mxfFile);
  *mxfFile = nullptr;
}

uint32_t mxf_file_read(MXFFile *mxfFile, uint8_t *data, uint32_t count) {
  return mxfFile->read(mxfFile->sysData, data, count);
}

uint32_t mxf_file_write(MXFFile *mxfFile, const uint8_t *data, uint32_t count) {
  return mxfFile->write(mxfFile->sysData, data, count);
}

int mxf_file_getc(MXFFile *mxfFile) { return mxfFile->getchar(mxfFile->sysData); }

int mxf_file_putc(MXFFile *mxfFile, int c) { return mxfFile->putchar(mxfFile->sysData, c); }

int mxf_file_eof(MXFFile *mxfFile) { return mxfFile->eof(mxfFile->sysData); }

int mxf_file_seek(MXFFile *mxfFile, int64_t offset, int whence) {
  return mxfFile->seek(mxfFile->sysData, offset, whence);
}

int64_t mxf_file_tell(MXFFile *mxfFile) { return mxfFile->tell(mxfFile->sysData); }

int mxf_file_is_seekable(MXFFile *mxfFile) { return mxfFile->is_seekable(mxfFile->sysData); }

int64_t mxf_file_size(MXFFile *mxfFile) { return mxfFile->size(mxfFile->sysData); }

int mxf_file_flush(MXFFile *mxfFile) { return mxfFile->flush ? mxfFile->flush(mxfFile->sysData) : 1; }

void mxf_file_set_min_llen(MXFFile *mxfFile, uint8_t llen) { mxfFile->minLLen = llen; }

uint8_t mxf_get_min_llen(MXFFile *mxfFile) { return mxfFile->minLLen == 0 ? 1 : mxfFile->minLLen; }

void mxf_set_runin_len(MXFFile *mxfFile, uint16_t runinLen) { mxfFile->runinLen = runinLen; }

uint16_t mxf_get_runin_len(MXFFile *mxfFile) { return mxfFile->runinLen; }

/* Big-endian integers ----------------------------------------------------------------------------- */

/* A value of size bytes stands in the last bytes of a 64-bit one. */
static int read_be(MXFFile *mxfFile, uint32_t size, uint64_t *value) {
  uint8_t buffer[8] = {0};
  MXF_CHECK_RETURN(mxf_file_read(mxfFile, &buffer[8 - size], size) == size);
  mxf_get_uint64(buffer, value);
  return 1;
}

static int write_be(MXFFile *mxfFile, uint32_t size, uint64_t value) {
  uint8_t buffer[8];
  mxf_set_uint64(value, buffer);
  MXF_CHECK_RETURN(mxf_file_write(mxfFile, &buffer[8 - size], size) == size);
  return 1;
}

#define MXF_READ_BE(name, type, size)                  \
  int name(MXFFile *mxfFile, type *value) {            \
    uint64_t result;                                   \
    MXF_CHECK_RETURN(read_be(mxfFile, size, &result)); \
    *value = (type)result;                             \
    return 1;                                          \
  }
#define MXF_WRITE_BE(name, type, utype, size)                          \
  int name(MXFFile *mxfFile, type value) {                             \
    MXF_CHECK_RETURN(write_be(mxfFile, size, (uint64_t)(utype)value)); \
    return 1;                                                          \
  }

MXF_READ_BE(mxf_read_uint8, uint8_t, 1)
MXF_READ_BE(mxf_read_uint16, uint16_t, 2)
MXF_READ_BE(mxf_read_uint32, uint32_t, 4)
MXF_READ_BE(mxf_read_uint64, uint64_t, 8)
MXF_READ_BE(mxf_read_int8, int8_t, 1)
MXF_READ_BE(mxf_read_int16, int16_t, 2)
MXF_READ_BE(mxf_read_int32, int32_t, 4)
MXF_READ_BE(mxf_read_int64, int64_t, 8)
MXF_WRITE_BE(mxf_write_uint8, uint8_t, uint8_t, 1)
MXF_WRITE_BE(mxf_write_uint16, uint16_t, uint16_t, 2)
MXF_WRITE_BE(mxf_write_uint32, uint32_t, uint32_t, 4)
MXF_WRITE_BE(mxf_write_uint64, uint64_t, uint64_t, 8)
MXF_WRITE_BE(mxf_write_int8, int8_t, uint8_t, 1)
MXF_WRITE_BE(mxf_write_int16, int16_t, uint16_t, 2)
MXF_WRITE_BE(mxf_write_int32, int32_t, uint32_t, 4)
MXF_WRITE_BE(mxf_write_int64, int64_t, uint64_t, 8)

/* Keys and identifiers ------------------------------------------------------------------------- */

static int read_16_bytes(MXFFile *mxfFile, void *value) {
  MXF_CHECK_RETURN(mxf_file_read(mxfFile, (uint8_t *)value, 16) == 16);
  return 1;
}

static int write_16_bytes(MXFFile *mxfFile, const void *value) {
  MXF_CHECK_RETURN(mxf_file_write(mxfFile, (const uint8_t *)value, 16) == 16);
  return 1;
}

int mxf_read_k(MXFFile *mxfFile, mxfKey *key) { return read_16_bytes(mxfFile, key); }
int mxf_read_key(MXFFile *mxfFile, mxfKey *value) { return read_16_bytes(mxfFile, value); }
int mxf_read_ul(MXFFile *mxfFile, mxfUL *value) { return read_16_bytes(mxfFile, value); }
int mxf_read_uid(MXFFile *mxfFile, mxfUID *value) { return read_16_bytes(mxfFile, value); }
int mxf_read_uuid(MXFFile *mxfFile, mxfUUID *value) { return read_16_bytes(mxfFile, value); }
int mxf_write_k(MXFFile *mxfFile, const mxfKey *key) { return write_16_bytes(mxfFile, key); }
int mxf_write_ul(MXFFile *mxfFile, const mxfUL *label) { return write_16_bytes(mxfFile, label); }
int mxf_write_uid(MXFFile *mxfFile, const mxfUID *uid) { return write_16_bytes(mxfFile, uid); }
int mxf_write_uuid(MXFFile *mxfFile, const mxfUUID *uuid) { return write_16_bytes(mxfFile, uuid); }

/* BER lengths ---------------------------------------------------------------------------------- */

int mxf_read_l(MXFFile *mxfFile, uint8_t *llen, uint64_t *len) {
  int byte;
  MXF_CHECK_RETURN((byte = mxf_file_getc(mxfFile)) != EOF);

  if (byte < 0x80) {
    *llen = 1;
    *len = (uint64_t)byte;
    return 1;
  }

  uint32_t bytesToRead = (uint32_t)byte & 0x7f;
  MXF_CHECK_RETURN(bytesToRead <= 8);
  uint64_t value = 0;
  if (bytesToRead > 0) MXF_CHECK_RETURN(read_be(mxfFile, bytesToRead, &value));
  *llen = (uint8_t)(bytesToRead + 1);
  *len = value;
  return 1;
}

int mxf_read_kl(MXFFile *mxfFile, mxfKey *key, uint8_t *llen, uint64_t *len) {
  MXF_CHECK_RETURN(mxf_read_k(mxfFile, key));
  MXF_CHECK_RETURN(mxf_read_l(mxfFile, llen, len));
  return 1;
}

uint8_t mxf_get_llen(MXFFile *mxfFile, uint64_t len) {
  uint8_t llen;
  if (len < 0x80) {
    llen = 1;
  } else {
    llen = 2;
    while (llen < 9 && (len >> (8 * (llen - 1))) != 0) llen++;
  }
  if (mxfFile && mxfFile->minLLen > llen) llen = mxfFile->minLLen;
  return llen;
}

int mxf_write_fixed_l(MXFFile *mxfFile, uint8_t llen, uint64_t len) {
  MXF_CHECK_RETURN(llen >= 1 && llen <= 9);

  if (llen == 1) {
    if (len >= 0x80) {
      mxf_log_error("Could not write BER length %lld for llen equal 1, in %s:%d\n", (long long)len, __FILE__, __LINE__);
      return 0;
    }
    MXF_CHECK_RETURN(mxf_file_putc(mxfFile, (int)len) == (int)len);
    return 1;
  }

  if (llen < 9 && (len >> (8 * (llen - 1))) != 0) {
    mxf_log_error("Could not write BER length %llu for llen equal %u, in %s:%d\n", (unsigned long long)len,
                  (unsigned)llen, __FILE__, __LINE__);
    return 0;
  }
  MXF_CHECK_RETURN(mxf_file_putc(mxfFile, 0x80 + llen - 1) == 0x80 + llen - 1);
  MXF_CHECK_RETURN(write_be(mxfFile, llen - 1, len));
  return 1;
}

uint8_t mxf_write_l(MXFFile *mxfFile, uint64_t len) {
  uint8_t llen = mxf_get_llen(mxfFile, len);
  MXF_CHECK_RETURN(mxf_write_fixed_l(mxfFile, llen, len));
  return llen;
}

int mxf_write_kl(MXFFile *mxfFile, const mxfKey *key, uint64_t len) {
  MXF_CHECK_RETURN(mxf_write_k(mxfFile, key));
  MXF_CHECK_RETURN(mxf_write_l(mxfFile, len));
  return 1;
}

int mxf_write_fixed_kl(MXFFile *mxfFile, const mxfKey *key, uint8_t llen, uint64_t len) {
  MXF_CHECK_RETURN(mxf_write_k(mxfFile, key));
  MXF_CHECK_RETURN(mxf_write_fixed_l(mxfFile, llen, len));
  return 1;
}

/* Local sets, batches and arrays ------------------------------------------------------------------ */

int mxf_read_local_tag(MXFFile *mxfFile, uint16_t *tag) { return mxf_read_uint16(mxfFile, tag); }

int mxf_read_local_tl(MXFFile *mxfFile, uint16_t *tag, uint16_t *len) {
  uint64_t value;
  MXF_CHECK_RETURN(read_be(mxfFile, 4, &value));
  *tag = (uint16_t)(value >> 16);
  *len = (uint16_t)value;
  return 1;
}

int mxf_write_local_tag(MXFFile *mxfFile, uint16_t tag) { return mxf_write_uint16(mxfFile, tag); }

int mxf_write_local_tl(MXFFile *mxfFile, uint16_t tag, uint16_t len) {
  MXF_CHECK_RETURN(write_be(mxfFile, 4, ((uint64_t)tag << 16) | len));
  return 1;
}

int mxf_read_batch_header(MXFFile *mxfFile, uint32_t *len, uint32_t *eleLen) {
  uint64_t value;
  MXF_CHECK_RETURN(read_be(mxfFile, 8, &value));
  *len = (uint32_t)(value >> 32);
  *eleLen = (uint32_t)value;
  return 1;
}

int mxf_read_array_header(MXFFile *mxfFile, uint32_t *len, uint32_t *eleLen) {
  return mxf_read_batch_header(mxfFile, len, eleLen);
}

int mxf_write_batch_header(MXFFile *mxfFile, uint32_t len, uint32_t eleLen) {
  MXF_CHECK_RETURN(write_be(mxfFile, 8, ((uint64_t)len << 32) | eleLen));
  return 1;
}

int mxf_write_array_header(MXFFile *mxfFile, uint32_t len, uint32_t eleLen) {
  return mxf_write_batch_header(mxfFile, len, eleLen);
}

/* Zero runs and skipping ----------------------------------------------------------------------- */

int mxf_write_zeros(MXFFile *mxfFile, uint64_t len) {
  if (len == 0) return 1;

  if (mxfFile->zerosBufferSize < ZEROS_BUFFER_MAX && mxfFile->zerosBufferSize < len) {
    uint32_t newSize =
        len >= ZEROS_BUFFER_MAX ? ZEROS_BUFFER_MAX : (uint32_t)(len / ZEROS_BUFFER_STEP + 1) * ZEROS_BUFFER_STEP;
    uint8_t *newBuffer;
    MXF_CHECK_RETURN((newBuffer = (uint8_t *)realloc(mxfFile->zerosBuffer, newSize)) != NULL);
    memset(newBuffer + mxfFile->zerosBufferSize, 0, newSize - mxfFile->zerosBufferSize);
    mxfFile->zerosBuffer = newBuffer;
    mxfFile->zerosBufferSize = newSize;
  }

  uint64_t remaining = len;
  while (remaining > 0) {
    uint32_t count = remaining < mxfFile->zerosBufferSize ? (uint32_t)remaining : mxfFile->zerosBufferSize;
    MXF_CHECK_RETURN(mxf_file_write(mxfFile, mxfFile->zerosBuffer, count) == count);
    remaining -= count;
  }
  return 1;
}

int mxf_skip(MXFFile *mxfFile, uint64_t len) {
  /* a length from a file can exceed the signed offset range and would become a backward seek */
  MXF_CHECK_RETURN(len <= (uint64_t)INT64_MAX);

  if (mxf_file_is_seekable(mxfFile)) return mxf_file_seek(mxfFile, (int64_t)len, SEEK_CUR);

  uint8_t buffer[SKIP_PIECE_SIZE];
  uint64_t remaining = len;
  while (remaining > 0) {
    uint32_t count = remaining < SKIP_PIECE_SIZE ? (uint32_t)remaining : SKIP_PIECE_SIZE;
    if (mxf_file_read(mxfFile, buffer, count) != count) return 0;
    remaining -= count;
  }
  return 1;
}

int mxf_is_header_metadata(const mxfKey *key) { return mxf_equals_key(key, &g_PrimerPack_key); }
