// The frame buffer of a track: stamping, empty frames, the temporary buffer; and the WAVE chunks
// and CHNA chunk a file track reader takes from its descriptor.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/frame/Frame.h"
#include "src/frame/FrameBuffer.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFFrameBuffer.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "src/mxf_reader/MXFWaveChunk.h"
#include "src/wave/WaveChunk.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using kiv_test::HeaderBuilder;
using kiv_test::ReaderLogCapture;

namespace {

// Returns a raw pointer that the caller must place. The tests push it into a buffer and later take
// it back into a unique_ptr with GetLastFrame(true). A count of 0 makes the frame an empty one.
Frame *NewFrame(uint32_t samples) {
  Frame *frame = new DefaultFrame();
  frame->read_samples = samples;
  return frame;
}

}  // namespace

TEST(MXFFrameBuffer, StampsFramesAndDropsEmptyOnes) {
  MXFFrameBuffer buffer;
  auto *target = new DefaultFrameBuffer();
  buffer.SetTargetBuffer(target, true);
  buffer.SetNextFramePosition({25, 1}, 7);
  // Both positions name the same instant: 48000 / 25 = 1920 samples per frame, and 7 * 1920 =
  // 13440. They must be set before the pushes, since a frame is stamped as it goes in.
  buffer.SetNextFrameTrackPosition({48000, 1}, 13440);
  buffer.PushFrame(NewFrame(0));
  buffer.PushFrame(NewFrame(1920));
  ASSERT_EQ(target->GetNumFrames(), 1u);
  // Until this call a frame with 0 samples is discarded, which is why the target held one frame
  // after two pushes. From here on such a frame is kept and counted.
  buffer.SetEmptyFrames(true);
  buffer.PushFrame(NewFrame(0));
  ASSERT_EQ(buffer.GetNumFrames(), 2u);
  for (int i = 0; i < 2; i++) {
    // Passing true removes the frame, so the unique_ptr has to free it. Frames come out oldest
    // first: i == 0 gives the 1920-sample frame and i == 1 the empty one.
    std::unique_ptr<Frame> frame(buffer.GetLastFrame(true));
    EXPECT_TRUE(frame->edit_rate == (mxfRational{25, 1}));
    EXPECT_EQ(frame->position, 7);
    EXPECT_TRUE(frame->track_edit_rate == (mxfRational{48000, 1}));
    EXPECT_EQ(frame->track_position, 13440);
    EXPECT_EQ(frame->read_samples, i == 0 ? 1920u : 0u);
  }
}

// Positions go down a chain of MXF frame buffers, but not while a pre-read holds the frames.
TEST(MXFFrameBuffer, ChainAndTemporaryBuffer) {
  MXFFrameBuffer outer;
  auto *inner = new MXFFrameBuffer();
  auto *target = new DefaultFrameBuffer();
  inner->SetTargetBuffer(target, true);
  outer.SetTargetBuffer(inner, true);
  outer.SetNextFramePosition({25, 1}, 3);
  outer.SetNextFrameTrackPosition({50, 1}, 6);
  // The push goes straight to the inner buffer, so the stamps 3 and 6 can only have come from the
  // positions set on the outer one.
  inner->PushFrame(NewFrame(1));
  std::unique_ptr<Frame> frame(target->GetLastFrame(true));
  EXPECT_EQ(frame->position, 3);
  EXPECT_EQ(frame->track_position, 6);

  outer.SetTemporaryBuffer(true);
  // Position 9 stays with the outer buffer while it holds frames itself. The inner buffer keeps 3,
  // which the last push of this test shows.
  outer.SetNextFramePosition({25, 1}, 9);
  outer.PushFrame(NewFrame(1));
  outer.PushFrame(NewFrame(1));
  EXPECT_EQ(outer.GetNumFrames(), 2u);
  EXPECT_EQ(target->GetNumFrames(), 0u);
  // Passing false leaves the frame in the buffer, so it must not be deleted here.
  EXPECT_EQ(outer.GetLastFrame(false)->position, 9);
  // turning the temporary buffer off deletes what it held
  outer.SetTemporaryBuffer(false);
  // The count is the target's again, and that is empty because its only frame was taken out
  // earlier.
  EXPECT_EQ(outer.GetNumFrames(), 0u);
  inner->PushFrame(NewFrame(1));
  frame.reset(target->GetLastFrame(true));
  EXPECT_EQ(frame->position, 3);
}

// References name stream 3 twice and 2 once, and a stream without a definition; the package's
// multiple descriptor holds the definitions, the sound descriptor the CHNA sub-descriptor.
TEST(MXFFileTrackReader, WaveChunksAndCHNA) {
  HeaderBuilder builder;
  builder.AddFileTrack(MXF_SOUND_DDEF, 1, 0x16010100, 25);
  builder.AddPlayedTrack(MXF_SOUND_DDEF, 2, 1, 1, 25);
  klvobj::HeaderMetadata *header_metadata = builder.get();
  auto *multiple = dynamic_cast<klvobj::MultipleDescriptor *>(builder.source()->getDescriptor());
  ASSERT_NE(multiple, nullptr);
  auto *wave = dynamic_cast<klvobj::WaveAudioDescriptor *>(multiple->getSubDescriptorUIDs()[0]);
  ASSERT_NE(wave, nullptr);

  // "old3" is replaced by the later "axml" of the same stream id
  const char *ids[] = {"old3", "bxml", "axml"};
  uint32_t stream_ids[] = {3, 2, 3};
  std::vector<klvobj::SubDescriptor *> definitions;
  for (int i = 0; i < 3; i++) {
    auto *definition = new klvobj::RIFFChunkDefinitionSubDescriptor(header_metadata);
    definition->setRIFFChunkStreamID(stream_ids[i]);
    mxfRIFFChunkIDType id;
    // Copies exactly four characters; the id has no terminator, so the checks below build their
    // strings with an explicit length of 4.
    memcpy(id.id, ids[i], 4);
    definition->setRIFFChunkID(id);
    definitions.push_back(definition);
  }
  multiple->setSubDescriptors(definitions);

  auto *references = new klvobj::RIFFChunkReferencesSubDescriptor(header_metadata);
  // Stream 9 has no definition and gives only a warning, while the repeated 3 gives one chunk. Two
  // chunks remain, in stream id order 2, 3 and not in the order referenced.
  references->setRIFFChunkStreamIDsArray({3, 9, 3, 2});
  auto *chna = new klvobj::ADM_CHNASubDescriptor(header_metadata);
  chna->setNumLocalChannels(1);
  chna->setNumADMAudioTrackUIDs(1);
  auto *mapping = new klvobj::ADMChannelMapping(header_metadata);
  // Local channels count from 1 but GetCHNAAudioIDs takes an index from 0, so this mapping is
  // found at 0 and index 1 is empty.
  mapping->setLocalChannelID(1);
  mapping->setADMAudioTrackUID("ATU_00000001");
  mapping->setADMAudioTrackChannelFormatID("AC_00010001_01");
  chna->setADMChannelMappingsArray({mapping});
  wave->setSubDescriptors({references, chna});

  std::string path = kiv_test::TempPath("chunks.mxf");
  // The descriptors must be complete by now, because the reader sees only what is written to the
  // file.
  kiv_test::WriteHeaderOnly(path, header_metadata);
  ReaderLogCapture log;
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
  EXPECT_EQ(log.count("W: Referenced chunk descriptor with stream id 9 does not exist in package descriptor\n"), 1u)
      << log.text();
  MXFTrackReader *track = reader.GetTrackReader(0);
  ASSERT_EQ(track->GetNumWaveChunks(), 2u);
  EXPECT_EQ(std::string((const char *)track->GetWaveChunk((size_t)0)->Id().id, 4), "bxml");
  EXPECT_EQ(std::string((const char *)track->GetWaveChunk((size_t)1)->Id().id, 4), "axml");
  EXPECT_EQ(track->GetWaveChunk(mxfRIFFChunkIDType{{'a', 'x', 'm', 'l'}}), track->GetWaveChunk((size_t)1));
  // Looking up an unknown id returns null, whereas an index past the end fails a check, as index 2
  // does below.
  EXPECT_EQ(track->GetWaveChunk(mxfRIFFChunkIDType{{'o', 'l', 'd', '3'}}), nullptr);
  EXPECT_EQ(track->GetWaveChunk((size_t)1)->Size(), 0);
  EXPECT_EQ(dynamic_cast<MXFWaveChunk *>(track->GetWaveChunk((size_t)0))->GetStreamId(), 2u);
  EXPECT_EQ(dynamic_cast<MXFWaveChunk *>(track->GetWaveChunk((size_t)1))->GetStreamId(), 3u);
  EXPECT_EQ(kiv_test::failure_of([&] { track->GetWaveChunk((size_t)2); }), "'index < mWaveChunks.size()' check failed");

  ASSERT_NE(track->GetWaveCHNA(), nullptr);
  std::vector<WaveCHNA::AudioID> audio_ids = track->GetCHNAAudioIDs(0);
  ASSERT_EQ(audio_ids.size(), 1u);
  EXPECT_EQ(std::string(audio_ids[0].uid, 12), "ATU_00000001");
  EXPECT_TRUE(track->GetCHNAAudioIDs(1).empty());
  EXPECT_EQ(track->GetFileIds(false), std::vector<size_t>(1, reader.GetFileId()));
}
