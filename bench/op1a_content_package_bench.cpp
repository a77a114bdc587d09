// Cost of writing OP-1A content packages and their index: N edit units of a variable-size picture
// element and a constant-size stereo 16-bit sound element at 25 Hz pass through the content
// package manager and a VBE index table into a file ($KIV_BENCH_OUTPUT, default /dev/null, so
// that the disk does not hide the per edit unit cost), each picture entry updated two edit units
// later as long-GOP tracks do, and the index written to a footer partition. Counters: the time
// per edit unit over the first and the last tenth of the run (flat when nothing grows with the
// position) and the heap growth per edit unit (the 15-byte index entries and nothing else).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "mxf/mxf_labels_and_keys.h"
#include "src/mxf_op1a/OP1AContentPackage.h"
#include "src/mxf_op1a/OP1AIndexTable.h"
#include "objects/File.h"
#include "objects/Partition.h"

using namespace kiv;

namespace {

const mxfRational FRAME_RATE = {25, 1};
const uint32_t SOUND_SAMPLES = 1920;
const uint32_t SOUND_SAMPLE_SIZE = 4;
const uint32_t PICTURE_MIN_SIZE = 3000;
const uint32_t PICTURE_SIZE_RANGE = 2000;
const uint32_t PICTURE_TRACK = 0;
const uint32_t SOUND_TRACK = 1;

const mxfKey PICTURE_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                            0x0d, 0x01, 0x03, 0x01, 0x15, 0x01, 0x05, 0x01};
const mxfKey SOUND_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                          0x0d, 0x01, 0x03, 0x01, 0x16, 0x01, 0x01, 0x01};

std::string output_path() {
  const char *path = getenv("KIV_BENCH_OUTPUT");
  return path && path[0] ? path : "/dev/null";
}

size_t heap_in_use() { return mallinfo2().uordblks; }

void BM_OP1AContentPackages(benchmark::State &state) {
  const int64_t num_edit_units = state.range(0);
  const int64_t tenth = num_edit_units / 10;
  std::vector<uint8_t> picture(PICTURE_MIN_SIZE + PICTURE_SIZE_RANGE, 0x5a);
  std::vector<uint8_t> sound(SOUND_SAMPLES * SOUND_SAMPLE_SIZE, 0x33);

  for (auto _ : state) {
    std::unique_ptr<klvobj::File> file(klvobj::File::openNew(output_path()));
    file->setMinLLen(4);
    klvobj::Partition *header = file->createPartition();
    header->setKey(&g_OpenIncomplete_Header_pp_key);
    header->setKagSize(1);
    header->write(file.get());

    OP1AIndexTable table(1, 2, FRAME_RATE, false);
    OP1AContentPackageManager manager(file.get(), &table, FRAME_RATE, 1, 4);
    table.RegisterPictureTrackElement(PICTURE_TRACK, false, true);
    manager.RegisterPictureTrackElement(PICTURE_TRACK, PICTURE_KEY, false);
    table.RegisterSoundTrackElement(SOUND_TRACK);
    manager.RegisterSoundTrackElement(SOUND_TRACK, SOUND_KEY, {SOUND_SAMPLES}, SOUND_SAMPLE_SIZE);
    table.PrepareWrite();
    manager.PrepareWrite();

    size_t heap_start = heap_in_use();
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point first_tenth_end = start;
    std::chrono::steady_clock::time_point last_tenth_start = start;
    uint32_t picture_size_state = 12345;
    for (int64_t i = 0; i < num_edit_units; i++) {
      if (i == tenth) first_tenth_end = std::chrono::steady_clock::now();
      if (i == num_edit_units - tenth) last_tenth_start = std::chrono::steady_clock::now();

      picture_size_state = picture_size_state * 1664525u + 1013904223u;
      uint32_t picture_size = PICTURE_MIN_SIZE + (picture_size_state >> 8) % PICTURE_SIZE_RANGE;
      table.AddIndexEntry(PICTURE_TRACK, i, 0, 0, 0x80, true, true);
      CDataBuffer buffer = {picture.data(), picture_size};
      manager.WriteSample(PICTURE_TRACK, &buffer, 1);
      manager.WriteSamples(SOUND_TRACK, sound.data(), (uint32_t)sound.size(), SOUND_SAMPLES);
      while (manager.HaveContentPackage()) manager.WriteNextContentPackage();
      if (i >= 2) table.UpdateIndexEntry(PICTURE_TRACK, i - 2, 1, 0, 0x22);
    }
    std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now();
    size_t heap_end = heap_in_use();

    table.IgnoreRequiredUpdates();
    klvobj::Partition *footer = file->createPartition();
    footer->setKey(&g_ClosedComplete_Footer_pp_key);
    footer->write(file.get());
    table.WriteSegments(file.get(), footer, true);

    double first_ns = std::chrono::duration<double, std::nano>(first_tenth_end - start).count();
    double last_ns = std::chrono::duration<double, std::nano>(end - last_tenth_start).count();
    state.counters["first_tenth_ns_per_eu"] = first_ns / (double)tenth;
    state.counters["last_tenth_ns_per_eu"] = last_ns / (double)tenth;
    state.counters["heap_growth_bytes_per_eu"] = ((double)heap_end - (double)heap_start) / (double)num_edit_units;
  }
  state.SetItemsProcessed(state.iterations() * num_edit_units);
}

}  // namespace

BENCHMARK(BM_OP1AContentPackages)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
