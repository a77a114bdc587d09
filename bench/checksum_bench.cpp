// Throughput of the three checksums over a 256 MiB buffer, fed in 1 MiB updates as a reader
// feeds essence.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "src/common/Checksum.h"

namespace {

// BM_Checksum passes a full UPDATE_SIZE to every update, so this must stay a whole multiple of it
// (256 updates here); otherwise the last update would read past the end of the buffer.
const size_t BUFFER_SIZE = 256u << 20;
const size_t UPDATE_SIZE = 1u << 20;

// The buffer is filled on the first call and shared by all three checksum types. BM_Checksum calls
// this before its timed loop, so the fill is not measured.
const std::vector<uint8_t> &test_buffer() {
  static std::vector<uint8_t> buffer = [] {
    std::vector<uint8_t> bytes(BUFFER_SIZE);
    uint32_t x = 12345;
    for (uint8_t &b : bytes) {
      x = x * 1664525u + 1013904223u;
      // The top byte is taken because the low bits of such a generator repeat after short periods.
      b = (uint8_t)(x >> 24);
    }
    return bytes;
  }();
  return buffer;
}

void BM_Checksum(benchmark::State &state) {
  const std::vector<uint8_t> &buffer = test_buffer();
  kiv::ChecksumType type = (kiv::ChecksumType)state.range(0);
  for (auto _ : state) {
    kiv::Checksum checksum(type);
    for (size_t pos = 0; pos < buffer.size(); pos += UPDATE_SIZE)
      checksum.Update(buffer.data() + pos, (uint32_t)UPDATE_SIZE);
    checksum.Final();
    benchmark::DoNotOptimize(checksum.GetDigestString());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)buffer.size());
  state.SetLabel(type == kiv::CRC32_CHECKSUM ? "crc32" : type == kiv::MD5_CHECKSUM ? "md5" : "sha1");
}

}  // namespace

BENCHMARK(BM_Checksum)
    ->Arg(kiv::CRC32_CHECKSUM)
    ->Arg(kiv::MD5_CHECKSUM)
    ->Arg(kiv::SHA1_CHECKSUM)
    ->Unit(benchmark::kMillisecond);
