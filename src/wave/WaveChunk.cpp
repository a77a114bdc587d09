/*
 * Serves a byte range of another stream as a chunk, cutting each read to the bytes left in the
 * range.
 */
#include "src/wave/WaveChunk.h"

#include <cstdio>

using namespace kiv;

WaveFileChunk::WaveFileChunk(mxfRIFFChunkIDType id, KIVIO *stream, bool take_ownership, int64_t offset, uint32_t size)
    : WaveChunk(id), mStream(stream), mOwnStream(take_ownership), mOffset(offset), mSize(size), mPosition(0) {}

WaveFileChunk::~WaveFileChunk() {
  if (mOwnStream) delete mStream;
}

uint32_t WaveFileChunk::Read(uint8_t *data, uint32_t size) {
  if (mPosition >= mSize) return 0;
  if (mPosition == 0 && !mStream->Seek(mOffset, SEEK_SET)) return 0;
  uint32_t count = mSize - mPosition;
  if (size < count) count = size;
  uint32_t num_read = mStream->Read(data, count);
  // Advances by what arrived, so after a short read the next call asks for the rest.
  mPosition += num_read;
  return num_read;
}
