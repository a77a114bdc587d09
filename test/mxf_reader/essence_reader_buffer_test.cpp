// The read-ahead buffer of the essence reader over the tracks of an ffmpeg-made file: reads
// prepared, served again while buffering, discarded when they no longer match, and taken
// themselves once buffering is off.
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "src/frame/Frame.h"
#include "src/mxf_reader/EssenceReaderBuffer.h"
#include "src/mxf_reader/EssenceStreamInfo.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFFrameBuffer.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

// Fills the current read's picture frame as the essence reader would, marked by one byte.
void FillRead(EssenceReaderBuffer *buffer, uint32_t samples, uint8_t mark) {
  Frame *frame = buffer->GetFrame(0);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->requested_samples, samples);
  frame->read_samples = samples;
  frame->Grow(1);
  frame->GetBytesAvailable()[0] = mark;
  frame->IncrementSize(1);
}

// The mark of the frame the picture track was given, or -1 when it got none.
int PushedMark(MXFFileReader *reader) {
  MXFFrameBuffer *frames = reader->GetInternalTrackReader(0)->GetMXFFrameBuffer();
  if (frames->GetNumFrames() != 1) return -1;
  std::unique_ptr<Frame> frame(frames->GetLastFrame(true));
  return frame->GetSize() == 1 ? frame->GetBytes()[0] : -1;
}

// Fills and pushes the current read; the mark the picture track was given.
int CompleteRead(EssenceReaderBuffer *buffer, MXFFileReader *reader, uint32_t samples, uint8_t mark) {
  FillRead(buffer, samples, mark);
  buffer->PushFrames(samples);
  return PushedMark(reader);
}

}  // namespace

TEST(EssenceReaderBufferTest, ReadsServedDiscardedAndKept) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string path = kiv_test::TempDir() + "/buffer.mxf";
  ASSERT_TRUE(kiv_test::MakeFfmpegFile(path, "-c:v mpeg2video -c:a pcm_s16le"));
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS);
  ASSERT_EQ(reader.GetNumInternalTrackReaders(), 2u);
  reader.GetInternalTrackReader(1)->SetEnable(false);
  MXFFrameBuffer *sound = reader.GetInternalTrackReader(1)->GetMXFFrameBuffer();

  EssenceStreamInfo stream = reader.GetEssenceStreamInfo();
  EssenceReaderBuffer buffer(&stream);
  buffer.SetBufferFrames(true);
  uint32_t num_read = 99;
  ASSERT_FALSE(buffer.PopOrPrepareRead(0, 1, &num_read));
  EXPECT_EQ(buffer.GetFrame(1), nullptr);  // disabled track
  EXPECT_EQ(CompleteRead(&buffer, &reader, 1, 'a'), 'a');
  EXPECT_EQ(sound->GetNumFrames(), 0u);
  ASSERT_FALSE(buffer.PopOrPrepareRead(1, 1, &num_read));
  EXPECT_EQ(CompleteRead(&buffer, &reader, 1, 'b'), 'b');
  EXPECT_EQ(buffer.GetNumBufferedReads(), 2u);
  EXPECT_EQ(buffer.GetFrameBufferOffset(0), 0);
  EXPECT_EQ(buffer.GetFrameBufferOffset(1), 1);
  EXPECT_EQ(buffer.GetFrameBufferOffset(2), -1);
  EXPECT_EQ(buffer.GetFrameBufferOffset(-1), -1);

  // the same read again is served from the buffer, which keeps it
  ASSERT_TRUE(buffer.PopOrPrepareRead(0, 1, &num_read));
  EXPECT_EQ(num_read, 1u);
  buffer.PushFrames(num_read);
  EXPECT_EQ(PushedMark(&reader), 'a');
  EXPECT_EQ(buffer.GetNumBufferedReads(), 2u);

  // a different count at position 1 replaces the read there and everything after it
  ASSERT_FALSE(buffer.PopOrPrepareRead(1, 2, &num_read));
  EXPECT_EQ(buffer.GetNumBufferedReads(), 2u);
  EXPECT_EQ(CompleteRead(&buffer, &reader, 2, 'c'), 'c');
  // a read that was prepared but never completed does not serve
  ASSERT_FALSE(buffer.PopOrPrepareRead(3, 1, &num_read));
  EXPECT_EQ(buffer.GetNumBufferedReads(), 3u);
  ASSERT_FALSE(buffer.PopOrPrepareRead(3, 1, &num_read));
  EXPECT_EQ(buffer.GetNumBufferedReads(), 3u);
  EXPECT_EQ(CompleteRead(&buffer, &reader, 1, 'd'), 'd');

  // buffering off: the matching read takes the buffered frame itself, and the reads up to it go
  buffer.SetBufferFrames(false);
  ASSERT_TRUE(buffer.PopOrPrepareRead(1, 2, &num_read));
  EXPECT_EQ(num_read, 2u);
  Frame *held = buffer.GetFrame(0);
  buffer.PushFrames(num_read);
  MXFFrameBuffer *picture = reader.GetInternalTrackReader(0)->GetMXFFrameBuffer();
  ASSERT_EQ(picture->GetNumFrames(), 1u);
  EXPECT_EQ(picture->GetLastFrame(false), held);
  EXPECT_EQ(PushedMark(&reader), 'c');
  EXPECT_EQ(buffer.GetNumBufferedReads(), 1u);
  EXPECT_EQ(buffer.GetStartPosition(), 3);

  // without buffering a read elsewhere clears the buffer and starts it at the read
  ASSERT_FALSE(buffer.PopOrPrepareRead(10, 1, &num_read));
  EXPECT_EQ(buffer.GetNumBufferedReads(), 1u);
  EXPECT_EQ(buffer.GetStartPosition(), 10);
  EXPECT_EQ(CompleteRead(&buffer, &reader, 1, 'e'), 'e');
  EXPECT_EQ(buffer.GetNumBufferedReads(), 0u);
  EXPECT_EQ(buffer.GetStartPosition(), 11);
}
