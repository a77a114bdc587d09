/*
 * Wraps an MXFFile in another one that computes a checksum of the bytes passing through it. Bytes
 * must enter the checksum in file order and once only, so the state tracks both the file position
 * and how far the checksum has got. Going back over covered bytes adds nothing; a forward seek
 * leaves a gap, which is read back at once under force_update or otherwise by
 * mxf_checksum_file_final. The digest is that of the whole file only after that function has
 * returned true.
 */
#include "src/common/MXFChecksumFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "src/common/KIVException.h"

namespace kiv {

// Allocated with malloc, zero-filled and reached by casting sysData, so members must not need a
// constructor or destructor. That is why checksum is a plain pointer, deleted by hand.
struct MXFChecksumFile {
  MXFFile *mxf_file;  // the layer's own file
  MXFFile *target;    // the wrapped file, owned
  Checksum *checksum;
  int64_t position;           // the wrapped file's position as seen through the layer
  int64_t checksum_position;  // the checksum covers bytes 0 to checksum_position - 1
  // When set, reads and seeks close a gap before they go on.
  bool force_update;
  // Once set, no further bytes are added to the checksum.
  bool finalised;
};

namespace {

const uint32_t UPDATE_BLOCK_SIZE = 8192;

MXFChecksumFile *get_state(MXFFileSysData *sys_data) { return reinterpret_cast<MXFChecksumFile *>(sys_data); }

uint32_t checksum_file_read(MXFFileSysData *sys_data, uint8_t *data, uint32_t count);
int checksum_file_seek(MXFFileSysData *sys_data, int64_t offset, int whence);

// Reads the bytes between the checksum position and target_position through the layer, which
// feeds them to the checksum, and leaves the file at target_position.
bool update_checksum_to(MXFChecksumFile *checksum_file, int64_t target_position) {
  // Without a gap the file is not moved, so a caller that wants it at target_position has to seek
  // itself.
  if (checksum_file->finalised || checksum_file->checksum_position >= target_position) return true;

  MXFFileSysData *sys_data = checksum_file->mxf_file->sysData;
  bool force_update = checksum_file->force_update;
  // The seek and reads below would otherwise call this function again. The flag is restored
  // afterwards, on failure too.
  checksum_file->force_update = false;
  bool result = checksum_file_seek(sys_data, checksum_file->checksum_position, SEEK_SET) != 0;
  uint8_t buffer[UPDATE_BLOCK_SIZE];
  while (result && checksum_file->checksum_position < target_position) {
    // From 10000 to 30000 the reads are 8192, 8192 and 3616 bytes; stopping exactly at the target
    // leaves the position right for the caller. A short read is a failure.
    int64_t remaining = target_position - checksum_file->checksum_position;
    uint32_t count = remaining < UPDATE_BLOCK_SIZE ? (uint32_t)remaining : UPDATE_BLOCK_SIZE;
    result = checksum_file_read(sys_data, buffer, count) == count;
  }
  checksum_file->force_update = force_update;
  return result;
}

// The layer owns the wrapped file, so closing one closes the other; the state is released
// separately in checksum_file_free_sys_data.
void checksum_file_close(MXFFileSysData *sys_data) { mxf_file_close(&get_state(sys_data)->target); }

uint32_t checksum_file_read(MXFFileSysData *sys_data, uint8_t *data, uint32_t count) {
  MXFChecksumFile *checksum_file = get_state(sys_data);
  if (checksum_file->force_update && !update_checksum_to(checksum_file, checksum_file->position)) return 0;

  uint32_t num_read = mxf_file_read(checksum_file->target, data, count);
  // Only the part beyond the checksum position is new. With position 60, checksum position 100 and
  // 100 bytes read, skip is 40, the last 60 bytes are added and the checksum position becomes 160.
  // A read that starts beyond the checksum position adds nothing, as the bytes before it are
  // missing.
  if (!checksum_file->finalised && checksum_file->position <= checksum_file->checksum_position &&
      checksum_file->checksum_position < checksum_file->position + num_read) {
    uint32_t skip = (uint32_t)(checksum_file->checksum_position - checksum_file->position);
    checksum_file->checksum->Update(data + skip, num_read - skip);
    checksum_file->checksum_position = checksum_file->position + num_read;
  }
  checksum_file->position += num_read;
  return num_read;
}

uint32_t checksum_file_write(MXFFileSysData *sys_data, const uint8_t *data, uint32_t count) {
  MXFChecksumFile *checksum_file = get_state(sys_data);
  // Writing further back would change bytes already in the checksum, and writing further on would
  // leave a gap, so a write has to start exactly where the checksum ends.
  if (checksum_file->position != checksum_file->checksum_position)
    KIV_THROW("File modification not supported when using the MXF checksum file");

  uint32_t num_written = mxf_file_write(checksum_file->target, data, count);
  // Advances by what was really written, so after a short write the checksum still matches the
  // file.
  checksum_file->position += num_written;
  if (!checksum_file->finalised) {
    checksum_file->checksum->Update(data, num_written);
    checksum_file->checksum_position += num_written;
  }
  return num_written;
}

int checksum_file_getc(MXFFileSysData *sys_data) {
  MXFChecksumFile *checksum_file = get_state(sys_data);
  if (checksum_file->force_update && !update_checksum_to(checksum_file, checksum_file->position)) return EOF;

  int c = mxf_file_getc(checksum_file->target);
  if (c == EOF) return EOF;
  // A single byte is either covered already, next in line or beyond a gap; it counts only when
  // next in line.
  if (!checksum_file->finalised && checksum_file->position == checksum_file->checksum_position) {
    uint8_t byte = (uint8_t)c;
    checksum_file->checksum->Update(&byte, 1);
    checksum_file->checksum_position++;
  }
  checksum_file->position++;
  return c;
}

int checksum_file_putc(MXFFileSysData *sys_data, int c) {
  MXFChecksumFile *checksum_file = get_state(sys_data);
  if (checksum_file->position != checksum_file->checksum_position)
    KIV_THROW("File modification not supported when using the MXF Checksum file");

  int result = mxf_file_putc(checksum_file->target, c);
  if (result == EOF) return EOF;
  checksum_file->position++;
  if (!checksum_file->finalised) {
    uint8_t byte = (uint8_t)c;
    checksum_file->checksum->Update(&byte, 1);
    checksum_file->checksum_position++;
  }
  return result;
}

int checksum_file_eof(MXFFileSysData *sys_data) { return mxf_file_eof(get_state(sys_data)->target); }

int checksum_file_seek(MXFFileSysData *sys_data, int64_t offset, int whence) {
  MXFChecksumFile *checksum_file = get_state(sys_data);
  // SEEK_END is left out because its target is unknown until the wrapped file has moved; its gap
  // is closed after the seek below.
  if (checksum_file->force_update && !checksum_file->finalised && (whence == SEEK_SET || whence == SEEK_CUR)) {
    int64_t target_position = (whence == SEEK_SET ? offset : checksum_file->position + offset);
    // Forward past the checksum: reading the bytes in between moves the file there.
    if (target_position > checksum_file->checksum_position)
      return update_checksum_to(checksum_file, target_position) ? 1 : 0;
  }

  if (!mxf_file_seek(checksum_file->target, offset, whence)) return 0;
  if (whence == SEEK_SET)
    checksum_file->position = offset;
  else if (whence == SEEK_CUR)
    checksum_file->position += offset;
  else
    checksum_file->position = mxf_file_tell(checksum_file->target);

  if (checksum_file->force_update && !update_checksum_to(checksum_file, checksum_file->position)) return 0;
  return 1;
}

int64_t checksum_file_tell(MXFFileSysData *sys_data) {
  MXFChecksumFile *checksum_file = get_state(sys_data);
  int64_t position = mxf_file_tell(checksum_file->target);
  // A mismatch means the wrapped file was moved without going through the layer, or could not tell
  // its position; both give -1.
  return position == checksum_file->position ? position : -1;
}

int checksum_file_is_seekable(MXFFileSysData *sys_data) { return mxf_file_is_seekable(get_state(sys_data)->target); }

int64_t checksum_file_size(MXFFileSysData *sys_data) { return mxf_file_size(get_state(sys_data)->target); }

void checksum_file_free_sys_data(MXFFileSysData *sys_data) {
  MXFChecksumFile *checksum_file = get_state(sys_data);
  // The checksum came from new and the state from malloc, so each needs its own kind of release.
  delete checksum_file->checksum;
  free(checksum_file);
}

int checksum_file_flush(MXFFileSysData *sys_data) { return mxf_file_flush(get_state(sys_data)->target); }

// The entries are matched by position, so their order must follow the members of
// MXFFileOperations.
const MXFFileOperations CHECKSUM_FILE_OPERATIONS = {
    checksum_file_close,       checksum_file_read, checksum_file_write,         checksum_file_getc,
    checksum_file_putc,        checksum_file_eof,  checksum_file_seek,          checksum_file_tell,
    checksum_file_is_seekable, checksum_file_size, checksum_file_free_sys_data, checksum_file_flush,
};

}  // namespace

// On success the layer takes over file. If a step throws before the guards are released, they free
// the layer's memory and file stays with the caller.
MXFChecksumFile *mxf_checksum_file_open(MXFFile *file, ChecksumType type) {
  MXFFile *checksum_file = 0;
  KIV_CHECK((checksum_file = (MXFFile *)malloc(sizeof(MXFFile))) != 0);
  std::unique_ptr<MXFFile, void (*)(void *)> file_guard(checksum_file, free);
  memset(checksum_file, 0, sizeof(*checksum_file));
  KIV_CHECK((checksum_file->sysData = (MXFFileSysData *)malloc(sizeof(MXFChecksumFile))) != 0);
  std::unique_ptr<MXFFileSysData, void (*)(void *)> state_guard(checksum_file->sysData, free);

  MXFChecksumFile *state = get_state(checksum_file->sysData);
  memset(state, 0, sizeof(*state));
  state->checksum = new Checksum(type);
  state->mxf_file = checksum_file;
  state->target = file;
  // A stream that cannot tell its position has not been read yet.
  int64_t position = mxf_file_tell(file);
  state->position = position < 0 ? 0 : position;
  // Starts at 0 even if the file is further on: a file passed in at position 500 has a gap of 500
  // bytes, which a seekable file can fill later.
  state->checksum_position = 0;
  state->force_update = false;
  state->finalised = false;

  mxf_file_init(checksum_file, &CHECKSUM_FILE_OPERATIONS, checksum_file->sysData, file);
  state_guard.release();
  file_guard.release();
  return state;
}

MXFFile *mxf_checksum_file_get_file(MXFChecksumFile *checksum_file) { return checksum_file->mxf_file; }

// Reads nothing itself; the next read or seek closes any gap.
void mxf_checksum_file_force_update(MXFChecksumFile *checksum_file) { checksum_file->force_update = true; }

bool mxf_checksum_file_final(MXFChecksumFile *checksum_file) {
  if (checksum_file->finalised) return true;

  MXFFileSysData *sys_data = checksum_file->mxf_file->sysData;
  if (mxf_file_is_seekable(checksum_file->target)) {
    // The size query and the reading up to the end may move the file, so the caller's position is
    // restored.
    int64_t position = checksum_file->position;
    int64_t size = mxf_file_size(checksum_file->target);
    if (size < 0 || !update_checksum_to(checksum_file, size) || !checksum_file_seek(sys_data, position, SEEK_SET))
      return false;
  } else {
    bool force_update = checksum_file->force_update;
    // Closing a gap takes a seek, which this file cannot do.
    checksum_file->force_update = false;
    uint8_t buffer[UPDATE_BLOCK_SIZE];
    // Reads to the end; the bytes reach the checksum inside checksum_file_read. A short block ends
    // the loop, so 16384 remaining bytes take two full reads and one that returns 0.
    while (checksum_file_read(sys_data, buffer, UPDATE_BLOCK_SIZE) == UPDATE_BLOCK_SIZE) {
    }
    checksum_file->force_update = force_update;
    // Bytes skipped earlier cannot be read again: such a digest would not be the file's.
    if (checksum_file->checksum_position != checksum_file->position) return false;
  }

  // Reached only when the checksum covers the whole file; after a false return it is still open.
  checksum_file->checksum->Final();
  checksum_file->finalised = true;
  return true;
}

size_t mxf_checksum_file_digest_size(const MXFChecksumFile *checksum_file) {
  return checksum_file->checksum->GetDigestSize();
}

void mxf_checksum_file_digest(const MXFChecksumFile *checksum_file, uint8_t *digest, size_t size) {
  checksum_file->checksum->GetDigest(digest, size);
}

std::string mxf_checksum_file_digest_str(const MXFChecksumFile *checksum_file) {
  return checksum_file->checksum->GetDigestString();
}

}  // namespace kiv
