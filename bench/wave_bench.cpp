// Throughput of the WAVE writer and reader on 16 channels of 24-bit 48 kHz audio (5 minutes,
// 691 MB; an hour is 12 times as much), in blocks of 1920 samples as the wrapping loop uses:
// 16 mono tracks written in turn (interleaved through the writer's segments), one 16-channel
// track (written straight through), and the reader de-interleaving into 16 tracks. The plain
// stdio write and read of the same bytes in the same blocks are the file-speed baseline. Files go to $TMPDIR
// (default /tmp) and kept.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "src/frame/Frame.h"
#include "src/wave/WaveFileIO.h"
#include "src/wave/WaveReader.h"
#include "src/wave/WaveWriter.h"

using namespace kiv;

namespace {

const uint16_t CHANNELS = 16;
const uint16_t BYTES_PER_SAMPLE = 3;
const uint32_t BLOCK_SAMPLES = 1920;
// 48000 samples a second for 300 seconds gives 14,400,000 samples per channel, exactly 7500 blocks
// of 1920. Keep it a multiple of BLOCK_SAMPLES: the write loops emit whole blocks, so a remainder
// would make the files larger than the DATA_SIZE that the rates are computed from.
const int64_t TOTAL_SAMPLES = 48000LL * 60 * 5;
const int64_t DATA_SIZE = TOTAL_SAMPLES * CHANNELS * BYTES_PER_SAMPLE;

// An empty TMPDIR counts as unset, so the path never starts at the root by accident.
std::string bench_path(const char *name) {
  const char *dir = getenv("TMPDIR");
  return std::string(dir && dir[0] ? dir : "/tmp") + "/" + name;
}

// 131 is odd, so the low byte runs through all 256 values before the pattern repeats.
std::vector<uint8_t> make_block(uint32_t size) {
  std::vector<uint8_t> block(size);
  for (size_t i = 0; i < block.size(); i++) block[i] = (uint8_t)(i * 131 + 7);
  return block;
}

// num_tracks must divide CHANNELS, or channels are lost in the division. 16 tracks get 1 channel
// and 5760-byte blocks; 1 track gets 16 channels and 92160-byte blocks, so both layouts store the
// same number of audio bytes.
void write_file(const std::string &path, uint32_t num_tracks) {
  uint16_t channels_per_track = (uint16_t)(CHANNELS / num_tracks);
  uint32_t track_block_size = BLOCK_SAMPLES * channels_per_track * BYTES_PER_SAMPLE;
  std::vector<uint8_t> block = make_block(track_block_size);
  WaveWriter writer(WaveFileIO::OpenNew(path), true);
  // Tracks are created and given their format before PrepareWrite, and samples follow only after
  // it.
  for (uint32_t t = 0; t < num_tracks; t++) {
    WaveTrackWriter *track = writer.CreateTrack();
    track->SetQuantizationBits(24);
    track->SetChannelCount(channels_per_track);
  }
  writer.PrepareWrite();
  for (int64_t written = 0; written < TOTAL_SAMPLES; written += BLOCK_SAMPLES) {
    // One block per track in turn keeps the tracks level with each other.
    for (uint32_t t = 0; t < num_tracks; t++)
      writer.GetTrack(t)->WriteSamples(block.data(), track_block_size, BLOCK_SAMPLES);
  }
  writer.CompleteWrite();
}

void BM_WaveWriteMonoTracks(benchmark::State &state) {
  std::string path = bench_path("kiv_wave_bench.wav");
  for (auto _ : state) write_file(path, CHANNELS);
  state.SetBytesProcessed(state.iterations() * DATA_SIZE);
}

void BM_WaveWriteOneTrack(benchmark::State &state) {
  std::string path = bench_path("kiv_wave_bench.wav");
  for (auto _ : state) write_file(path, 1);
  state.SetBytesProcessed(state.iterations() * DATA_SIZE);
}

void BM_WaveRead(benchmark::State &state) {
  std::string path = bench_path("kiv_wave_bench.wav");
  // Written before the timed loop, so the benchmark times reading alone and also works when run by
  // itself.
  write_file(path, CHANNELS);
  for (auto _ : state) {
    std::unique_ptr<WaveReader> reader(WaveReader::Open(WaveFileIO::OpenRead(path), true));
    if (!reader) {
      state.SkipWithError("open failed");
      // SkipWithError does not leave the loop, so the break is needed.
      break;
    }
    while (reader->Read(BLOCK_SAMPLES) > 0) {
      // Frames are cleared after every read, so they do not pile up over the 7500 blocks.
      for (uint32_t t = 0; t < reader->GetNumTracks(); t++) reader->GetTrack(t)->GetFrameBuffer()->Clear(true);
    }
  }
  state.SetBytesProcessed(state.iterations() * DATA_SIZE);
}

void write_raw_file(const std::string &path) {
  uint32_t block_size = BLOCK_SAMPLES * CHANNELS * BYTES_PER_SAMPLE;
  std::vector<uint8_t> block = make_block(block_size);
  FILE *file = fopen(path.c_str(), "wb");
  // 691,200,000 bytes divide into 7500 blocks of 92160, so the file is exactly DATA_SIZE long.
  for (int64_t written = 0; written < DATA_SIZE; written += block_size) fwrite(block.data(), 1, block_size, file);
  fclose(file);
}

void BM_StdioWrite(benchmark::State &state) {
  std::string path = bench_path("kiv_wave_bench_raw.bin");
  for (auto _ : state) write_raw_file(path);
  state.SetBytesProcessed(state.iterations() * DATA_SIZE);
}

void BM_StdioRead(benchmark::State &state) {
  std::string path = bench_path("kiv_wave_bench_raw.bin");
  write_raw_file(path);
  std::vector<uint8_t> block(BLOCK_SAMPLES * CHANNELS * BYTES_PER_SAMPLE);
  for (auto _ : state) {
    FILE *file = fopen(path.c_str(), "rb");
    // A short read ends the loop; the body is empty because only the transfer into the block is
    // measured.
    while (fread(block.data(), 1, block.size(), file) == block.size()) {
    }
    fclose(file);
  }
  state.SetBytesProcessed(state.iterations() * DATA_SIZE);
}

}  // namespace

// Rates use wall-clock time, since CPU time would leave out waiting for the disk.
BENCHMARK(BM_StdioWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StdioRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WaveWriteMonoTracks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WaveWriteOneTrack)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WaveRead)->Unit(benchmark::kMillisecond)->UseRealTime();
