// Groups and sequences of real files: ffmpeg-made OP-1A video and clip-writer-made audio side by
// side, ffmpeg-made files with continuous timecodes played in timecode order, and a sequence
// whose second file has a damaged content package.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objects/File.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/clip_writer/ClipWriterTrack.h"
#include "src/frame/Frame.h"
#include "src/frame/FrameBuffer.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFGroupReader.h"
#include "src/mxf_reader/MXFSequenceReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "test/support/mxf_reader/essence_file_support.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

// A video-only OP-1A file of intra-coded frames at 25/1, starting at the timecode.
void MakeVideoFile(const std::string &path, int frames, const std::string &timecode) {
  std::string output;
  std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=128x96:rate=25 -frames:v " +
                        std::to_string(frames) + " -c:v mpeg2video -g 1 -timecode " + timecode + " -f mxf '" + path +
                        "'";
  ASSERT_EQ(kiv_test::RunCommand(command, &output), 0) << output;
}

// A clip-wrapped mono PCM file (edit rate 48000/1) of the given number of samples.
void MakeAudioFile(const std::string &path, int64_t samples) {
  std::unique_ptr<ClipWriter> clip(
      ClipWriter::OpenNewOP1AClip(OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(path), {25, 1}));
  clip->GetOP1AClip()->SetClipWrapped(true);
  ClipWriterTrack *sound = clip->CreateTrack(WAVE_PCM);
  sound->SetSamplingRate({48000, 1});
  sound->SetChannelCount(1);
  sound->SetQuantizationBits(16);
  clip->PrepareHeaderMetadata();
  clip->PrepareWrite();
  std::vector<uint8_t> block(1920 * 2, 0x11);
  for (int64_t written = 0; written < samples; written += 1920) {
    uint32_t count = (uint32_t)std::min<int64_t>(1920, samples - written);
    clip->WriteSamples(0, block.data(), count * 2, count);
  }
  clip->CompleteWrite();
}

MXFFileReader *OpenFile(const std::string &path) {
  std::unique_ptr<MXFFileReader> reader(new MXFFileReader());
  EXPECT_EQ(reader->Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << path;
  return reader.release();
}

size_t BufferedFrames(MXFReader *reader) {
  size_t count = 0;
  for (size_t t = 0; t < reader->GetNumTrackReaders(); t++)
    count += reader->GetTrackReader(t)->GetFrameBuffer()->GetNumFrames();
  return count;
}

}  // namespace

// A 25/1 video file and a 48 kHz audio file run at 25/1: an edit unit asks the audio for 1920
// samples; one sample short of 50 units, the audio limits the group to 49.
TEST(MXFMultiFileReadTest, GroupOfVideoAndAudioFiles) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string video_path = kiv_test::TempPath("video.mxf");
  MakeVideoFile(video_path, 50, "10:00:00:00");
  struct Case {
    int64_t audio_samples;
    int64_t duration;
  } cases[] = {{50 * 1920, 50}, {50 * 1920 - 1, 49}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.audio_samples);
    std::string audio_path = kiv_test::TempPath("audio.mxf");
    MakeAudioFile(audio_path, c.audio_samples);
    MXFGroupReader group;
    group.AddReader(OpenFile(video_path));
    group.AddReader(OpenFile(audio_path));
    ASSERT_TRUE(group.Finalize());
    EXPECT_EQ(group.GetEditRate().numerator, 25);
    EXPECT_EQ(group.GetEditRate().denominator, 1);
    EXPECT_EQ(group.GetDuration(), c.duration);
    ASSERT_EQ(group.GetNumTrackReaders(), 2u);
    EXPECT_EQ(group.GetTrackReader(1)->GetEditRate().numerator, 48000);

    group.Seek(3);
    EXPECT_EQ(group.Read(1), 1u) << group.ReadErrorMessage();
    std::unique_ptr<Frame> audio(group.GetTrackReader(1)->GetFrameBuffer()->GetLastFrame(true));
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->GetSize(), 1920u * 2);
    EXPECT_EQ(audio->position, 3);
    std::unique_ptr<Frame> video(group.GetTrackReader(0)->GetFrameBuffer()->GetLastFrame(true));
    ASSERT_TRUE(video);
    EXPECT_EQ(video->position, 3);
    EXPECT_EQ(group.GetPosition(), 4);
  }
}

// Three 10-second files with continuous timecodes, added third, first, second, play in timecode
// order; a read over a join takes the rest of one file and the start of the next.
TEST(MXFMultiFileReadTest, SequenceInTimecodeOrder) {
  KIV_REQUIRE_TOOL("ffmpeg");
  const char *timecodes[] = {"10:00:00:00", "10:00:10:00", "10:00:20:00"};
  std::vector<std::string> paths;
  for (int i = 0; i < 3; i++) {
    paths.push_back(kiv_test::TempPath("part" + std::to_string(i) + ".mxf"));
    MakeVideoFile(paths.back(), 250, timecodes[i]);
  }
  MXFSequenceReader sequence;
  std::vector<MXFFileReader *> files;
  for (int i : {2, 0, 1}) {
    files.push_back(OpenFile(paths[i]));
    sequence.AddReader(files.back());
  }
  ASSERT_TRUE(sequence.Finalize(false, false));
  EXPECT_EQ(sequence.GetDuration(), 750);
  ASSERT_TRUE(sequence.GetMaterialStartTimecode());
  EXPECT_EQ(sequence.GetMaterialStartTimecode()->GetHour(), 10);
  EXPECT_EQ(sequence.GetMaterialStartTimecode()->GetSecond(), 0);
  ASSERT_EQ(sequence.GetNumTrackReaders(), 1u);

  sequence.Seek(245);
  EXPECT_EQ(sequence.Read(10), 10u) << sequence.ReadErrorMessage();
  EXPECT_EQ(files[2]->GetPosition(), 5);
  FrameBuffer *buffer = sequence.GetTrackReader(0)->GetFrameBuffer();
  // one frame of 5 units from each file, both stamped with the sequence position of the read
  ASSERT_EQ(buffer->GetNumFrames(), 2u);
  std::vector<size_t> file_ids;
  while (buffer->GetNumFrames() > 0) {
    std::unique_ptr<Frame> frame(buffer->GetLastFrame(true));
    EXPECT_EQ(frame->position, 245);
    EXPECT_EQ(frame->read_samples, 5u);
    file_ids.push_back(frame->file_id);
  }
  EXPECT_EQ(file_ids, (std::vector<size_t>{files[1]->GetFileId(), files[2]->GetFileId()}));
}

// One damaged content package in the second (complete, indexed) file fails the sequence's read
// over it with that file's message; the reads before it are unaffected.
TEST(MXFMultiFileReadTest, DamagedSegmentFailsTheSequenceRead) {
  std::string first = kiv_test::TempPath("first.mxf");
  std::string second = kiv_test::TempPath("second.mxf");
  kiv_test::OP1AFixture fixture;
  fixture.frames = 25;
  fixture.picture = false;
  fixture.sound_tracks = 2;
  kiv_test::WriteOP1AFile(first, fixture);
  kiv_test::WriteOP1AFile(second, fixture);
  // the content package of the second file's unit 2 starts with an element of another track
  {
    MXFFileReader probe;
    ASSERT_EQ(probe.Open(second), MXFFileReader::MXF_RESULT_SUCCESS);
    uint32_t track_number = probe.GetTrackReader(0)->GetTrackInfo()->file_track_number;
    std::vector<kiv_test::FileKLV> elements = kiv_test::FileElements(kiv_test::ReadFileKLVs(second), track_number);
    ASSERT_EQ(elements.size(), 25u);
    std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(second);
    bytes[(size_t)elements[2].position + 15] ^= 0x40;
    kiv_test::WriteFileBytes(second, bytes);
  }

  MXFSequenceReader sequence;
  sequence.AddReader(OpenFile(first));
  sequence.AddReader(OpenFile(second));
  // both files start at the same timecode: played as given
  {
    kiv_test::ReaderLogCapture log;
    ASSERT_TRUE(sequence.Finalize(false, true));
    EXPECT_EQ(log.text(), "W: Ignoring timecode discontinuity between sequence track segments\n");
  }
  ASSERT_EQ(sequence.GetDuration(), 50);

  sequence.Seek(20);
  testing::internal::CaptureStderr();
  EXPECT_EQ(sequence.Read(10), 0u);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(sequence.ReadError());
  EXPECT_EQ(sequence.ReadErrorMessage(), "First element in content package has different key than before");
  EXPECT_EQ(sequence.GetPosition(), 20);
  EXPECT_EQ(BufferedFrames(&sequence), 0u);

  EXPECT_EQ(sequence.Read(5), 5u);
  EXPECT_FALSE(sequence.ReadError());
  EXPECT_EQ(BufferedFrames(&sequence), 2u);
}
