// The WAVE reader over arbitrary bytes: open, the additional chunks and the BEXT and CHNA
// values, every sample read to the end, then a read window and a seek picked by the last byte;
// last, every sample again as the file interleaves them, each byte of each read touched.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "src/common/KIVException.h"
#include "src/frame/Frame.h"
#include "src/frame/FrameBuffer.h"
#include "fuzz/fuzz_support.h"
#include "src/wave/WaveBEXT.h"
#include "src/wave/WaveCHNA.h"
#include "src/wave/WaveReader.h"
#include "src/wave/WaveTrackReader.h"
#include "test/support/wave/wave_test_support.h"

namespace {

// Frames are dropped as they come, so that a long file does not pile up in memory.
void DropFrames(kiv::WaveReader *reader) {
  for (uint32_t i = 0; i < reader->GetNumTracks(); i++) {
    kiv::FrameBuffer *buffer = reader->GetTrack(i)->GetFrameBuffer();
    while (kiv::Frame *frame = buffer->GetLastFrame(true)) delete frame;
  }
}

void ReadChunks(kiv::WaveReader *reader) {
  uint8_t buffer[256];
  for (uint32_t i = 0; i < reader->GetNumAdditionalChunks(); i++) {
    kiv::WaveChunk *chunk = reader->GetAdditionalChunk(i);
    while (chunk->Read(buffer, sizeof(buffer)) == sizeof(buffer)) {
    }
  }
  if (kiv::WaveBEXT *bext = reader->GetBEXT()) {
    bext->GetDescription();
    bext->GetOriginator();
    bext->GetOriginatorReference();
    bext->GetCodingHistory();
    bext->GetSize();
  }
  if (kiv::WaveCHNA *chna = reader->GetCHNA()) {
    for (uint16_t t = 0; t <= chna->GetNumTracks() && t < 64; t++) chna->GetAudioIDs(t);
    chna->GetSize();
  }
}

// Sums the bytes so that a read past the samples the reader hands out is seen.
uint32_t ReadInterleaved(kiv::WaveReader *reader) {
  reader->SetReadLimits();
  reader->Seek(0);
  reader->SetInterleavedRead(true);
  uint32_t sum = 0;
  while (reader->Read(1920) > 0) {
    const uint8_t *samples = reader->GetInterleavedSamples();
    size_t size = (size_t)reader->GetInterleavedSampleCount() * reader->GetBlockAlign();
    for (size_t i = 0; i < size; i++) sum += samples[i];
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  kiv_fuzz::QuietLogging();
  try {
    std::unique_ptr<kiv::WaveReader> reader(
        kiv::WaveReader::Open(new kiv_test::MemoryWaveIO(kiv_test::Bytes(data, data + size)), true));
    if (!reader) return 0;
    ReadChunks(reader.get());
    // Every read gives at least one sample or ends the loop; the input bounds the sample count.
    while (reader->Read(1920) > 0) DropFrames(reader.get());
    DropFrames(reader.get());
    uint8_t pick = size > 0 ? data[size - 1] : 0;
    int64_t start = reader->GetDuration() / 16 * (pick & 0x0f);
    reader->SetReadLimits(start, (int64_t)(pick >> 4) * 100, (pick & 1) != 0);
    reader->Read(500);
    DropFrames(reader.get());
    reader->Seek(reader->GetDuration() / 2);
    if (reader->GetNumTracks() > 0) {
      kiv::WaveTrackReader *track = reader->GetTrack(reader->GetNumTracks() - 1);
      track->Read(7);
      track->GetPosition();
      track->GetDuration();
    }
    DropFrames(reader.get());
    volatile uint32_t sum = ReadInterleaved(reader.get());
    (void)sum;
  } catch (const kiv::KIVException &) {
  }
  return 0;
}
