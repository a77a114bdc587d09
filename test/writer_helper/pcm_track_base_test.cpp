// The PCM track base that every clip kind's sound track shares: the samples per edit unit the
// caller is asked for from a sequence offset on, and labels refused by a kind that takes none.
#include <vector>

#include <gtest/gtest.h>

#include "objects/metadata/SetClasses.h"
#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/WaveMXFDescriptorHelper.h"
#include "src/writer_helper/PCMTrackBase.h"

using namespace kiv;

namespace {

// A kind without MCA labels whose edit units are frames of the given rate.
class FramePCMTrack : public PCMTrackBase {
 public:
  FramePCMTrack(WaveMXFDescriptorHelper *helper, mxfRational frame_rate) : mFrameRate(frame_rate) {
    UseWaveHelper(helper);
    SetSampleSequence();
  }

 protected:
  void SetSampleSequence() override {
    mSampleSequence.clear();
    get_sample_sequence(mFrameRate, mWaveDescriptorHelper->GetSamplingRate(), &mSampleSequence);
  }

 private:
  mxfRational mFrameRate;
};

}  // namespace

TEST(PCMTrackBaseTest, ShiftedSampleSequenceStartsAtTheOffset) {
  struct Case {
    mxfRational frame_rate;
    uint8_t offset;
    std::vector<uint32_t> shifted;
  };
  const Case cases[] = {
      {{30000, 1001}, 0, {1602, 1601, 1602, 1601, 1602}},
      {{30000, 1001}, 1, {1601, 1602, 1601, 1602, 1602}},
      {{30000, 1001}, 4, {1602, 1602, 1601, 1602, 1601}},
      // an offset past the end of the sequence counts from its start again
      {{30000, 1001}, 7, {1602, 1601, 1602, 1602, 1601}},
      {{30000, 1001}, 255, {1602, 1601, 1602, 1601, 1602}},
      {{25, 1}, 3, {1920}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.frame_rate.numerator << "/" << c.frame_rate.denominator << " offset "
                                    << (int)c.offset);
    WaveMXFDescriptorHelper helper;
    FramePCMTrack track(&helper, c.frame_rate);
    track.SetSequenceOffset(c.offset);
    EXPECT_EQ(c.shifted, track.GetShiftedSampleSequence());
    EXPECT_EQ(c.offset, helper.GetSequenceOffset());
  }
}

TEST(PCMTrackBaseTest, KindWithoutLabelsAddsNone) {
  WaveMXFDescriptorHelper helper;
  FramePCMTrack track(&helper, {25, 1});
  EXPECT_EQ(nullptr, track.AddAudioChannelLabel(nullptr));
  EXPECT_EQ(nullptr, track.AddSoundfieldGroupLabel(nullptr));
  EXPECT_EQ(nullptr, track.AddGroupOfSoundfieldGroupLabel(nullptr));
  EXPECT_EQ(nullptr, track.AddADMSoundfieldGroupLabel(nullptr));
  EXPECT_TRUE(track.GetMCALabels().empty());
}
