// Throughput of the raw essence reader over a file: a 1 GiB stream of fixed-size samples and a
// 1 GiB stream of start-code delimited frames split by a resuming parser. The input files are
// made once in $TMPDIR (default /tmp) and kept for later runs; compare with
//   time cat $TMPDIR/kiv_raw_bench_fixed.bin > /dev/null
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "src/essence_parser/EssenceParser.h"
#include "src/essence_parser/FileEssenceSource.h"
#include "src/essence_parser/RawEssenceReader.h"

using namespace kiv;

namespace {

const uint64_t STREAM_SIZE = 1ULL << 30;
const uint32_t FIXED_SAMPLE_SIZE = 1920 * 1080 * 2;  // an uncompressed 4:2:2 8-bit HD frame
const uint8_t START_CODE[4] = {0x00, 0x00, 0x01, 0xB0};

std::string bench_path(const char *name) {
  const char *dir = getenv("TMPDIR");
  return std::string(dir && dir[0] ? dir : "/tmp") + "/" + name;
}

// Frames of varying size (about 150 to 650 KB, like long-GOP pictures) each starting with the
// start code; the payload never holds a zero byte, so no start code appears inside.
void make_stream(const std::string &path, bool parsed) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && (uint64_t)st.st_size == STREAM_SIZE) return;
  FILE *file = fopen(path.c_str(), "wb");
  if (!file) {
    fprintf(stderr, "cannot create %s\n", path.c_str());
    exit(1);
  }
  std::vector<uint8_t> block(1 << 20);
  uint32_t x = 1;
  for (uint8_t &b : block) {
    x = x * 1103515245 + 12345;
    b = (uint8_t)((x >> 16) | 1);
  }
  uint64_t written = 0;
  uint32_t frame = 0;
  while (written < STREAM_SIZE) {
    uint64_t size = parsed ? 150000 + (frame * 7919) % 500000 : block.size();
    size = std::min<uint64_t>(size, STREAM_SIZE - written);
    if (parsed && size >= 4) memcpy(block.data(), START_CODE, 4);
    fwrite(block.data(), 1, size, file);
    if (parsed) memset(block.data(), 0x5A, 4);
    written += size;
    frame++;
  }
  fclose(file);
}

class StartCodeParser : public EssenceParser {
 public:
  uint32_t ParseFrameStart(const uint8_t *data, uint32_t data_size) override {
    return data_size >= 4 && memcmp(data, START_CODE, 4) == 0 ? 0 : ESSENCE_PARSER_NULL_OFFSET;
  }
  void ResetParseFrameSize() override { mOffset = 4; }
  uint32_t ParseFrameSize(const uint8_t *data, uint32_t data_size) override {
    // Resumes where the previous call over this frame stopped
    while (mOffset + 4 <= data_size) {
      const uint8_t *p = (const uint8_t *)memchr(data + mOffset + 2, 0x01, data_size - mOffset - 3);
      if (!p) break;
      uint32_t start = (uint32_t)(p - data) - 2;
      if (memcmp(data + start, START_CODE, 4) == 0) return start;
      mOffset = start + 1;
    }
    if (data_size > 3) mOffset = data_size - 3;
    return ESSENCE_PARSER_NULL_OFFSET;
  }

 private:
  uint32_t mOffset = 4;
};

void read_stream(benchmark::State &state, bool parsed) {
  std::string path = bench_path(parsed ? "kiv_raw_bench_parsed.bin" : "kiv_raw_bench_fixed.bin");
  make_stream(path, parsed);
  uint64_t total = 0;
  uint64_t samples = 0;
  for (auto _ : state) {
    FileEssenceSource *source = new FileEssenceSource;
    if (!source->Open(path, 0)) {
      state.SkipWithError("cannot open the input");
      delete source;
      return;
    }
    RawEssenceReader reader(source);
    if (parsed)
      reader.SetEssenceParser(new StartCodeParser);
    else
      reader.SetFixedSampleSize(FIXED_SAMPLE_SIZE);
    uint64_t bytes = 0;
    while (reader.ReadSamples(1) > 0) {
      bytes += reader.GetSampleDataSize();
      benchmark::DoNotOptimize(reader.GetSampleData());
      samples++;
    }
    total += bytes;
  }
  state.SetBytesProcessed((int64_t)total);
  state.counters["samples"] = benchmark::Counter((double)samples, benchmark::Counter::kAvgIterations);
}

void BM_FixedSizeStream(benchmark::State &state) { read_stream(state, false); }

void BM_ParsedStream(benchmark::State &state) { read_stream(state, true); }

}  // namespace

BENCHMARK(BM_FixedSizeStream)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParsedStream)->Unit(benchmark::kMillisecond)->Iterations(3);
