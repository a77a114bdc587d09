// Cost of writing a whole frame-wrapped CBE OP-1A file: uncompressed 720p frames (1.8 MB each)
// and 24-bit stereo PCM at 25 Hz, once without body partitions and once with a partition every
// 10 seconds. The file goes to $KIV_BENCH_OUTPUT (default op1a_file_bench.mxf in $TMPDIR or /tmp,
// removed afterwards, also when the write fails; completion seeks back, so it must be a seekable
// file); $KIV_BENCH_SECONDS sets its length (default 10, about 460 MB, so that a test run stays
// small; KIV_BENCH_SECONDS=1800 writes the 30-minute file of about 83 GB). Counter: MB/s of
// essence bytes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_file_output.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/mxf_op1a/OP1APCMTrack.h"
#include "src/mxf_op1a/OP1ATrack.h"
#include "objects/File.h"

using namespace kiv;

namespace {

const mxfRational FRAME_RATE = {25, 1};
const uint32_t FRAME_SIZE = 1280 * 720 * 2;
const uint32_t SOUND_SAMPLES = 1920;
const uint32_t SOUND_SIZE = SOUND_SAMPLES * 2 * 3;

void BM_OP1AFrameWrappedFile(benchmark::State &state) {
  BenchFileOutput output("op1a_file_bench.mxf");
  const std::string &path = output.Path();
  int64_t frames = BenchFileOutput::Frames25();
  std::vector<uint8_t> frame(FRAME_SIZE, 0x80);
  std::vector<uint8_t> samples(SOUND_SIZE, 0x11);
  int64_t bytes = 0;

  for (auto _ : state) {
    std::unique_ptr<OP1AFile> file(new OP1AFile(OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(path), FRAME_RATE));
    file->SetPartitionInterval(state.range(0) * 25);
    OP1ATrack *picture = file->CreateTrack(Unc_HD_720p);
    OP1APCMTrack *sound = dynamic_cast<OP1APCMTrack *>(file->CreateTrack(WAVE_PCM));
    sound->SetSamplingRate({48000, 1});
    sound->SetChannelCount(2);
    sound->SetQuantizationBits(24);
    file->PrepareWrite();
    for (int64_t i = 0; i < frames; i++) {
      file->WriteSamples(picture->GetTrackIndex(), frame.data(), FRAME_SIZE, 1);
      file->WriteSamples(sound->GetTrackIndex(), samples.data(), SOUND_SIZE, SOUND_SAMPLES);
    }
    file->CompleteWrite();
    // the essence bytes; the header, index and partition packs are a few kilobytes more
    bytes += frames * (int64_t)(FRAME_SIZE + SOUND_SIZE);
  }
  state.counters["MB/s"] = benchmark::Counter((double)bytes / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace

// argument: the partition interval in seconds (0 for none)
BENCHMARK(BM_OP1AFrameWrappedFile)->Arg(0)->Arg(10)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
