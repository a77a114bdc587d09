#ifndef KIV_MXF_WAVE_CHUNK_H_
#define KIV_MXF_WAVE_CHUNK_H_

#include <cstdint>

#include "src/wave/WaveChunk.h"

namespace klvobj {
class File;
class RIFFChunkDefinitionSubDescriptor;
}  // namespace klvobj

namespace kiv {

class GenericStreamReader;
class GenericStreamWalk;
class KIVIO;

// A WAVE chunk held in the generic stream that a RIFF chunk definition sub-descriptor names.
class MXFWaveChunk : public WaveChunk {
 public:
  // walk: the file's partition packs were not read, and the stream's partitions are found by a
  // walk of its KLVs.
  MXFWaveChunk(klvobj::File *file, const klvobj::RIFFChunkDefinitionSubDescriptor *descriptor, bool walk);
  // Takes ownership of the stream reader.
  MXFWaveChunk(mxfRIFFChunkIDType id, GenericStreamReader *reader);
  ~MXFWaveChunk() override;

  using WaveChunk::Read;
  uint32_t Read(uint8_t *data, uint32_t size) override;
  int64_t Tell() override;
  // Throws KIVException for a stream too large for a WAVE chunk.
  int64_t Size() override;

  // The stream id of the generic stream partitions that carry the chunk.
  uint32_t GetStreamId() const;
  // The chunk's bytes go to the target as the walk passes them.
  void AddToWalk(GenericStreamWalk *walk, KIVIO *target) const;

 private:
  MXFWaveChunk(const MXFWaveChunk &) = delete;
  MXFWaveChunk &operator=(const MXFWaveChunk &) = delete;

  GenericStreamReader *mReader;
};

}  // namespace kiv

#endif
