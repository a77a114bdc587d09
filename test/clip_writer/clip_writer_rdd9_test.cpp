// RDD 9 clips through the facade: creation, the settings that reach the RDD 9 track classes,
// and a file written from ffmpeg-made essence.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "objects/File.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/clip_writer/ClipWriterTrack.h"
#include "src/mxf_helper/PictureMXFDescriptorHelper.h"
#include "src/rdd9_mxf/RDD9File.h"
#include "src/rdd9_mxf/RDD9PCMTrack.h"
#include "src/rdd9_mxf/RDD9XMLTrack.h"
#include "src/wave/WaveChunk.h"
#include "src/wave/WaveChunkIDs.h"
#include "test/support/common/failure_capture.h"
#include "test/support/rdd9_mxf/rdd9_file_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using kiv_test::failure_of;

namespace {

const mxfRational RATE_25 = {25, 1};

}  // namespace

TEST(ClipWriterRDD9Test, SettingsReachTheRDD9Tracks) {
  // Every setting below runs on a clip that is never prepared or written, so this test covers
  // creation and the forwarding of settings only.
  std::unique_ptr<ClipWriter> clip(
      ClipWriter::OpenNewRDD9Clip(0, klvobj::File::openNew(kiv_test::TempPath("facade.mxf")), RATE_25));
  ASSERT_EQ(RDD9_CLIP_TYPE, clip->GetType());
  ASSERT_TRUE(clip->GetRDD9Clip());
  EXPECT_FALSE(clip->GetOP1AClip());
  EXPECT_TRUE(clip->GetHeaderMetadata() == clip->GetRDD9Clip()->GetHeaderMetadata());
  EXPECT_TRUE(clip->GetTrackIdHelper() == clip->GetRDD9Clip()->GetTrackIdHelper());
  EXPECT_EQ(RATE_25, clip->GetFrameRate());
  EXPECT_EQ(-1, clip->GetInputDuration());
  // what the kind does not have is ignored; chunks handed over are released (the sanitizer
  // suite sees a leak otherwise)
  clip->ForceWriteCBEDuration0(true);
  // A null chunk is accepted here because this clip kind drops wave chunks; the two calls after it
  // pass real chunks with the ownership flag set.
  clip->AddWaveChunk(nullptr, false);
  clip->AddWaveChunk(new WaveFileChunk(WAVE_CHUNK_ID_axml, nullptr, false, 0, 0), true);
  clip->AddADMWaveChunk(new WaveFileChunk(WAVE_CHUNK_ID_axml, nullptr, false, 0, 0), true, {});

  ClipWriterTrack *sound = clip->CreateTrack(WAVE_PCM);
  ClipWriterTrack *picture = clip->CreateTrack(MPEG_2_Long_GOP_422P_HL_1080i);
  ClipWriterTrack *data = clip->CreateTrack(ANC_Data);
  ClipWriterTrack *xml = clip->CreateXMLTrack();
  EXPECT_EQ(RDD9_CLIP_TYPE, xml->GetClipType());
  EXPECT_TRUE(xml->GetRDD9XMLTrack());
  EXPECT_EQ(9001u, xml->GetRDD9XMLTrack()->GetTrackId());

  sound->SetQuantizationBits(24);
  // The settings are crossed on purpose: an aspect ratio on the sound track and a channel count on
  // the picture track. The checks below show that each is dropped, with the picture still
  // reporting 0 channels, while the ratio given to the picture reaches its descriptor.
  sound->SetAspectRatio({4, 3});
  picture->SetChannelCount(4);
  picture->SetAspectRatio({4, 3});
  data->SetConstantDataSize(100);
  EXPECT_EQ("Invalid channel count 2; RDD9 requires 1 channel per audio element / track",
            failure_of([&] { sound->SetChannelCount(2); }));
  // The refused call leaves the track as it was, with one channel, so the sample size is 1 channel
  // times 24 / 8 = 3 bytes.
  EXPECT_EQ(1u, sound->GetChannelCount());
  EXPECT_EQ(3u, sound->GetSampleSize());
  // 48000 / 25 = 1920 divides evenly, so one entry describes every frame; a picture track counts
  // one sample per frame.
  EXPECT_EQ(std::vector<uint32_t>{1920}, sound->GetShiftedSampleSequence());
  EXPECT_EQ(std::vector<uint32_t>{1}, picture->GetShiftedSampleSequence());
  EXPECT_EQ(0u, picture->GetChannelCount());
  EXPECT_TRUE(picture->IsPicture());
  EXPECT_FALSE(sound->IsPicture());
  EXPECT_EQ(nullptr, picture->AddAudioChannelLabel(nullptr));
  EXPECT_TRUE(sound->AddAudioChannelLabel(nullptr));
  PictureMXFDescriptorHelper *helper = dynamic_cast<PictureMXFDescriptorHelper *>(picture->GetMXFDescriptorHelper());
  ASSERT_TRUE(helper);
  EXPECT_EQ((mxfRational{4, 3}), helper->GetAspectRatio());
  // The XML track shares the wrapper class with the essence tracks but raises an error for a size
  // query, so callers must tell it apart first.
  EXPECT_EQ("Essence track operation on an XML track", failure_of([&] { xml->GetSampleSize(); }));

  EXPECT_TRUE(ClipWriterTrack::IsSupported(RDD9_CLIP_TYPE, MPEG_2_Long_GOP_422P_HL_1080i, RATE_25));
  // The next two rows change one thing each from the accepted row above: first the rate, then the
  // essence type. The data row passes even with the odd rate 7/3.
  EXPECT_FALSE(ClipWriterTrack::IsSupported(RDD9_CLIP_TYPE, MPEG_2_Long_GOP_422P_HL_1080i, {50, 1}));
  EXPECT_FALSE(ClipWriterTrack::IsSupported(RDD9_CLIP_TYPE, MPEG_2_Long_GOP_422P_ML_576i, RATE_25));
  EXPECT_TRUE(ClipWriterTrack::IsSupported(RDD9_CLIP_TYPE, ANC_Data, {7, 3}));
}

// The sound track is created first; the creation indexes still reach their tracks after the
// writer sorts them.
TEST(ClipWriterRDD9Test, ClipWrittenThroughTheFacade) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  rdd9_test::Frames frames = rdd9_test::make_mpeg2_frames(rdd9_test::kind_1080i_422(), 12);
  ASSERT_EQ(12u, frames.size());
  std::string path = kiv_test::TempPath("facade_clip.mxf");
  {
    std::unique_ptr<ClipWriter> clip(ClipWriter::OpenNewRDD9Clip(0, klvobj::File::openNew(path), RATE_25));
    clip->SetClipName("facade clip");
    clip->SetStartTimecode(Timecode(RATE_25, false, 1, 0, 0, 0));
    clip->CreateTrack(WAVE_PCM);
    clip->CreateTrack(MPEG_2_Long_GOP_422P_HL_1080i);
    clip->CreateTrack(WAVE_PCM);
    clip->PrepareHeaderMetadata();
    clip->PrepareWrite();
    // One buffer holds 1920 samples, a single frame's worth at 25 frames per second, and feeds
    // both sound tracks.
    std::vector<uint8_t> audio = rdd9_test::sound_unit(1920, 2);
    for (const auto &frame : frames) {
      // Indexes follow creation order, so 1 is the picture and 0 and 2 are the sound tracks.
      clip->WriteSamples(1, frame.data(), (uint32_t)frame.size(), 1);
      clip->WriteSamples(0, audio.data(), (uint32_t)audio.size(), 1920);
      clip->WriteSamples(2, audio.data(), (uint32_t)audio.size(), 1920);
    }
    clip->CompleteWrite();
    EXPECT_EQ(12, clip->GetDuration());
    // The container duration of a sound track counts frames: 12 here, although 12 * 1920 = 23040
    // samples went in.
    EXPECT_EQ(12, clip->GetTrack(0)->GetContainerDuration());
  }
  std::string probe;
  // The block above has destroyed the clip by now, so ffprobe reads a finished file.
  ASSERT_EQ(0, kiv_test::RunCommand("ffprobe -v error -show_format -show_streams '" + path + "'", &probe));
  EXPECT_NE(std::string::npos, probe.find("codec_name=mpeg2video")) << probe;
  // This is the start timecode of one hour that was set before the header metadata was prepared.
  EXPECT_NE(std::string::npos, probe.find("timecode=01:00:00:00")) << probe;
  EXPECT_NE(std::string::npos, probe.find("TAG:track_name=A2")) << probe;
  EXPECT_NE(std::string::npos, probe.find("duration_ts=12")) << probe;
}
