#ifndef KIV_WAVE_CHUNK_H_
#define KIV_WAVE_CHUNK_H_

#include <cstdint>

#include "src/common/KIVIO.h"
#include "mxf/mxf_types.h"

namespace kiv {

// One RIFF chunk as a read-only stream of its data bytes (header and pad byte excluded).
class WaveChunk : public KIVIO {
 public:
  explicit WaveChunk(mxfRIFFChunkIDType id) : mId(id) {}
  ~WaveChunk() override {}

  mxfRIFFChunkIDType Id() const { return mId; }

  using KIVIO::Read;
  uint32_t Read(uint8_t *data, uint32_t size) override = 0;
  int64_t Tell() override = 0;
  int64_t Size() override = 0;

 private:
  mxfRIFFChunkIDType mId;
};

// A chunk whose bytes are read on demand from a range of another stream. The stream is
// positioned once, at the first read, so the chunk is read in one pass from start to end.
class WaveFileChunk : public WaveChunk {
 public:
  WaveFileChunk(mxfRIFFChunkIDType id, KIVIO *stream, bool take_ownership, int64_t offset, uint32_t size);
  ~WaveFileChunk() override;

  using WaveChunk::Read;
  uint32_t Read(uint8_t *data, uint32_t size) override;
  int64_t Tell() override { return mPosition; }
  int64_t Size() override { return mSize; }

 private:
  WaveFileChunk(const WaveFileChunk &) = delete;
  WaveFileChunk &operator=(const WaveFileChunk &) = delete;

  KIVIO *mStream;
  bool mOwnStream;
  int64_t mOffset;
  uint32_t mSize;
  uint32_t mPosition;
};

}  // namespace kiv

#endif
