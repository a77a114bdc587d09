// Cost of writing an RDD 9 file from an MPEG-2 long GOP stream ($KIV_BENCH_INPUT, read frame by
// frame; the benchmark is skipped without it) and eight mono 24-bit PCM tracks at 25 Hz, with
// the default partition interval. The file goes to $KIV_BENCH_OUTPUT (default rdd9_file_bench.mxf
// in $TMPDIR or /tmp, removed afterwards). bench/kivwrap_clip_types.sh compares kivwrap's RDD 9
// clip of a 422P@HL 50 Mbit/s stream with cp and an ffmpeg copy of the same essence. Counter: MB/s
// of essence bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "objects/File.h"
#include "src/essence_parser/FileEssenceSource.h"
#include "src/essence_parser/MPEG2EssenceParser.h"
#include "src/essence_parser/RawEssenceReader.h"
#include "src/rdd9_mxf/RDD9File.h"
#include "src/rdd9_mxf/RDD9PCMTrack.h"
#include "src/rdd9_mxf/RDD9Track.h"

using namespace kiv;

namespace {

const mxfRational FRAME_RATE = {25, 1};
const uint32_t SOUND_TRACKS = 8;
const uint32_t SOUND_SAMPLES = 1920;
const uint32_t SOUND_SIZE = SOUND_SAMPLES * 3;

std::string env_or(const char *name, const char *fallback) {
  const char *value = getenv(name);
  return value && *value ? value : fallback;
}

void BM_RDD9File(benchmark::State &state) {
  std::string input = env_or("KIV_BENCH_INPUT", "");
  if (input.empty()) {
    state.SkipWithError("KIV_BENCH_INPUT names no MPEG-2 stream");
    return;
  }
  std::string default_path = env_or("TMPDIR", "/tmp") + "/rdd9_file_bench.mxf";
  std::string path = env_or("KIV_BENCH_OUTPUT", default_path.c_str());
  struct RemoveDefault {
    const std::string &path, &default_path;
    ~RemoveDefault() {
      if (path == default_path) remove(path.c_str());
    }
  } remove_default{path, default_path};
  std::vector<uint8_t> samples(SOUND_SIZE, 0x11);
  int64_t bytes = 0;

  for (auto _ : state) {
    FileEssenceSource *source = new FileEssenceSource();
    RawEssenceReader reader(source);
    reader.SetEssenceParser(new MPEG2EssenceParser());
    if (!source->Open(input, 0)) {
      state.SkipWithError("cannot open KIV_BENCH_INPUT");
      return;
    }
    std::unique_ptr<RDD9File> file(new RDD9File(0, klvobj::File::openNew(path), FRAME_RATE));
    RDD9Track *picture = file->CreateTrack(MPEG_2_Long_GOP_422P_HL_1080i);
    std::vector<RDD9PCMTrack *> sound;
    for (uint32_t i = 0; i < SOUND_TRACKS; i++) {
      sound.push_back(dynamic_cast<RDD9PCMTrack *>(file->CreateTrack(WAVE_PCM)));
      sound.back()->SetQuantizationBits(24);
    }
    file->PrepareWrite();
    while (reader.ReadSamples(1) == 1) {
      picture->WriteSamples(reader.GetSampleData(), reader.GetSampleDataSize(), 1);
      for (RDD9PCMTrack *track : sound) track->WriteSamples(samples.data(), SOUND_SIZE, SOUND_SAMPLES);
      bytes += reader.GetSampleDataSize() + SOUND_TRACKS * SOUND_SIZE;
    }
    file->CompleteWrite();
  }
  state.counters["MB/s"] = benchmark::Counter((double)bytes / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_RDD9File)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
