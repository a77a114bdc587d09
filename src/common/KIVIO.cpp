/*
 * Supplies the copy operations of the stream interface and the asserting defaults for the rest.
 * The copies run from the current positions through copy_blocks, which calls the virtual buffer
 * Read and Write, so a derived class gets them by implementing just those two.
 */
#include "src/common/KIVIO.h"

#include <cerrno>

#include "src/common/ByteArray.h"
#include "src/common/KIVException.h"
#include "src/common/Utils.h"

using namespace kiv;

namespace {

// Copies go in blocks of the buffer's allocation (8448 bytes for this request).
const uint32_t COPY_BUFFER_REQUEST = 8192;

// Reads blocks and hands each non-empty one on until a block comes back short.
template <typename ReadBlock, typename WriteBlock>
void copy_blocks(ReadBlock read_block, WriteBlock write_block) {
  // A short block means the end, so a source must fill each block until then. With blocks of 8448
  // bytes, 20000 bytes go as 8448, 8448 and 3104; a source of exactly 8448 bytes needs a second
  // read, which returns 0 and writes nothing.
  ByteArray buffer;
  buffer.Allocate(COPY_BUFFER_REQUEST);
  uint32_t block_size = buffer.GetAllocatedSize();
  uint32_t num_read;
  do {
    num_read = read_block(buffer.GetBytes(), block_size);
    if (num_read > 0) write_block(buffer.GetBytes(), num_read);
  } while (num_read == block_size);
}

}  // namespace

uint32_t KIVIO::Read(uint8_t *data, uint32_t size) {
  (void)data;
  (void)size;
  // The assertion throws, so the return below it only satisfies the compiler.
  KIV_ASSERT(false);
  return 0;
}

uint32_t KIVIO::Write(const uint8_t *data, uint32_t size) {
  (void)data;
  (void)size;
  KIV_ASSERT(false);
  return 0;
}

void KIVIO::Read(FILE *file) {
  copy_blocks([this](uint8_t *data, uint32_t size) { return Read(data, size); },
              [file](const uint8_t *data, uint32_t size) {
                if (fwrite(data, 1, size, file) != size)
                  KIV_THROW_IO("Failed to write to output file: %s", kiv_strerror(errno).c_str());
              });
}

void KIVIO::Read(KIVIO *dest) {
  copy_blocks([this](uint8_t *data, uint32_t size) { return Read(data, size); },
              [dest](const uint8_t *data, uint32_t size) {
                // A stream's Write gives just a count, so this exception has no error number,
                // unlike the FILE version.
                if (dest->Write(data, size) != size) KIV_THROW("Failed to write to output file");
              });
}

void KIVIO::Write(FILE *file) {
  copy_blocks(
      [file](uint8_t *data, uint32_t size) {
        uint32_t num_read = (uint32_t)fread(data, 1, size, file);
        // fread comes back short both at the end and on an error; without this test an error would
        // pass for the end of the input.
        if (ferror(file)) KIV_THROW_IO("Failed to read from input file: %s", kiv_strerror(errno).c_str());
        return num_read;
      },
      [this](const uint8_t *data, uint32_t size) {
        if (Write(data, size) != size) KIV_THROW("Failed to write to output file");
      });
}

void KIVIO::Write(KIVIO *src) {
  copy_blocks([src](uint8_t *data, uint32_t size) { return src->Read(data, size); },
              [this](const uint8_t *data, uint32_t size) {
                if (Write(data, size) != size) KIV_THROW("Failed to write to output file");
              });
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
