// Writes a one-second OP-1A clip of 48 kHz 16-bit mono PCM, built against the installed library
// through pkg-config (pkg-config --cflags --libs kiv).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "objects/File.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/mxf_op1a/OP1AFile.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <clip.mxf>\n", argv[0]);
    return 1;
  }
  const mxfRational frame_rate = {25, 1};
  const uint32_t samples_per_frame = 48000 / 25;
  // Every sample has its own bytes, so that a lost or shifted block shows in a checksum.
  std::vector<uint8_t> second(48000 * 2);
  for (size_t i = 0; i < second.size(); i++) second[i] = (uint8_t)((i * 7 + i / 256) & 0xff);

  try {
    // The clip takes the file, also when opening fails; the caller owns the clip, and the clip
    // owns each track it creates.
    std::unique_ptr<kiv::ClipWriter> clip(
        kiv::ClipWriter::OpenNewOP1AClip(kiv::OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(argv[1]), frame_rate));
    kiv::ClipWriterTrack *track = clip->CreateTrack(kiv::WAVE_PCM);
    track->SetSamplingRate({48000, 1});
    track->SetQuantizationBits(16);
    track->SetChannelCount(1);
    clip->PrepareWrite();
    // The samples are copied or written before WriteSamples returns; the buffer stays the caller's.
    for (uint32_t frame = 0; frame < 25; frame++) {
      clip->WriteSamples(0, &second[frame * samples_per_frame * 2], samples_per_frame * 2, samples_per_frame);
    }
    clip->CompleteWrite();
    printf("duration: %lld edit units\n", (long long)clip->GetDuration());
  } catch (...) {
    // the library has logged the reason; a part-written file must not look like a clip
    std::remove(argv[1]);
    fprintf(stderr, "%s: could not be written\n", argv[1]);
    return 1;
  }
  return 0;
}
