// Throughput of splitting an edit unit of interleaved PCM (1920 samples) into mono channels: the
// one-pass split with each vector unit against a copy of each channel alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "src/essence_parser/SoundConversion.h"

namespace {

const uint32_t SAMPLES = 1920;

struct Block {
  std::vector<uint8_t> input;
  std::vector<std::vector<uint8_t>> channels;
  std::vector<uint8_t *> outputs;
  Block(uint32_t width, uint16_t channel_count)
      : input((size_t)SAMPLES * width * channel_count), channels(channel_count, std::vector<uint8_t>(SAMPLES * width)) {
    uint32_t x = 12345;
    for (uint8_t &b : input) {
      x = x * 1664525u + 1013904223u;
      b = (uint8_t)(x >> 24);
    }
    for (std::vector<uint8_t> &c : channels) outputs.push_back(c.data());
  }
};

// range 0: bits per sample; 1: channels; 2: -1 for one copy per channel, else the vector unit
void BM_SoundSplit(benchmark::State &state) {
  uint32_t bits = (uint32_t)state.range(0);
  uint16_t channel_count = (uint16_t)state.range(1);
  int64_t unit = state.range(2);
  uint32_t width = (bits + 7) / 8;
  Block block(width, channel_count);
  uint32_t size = (uint32_t)block.input.size();
  for (auto _ : state) {
    if (unit < 0) {
      for (uint16_t c = 0; c < channel_count; c++)
        kiv::deinterleave_audio(block.input.data(), size, bits, channel_count, c, block.outputs[c], SAMPLES * width);
    } else {
      kiv::deinterleave_all_channels(block.input.data(), size, bits, channel_count, block.outputs.data(),
                                     SAMPLES * width, (kiv::SplitVectorUnit)unit);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * size);
  state.SetLabel(unit < 0 ? "per channel" : unit == 0 ? "portable" : unit == 1 ? "ssse3" : "avx2");
}

}  // namespace

BENCHMARK(BM_SoundSplit)->ArgsProduct({{16, 24}, {2, 4, 8}, {-1, 0, 1, 2}});
