// Cost of writing a whole D-10 file through the clip writer facade as the wrapping program does:
// D-10 50 frames (250000 bytes) at 25 Hz with eight mono 24-bit sound tracks on the eight AES-3
// channels. The file goes to $KIV_BENCH_OUTPUT (default d10_file_bench.mxf in $TMPDIR or /tmp,
// removed afterwards, also when the write fails; completion seeks back, so it must be a seekable
// file); $KIV_BENCH_SECONDS sets its length (default 10, about 78 MB). Counter: MB/s of the file
// bytes written (every content package has the same size).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_file_output.h"
#include "objects/File.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/clip_writer/ClipWriterTrack.h"

using namespace kiv;

namespace {

const mxfRational FRAME_RATE = {25, 1};
const uint32_t FRAME_SIZE = 250000;
const uint32_t CONTENT_PACKAGE_SIZE = 312832;
const uint32_t SOUND_TRACKS = 8;
const uint32_t SOUND_SAMPLES = 1920;
const uint32_t SOUND_SIZE = SOUND_SAMPLES * 3;

void BM_D10File(benchmark::State &state) {
  BenchFileOutput output("d10_file_bench.mxf");
  const std::string &path = output.Path();
  int64_t frames = BenchFileOutput::Frames25();
  std::vector<uint8_t> frame(FRAME_SIZE, 0x80);
  std::vector<uint8_t> samples(SOUND_SIZE, 0x11);
  int64_t bytes = 0;

  for (auto _ : state) {
    std::unique_ptr<ClipWriter> clip(ClipWriter::OpenNewD10Clip(0, klvobj::File::openNew(path), FRAME_RATE));
    clip->CreateTrack(D10_50);
    for (uint32_t i = 0; i < SOUND_TRACKS; i++) {
      ClipWriterTrack *track = clip->CreateTrack(WAVE_PCM);
      track->SetQuantizationBits(24);
      track->SetOutputTrackNumber(i + 1);
      track->SetSequenceOffset(0);
    }
    clip->PrepareWrite();
    for (int64_t f = 0; f < frames; f++) {
      clip->WriteSamples(0, frame.data(), FRAME_SIZE, 1);
      for (uint32_t i = 0; i < SOUND_TRACKS; i++) clip->WriteSamples(1 + i, samples.data(), SOUND_SIZE, SOUND_SAMPLES);
    }
    clip->CompleteWrite();
    // the content packages; the header, index and partition packs are a few kilobytes more
    bytes += frames * (int64_t)CONTENT_PACKAGE_SIZE;
  }
  state.counters["MB/s"] = benchmark::Counter((double)bytes / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_D10File)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
