/*
 * Feeds samples through an OutputTrack into a WAVE clip kept in memory and compares the bytes that
 * end up in the data chunk. Each test maps input channels or silence to output channels first,
 * then writes samples, and reads the data back last because reading completes the clip. The clip's
 * duration, checked between writes, shows when an edit unit has gone out. Refusals are checked by
 * the text of the failed check.
 */
#include "apps/writers/OutputTrack.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "src/clip_writer/ClipWriter.h"
#include "src/common/KIVException.h"
#include "src/wave/WaveWriter.h"
#include "test/support/common/failure_capture.h"
#include "test/support/wave/wave_test_support.h"

using namespace kiv;
using namespace std;
using kiv_test::failure_of;

namespace {

// The smallest input an OutputTrack accepts: it answers only the data definition. The tests pass
// its address to tell inputs apart, so two instances with the same definition still count as two
// inputs.
class TestInput : public InputTrack {
 public:
  explicit TestInput(MXFDataDefEnum data_def) : mDataDef(data_def) {}
  MXFDataDefEnum GetDataDef() override { return mDataDef; }

 private:
  MXFDataDefEnum mDataDef;
};

// A WAVE clip of one 16-bit track of the given channel count, whose data chunk shows what the
// output track handed to its clip writer track.
class WaveClip {
 public:
  // The properties are set before the header is prepared and the write is started. With 16 bits, a
  // sample takes 2 bytes per channel, so 3 channels make 6 bytes.
  explicit WaveClip(uint32_t channel_count) : mIO(new kiv_test::MemoryWaveIO()), mClip(new WaveWriter(mIO, true)) {
    mTrack = mClip.CreateTrack(WAVE_PCM);
    mTrack->SetSamplingRate({48000, 1});
    mTrack->SetQuantizationBits(16);
    mTrack->SetChannelCount(channel_count);
    mClip.PrepareHeaderMetadata();
    mClip.PrepareWrite();
  }

  ClipWriterTrack *Track() const { return mTrack; }

  // Completes the clip first, so call it once, after the last write. Returns the payload of the
  // first data chunk, or an empty vector if there is none.
  vector<uint8_t> Data() {
    mClip.CompleteWrite();
    const vector<uint8_t> &bytes = mIO->data;
    // The first chunk follows the 12-byte RIFF header; the loop needs 8 readable bytes for a
    // chunk's id and size.
    for (size_t pos = 12; pos + 8 <= bytes.size();) {
      // Little-endian size. The cast on the top byte keeps a value of 0x80 or more from being
      // shifted into the sign bit of an int.
      uint32_t size = bytes[pos + 4] | bytes[pos + 5] << 8 | bytes[pos + 6] << 16 | (uint32_t)bytes[pos + 7] << 24;
      if (string(bytes.begin() + pos, bytes.begin() + pos + 4) == "data")
        return vector<uint8_t>(bytes.begin() + pos + 8, bytes.begin() + pos + 8 + size);
      // Chunks are padded to an even length that the size does not count: a size of 5 advances by
      // 8 + 5 + 1 = 14.
      pos += 8 + size + (size & 1);
    }
    return {};
  }

 private:
  // Must stay declared before mClip: members are initialised in declaration order, and mClip's
  // initialiser passes this pointer on.
  kiv_test::MemoryWaveIO *mIO;  // owned by the writer
  ClipWriter mClip;
  ClipWriterTrack *mTrack;
};

TEST(OutputTrackTest, InterleavesChannelsAndSilence) {
  // channel 0 from one mono input, 1 silent, 2 from the second channel of another input,
  // delivered in the opposite order; the edit unit goes out once both inputs have delivered
  WaveClip clip(3);
  TestInput first(MXF_SOUND_DDEF), second(MXF_SOUND_DDEF);
  OutputTrack track(clip.Track());
  track.AddInput(&first, 0, 0);
  track.AddSilenceChannel(1);
  track.AddInput(&second, 1, 2);
  EXPECT_EQ(track.GetChannelCount(), 3u);
  EXPECT_EQ(track.GetFirstInputTrack(), &first);
  EXPECT_FALSE(track.IsSilenceTrack());

  const uint8_t a[] = {0x01, 0x02, 0x03, 0x04};
  const uint8_t b[] = {0x11, 0x12, 0x13, 0x14};
  const uint8_t c[] = {0x21, 0x22, 0x23, 0x24};
  const uint8_t d[] = {0x31, 0x32, 0x33, 0x34};
  // Four bytes are two 16-bit samples for output channel 2. The duration stays 0 because channel 0
  // has not delivered yet.
  track.WriteSamples(2, b, 4, 2);
  EXPECT_EQ(clip.Track()->GetDuration(), 0);
  track.WriteSamples(0, a, 4, 2);
  EXPECT_EQ(clip.Track()->GetDuration(), 2);
  // the next edit unit starts from zeroed bytes again
  track.WriteSamples(0, c, 2, 1);
  track.WriteSamples(2, d, 2, 1);

  // Six bytes per sample: channel 0, two zero bytes of silence, channel 2. The last six come from
  // c and d, of which only the first two bytes were handed over.
  vector<uint8_t> expected = {0x01, 0x02, 0, 0, 0x11, 0x12, 0x03, 0x04, 0, 0, 0x13, 0x14, 0x21, 0x22, 0, 0, 0x31, 0x32};
  EXPECT_EQ(clip.Data(), expected);
}

TEST(OutputTrackTest, SilenceTrackAndSingleChannelPassThrough) {
  WaveClip clip(1);
  OutputTrack silence(clip.Track());
  EXPECT_TRUE(silence.IsSilenceTrack());
  ASSERT_NE(silence.GetSoundInfo(), nullptr);
  // Both output tracks write to the same clip track, so their samples follow each other: 3 silent
  // samples give 6 zero bytes, then come the two bytes of the mono input.
  silence.WriteSilenceSamples(3);

  TestInput input(MXF_SOUND_DDEF);
  OutputTrack mono(clip.Track());
  mono.AddInput(&input, 0, 0);
  const uint8_t samples[] = {0xAA, 0xBB};
  mono.WriteSamples(0, samples, 2, 1);

  vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 0xAA, 0xBB};
  EXPECT_EQ(clip.Data(), expected);
}

// An input whose channels are the track's, in their order, hands over its interleaved samples
// as the edit unit; any other layout goes channel by channel.
TEST(OutputTrackTest, TakesAllChannelsOfOneInputInOrder) {
  TestInput input(MXF_SOUND_DDEF), other(MXF_SOUND_DDEF);
  struct Case {
    const char *name;
    vector<pair<InputTrack *, uint32_t>> channels;  // input and input channel of each output channel
    uint32_t input_channel_count;
    // Bytes per channel sample; 2 matches the clip's 16 bits.
    uint32_t input_width;
    bool takes_all;
  };
  // clang-format off
  const Case cases[] = {
      {"in order",             {{&input, 0}, {&input, 1}, {&input, 2}}, 3, 2, true},
      {"input has more",       {{&input, 0}, {&input, 1}, {&input, 2}}, 4, 2, false},
      {"swapped",              {{&input, 0}, {&input, 2}, {&input, 1}}, 3, 2, false},
      {"two inputs",           {{&input, 0}, {&other, 1}, {&input, 2}}, 3, 2, false},
      {"a silent channel",     {{&input, 0}, {nullptr, 0}, {&input, 2}}, 3, 2, false},
      {"wider input samples",  {{&input, 0}, {&input, 1}, {&input, 2}}, 3, 3, false},
  };
  // clang-format on
  for (const Case &c : cases) {
    WaveClip clip(3);
    OutputTrack track(clip.Track());
    for (uint32_t i = 0; i < c.channels.size(); i++) {
      if (c.channels[i].first)
        track.AddInput(c.channels[i].first, c.channels[i].second, i);
      else
        track.AddSilenceChannel(i);
    }
    EXPECT_EQ(track.TakesAllChannels(&input, c.input_channel_count, c.input_width), c.takes_all) << c.name;
  }

  WaveClip clip(2);
  OutputTrack track(clip.Track());
  track.AddInput(&input, 0, 0);
  track.AddInput(&input, 1, 1);
  ASSERT_TRUE(track.TakesAllChannels(&input, 2, 2));
  const uint8_t samples[] = {0x01, 0x02, 0x11, 0x12, 0x03, 0x04, 0x13, 0x14};
  track.WriteInterleavedSamples(samples, 8, 2);
  EXPECT_EQ(clip.Track()->GetDuration(), 2);
  // Two samples of 2 channels at 2 bytes need 4 * 2 = 8 bytes, so a size of 6 is refused. The
  // comparison below shows that the refused call added nothing to the data.
  EXPECT_EQ(failure_of([&] { track.WriteInterleavedSamples(samples, 6, 2); }),
            "'(uint64_t)mClipTrack->GetSampleSize() * num_samples <= size' check failed");
  EXPECT_EQ(clip.Data(), vector<uint8_t>(samples, samples + 8));
}

// Every case starts from a two-channel track with both channels mapped to sound inputs and no
// samples delivered.
TEST(OutputTrackTest, RefusesWhatBreaksAnEditUnit) {
  const uint8_t samples[8] = {};
  struct Case {
    const char *text;
    function<void(OutputTrack *, InputTrack *)> act;  // the input is a spare sound input
  };
  // clang-format off
  const Case cases[] = {
      {"'!input_map.have_sample_data' assertion failed",
       [&](OutputTrack *t, InputTrack *) {
         // Channel 1 has not delivered, so the edit unit is still open when channel 0 delivers a
         // second time.
         t->WriteSamples(0, samples, 2, 1);
         t->WriteSamples(0, samples, 2, 1);
       }},
      {"'mNumSamples == num_samples' check failed",
       [&](OutputTrack *t, InputTrack *) {
         // The first delivery fixes the edit unit at 1 sample, which the 2 samples for channel 1
         // contradict.
         t->WriteSamples(0, samples, 2, 1);
         t->WriteSamples(1, samples, 4, 2);
       }},
      {"'num_samples > 0' check failed",
       [&](OutputTrack *t, InputTrack *) { t->WriteSamples(0, samples, 0, 0); }},
      {"'mInputMaps.empty()' assertion failed",
       [&](OutputTrack *t, InputTrack *) { t->WriteSilenceSamples(1); }},
      {"'mInputMaps.count(output_channel_index) == 0' assertion failed",
       [&](OutputTrack *t, InputTrack *sound) { t->AddInput(sound, 0, 1); }},
      {"'mInputMaps.count(output_channel_index) == 0' assertion failed",
       [&](OutputTrack *t, InputTrack *) { t->AddSilenceChannel(0); }},
      {"'mChannelCount == 1 || input_track->GetDataDef() == MXF_SOUND_DDEF' assertion failed",
       [&](OutputTrack *t, InputTrack *) {
         // Output channel 2 is free, so it is the picture definition that gets refused and not a
         // channel already taken.
         TestInput picture(MXF_PICTURE_DDEF);
         t->AddInput(&picture, 0, 2);
       }},
  };
  // clang-format on
  for (const Case &c : cases) {
    WaveClip clip(2);
    TestInput first(MXF_SOUND_DDEF), second(MXF_SOUND_DDEF), third(MXF_SOUND_DDEF);
    OutputTrack track(clip.Track());
    track.AddInput(&first, 0, 0);
    track.AddInput(&second, 0, 1);
    try {
      c.act(&track, &third);
      // Records a failure without throwing, so the handler below does not swallow it.
      ADD_FAILURE() << "no failure for " << c.text;
    } catch (const KIVException &ex) {
      EXPECT_NE(string(ex.what()).find(c.text), string::npos) << ex.what();
    }
  }
}

}  // namespace
