/*
 * Checks how an AS-02 clip numbers its tracks, works out its duration and behaves when a track
 * cannot be created or completed. A TestBundle supplies the clip; tracks are created and given any
 * numbers or offsets before PrepareWrite, and samples follow it. The failure tests also look at
 * the files left in the media directory, to see how far the clip got before it threw.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/as02/AS02Track.h"
#include "src/common/KIVException.h"
#include "src/common/Utils.h"
#include "test/support/as02/as02_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

TEST(AS02ClipTest, OutputTrackNumbersContinueAfterExplicitOnesPerKind) {
  struct Case {
    const char *what;
    std::vector<EssenceType> types;
    std::vector<int> set;  // -1: left to the clip
    std::vector<uint32_t> numbers;
  };
  // A track left to the clip gets one more than the track of its kind before it, starting from 1.
  // In the second case the sounds run 1, 7, 8 while the pictures run 1, 2; in the third the sound
  // after 4 and 2 gets 3, so the last number counts and not the highest.
  const Case cases[] = {
      {"pictures", {IEC_DV_25, IEC_DV_25, IEC_DV_25}, {-1, 5, -1}, {1, 5, 6}},
      {"kinds apart", {IEC_DV_25, WAVE_PCM, WAVE_PCM, IEC_DV_25, WAVE_PCM}, {-1, -1, 7, -1, -1}, {1, 1, 7, 2, 8}},
      {"an explicit number below the running one", {WAVE_PCM, WAVE_PCM, WAVE_PCM}, {4, 2, -1}, {4, 2, 3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    kiv_test::TestBundle b(kiv_test::TempDir() + "/n");
    std::vector<AS02Track *> tracks;
    for (size_t i = 0; i < c.types.size(); i++) {
      tracks.push_back(b.clip->CreateTrack(c.types[i]));
      if (c.set[i] >= 0) tracks.back()->SetOutputTrackNumber((uint32_t)c.set[i]);
    }
    // the header metadata is prepared on the way when the caller has not asked for it
    b.clip->PrepareWrite();
    for (size_t i = 0; i < tracks.size(); i++) {
      EXPECT_EQ(c.numbers[i], tracks[i]->GetOutputTrackNumber()) << i;
      EXPECT_TRUE(tracks[i]->GetHeaderMetadata()->getPreface()) << i;
    }
  }
}

TEST(AS02ClipTest, DurationIsTheShortestTrackInClipEditUnits) {
  struct Case {
    // -1 makes no picture track, while 0 makes one that is given no frames; both end in duration 0
    // here.
    int64_t frames;
    int64_t samples;  // -1: no sound track
    int64_t start_offset;
    int64_t duration;
  };
  // At 1920 samples a frame, 480000 samples fill 250 frames, and one sample less leaves 249 whole
  // ones. A start offset of 10 takes 10 frames off the 250.
  const Case cases[] = {
      {250, 480000, 0, 250}, {250, 479999, 0, 249}, {250, -1, 10, 240}, {0, -1, 0, 0}, {-1, -1, 0, 0},
  };
  std::vector<uint8_t> frame(kiv_test::DV25_FRAME_SIZE);
  std::vector<uint8_t> samples(2 * 480000);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames, " + std::to_string(c.samples) + " samples");
    kiv_test::TestBundle b(kiv_test::TempDir() + "/d");
    AS02Track *picture = c.frames >= 0 ? b.clip->CreateTrack(IEC_DV_25) : nullptr;
    AS02Track *sound = c.samples >= 0 ? b.clip->CreateTrack(WAVE_PCM) : nullptr;
    if (picture) picture->SetOutputStartOffset(c.start_offset);
    b.clip->PrepareWrite();
    for (int64_t i = 0; i < c.frames; i++) picture->WriteSamples(frame.data(), (uint32_t)frame.size(), 1);
    // The byte count covers the whole buffer even for 479999 samples; the sample count is what
    // makes that track short.
    if (sound) sound->WriteSamples(samples.data(), (uint32_t)samples.size(), (uint32_t)c.samples);
    EXPECT_EQ(c.duration, b.clip->GetDuration());
  }
}

TEST(AS02ClipTest, OffsetsBeyondATrackFailCompletionBeforeAnyFileIsCompleted) {
  std::string root = kiv_test::TempDir() + "/o";
  {
    kiv_test::TestBundle b(root);
    AS02Track *first = b.clip->CreateTrack(IEC_DV_25);
    AS02Track *second = b.clip->CreateTrack(IEC_DV_25);
    second->SetOutputStartOffset(3);
    // With 3 frames written, this track would last 3 - 3 - 1 = -1 frames, which makes completion
    // throw. The first track has no offsets and could be completed by itself, so its file shows
    // whether all tracks were checked first.
    second->SetOutputEndOffset(-1);
    b.clip->PrepareWrite();
    std::vector<uint8_t> frames = kiv_test::PatternFrames(kiv_test::DV25_FRAME_SIZE, 3);
    first->WriteSamples(frames.data(), (uint32_t)frames.size(), 3);
    second->WriteSamples(frames.data(), (uint32_t)frames.size(), 3);
    try {
      b.clip->CompleteWrite();
      ADD_FAILURE() << "completed";
    } catch (const KIVException &ex) {
      EXPECT_STREQ("Invalid start/end offsets. Track 1 has duration that is too small", ex.what());
    }
    EXPECT_EQ(0, b.clip->GetDuration());
  }
  // the first file still begins with the open incomplete header partition of its first write
  const std::vector<uint8_t> open_incomplete_header = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01,
                                                       0x0d, 0x01, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00};
  std::vector<uint8_t> bytes = kiv_test::ReadFileBytes(root + "/media/o_v0.mxf");
  ASSERT_GT(bytes.size(), 16u);
  EXPECT_EQ(open_incomplete_header, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16));
}

TEST(AS02ClipTest, AFailedTrackUsesUpItsNumberAndLeavesAnEmptyFile) {
  std::string root = kiv_test::TempDir() + "/f";
  kiv_test::TestBundle b(root);
  try {
    b.clip->CreateTrack(AVC_Baseline);
    ADD_FAILURE() << "created";
  } catch (const KIVException &ex) {
    EXPECT_STREQ("'false' assertion failed", ex.what());
  }
  EXPECT_EQ(0, get_file_size(root + "/media/f_v0.mxf"));
  AS02Track *track = b.clip->CreateTrack(IEC_DV_25);
  // The file number moved on with the failed track but the track index did not: the first usable
  // track has file number 1 and index 0.
  EXPECT_EQ("media/f_v1.mxf", track->GetRelativeURL());
  EXPECT_EQ(0u, track->GetTrackIndex());
  EXPECT_EQ(1u, b.clip->GetNumTracks());
  try {
    // Index 1 is just past the single track that exists, the smallest index the check must refuse.
    b.clip->WriteSamples(1, nullptr, 0, 0);
    ADD_FAILURE() << "written";
  } catch (const KIVException &ex) {
    EXPECT_STREQ("'track_index < mTracks.size()' check failed", ex.what());
  }
}

}  // namespace
