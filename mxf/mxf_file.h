#ifndef MXF_FILE_H_
#define MXF_FILE_H_

#include <stdint.h>
#include <stdio.h>

#include "mxf/mxf_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The private state of a file kind; each kind gives it its own layout. */
typedef struct MXFFileSysData MXFFileSysData;

/* The twelve operations of a file kind, in this order; free_sys_data and flush may be null (flush
   for a kind that holds no bytes back). Each kind keeps one static MXFFileOperations table and
   fills new handles from it with mxf_file_init. */
#define MXF_FILE_OPERATION_MEMBERS                                \
  void (*close)(MXFFileSysData *);                                \
  uint32_t (*read)(MXFFileSysData *, uint8_t *, uint32_t);        \
  uint32_t (*write)(MXFFileSysData *, const uint8_t *, uint32_t); \
  int (*getchar)(MXFFileSysData *);                               \
  int (*putchar)(MXFFileSysData *, int);                          \
  int (*eof)(MXFFileSysData *);                                   \
  int (*seek)(MXFFileSysData *, int64_t, int);                    \
  int64_t (*tell)(MXFFileSysData *);                              \
  int (*is_seekable)(MXFFileSysData *);                           \
  int64_t (*size)(MXFFileSysData *);                              \
  void (*free_sys_data)(MXFFileSysData *);                        \
  int (*flush)(MXFFileSysData *);

typedef struct MXFFileOperations {
  MXF_FILE_OPERATION_MEMBERS
} MXFFileOperations;

/* An open file: the operations over the kind's state, and the settings that the KLV coding
   below reads. */
typedef struct MXFFile {
  MXF_FILE_OPERATION_MEMBERS

  MXFFileSysData *sysData;

  uint8_t minLLen;   /* minimum BER length size of computed-size lengths; 0 means 1 */
  uint16_t runinLen; /* bytes before the header partition */
  uint8_t *zerosBuffer;
  uint32_t zerosBufferSize;
} MXFFile;

/* Disk files. Anything that is not a regular file (a pipe, a FIFO, a terminal) is returned
   wrapped in a forward-only stream file. A failed fopen returns 0 without a message. */
int mxf_disk_file_open_new(const char *filename, MXFFile **mxfFile);
int mxf_disk_file_open_read(const char *filename, MXFFile **mxfFile);
int mxf_disk_file_open_modify(const char *filename, MXFFile **mxfFile);
int mxf_stdin_wrap_read(MXFFile **mxfFile);
int mxf_stdout_wrap_write(MXFFile **mxfFile);

/* The first write, flush or close of an output in the calling thread that failed since the
   thread's last clear: 1 with the system's error number and the name the file was opened by
   (null for standard output), else 0. It outlives the file, so that a program can still name the
   file and the reason once the writer that met the failure is gone. Disk files note their
   failures; other kinds of output may note theirs (a name may be null). */
void mxf_file_note_write_failure(const char *filename, int errnum);
int mxf_file_get_write_failure(int *errnum, const char **filename);
void mxf_file_clear_write_failure(void);
/* The first failed write, flush or close of this open file alone: 1 with the system's error
   number, else 0. Disk files, and the forward-only streams over them, keep theirs; other kinds
   answer 0. A failure of the final close is in the thread's note only. */
int mxf_file_get_file_write_failure(MXFFile *mxfFile, int *errnum);

/* A forward-only file over mxfFile, which it takes over (closing the stream closes it); on
   failure mxfFile stays the caller's. Seeks forward are free; the gap is read and dropped, or
   written as zero bytes, by the next transfer. Its size is 0. */
int mxf_stream_file_wrap(MXFFile *mxfFile, int readMode, MXFFile **streamFile);

/* Starts a new handle of a kind: zeroes it, takes the kind's operations and its state, and, for
   a kind that wraps another file (wrapped not null), that file's minLLen and runinLen, so that
   lengths and partition offsets come out as they would on the wrapped file. */
void mxf_file_init(MXFFile *mxfFile, const MXFFileOperations *operations, MXFFileSysData *sysData,
                   const MXFFile *wrapped);

void mxf_file_close(MXFFile **mxfFile);
/* As mxf_file_close, but the handle itself goes to freeFunc. */
void mxf_file_close_2(MXFFile **mxfFile, void (*freeFunc)(MXFFile *mxfFile));

uint32_t mxf_file_read(MXFFile *mxfFile, uint8_t *data, uint32_t count);
uint32_t mxf_file_write(MXFFile *mxfFile, const uint8_t *data, uint32_t count);
int mxf_file_getc(MXFFile *mxfFile);
int mxf_file_putc(MXFFile *mxfFile, int c);
int mxf_file_eof(MXFFile *mxfFile);
int mxf_file_seek(MXFFile *mxfFile, int64_t offset, int whence);
int64_t mxf_file_tell(MXFFile *mxfFile);
int mxf_file_is_seekable(MXFFile *mxfFile);
int64_t mxf_file_size(MXFFile *mxfFile);
/* Hands the bytes written so far on to the file, so that a reader of the growing file sees them;
   1 on success. */
int mxf_file_flush(MXFFile *mxfFile);

void mxf_file_set_min_llen(MXFFile *mxfFile, uint8_t llen);
uint8_t mxf_get_min_llen(MXFFile *mxfFile);
void mxf_set_runin_len(MXFFile *mxfFile, uint16_t runinLen);
uint16_t mxf_get_runin_len(MXFFile *mxfFile);

/* Big-endian integers */
int mxf_read_uint8(MXFFile *mxfFile, uint8_t *value);
int mxf_read_uint16(MXFFile *mxfFile, uint16_t *value);
int mxf_read_uint32(MXFFile *mxfFile, uint32_t *value);
int mxf_read_uint64(MXFFile *mxfFile, uint64_t *value);
int mxf_read_int8(MXFFile *mxfFile, int8_t *value);
int mxf_read_int16(MXFFile *mxfFile, int16_t *value);
int mxf_read_int32(MXFFile *mxfFile, int32_t *value);
int mxf_read_int64(MXFFile *mxfFile, int64_t *value);
int mxf_write_uint8(MXFFile *mxfFile, uint8_t value);
int mxf_write_uint16(MXFFile *mxfFile, uint16_t value);
int mxf_write_uint32(MXFFile *mxfFile, uint32_t value);
int mxf_write_uint64(MXFFile *mxfFile, uint64_t value);
int mxf_write_int8(MXFFile *mxfFile, int8_t value);
int mxf_write_int16(MXFFile *mxfFile, int16_t value);
int mxf_write_int32(MXFFile *mxfFile, int32_t value);
int mxf_write_int64(MXFFile *mxfFile, int64_t value);

/* Keys and identifiers, 16 bytes each */
int mxf_read_k(MXFFile *mxfFile, mxfKey *key);
int mxf_read_key(MXFFile *mxfFile, mxfKey *value);
int mxf_read_ul(MXFFile *mxfFile, mxfUL *value);
int mxf_read_uid(MXFFile *mxfFile, mxfUID *value);
int mxf_read_uuid(MXFFile *mxfFile, mxfUUID *value);
int mxf_write_k(MXFFile *mxfFile, const mxfKey *key);
int mxf_write_ul(MXFFile *mxfFile, const mxfUL *label);
int mxf_write_uid(MXFFile *mxfFile, const mxfUID *uid);
int mxf_write_uuid(MXFFile *mxfFile, const mxfUUID *uuid);

/* BER lengths: 1 to 9 bytes. */
int mxf_read_l(MXFFile *mxfFile, uint8_t *llen, uint64_t *len);
int mxf_read_kl(MXFFile *mxfFile, mxfKey *key, uint8_t *llen, uint64_t *len);
/* The smallest size for len, raised to the file's minimum; mxfFile may be null. */
uint8_t mxf_get_llen(MXFFile *mxfFile, uint64_t len);
/* Returns the size written, 0 on failure. */
uint8_t mxf_write_l(MXFFile *mxfFile, uint64_t len);
int mxf_write_fixed_l(MXFFile *mxfFile, uint8_t llen, uint64_t len);
int mxf_write_kl(MXFFile *mxfFile, const mxfKey *key, uint64_t len);
int mxf_write_fixed_kl(MXFFile *mxfFile, const mxfKey *key, uint8_t llen, uint64_t len);

/* Local set tags and lengths, 16-bit big-endian */
int mxf_read_local_tag(MXFFile *mxfFile, uint16_t *tag);
int mxf_read_local_tl(MXFFile *mxfFile, uint16_t *tag, uint16_t *len);
int mxf_write_local_tag(MXFFile *mxfFile, uint16_t tag);
int mxf_write_local_tl(MXFFile *mxfFile, uint16_t tag, uint16_t len);

/* The 8-byte header of a batch or array: element count, then element length. */
int mxf_read_batch_header(MXFFile *mxfFile, uint32_t *len, uint32_t *eleLen);
int mxf_read_array_header(MXFFile *mxfFile, uint32_t *len, uint32_t *eleLen);
int mxf_write_batch_header(MXFFile *mxfFile, uint32_t len, uint32_t eleLen);
int mxf_write_array_header(MXFFile *mxfFile, uint32_t len, uint32_t eleLen);

int mxf_write_zeros(MXFFile *mxfFile, uint64_t len);
/* Moves len bytes forward; lengths above INT64_MAX are refused. */
int mxf_skip(MXFFile *mxfFile, uint64_t len);

/* The primer pack key, with which header metadata begins. */
int mxf_is_header_metadata(const mxfKey *key);

#ifdef __cplusplus
}

/* The single-byte operations of a file kind that moves bytes only through its read and write:
   EOF when the byte does not go through. */
template <uint32_t (*Read)(MXFFileSysData *, uint8_t *, uint32_t)>
int mxf_file_getchar_by_read(MXFFileSysData *sysData) {
  uint8_t c;
  if (Read(sysData, &c, 1) != 1) return EOF;
  return c;
}
template <uint32_t (*Write)(MXFFileSysData *, const uint8_t *, uint32_t)>
int mxf_file_putchar_by_write(MXFFileSysData *sysData, int c) {
  uint8_t b = (uint8_t)c;
  if (Write(sysData, &b, 1) != 1) return EOF;
  return b;
}
#endif

#endif
