/*
 * Codes RIFF values on top of the stream's plain Read and Write. Integers pass through one
 * little-endian encoder and one decoder, with the signed forms cast to and from the unsigned ones.
 * The integer and string readers treat a short read as an error, whereas ReadId reports it as
 * false, which lets a caller loop over chunks until the stream ends.
 */
#include "src/wave/WaveIO.h"

#include "src/common/KIVException.h"
#include "src/wave/WaveChunk.h"

using namespace kiv;

namespace {

const uint32_t ZERO_BLOCK_SIZE = 256;
const uint8_t ZERO_BLOCK[ZERO_BLOCK_SIZE] = {0};

// Starts at the last byte, the most significant: 0x34 0x12 gives 0x12 first, then 0x1234.
inline uint64_t get_le(const uint8_t *bytes, uint32_t size) {
  uint64_t value = 0;
  for (uint32_t i = size; i > 0; i--) value = (value << 8) | bytes[i - 1];
  return value;
}

}  // namespace

void WaveIO::WriteId(const char *id) { Write((const uint8_t *)id, 4); }

void WaveIO::WriteId(mxfRIFFChunkIDType id) { Write(id.id, sizeof(id.id)); }

// Goes out in blocks of at most 256 bytes: 600 zeros become writes of 256, 256 and 88.
void WaveIO::WriteZeros(uint32_t size) {
  uint32_t remaining = size;
  while (remaining > 0) {
    uint32_t count = remaining < ZERO_BLOCK_SIZE ? remaining : ZERO_BLOCK_SIZE;
    Write(ZERO_BLOCK, count);
    remaining -= count;
  }
}

// The length is passed in, so the text needs no terminator. With size 8, a text of 5 gets 3 zeros;
// with size 4, its first 4 bytes are written.
void WaveIO::WriteString(const char *value, uint32_t len, uint32_t size) {
  if (size > len) {
    Write((const uint8_t *)value, len);
    WriteZeros(size - len);
  } else {
    Write((const uint8_t *)value, size);
  }
}

// The integers go out in one write each; the bytes are the same as one PutChar per byte.
void WaveIO::WriteLE(uint64_t value, uint32_t size) {
  // Holds the widest integer, so size must not exceed 8.
  uint8_t bytes[8];
  for (uint32_t i = 0; i < size; i++) bytes[i] = (uint8_t)(value >> (8 * i));
  Write(bytes, size);
}

void WaveIO::WriteUInt8(uint8_t value) { WriteLE(value, 1); }
void WaveIO::WriteUInt16(uint16_t value) { WriteLE(value, 2); }
void WaveIO::WriteUInt32(uint32_t value) { WriteLE(value, 4); }
void WaveIO::WriteUInt64(uint64_t value) { WriteLE(value, 8); }
void WaveIO::WriteInt8(int8_t value) { WriteLE((uint8_t)value, 1); }
void WaveIO::WriteInt16(int16_t value) { WriteLE((uint16_t)value, 2); }
void WaveIO::WriteInt32(int32_t value) { WriteLE((uint32_t)value, 4); }
void WaveIO::WriteInt64(int64_t value) { WriteLE((uint64_t)value, 8); }

void WaveIO::WriteChunk(WaveChunk *chunk) {
  WriteId(chunk->Id());
  int64_t size = chunk->Size();
  WriteUInt32((uint32_t)size);
  // Taken after the header, so that the difference below counts data bytes alone.
  int64_t start = Tell();
  Write(chunk);
  // A chunk that delivers fewer bytes than its size (already read, or cut short) would leave a
  // header that lies about what follows.
  int64_t copied = Tell() - start;
  if (copied != size) {
    KIV_THROW("Failed to copy wave chunk <%s>: %lld of %lld bytes", get_wave_chunk_id_str(chunk->Id()).c_str(),
              (long long)copied, (long long)size);
  }
  // The pad byte is not part of the size in the header: a chunk of 5 bytes takes 8 + 5 + 1 = 14.
  if (size & 1) PutChar(0);
}

bool WaveIO::ReadId(mxfRIFFChunkIDType *id) { return Read(id->id, sizeof(id->id)) == sizeof(id->id); }

void WaveIO::ReadString(char *value, uint32_t size) {
  if (Read((uint8_t *)value, size) != size) KIV_THROW("Failed to read wave string with fixed size %u\n", size);
}

uint8_t WaveIO::ReadUInt8() {
  uint8_t buffer[1];
  KIV_CHECK(Read(buffer, 1) == 1);
  return buffer[0];
}

uint16_t WaveIO::ReadUInt16() {
  uint8_t buffer[2];
  KIV_CHECK(Read(buffer, 2) == 2);
  return (uint16_t)get_le(buffer, 2);
}

uint32_t WaveIO::ReadUInt32() {
  uint8_t buffer[4];
  KIV_CHECK(Read(buffer, 4) == 4);
  return (uint32_t)get_le(buffer, 4);
}

uint64_t WaveIO::ReadUInt64() {
  uint8_t buffer[8];
  KIV_CHECK(Read(buffer, 8) == 8);
  return get_le(buffer, 8);
}

// The casts bring back the sign: -2 is written as 0xFE and read as 254, which becomes -2 again.
int8_t WaveIO::ReadInt8() { return (int8_t)ReadUInt8(); }
int16_t WaveIO::ReadInt16() { return (int16_t)ReadUInt16(); }
int32_t WaveIO::ReadInt32() { return (int32_t)ReadUInt32(); }
int64_t WaveIO::ReadInt64() { return (int64_t)ReadUInt64(); }
