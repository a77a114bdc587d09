// The heap that an Avid clip holds per track file while it writes: every file keeps its header
// metadata until completion, so a clip of a few hundred tracks holds a few hundred of them. Its
// own executable, as it measures the process's heap.

#include <malloc.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/avid_mxf/AvidClip.h"
#include "src/avid_mxf/AvidTrack.h"
#include "src/mxf_helper/MXFFileFactory.h"
#include "src/mxf_helper/WaveMXFDescriptorHelper.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const bool HEAP_MEASURED = false;  // the sanitizer's allocator is not the one measured
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
const bool HEAP_MEASURED = false;
#else
const bool HEAP_MEASURED = true;
#endif
#else
const bool HEAP_MEASURED = true;
#endif

const mxfRational RATE_25 = {25, 1};

int64_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return (int64_t)(info.uordblks + info.hblkhd);
}

// The heap an Avid clip of the given mono sound tracks holds once its files are set up and
// one frame is written, beyond what it held before the clip.
int64_t HeapOfClip(uint32_t num_tracks) {
  int64_t before = HeapInUse();
  std::unique_ptr<AvidClip> clip(new AvidClip(0, RATE_25, new DefaultMXFFileFactory(), true, ""));
  for (uint32_t i = 0; i < num_tracks; i++) {
    AvidTrack *track = clip->CreateTrack(WAVE_PCM, kiv_test::TempPath("mem_a" + std::to_string(i + 1) + ".mxf"));
    WaveMXFDescriptorHelper *helper = dynamic_cast<WaveMXFDescriptorHelper *>(track->GetMXFDescriptorHelper());
    EXPECT_TRUE(helper);
    helper->SetSamplingRate({48000, 1});
    helper->SetChannelCount(1);
    helper->SetQuantizationBits(16);
  }
  clip->PrepareWrite();
  std::vector<uint8_t> frame(1920 * 2, 0);
  for (uint32_t i = 0; i < num_tracks; i++) clip->WriteSamples(i, frame.data(), (uint32_t)frame.size(), 1920);
  int64_t held = HeapInUse() - before;
  clip->CompleteWrite();
  return held;
}

}  // namespace

// A track file's share, about 615 KB at these counts: the dictionaries, the stream buffer and
// its copy of the material package with a track per clip track. A data model of its own per
// file, padded items, or index nodes that store their hash and stay while the file is written,
// take it to 900 KB.
TEST(AvidClipMemoryTest, HeapHeldPerTrackFile) {
  if (!HEAP_MEASURED) GTEST_SKIP() << "heap not measured under a sanitizer";
  HeapOfClip(2);  // the process's one-time allocations out of the way
  const uint32_t FEW = 8, MANY = 40;
  int64_t few = HeapOfClip(FEW);
  int64_t many = HeapOfClip(MANY);
  int64_t per_file = (many - few) / (int64_t)(MANY - FEW);
  EXPECT_GT(per_file, 0);
  EXPECT_LT(per_file, 768 * 1024) << few << " bytes for " << FEW << " tracks, " << many << " for " << MANY;
}
