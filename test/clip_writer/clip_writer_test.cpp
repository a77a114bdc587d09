#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/clip_writer/ClipWriter.h"
#include "src/clip_writer/ClipWriterTrack.h"
#include "src/mxf_helper/MXFFileFactory.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/mxf_op1a/OP1ATrack.h"
#include "src/wave/WaveFileIO.h"
#include "src/wave/WaveWriter.h"
#include "objects/File.h"
#include "test/support/common/failure_capture.h"
#include "test/support/test_util.h"
#include "test/support/wave/wave_test_support.h"

using namespace kiv;
using kiv_test::failure_of;

namespace {

const mxfRational RATE_25 = {25, 1};
const mxfRational RATE_48K = {48000, 1};
const uint32_t FRAMES = 10;

std::unique_ptr<ClipWriter> new_wave_clip() {
  return std::unique_ptr<ClipWriter>(ClipWriter::OpenNewWaveClip(new kiv_test::MemoryWaveIO()));
}

std::unique_ptr<ClipWriter> new_op1a_clip(const std::string &path) {
  return std::unique_ptr<ClipWriter>(
      ClipWriter::OpenNewOP1AClip(OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(path), RATE_25));
}

std::string ffprobe(const std::string &path) {
  std::string out;
  EXPECT_EQ(0, kiv_test::RunCommand("ffprobe -v error -show_format -show_streams '" + path + "'", &out)) << out;
  return out;
}

}  // namespace

// What a WAVE clip does not have is ignored, or refused with the facade's messages.
TEST(ClipWriterTest, WaveClipIgnoresAndRefuses) {
  std::unique_ptr<ClipWriter> clip = new_wave_clip();
  EXPECT_EQ(WAVE_CLIP_TYPE, clip->GetType());
  EXPECT_TRUE(clip->GetWaveClip());
  EXPECT_FALSE(clip->GetOP1AClip());
  mxfProductVersion version = {};
  mxfUUID uid = {};
  mxfTimestamp stamp = {};
  clip->SetClipName("name");
  clip->SetProductInfo("company", "product", version, "1", uid);
  clip->SetCreationDate(stamp);
  clip->ReserveHeaderMetadataSpace(1000);
  clip->ForceWriteCBEDuration0(true);
  clip->SetAuxiliaryTimecodes(std::vector<Timecode>(1));
  clip->PrepareHeaderMetadata();
  EXPECT_FALSE(clip->GetHeaderMetadata());
  EXPECT_FALSE(clip->GetDataModel());
  mxfRational rate = clip->GetFrameRate();
  EXPECT_EQ(48000, rate.numerator);
  EXPECT_EQ(1, rate.denominator);
  clip->SetStartTimecode(Timecode(RATE_25, false, 90000));
  EXPECT_EQ(Timecode().GetOffset(), clip->GetStartTimecode().GetOffset());
  EXPECT_EQ(-1, clip->GetInputDuration());

  // clang-format off
  EXPECT_EQ("'essence_type == WAVE_PCM' check failed", failure_of([&] { clip->CreateTrack(Unc_SD); }));
  EXPECT_EQ("'false' assertion failed", failure_of([&] { clip->CreateXMLTrack(); }));
  EXPECT_EQ("'false' assertion failed", failure_of([&] { clip->GetTrackIdHelper(); }));
  EXPECT_EQ("'false' assertion failed", failure_of([&] { clip->GetStreamIdHelper(); }));
  EXPECT_EQ("Clip type does not support Wave chunks", failure_of([&] { clip->GetWaveChunkStreamID(mxfRIFFChunkIDType()); }));
  EXPECT_EQ("Clip type does not support Wave chunks", failure_of([&] { clip->GetADMWaveChunkStreamID(mxfRIFFChunkIDType()); }));
  EXPECT_EQ("'track_index < mTracks.size()' check failed", failure_of([&] { clip->GetTrack(0); }));
  // clang-format on
  EXPECT_EQ(0u, clip->GetNumTracks());

  ClipWriterTrack *track = clip->CreateTrack(WAVE_PCM);
  EXPECT_EQ(WAVE_CLIP_TYPE, track->GetClipType());
  EXPECT_EQ(WAVE_PCM, track->GetEssenceType());
  EXPECT_EQ(track, clip->GetTrack(0));
  track->SetAspectRatio({4, 3});
  track->SetOutputTrackNumber(3);
  track->SetChannelCount(3);
  EXPECT_EQ(3u, track->GetChannelCount());
  EXPECT_FALSE(track->IsPicture());
  EXPECT_FALSE(track->GetMXFDescriptorHelper());
  EXPECT_EQ(std::vector<uint32_t>{1}, track->GetShiftedSampleSequence());
}

// The kinds whose writers are not part of the toolkit refuse with their name and take nothing
// from the caller that they do not release.
TEST(ClipWriterTest, UnavailableKindsAreRefused) {
  struct Case {
    const char *message;
    std::function<void()> open;
  };
  std::string path = kiv_test::TempPath("refused.mxf");
  const Case cases[] = {
      {"Avid clips cannot be written: the Avid writer is not available",
       [] { ClipWriter::OpenNewAvidClip(0, RATE_25, new DefaultMXFFileFactory(), true, "prefix"); }},
      {"RDD 9 clips cannot be written: the RDD 9 writer is not available",
       [&] { ClipWriter::OpenNewRDD9Clip(0, klvobj::File::openNew(path), RATE_25); }},
  };
  for (const Case &c : cases) EXPECT_EQ(c.message, failure_of(c.open));

  struct Support {
    ClipWriterType type;
    EssenceType essence_type;
    mxfRational rate;
    bool supported;
  };
  const Support support[] = {
      {WAVE_CLIP_TYPE, WAVE_PCM, RATE_48K, true}, {WAVE_CLIP_TYPE, WAVE_PCM, {96000, 1}, true},
      {WAVE_CLIP_TYPE, Unc_SD, RATE_48K, false},  {OP1A_CLIP_TYPE, Unc_SD, RATE_25, true},
      {OP1A_CLIP_TYPE, WAVE_PCM, RATE_48K, true}, {AS02_CLIP_TYPE, WAVE_PCM, RATE_25, false},
      {AVID_CLIP_TYPE, WAVE_PCM, RATE_25, false}, {D10_CLIP_TYPE, WAVE_PCM, RATE_25, false},
      {RDD9_CLIP_TYPE, WAVE_PCM, RATE_25, false}, {UNKNOWN_CLIP_TYPE, WAVE_PCM, RATE_25, false},
  };
  for (const Support &s : support) {
    SCOPED_TRACE(clip_writer_type_name(s.type));
    EXPECT_EQ(s.supported, ClipWriterTrack::IsSupported(s.type, s.essence_type, s.rate));
  }
}

// Each AVC-Intra mode onto each kind's own mode, -1 where the kind has none.
TEST(ClipWriterTrackTest, AVCIModeMapping) {
  struct Row {
    AVCIMode mode;
    int op1a, as02, avid;
  };
  const Row rows[] = {
      {AVCI_PASS_MODE, 0, 0, 0},
      {AVCI_NO_FRAME_HEADER_MODE, 4, -1, 1},
      {AVCI_NO_OR_ALL_FRAME_HEADER_MODE, 3, -1, 0},
      {AVCI_FIRST_FRAME_HEADER_MODE, 1, 1, -1},
      {AVCI_FIRST_OR_ALL_FRAME_HEADER_MODE, 0, 0, -1},
      {AVCI_ALL_FRAME_HEADER_MODE, 2, 2, 2},
      {(AVCIMode)6, -1, -1, -1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.mode);
    EXPECT_EQ(r.op1a, ClipWriterTrack::MapAVCIMode(OP1A_CLIP_TYPE, r.mode));
    EXPECT_EQ(r.as02, ClipWriterTrack::MapAVCIMode(AS02_CLIP_TYPE, r.mode));
    EXPECT_EQ(r.avid, ClipWriterTrack::MapAVCIMode(AVID_CLIP_TYPE, r.mode));
    EXPECT_EQ(-1, ClipWriterTrack::MapAVCIMode(WAVE_CLIP_TYPE, r.mode));
  }
}

// Settings reach only the track class that has them; the XML track wrapper refuses essence
// track operations and takes the XML settings.
TEST(ClipWriterTrackTest, OP1AForwarding) {
  std::unique_ptr<ClipWriter> clip = new_op1a_clip(kiv_test::TempPath("forward.mxf"));
  ClipWriterTrack *sound = clip->CreateTrack(WAVE_PCM);
  ClipWriterTrack *picture = clip->CreateTrack(Unc_SD);
  ClipWriterTrack *xml = clip->CreateXMLTrack();
  EXPECT_EQ(3u, clip->GetNumTracks());

  sound->SetAspectRatio({4, 3});
  sound->SetComponentDepth(10);
  picture->SetSamplingRate(RATE_48K);
  picture->SetChannelCount(4);
  sound->SetChannelCount(4);
  sound->SetQuantizationBits(24);
  sound->SetSequenceOffset(0);
  EXPECT_EQ(4u, sound->GetChannelCount());
  EXPECT_EQ(0u, picture->GetChannelCount());
  EXPECT_EQ(std::vector<uint32_t>{1}, picture->GetShiftedSampleSequence());
  EXPECT_EQ(std::vector<uint32_t>{1920}, sound->GetShiftedSampleSequence());
  EXPECT_EQ(4u * 3, sound->GetSampleSize());
  EXPECT_TRUE(picture->IsPicture());
  EXPECT_FALSE(sound->IsPicture());
  EXPECT_EQ(nullptr, picture->AddAudioChannelLabel(nullptr));
  EXPECT_TRUE(picture->GetMXFDescriptorHelper());

  EXPECT_EQ(0, xml->GetEssenceType());
  xml->SetXMLLanguageCode("en");
  xml->SetAES3Mapping(true);
  for (const std::function<void()> &op : std::vector<std::function<void()>>{
           [&] { xml->SetOutputTrackNumber(1); },
           [&] { xml->GetSampleSize(); },
           [&] { xml->GetDuration(); },
           [&] { xml->IsPicture(); },
           [&] { xml->WriteSamples(nullptr, 0, 0); },
       })
    EXPECT_EQ("Essence track operation on an XML track", failure_of(op));
}

// An OP-1A clip written through the facade from ffmpeg-made picture and sound, the sound track
// created first: the creation indexes still reach their tracks after the writer sorts them.
TEST(ClipWriterFFprobeTest, OP1AClip) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  std::string raw_video = kiv_test::TempPath("in.uyvy");
  std::string raw_audio = kiv_test::TempPath("in.pcm");
  ASSERT_EQ(0, kiv_test::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x576:rate=25 -frames:v " +
                                    std::to_string(FRAMES) + " -f rawvideo -pix_fmt uyvy422 '" + raw_video + "'"));
  ASSERT_EQ(0, kiv_test::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i sine=sample_rate=48000 -ac 2 -t 0.4 "
                                    "-f s16le '" +
                                    raw_audio + "'"));
  std::vector<unsigned char> video = kiv_test::ReadFileBytes(raw_video);
  std::vector<unsigned char> audio = kiv_test::ReadFileBytes(raw_audio);

  std::string path = kiv_test::TempPath("facade.mxf");
  {
    std::unique_ptr<ClipWriter> clip = new_op1a_clip(path);
    ClipWriterTrack *sound = clip->CreateTrack(WAVE_PCM);
    sound->SetChannelCount(2);
    sound->SetQuantizationBits(16);
    ClipWriterTrack *picture = clip->CreateTrack(Unc_SD);
    uint32_t frame_size = picture->GetSampleSize();
    ASSERT_EQ((size_t)frame_size * FRAMES, video.size());
    ASSERT_EQ((size_t)1920 * 4 * FRAMES, audio.size());
    clip->PrepareHeaderMetadata();
    clip->PrepareWrite();
    EXPECT_EQ(sound, clip->GetTrack(0));
    EXPECT_EQ(picture, clip->GetTrack(1));
    for (uint32_t i = 0; i < FRAMES; i++) {
      clip->WriteSamples(0, &audio[(size_t)i * 1920 * 4], 1920 * 4, 1920);
      clip->WriteSamples(1, &video[(size_t)i * frame_size], frame_size, 1);
    }
    clip->CompleteWrite();
    EXPECT_EQ(FRAMES, clip->GetDuration());
    EXPECT_EQ(FRAMES, picture->GetDuration());
  }
  std::string probe = ffprobe(path);
  EXPECT_NE(std::string::npos, probe.find("nb_streams=2")) << probe;
  EXPECT_NE(std::string::npos, probe.find("time_base=1/25")) << probe;
  EXPECT_NE(std::string::npos, probe.find("duration_ts=10\n")) << probe;
  EXPECT_NE(std::string::npos, probe.find("channels=2")) << probe;
  EXPECT_NE(std::string::npos, probe.find("sample_rate=48000")) << probe;
  EXPECT_NE(std::string::npos, probe.find("width=720")) << probe;
}

// A WAVE clip of two tracks through the facade, from ffmpeg-made sound.
TEST(ClipWriterFFprobeTest, WaveClip) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  std::string raw_audio = kiv_test::TempPath("in.pcm");
  ASSERT_EQ(0, kiv_test::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i sine=sample_rate=48000 -t 0.5 "
                                    "-f s24le '" +
                                    raw_audio + "'"));
  std::vector<unsigned char> audio = kiv_test::ReadFileBytes(raw_audio);
  ASSERT_EQ((size_t)24000 * 3, audio.size());

  std::string path = kiv_test::TempPath("facade.wav");
  {
    std::unique_ptr<ClipWriter> clip(ClipWriter::OpenNewWaveClip(WaveFileIO::OpenNew(path)));
    ClipWriterTrack *tracks[2] = {clip->CreateTrack(WAVE_PCM), clip->CreateTrack(WAVE_PCM)};
    for (ClipWriterTrack *track : tracks) {
      track->SetSamplingRate(RATE_48K);
      track->SetQuantizationBits(24);
      track->SetChannelCount(1);
    }
    clip->PrepareWrite();
    for (uint32_t start = 0; start < 24000; start += 4800) {
      for (uint32_t t = 0; t < 2; t++) clip->WriteSamples(t, &audio[(size_t)start * 3], 4800 * 3, 4800);
    }
    clip->CompleteWrite();
    EXPECT_EQ(24000, clip->GetDuration());
    EXPECT_EQ(24000, tracks[1]->GetDuration());
  }
  std::string probe = ffprobe(path);
  EXPECT_NE(std::string::npos, probe.find("channels=2")) << probe;
  EXPECT_NE(std::string::npos, probe.find("sample_rate=48000")) << probe;
  EXPECT_NE(std::string::npos, probe.find("duration_ts=24000\n")) << probe;
  EXPECT_NE(std::string::npos, probe.find("bits_per_sample=24")) << probe;
}

// The facade owns its writer, which owns what it was given: deleting the clip releases the
// OP-1A file writer and, through the WAVE writer, the WAVE output.
TEST(ClipWriterTest, DeletesItsWriter) {
  std::vector<std::string> deleted;
  struct CountedOP1AFile : public OP1AFile {
    CountedOP1AFile(klvobj::File *file, std::vector<std::string> *log)
        : OP1AFile(OP1A_DEFAULT_FLAVOUR, file, RATE_25), log(log) {}
    ~CountedOP1AFile() override { log->push_back("OP-1A file"); }
    std::vector<std::string> *log;
  };
  struct CountedWaveIO : public kiv_test::MemoryWaveIO {
    explicit CountedWaveIO(std::vector<std::string> *log) : log(log) {}
    ~CountedWaveIO() override { log->push_back("WAVE output"); }
    std::vector<std::string> *log;
  };
  {
    ClipWriter op1a(new CountedOP1AFile(klvobj::File::openNew(kiv_test::TempPath("owned.mxf")), &deleted));
    op1a.CreateTrack(WAVE_PCM);
    std::unique_ptr<ClipWriter> wave(ClipWriter::OpenNewWaveClip(new CountedWaveIO(&deleted)));
    wave->CreateTrack(WAVE_PCM);
  }
  EXPECT_EQ((std::vector<std::string>{"WAVE output", "OP-1A file"}), deleted);
}
