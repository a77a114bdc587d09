// Look-ups in the index table helper over 1,000,000 VBE entries in 1,000 segments of 1,000, in
// order (as a sequential read makes them) and at random positions, and the insertion of 10,000
// segments one after another (the insertion walks the segment list).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "src/mxf_reader/IndexTableHelper.h"

using namespace kiv;

namespace {

const int64_t SEGMENT_DURATION = 1000;

IndexTableHelperSegment *MakeSegment(int64_t start, int64_t duration) {
  auto *segment = new IndexTableHelperSegment();
  segment->setIndexEditRate({25, 1});
  segment->setIndexStartPosition(start);
  segment->setIndexDuration(duration);
  // Offsets advance by 250000 with a ripple of 0 to 6000, so edit unit sizes vary while offsets
  // still rise. With start 1000, entry 6 lies at 251506000 and entry 7 at 251750000, a step of
  // 244000 instead of the usual 251000.
  for (int64_t i = 0; i < duration; i++)
    segment->AppendIndexEntry((uint32_t)duration, 0, 0, 0x80, (start + i) * 250000 + (i % 7) * 1000);
  return segment;
}

std::unique_ptr<IndexTableHelper> MakeIndex(int64_t num_segments, int64_t duration) {
  std::unique_ptr<IndexTableHelper> index(new IndexTableHelper(nullptr));
  // Segments are added in ascending order and without gaps, each starting where the one before
  // ends.
  for (int64_t s = 0; s < num_segments; s++) index->AddSegment(MakeSegment(s * duration, duration));
  // One nominal edit unit beyond the last segment, which keeps the end of the essence above every
  // offset in the index.
  index->SetEssenceDataSize(num_segments * duration * 250000 + 250000);
  return index;
}

void BM_SequentialLookup(benchmark::State &state) {
  std::unique_ptr<IndexTableHelper> index = MakeIndex(1000, SEGMENT_DURATION);
  int64_t duration = index->GetDuration();
  int64_t position = 0;
  for (auto _ : state) {
    int64_t offset;
    int64_t size;
    index->GetEditUnit(position, &offset, &size);
    benchmark::DoNotOptimize(offset + size);
    // The benchmark library chooses the iteration count, which may exceed the duration, so the
    // position wraps to stay in range.
    if (++position == duration) position = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SequentialLookup);

void BM_RandomLookup(benchmark::State &state) {
  std::unique_ptr<IndexTableHelper> index = MakeIndex(1000, SEGMENT_DURATION);
  // A fixed seed gives the same positions in every run, and drawing them beforehand keeps the
  // generator out of the timing.
  std::mt19937_64 random(1);
  std::vector<int64_t> positions(1 << 16);
  for (int64_t &p : positions) p = (int64_t)(random() % (uint64_t)index->GetDuration());
  size_t i = 0;
  for (auto _ : state) {
    int64_t offset;
    int64_t size;
    index->GetEditUnit(positions[i], &offset, &size);
    benchmark::DoNotOptimize(offset + size);
    // The mask works as a modulo only while the number of positions is a power of two: after 65535
    // comes 0.
    i = (i + 1) & (positions.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomLookup);

// The time includes building the segments' ten entries each and destroying the index, as both
// happen inside the loop. The rate is in segments.
void BM_InsertSegments(benchmark::State &state) {
  for (auto _ : state) {
    std::unique_ptr<IndexTableHelper> index = MakeIndex(10000, 10);
    benchmark::DoNotOptimize(index->GetDuration());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_InsertSegments)->Unit(benchmark::kMillisecond);

}  // namespace
