// Small writes through the page cache, and reads back through it, over a memory file: the cache
// reaches its target with one write per run of dirty pages and one read per missing stretch.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "mxf/mxf_cache_file.h"
#include "mxf/mxf_memory_file.h"

namespace {

const uint32_t TOTAL_SIZE = 64u << 20;
const uint32_t CACHE_SIZE = 2u << 20;

void BM_CacheFileWrite(benchmark::State &state) {
  uint32_t piece = (uint32_t)state.range(0);
  std::vector<uint8_t> data(piece, 0x5a);
  for (auto _ : state) {
    MXFMemoryFile *mem = nullptr;
    MXFCacheFile *cache = nullptr;
    if (!mxf_mem_file_open_new(1u << 20, 0, &mem) ||
        !mxf_cache_file_open(mxf_mem_file_get_file(mem), 0, CACHE_SIZE, &cache)) {
      state.SkipWithError("open failed");
      return;
    }
    MXFFile *file = mxf_cache_file_get_file(cache);
    for (uint32_t written = 0; written < TOTAL_SIZE; written += piece) mxf_file_write(file, data.data(), piece);
    mxf_file_seek(file, 0, SEEK_SET);
    for (uint32_t read = 0; read < TOTAL_SIZE; read += piece) mxf_file_read(file, data.data(), piece);
    mxf_file_close(&file);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * 2 * TOTAL_SIZE);
}

}  // namespace

BENCHMARK(BM_CacheFileWrite)->Arg(188)->Arg(4096)->Arg(1u << 20)->Unit(benchmark::kMillisecond);
