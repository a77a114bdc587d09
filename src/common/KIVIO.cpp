#include "common/KIVIO.h"

#include <cerrno>

#include "common/ByteArray.h"
#include "common/KIVException.h"
#include "common/Utils.h"

using namespace kiv;

namespace {

// Copies go in blocks of the buffer's allocation (8448 bytes for this request).
const uint32_t COPY_BUFFER_REQUEST = 8192;

}  // namespace

uint32_t KIVIO::Read(uint8_t *data, uint32_t size) {
  (void)data;
  (void)size;
  KIV_ASSERT(false);
  return 0;
}

void KIVIO::Read(FILE *file) {
  ByteArray buffer;
  buffer.Allocate(COPY_BUFFER_REQUEST);
  uint32_t block_size = buffer.GetAllocatedSize();
  uint32_t num_read;
  do {
    num_read = Read(buffer.GetBytes(), block_size);
    if (num_read > 0 && fwrite(buffer.GetBytes(), 1, num_read, file) != num_read)
      KIV_THROW_IO("Failed to write to output file: %s", kiv_strerror(errno).c_str());
  } while (num_read == block_size);
}

void KIVIO::Read(KIVIO *dest) {
  ByteArray buffer;
  buffer.Allocate(COPY_BUFFER_REQUEST);
  uint32_t block_size = buffer.GetAllocatedSize();
  uint32_t num_read;
  do {
    num_read = Read(buffer.GetBytes(), block_size);
    if (num_read > 0 && dest->Write(buffer.GetBytes(), num_read) != num_read)
      KIV_THROW("Failed to write to output file");
  } while (num_read == block_size);
}

uint32_t KIVIO::Write(const uint8_t *data, uint32_t size) {
  (void)data;
  (void)size;
  KIV_ASSERT(false);
  return 0;
}

void KIVIO::Write(FILE *file) {
  ByteArray buffer;
  buffer.Allocate(COPY_BUFFER_REQUEST);
  uint32_t block_size = buffer.GetAllocatedSize();
  uint32_t num_read;
  do {
    num_read = (uint32_t)fread(buffer.GetBytes(), 1, block_size, file);
    if (ferror(file))
      KIV_THROW_IO("Failed to read from input file: %s", kiv_strerror(errno).c_str());
    if (num_read > 0 && Write(buffer.GetBytes(), num_read) != num_read)
      KIV_THROW("Failed to write to output file");
  } while (num_read == block_size);
}

void KIVIO::Write(KIVIO *src) {
  ByteArray buffer;
  buffer.Allocate(COPY_BUFFER_REQUEST);
  uint32_t block_size = buffer.GetAllocatedSize();
  uint32_t num_read;
  do {
    num_read = src->Read(buffer.GetBytes(), block_size);
    if (num_read > 0 && Write(buffer.GetBytes(), num_read) != num_read)
      KIV_THROW("Failed to write to output file");
  } while (num_read == block_size);
}

bool KIVIO::Seek(int64_t offset, int whence) {
  (void)offset;
  (void)whence;
  KIV_ASSERT(false);
  return false;
}

int64_t KIVIO::Tell() {
  KIV_ASSERT(false);
  return -1;
}

int64_t KIVIO::Size() {
  KIV_ASSERT(false);
  return -1;
}
