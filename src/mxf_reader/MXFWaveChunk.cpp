/*
 * Serves the bytes of one WAVE chunk out of an MXF generic stream. Reads, position and size all go
 * to a single GenericStreamReader, which the object builds from the descriptor or takes over, and
 * deletes at its end.
 */
#include "src/mxf_reader/MXFWaveChunk.h"

#include <vector>

#include "objects/metadata/SetClasses.h"
#include "src/common/KIVException.h"
#include "src/mxf_reader/GenericStreamReader.h"

using namespace kiv;

MXFWaveChunk::MXFWaveChunk(klvobj::File *file, const klvobj::RIFFChunkDefinitionSubDescriptor *descriptor, bool walk)
    : WaveChunk(descriptor->getRIFFChunkID()), mReader(nullptr) {
  mReader = new GenericStreamReader(file, descriptor->getRIFFChunkStreamID(), std::vector<mxfUL>());
  mReader->SetWalk(walk);
}

// The reader has to come from new, since the destructor deletes it, and the caller must not delete
// it as well.
MXFWaveChunk::MXFWaveChunk(mxfRIFFChunkIDType id, GenericStreamReader *reader) : WaveChunk(id), mReader(reader) {}

MXFWaveChunk::~MXFWaveChunk() { delete mReader; }

uint32_t MXFWaveChunk::Read(uint8_t *data, uint32_t size) { return mReader->Read(data, size); }

int64_t MXFWaveChunk::Tell() { return mReader->Tell(); }

uint32_t MXFWaveChunk::GetStreamId() const { return mReader->GetStreamId(); }

void MXFWaveChunk::AddToWalk(GenericStreamWalk *walk, KIVIO *target) const { mReader->AddToWalk(walk, target); }

// A stream of 4294967295 bytes is the largest accepted; one byte more throws.
int64_t MXFWaveChunk::Size() {
  int64_t size = mReader->Size();
  // A RIFF chunk size is a 32-bit count.
  if (size >= (int64_t)0x100000000LL)
    KIV_THROW("Chunk data size in MXF exceeds size that can be represented in a Wave file");
  return size;
}
