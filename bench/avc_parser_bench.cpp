// Splitting a long x264 stream into access units with the AVC essence parser: through the raw
// essence reader from a file (its 8192-byte read blocks), and over the stream in memory, where
// the parser alone is timed. The stream is made once with ffmpeg in $TMPDIR (default /tmp) and
// kept for later runs; KIV_AVC_BENCH_FILE names another H.264 Annex B file to use instead.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "src/essence_parser/AVCEssenceParser.h"
#include "src/essence_parser/FileEssenceSource.h"
#include "src/essence_parser/RawEssenceReader.h"

using namespace kiv;

namespace {

std::string stream_path() {
  const char *given = getenv("KIV_AVC_BENCH_FILE");
  if (given && given[0]) return given;
  const char *dir = getenv("TMPDIR");
  std::string path = std::string(dir && dir[0] ? dir : "/tmp") + "/kiv_avc_bench.264";
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && st.st_size > 0) return path;
  // 20 s of 720p50 long GOP with B-frames and several slices, at a high rate so that the
  // stream is large (about 65 MB)
  std::string command =
      "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=50 -frames:v 1000 "
      "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -bf 2 -g 50 -qp 4 -x264-params slices=4 -f h264 '" +
      path + "'";
  if (system(command.c_str()) != 0) return "";
  return path;
}

// The whole stream in memory, handed out in blocks as a file source would.
class MemorySource : public EssenceSource {
 public:
  explicit MemorySource(const std::vector<uint8_t> *bytes) : mBytes(bytes) {}
  uint32_t Read(uint8_t *data, uint32_t size) override {
    uint64_t n = std::min<uint64_t>(size, mBytes->size() - mPos);
    memcpy(data, mBytes->data() + mPos, n);
    mPos += n;
    return (uint32_t)n;
  }
  bool SeekStart() override {
    mPos = 0;
    return true;
  }
  bool Skip(int64_t offset) override {
    mPos = std::min<uint64_t>(mBytes->size(), mPos + offset);
    return true;
  }
  bool HaveError() const override { return false; }
  int GetErrno() const override { return 0; }
  std::string GetStrError() const override { return ""; }

 private:
  const std::vector<uint8_t> *mBytes;
  uint64_t mPos = 0;
};

void split(benchmark::State &state, RawEssenceReader *reader, uint64_t *bytes, uint64_t *frames) {
  reader->SetEssenceParser(new AVCEssenceParser());
  while (reader->ReadSamples(1) > 0) {
    *bytes += reader->GetSampleDataSize();
    (*frames)++;
    benchmark::DoNotOptimize(reader->GetSampleData());
  }
  (void)state;
}

void BM_SplitFile(benchmark::State &state) {
  std::string path = stream_path();
  if (path.empty()) {
    state.SkipWithError("no input stream (ffmpeg with libx264 is needed to make one)");
    return;
  }
  uint64_t bytes = 0;
  uint64_t frames = 0;
  for (auto _ : state) {
    FileEssenceSource *source = new FileEssenceSource();
    if (!source->Open(path, 0)) {
      delete source;
      state.SkipWithError("cannot open the input stream");
      return;
    }
    RawEssenceReader reader(source);
    split(state, &reader, &bytes, &frames);
  }
  state.SetBytesProcessed((int64_t)bytes);
  state.counters["frames"] = benchmark::Counter((double)frames, benchmark::Counter::kAvgIterations);
}

void BM_SplitMemory(benchmark::State &state) {
  std::string path = stream_path();
  FILE *file = path.empty() ? nullptr : fopen(path.c_str(), "rb");
  if (!file) {
    state.SkipWithError("no input stream (ffmpeg with libx264 is needed to make one)");
    return;
  }
  std::vector<uint8_t> stream;
  uint8_t block[1 << 16];
  size_t n;
  while ((n = fread(block, 1, sizeof(block), file)) > 0) stream.insert(stream.end(), block, block + n);
  fclose(file);

  uint64_t bytes = 0;
  uint64_t frames = 0;
  for (auto _ : state) {
    RawEssenceReader reader(new MemorySource(&stream));
    split(state, &reader, &bytes, &frames);
  }
  state.SetBytesProcessed((int64_t)bytes);
  state.counters["frames"] = benchmark::Counter((double)frames, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_SplitFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SplitMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
