/*
 * Builds Wave files in memory, opens them through WaveReader and compares what comes out, byte by
 * byte, with the samples that went in. A file runs through the chunk helpers into a MemoryWaveIO,
 * WaveReader::Open parses the headers, Read splits the interleaved data into one frame per track,
 * and take_track_bytes empties a track's buffer so that channel_of can supply the expected bytes.
 * Log texts count as results too, so a LogCapture has to exist before the call it watches. The
 * last tests do the same with files that ffmpeg writes to a temporary path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "test/support/common/failure_capture.h"
#include "src/frame/Frame.h"
#include "test/support/test_util.h"
#include "src/wave/WaveFileIO.h"
#include "src/wave/WaveReader.h"
#include "test/support/wave/wave_test_support.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::chunk;
using kiv_test::failure_of;
using kiv_test::fmt_body;
using kiv_test::form;
using kiv_test::LogCapture;
using kiv_test::MemoryWaveIO;
using kiv_test::pattern_samples;
using kiv_test::put_le;

namespace {

// The body of a fact chunk is a single 32-bit count of samples per channel; the reader refuses
// other sizes.
Bytes fact_body(uint32_t count) {
  Bytes b;
  put_le(b, count, 4);
  return b;
}

// The fields add up to 8 + 8 + 8 + 4 = 28 bytes, the size the reader demands of a ds64 chunk in an
// RF64 file. The closing 32-bit zero says that no table of further chunk sizes follows.
Bytes ds64_body(uint64_t riff_size, uint64_t data_size, uint64_t sample_count) {
  Bytes b;
  put_le(b, riff_size, 8);
  put_le(b, data_size, 8);
  put_le(b, sample_count, 8);
  put_le(b, 0, 4);
  return b;
}

// Two channels of 16 bits make a block of 4 bytes, so the tests can turn data sizes into samples
// by dividing by 4: 48000 bytes are 12000 samples.
Bytes stereo16_fmt() { return chunk("fmt ", fmt_body(1, 2, 48000, 4, 16)); }

// The reader takes over the stream because of the true argument, also when opening fails, so
// callers have nothing to free. The result is null for a refused file and has to be checked before
// use.
std::unique_ptr<WaveReader> open_bytes(const Bytes &file) {
  return std::unique_ptr<WaveReader>(WaveReader::Open(new MemoryWaveIO(file), true));
}

// The bytes that the track's frame buffer holds, oldest frame first; the frames are removed.
Bytes take_track_bytes(WaveTrackReader *track) {
  Bytes bytes;
  // GetLastFrame(true) takes the frame out of the buffer and leaves it to the caller, hence the
  // delete below. With false, as other tests call it, the frame stays in the buffer, and such a
  // pointer is dead once this loop has run.
  while (Frame *frame = track->GetFrameBuffer()->GetLastFrame(true)) {
    bytes.insert(bytes.end(), frame->GetBytes(), frame->GetBytes() + frame->GetSize());
    delete frame;
  }
  return bytes;
}

// One channel of interleaved samples.
Bytes channel_of(const Bytes &interleaved, uint16_t channels, uint16_t width, uint16_t channel) {
  Bytes out;
  // One step covers a sample of all channels. For 2 channels of 2 bytes and channel 1, the copied
  // ranges are bytes 2 to 3, 6 to 7 and so on. The bound drops an incomplete sample at the end
  // instead of reading past it.
  for (size_t s = 0; s + channels * width <= interleaved.size(); s += channels * width)
    out.insert(out.end(), interleaved.begin() + s + channel * width, interleaved.begin() + s + (channel + 1) * width);
  return out;
}

// The reader makes a track for each channel, so a stereo file has two tracks with a block of 2
// bytes each beside the file's block of 4. The duration comes from the data size alone here, as
// there is no fact chunk: 48000 / 4 = 12000.
TEST(WaveReaderTest, OpensPlainPCM) {
  Bytes file = form("RIFF", {stereo16_fmt(), chunk("data", Bytes(48000, 1))});
  std::unique_ptr<WaveReader> reader = open_bytes(file);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->GetSamplingRate().numerator, 48000);
  EXPECT_EQ(reader->GetSamplingRate().denominator, 1);
  EXPECT_EQ(reader->GetChannelCount(), 2);
  EXPECT_EQ(reader->GetNumTracks(), 2u);
  EXPECT_EQ(reader->GetBlockAlign(), 4);
  EXPECT_EQ(reader->GetChannelBlockAlign(), 2);
  EXPECT_EQ(reader->GetQuantizationBits(), 16);
  EXPECT_EQ(reader->GetDuration(), 12000);
  EXPECT_EQ(reader->GetReadDuration(), 12000);
  EXPECT_EQ(reader->GetBEXT(), nullptr);
  EXPECT_EQ(reader->GetCHNA(), nullptr);
  EXPECT_EQ(reader->GetTrack(1)->GetChannelIndex(), 1);
  EXPECT_EQ(reader->GetTrack(1)->GetDuration(), 12000);
}

// The shorter of the two lengths wins. The data holds 12000 samples: a fact count of 12500 leaves
// the duration at 12000 and reports 500 missing, while a count of 11000 cuts it to 11000, which is
// 44000 of the 48000 bytes. Equal lengths must log nothing at all.
TEST(WaveReaderTest, FactCountAgainstData) {
  struct Case {
    uint32_t fact;
    int64_t samples;
    std::string warning;
  } cases[] = {
      {12500, 12000, "Missing 500 samples in Wave data chunk\n"},
      {11000, 11000, "Wave data chunk size 48000 is larger than expected 44000\n"},
      {12000, 12000, ""},
  };
  for (const Case &c : cases) {
    LogCapture log;
    std::unique_ptr<WaveReader> reader =
        open_bytes(form("RIFF", {stereo16_fmt(), chunk("fact", fact_body(c.fact)), chunk("data", Bytes(48000, 1))}));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetDuration(), c.samples);
    if (c.warning.empty())
      EXPECT_TRUE(log.messages.empty()) << log.All();
    else
      EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, c.warning)) << log.All();
  }
}

// Appends 24 bytes to the 16 of a plain fmt body, giving the 40 that the reader asks for: the
// extension size, the valid bits, the channel mask, and 16 bytes of sub format identifier that
// start with the format tag. Bits are rounded up to whole bytes for the block size, so 2 channels
// of 24 bits give (24 + 7) / 8 * 2 = 6.
Bytes extensible_body(uint16_t channels, uint16_t bits, uint16_t sub_format, uint16_t extra = 22) {
  uint16_t block_align = (uint16_t)((bits + 7) / 8 * channels);
  Bytes b = fmt_body(0xFFFE, channels, 48000, block_align, bits);
  put_le(b, extra, 2);
  put_le(b, bits, 2);
  put_le(b, 0x3F, 4);
  put_le(b, sub_format, 2);
  for (uint8_t v : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) b.push_back(v);
  return b;
}

TEST(WaveReaderTest, RefusesBadFiles) {
  Bytes data = chunk("data", Bytes(96, 0));
  Bytes short_fmt = fmt_body(1, 2, 48000, 4, 16);
  // 14 bytes fall short of the 16 of a plain fmt body. The extensible body cut to 18 bytes further
  // down passes that first check and has to be caught by the one for 40.
  short_fmt.resize(14);
  Bytes ext_short = extensible_body(2, 16, 1);
  ext_short.resize(18);
  Bytes ext_guid = extensible_body(2, 16, 1);
  // The sub format identifier starts at offset 24, so this changes its last byte, at offset 39.
  // The tag in front still says PCM, which is why the expected message names category 0x0001: the
  // whole identifier has to match, not the tag alone.
  ext_guid[24 + 15] = 0x72;
  // Each file breaks one rule. The zero bits case needs a check of its own because its block size
  // agrees: (0 + 7) / 8 * 2 is 0 in integer arithmetic, the same as the stored 0. In the block
  // align case 24 bits of one channel need 3 bytes and the header says 4. A third argument to
  // chunk is the size written in the chunk header, whatever the body really holds, which is how
  // the bext and chna cases claim more than the file has.
  struct Case {
    const char *name;
    Bytes file;
    std::string message;
  } cases[] = {
      {"not riff", form("RIFX", {stereo16_fmt(), data}), "File is not a Wave file\n"},
      {"not wave", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, "File is not a Wave file\n"},
      {"empty", Bytes{}, "File is not a Wave file\n"},
      {"no chunks", form("RIFF", {}), "No data chunk found in Wave file\n"},
      {"no data", form("RIFF", {stereo16_fmt()}), "No data chunk found in Wave file\n"},
      {"no fmt", form("RIFF", {data}), "No fmt chunk found in Wave file\n"},
      {"no channels", form("RIFF", {chunk("fmt ", fmt_body(1, 0, 48000, 0, 16)), data}), "No channels in Wave file\n"},
      {"float tag", form("RIFF", {chunk("fmt ", fmt_body(3, 2, 48000, 8, 32)), data}),
       "Unsupported non-PCM Wave format category 0x0003\n"},
      {"float extensible", form("RIFF", {chunk("fmt ", extensible_body(2, 32, 3)), data}),
       "Unsupported non-PCM Wave format category 0x0003\n"},
      {"foreign guid", form("RIFF", {chunk("fmt ", ext_guid), data}),
       "Unsupported non-PCM Wave format category 0x0001\n"},
      {"block align", form("RIFF", {chunk("fmt ", fmt_body(1, 1, 48000, 4, 24)), data}),
       "'(mQuantizationBits + 7) / 8 * mChannelCount == mBlockAlign' check failed"},
      {"zero bits", form("RIFF", {chunk("fmt ", fmt_body(1, 2, 48000, 0, 0)), data}),
       "'mQuantizationBits > 0' check failed"},
      {"short fmt", form("RIFF", {chunk("fmt ", short_fmt), data}), "'size >= 16' check failed"},
      {"short extensible", form("RIFF", {chunk("fmt ", ext_short), data}), "'size >= 40' check failed"},
      {"fact size", form("RIFF", {stereo16_fmt(), chunk("fact", Bytes(8, 0)), data}), "'size == 4' check failed"},
      {"rf64 without ds64", form("RF64", {stereo16_fmt(), data}), "'have_ds64' check failed"},
      {"ds64 size", form("RF64", {chunk("ds64", Bytes(24, 0)), stereo16_fmt(), data}), "'size == 28' check failed"},
      {"truncated header", Bytes{'R', 'I', 'F', 'F', 4, 0}, "'Read(buffer, 4) == 4' check failed"},
      {"bext past end", form("RIFF", {stereo16_fmt(), data, chunk("bext", Bytes(602, 0), 100000)}),
       "Wave <bext> chunk size 100000 is larger than the 602 bytes left in the file"},
      {"chna past end", form("RIFF", {stereo16_fmt(), data, chunk("chna", Bytes(4, 0), 0xFFFFFFF0)}),
       "Wave <chna> chunk size 4294967280 is larger than the 4 bytes left in the file"},
      {"chna too small", form("RIFF", {stereo16_fmt(), chunk("chna", Bytes(2, 0)), data}), "'size >= 4' check failed"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    std::unique_ptr<WaveReader> reader = open_bytes(c.file);
    EXPECT_FALSE(reader);
    EXPECT_TRUE(log.Has(ERROR_LOG_LEVEL, c.message)) << log.All();
    // Refusals reach the log in two ways. Where the reader logs its own text first, a general line
    // about an unknown exception follows. Failed checks and the oversized chunk errors carry their
    // text in the exception, so it appears behind the open exception prefix. The kind is told from
    // the wording, so a new case with another style of message has to fit this test.
    bool own_message = c.message.find("check failed") == std::string::npos && c.message.find("Wave <") != 0;
    if (own_message)
      EXPECT_TRUE(log.Has(ERROR_LOG_LEVEL, "Unknown Wave file open exception\n")) << log.All();
    else
      EXPECT_TRUE(log.Has(ERROR_LOG_LEVEL, "Wave file open exception: " + c.message)) << log.All();
  }
}

// An empty stream makes Open fail. The flag lives outside the stream object because it is read
// after the object may be gone. With true the stream is deleted by the failed open; with false it
// stays with the caller, who deletes it at the end and would otherwise free it twice.
TEST(WaveReaderTest, FailedOpenDeletesOwnedStreamOnly) {
  struct TrackedIO : public MemoryWaveIO {
    explicit TrackedIO(bool *deleted) : deleted(deleted) {}
    ~TrackedIO() override { *deleted = true; }
    bool *deleted;
  };
  LogCapture log;
  bool deleted = false;
  EXPECT_EQ(WaveReader::Open(new TrackedIO(&deleted), true), nullptr);
  EXPECT_TRUE(deleted);
  deleted = false;
  TrackedIO *kept = new TrackedIO(&deleted);
  EXPECT_EQ(WaveReader::Open(kept, false), nullptr);
  EXPECT_FALSE(deleted);
  delete kept;
}

// Chunks may come in an order other than the usual one: here the data precedes fmt, so the samples
// can only be interpreted after the whole file has been walked. LIST with 27 bytes and JUNK with 5
// are followed by a pad byte, and a walk that forgot it would miss the next chunk header.
TEST(WaveReaderTest, ChunkWalk) {
  Bytes list(27);
  // The bytes run from 0x40 to 0x5A without repeating, so a read that starts at a wrong offset
  // can't match by chance.
  for (size_t i = 0; i < list.size(); i++) list[i] = (uint8_t)(0x40 + i);
  Bytes samples = pattern_samples(10, 2, 2);
  Bytes file = form("RIFF", {chunk("data", samples), chunk("LIST", list), chunk("JUNK", Bytes(5, 0)), stereo16_fmt(),
                             chunk("ds64", Bytes(28, 0)), chunk("ZZZZ", Bytes{1, 2})});
  std::unique_ptr<WaveReader> reader = open_bytes(file);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->GetDuration(), 10);
  // JUNK is skipped; a ds64 chunk in a RIFF form is passed through.
  ASSERT_EQ(reader->GetNumAdditionalChunks(), 3u);
  EXPECT_EQ(get_wave_chunk_id_str(reader->GetAdditionalChunk(0u)->Id()), "LIST");
  EXPECT_EQ(get_wave_chunk_id_str(reader->GetAdditionalChunk(1u)->Id()), "ds64");
  EXPECT_EQ(get_wave_chunk_id_str(reader->GetAdditionalChunk(2u)->Id()), "ZZZZ");
  EXPECT_EQ(reader->GetAdditionalChunk(WAVE_CHUNK_ID_JUNK), nullptr);
  // An index past the end is a failed check, whereas a lookup by an id that is not there returns
  // null, as for JUNK above.
  EXPECT_EQ(failure_of([&] { reader->GetAdditionalChunk(3u); }), "'index < mChunks.size()' check failed");

  // The chunk is read on demand; sample reads afterwards still start where they should.
  WaveChunk *chunk27 = reader->GetAdditionalChunk(make_wave_chunk_id("LIST"));
  ASSERT_NE(chunk27, nullptr);
  EXPECT_EQ(chunk27->Size(), 27);
  Bytes got(27);
  // Asking for 100 bytes yields the 27 of the chunk, without the pad byte. The buffer has room for
  // just those 27, so the chunk must limit the read itself.
  EXPECT_EQ(chunk27->Read(got.data(), 100), 27u);
  EXPECT_EQ(got, list);
  EXPECT_EQ(reader->Read(10), 10u);
  EXPECT_EQ(take_track_bytes(reader->GetTrack(1)), channel_of(samples, 2, 2, 1));
}

// In a 64-bit form the 32-bit size fields hold 0xFFFFFFFF and the real sizes stand in ds64. The
// LIST chunk after the data is only found if the walk skips the 400 bytes given there. The RIFF
// size in ds64 is 0 and the file still opens, so the reader does not depend on it.
TEST(WaveReaderTest, RF64TakesSizesFromDS64) {
  Bytes samples = pattern_samples(100, 2, 2);
  Bytes data = chunk("data", samples, 0xFFFFFFFF);
  Bytes file = form("RF64",
                    {chunk("ds64", ds64_body(0, samples.size(), 100)), stereo16_fmt(),
                     chunk("fact", fact_body(0xFFFFFFFF)), data, chunk("LIST", Bytes(4, 9))},
                    0xFFFFFFFF);
  std::unique_ptr<WaveReader> reader = open_bytes(file);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->GetDuration(), 100);
  EXPECT_EQ(reader->GetNumAdditionalChunks(), 1u);

  // BW64 is read alike; ds64 says 60 samples while the data holds 100.
  Bytes bw = form("BW64",
                  {chunk("ds64", ds64_body(0, samples.size(), 60)), stereo16_fmt(), chunk("fact", fact_body(0)), data});
  LogCapture log;
  reader = open_bytes(bw);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->GetDuration(), 60);
  EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Wave data chunk size 400 is larger than expected 240\n"));
}

// Data chunk sizes beyond the file (pipes, truncation) are cut to what the file holds.
TEST(WaveReaderTest, DataSizeClampedToFile) {
  // 250 samples of 4 bytes are the 1000 bytes that the warnings name. A size of 0 in ds64 counts
  // as not set and means that the data runs to the end of the file. The last case uses a size of 2
  // to the power of 40, which shows that the comparison is done in 64 bits.
  Bytes samples = pattern_samples(250, 2, 2);
  struct Case {
    const char *name;
    Bytes file;
    std::string warning;
  } cases[] = {
      {"pipe", form("RIFF", {stereo16_fmt(), chunk("data", samples, 0xFFFFFFFF)}, 0xFFFFFFFF),
       "Wave data chunk size 4294967295 is larger than the 1000 bytes left in the file"},
      {"truncated", form("RIFF", {stereo16_fmt(), chunk("data", samples, 48000)}),
       "Wave data chunk size 48000 is larger than the 1000 bytes left in the file"},
      {"rf64 pipe",
       form("RF64", {chunk("ds64", ds64_body(0, 0, 0)), stereo16_fmt(), chunk("data", samples, 0xFFFFFFFF)}),
       "Wave data chunk size is not set; the data ends at the end of the file\n"},
      {"rf64 truncated",
       form("RF64", {chunk("ds64", ds64_body(0, 1ULL << 40, 0)), stereo16_fmt(), chunk("data", samples, 0xFFFFFFFF)}),
       "Wave data chunk size 1099511627776 is larger than the 1000 bytes left in the file"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    std::unique_ptr<WaveReader> reader = open_bytes(c.file);
    ASSERT_TRUE(reader) << log.All();
    EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, c.warning)) << log.All();
    EXPECT_EQ(reader->GetDuration(), 250);
    // Reads return 100, 100, 50 and then 0, which ends the loop. The sum has to stop at the
    // samples the file really holds and not at the size its header claims.
    uint32_t total = 0, n;
    while ((n = reader->Read(100)) > 0) total += n;
    EXPECT_EQ(total, 250u);
    EXPECT_EQ(take_track_bytes(reader->GetTrack(0)), channel_of(samples, 2, 2, 0));
  }
}

// A chunk that the reader merely hands on may be broken without costing the file: it is left out
// with a warning. The same fault in bext or chna, which the reader parses itself, makes the open
// fail.
TEST(WaveReaderTest, TruncatedPassThroughChunkIsDropped) {
  LogCapture log;
  std::unique_ptr<WaveReader> reader =
      open_bytes(form("RIFF", {stereo16_fmt(), chunk("data", Bytes(8, 0)), chunk("axml", Bytes(10, 1), 5000)}));
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->GetNumAdditionalChunks(), 0u);
  EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Ignoring Wave <axml> chunk whose size 5000 is larger than the 10 bytes left"));
}

// 1920 samples of one 16-bit channel fill a frame of 3840 bytes. The frame's file position is that
// of the first sample: 12 bytes of form header, 24 of fmt chunk and 8 of data chunk header make
// 44.
TEST(WaveReaderTest, ReadsFramesPerChannel) {
  Bytes samples = pattern_samples(4000, 2, 2);
  std::unique_ptr<WaveReader> reader = open_bytes(form("RIFF", {stereo16_fmt(), chunk("data", samples)}));
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->Read(1920), 1920u);
  EXPECT_EQ(reader->GetPosition(), 1920);
  for (uint32_t t = 0; t < 2; t++) {
    FrameBuffer *buffer = reader->GetTrack(t)->GetFrameBuffer();
    ASSERT_EQ(buffer->GetNumFrames(), 1u);
    Frame *frame = buffer->GetLastFrame(false);
    EXPECT_EQ(frame->GetSize(), 3840u);
    EXPECT_EQ(frame->position, 0);
    EXPECT_EQ(frame->read_samples, 1920u);
    EXPECT_EQ(frame->requested_samples, 1920u);
    EXPECT_EQ(frame->edit_rate.numerator, 48000);
    EXPECT_EQ(frame->file_position, 44);
    Bytes expected = channel_of(samples, 2, 2, (uint16_t)t);
    expected.resize(3840);
    EXPECT_EQ(take_track_bytes(reader->GetTrack(t)), expected);
  }

  // The last read is short; beyond the end nothing is delivered and the position still moves.
  EXPECT_EQ(reader->Read(1920), 1920u);
  // 4000 - 2 * 1920 = 160 samples are left. The position advances by the requested count
  // regardless, to 5760 and then 7680, so a caller's timeline stays in step even past the end. The
  // first frame was taken out above and the empty read pushes none, which leaves two.
  EXPECT_EQ(reader->Read(1920), 160u);
  EXPECT_EQ(reader->GetPosition(), 5760);
  EXPECT_EQ(reader->Read(1920), 0u);
  EXPECT_EQ(reader->GetPosition(), 7680);
  EXPECT_EQ(reader->GetTrack(0)->GetFrameBuffer()->GetNumFrames(), 2u);

  reader->Seek(3000);
  EXPECT_EQ(reader->Read(2), 2u);
  // The frames of the two earlier reads are still queued in front, so only the last 4 bytes belong
  // to the read after the seek. Sample 3000 of a 16-bit channel starts at byte 6000.
  Bytes two = take_track_bytes(reader->GetTrack(0));
  Bytes expected = channel_of(samples, 2, 2, 0);
  EXPECT_EQ(Bytes(two.end() - 4, two.end()), Bytes(expected.begin() + 6000, expected.begin() + 6004));
}

// Edit units of the 29.97 Hz sequence over 8 channels of 24 bits: the data is read many edit
// units at a time, continuing where the last block ended, and a stream moved in between (a chunk
// read) is put back.
TEST(WaveReaderTest, ReadsTheDataInBlocksOfManyEditUnits) {
  const uint32_t count = 60000;
  Bytes samples = pattern_samples(count, 8, 3);
  Bytes file = form("RIFF", {chunk("fmt ", fmt_body(1, 8, 48000, 24, 24)), chunk("data", samples)});
  MemoryWaveIO *io = new MemoryWaveIO(file);
  std::unique_ptr<WaveReader> reader(WaveReader::Open(io, true));
  ASSERT_TRUE(reader);
  // The counters are reset after the open so that only the sample reads are measured. The raw
  // pointer stays valid as long as the reader, which owns the stream.
  io->reads = 0;
  io->seeks = 0;
  const uint32_t sequence[] = {1602, 1601, 1602, 1601, 1602};
  uint32_t calls = 0;
  uint32_t total = 0;
  while (total < count) {
    uint32_t wanted = sequence[calls % 5];
    uint32_t expected = std::min(wanted, count - total);
    ASSERT_EQ(reader->Read(wanted), expected);
    total += expected;
    calls++;
    if (calls == 20) {
      // Moves the stream behind the reader's back, as reading a chunk would. The decrement takes
      // this seek out of the count, leaving those the reader makes. A reader that trusted the
      // stream position would go on with bytes from the start of the file.
      io->Seek(0, SEEK_SET);
      io->seeks--;
    }
  }
  EXPECT_EQ(calls, 38u);
  // 1,440,000 bytes in 256 KiB blocks: 6 blocks, the one after the moved stream seeked back
  EXPECT_LE(io->reads, 7);
  EXPECT_LE(io->seeks, 2);
  for (uint16_t c = 0; c < 8; c++) EXPECT_EQ(take_track_bytes(reader->GetTrack(c)), channel_of(samples, 8, 3, c));
}

// Read interleaved, the samples are the file's own bytes out of the same blocks, the read limits
// hold as for frames, and no track gets a frame.
TEST(WaveReaderTest, InterleavedReadGivesTheFileSamples) {
  const uint32_t count = 60000;
  Bytes samples = pattern_samples(count, 8, 3);
  MemoryWaveIO *io =
      new MemoryWaveIO(form("RIFF", {chunk("fmt ", fmt_body(1, 8, 48000, 24, 24)), chunk("data", samples)}));
  std::unique_ptr<WaveReader> reader(WaveReader::Open(io, true));
  ASSERT_TRUE(reader);
  reader->SetInterleavedRead(true);
  // The true argument also moves the position to the read start, which is why the first read
  // begins at sample 10 without a seek. The limits leave 59990 samples, so the last of 38 reads
  // returns 716.
  reader->SetReadLimits(10, count - 10, true);
  io->reads = 0;
  Bytes read;
  int64_t position = 10;
  uint32_t num_read;
  while ((num_read = reader->Read(1602)) > 0) {
    ASSERT_EQ(num_read, reader->GetInterleavedSampleCount());
    read.insert(read.end(), reader->GetInterleavedSamples(), reader->GetInterleavedSamples() + num_read * 24);
    // The full 1602 is added even for the short last read, in line with the rule for frames. One
    // sample of 8 channels with 3 bytes each takes 24 bytes, the factor used for the copied range.
    position += 1602;
    EXPECT_EQ(reader->GetPosition(), position);
  }
  // After a read that delivers nothing there is no sample pointer, so a caller can't pick up the
  // samples of the read before. The same holds after a read in frame mode, checked below.
  EXPECT_EQ(reader->GetInterleavedSamples(), nullptr);
  EXPECT_EQ(read, Bytes(samples.begin() + 10 * 24, samples.end()));
  EXPECT_LE(io->reads, 7);
  for (uint16_t c = 0; c < 8; c++) EXPECT_EQ(reader->GetTrack(c)->GetFrameBuffer()->GetNumFrames(), 0u);

  // back to frames per channel
  reader->SetInterleavedRead(false);
  reader->Seek(100);
  EXPECT_EQ(reader->Read(2), 2u);
  EXPECT_EQ(reader->GetInterleavedSamples(), nullptr);
  Bytes expected = channel_of(samples, 8, 3, 5);
  EXPECT_EQ(take_track_bytes(reader->GetTrack(5)), Bytes(expected.begin() + 300, expected.begin() + 306));
}

// Limits cut reads at both ends, and the position keeps counting requested samples. With false the
// position stays at 0, so a read of 1920 meets the start at 100 and delivers 1820; the frame
// records the 100 skipped samples, its own position 100 and file position 44 + 100 * 4. The next
// read covers 1920 to 3840 but ends at 3100, which gives 1180.
TEST(WaveReaderTest, ReadLimitsAndDisabledTracks) {
  Bytes samples = pattern_samples(4000, 2, 2);
  std::unique_ptr<WaveReader> reader = open_bytes(form("RIFF", {stereo16_fmt(), chunk("data", samples)}));
  ASSERT_TRUE(reader);
  reader->SetReadLimits(100, 3000, false);
  EXPECT_EQ(reader->Read(1920), 1820u);
  Frame *frame = reader->GetTrack(0)->GetFrameBuffer()->GetLastFrame(false);
  EXPECT_EQ(frame->skipped_samples, 100u);
  EXPECT_EQ(frame->position, 100);
  EXPECT_EQ(frame->file_position, 44 + 400);
  EXPECT_EQ(reader->GetPosition(), 1920);
  Bytes expected = channel_of(samples, 2, 2, 0);
  EXPECT_EQ(take_track_bytes(reader->GetTrack(0)), Bytes(expected.begin() + 200, expected.begin() + 3840));
  // The limit ends at 3100.
  EXPECT_EQ(reader->Read(1920), 1180u);

  // Limits beyond the data never read past its end.
  reader->SetReadLimits(3900, 1000, true);
  EXPECT_EQ(reader->Read(500), 100u);

  // Read(0) inside the limits is a caller error.
  reader->SetReadLimits();
  reader->Seek(10);
  EXPECT_EQ(failure_of([&] { reader->Read(0); }), "'read_num_samples > 0' assertion failed");
  reader->Seek(0);

  // No track enabled: nothing is read or pushed, the position moves on, and a later read with a
  // track enabled again starts at the right sample.
  reader->GetTrack(0)->GetFrameBuffer()->Clear(true);
  reader->GetTrack(1)->GetFrameBuffer()->Clear(true);
  reader->GetTrack(0)->SetEnable(false);
  reader->GetTrack(1)->SetEnable(false);
  EXPECT_FALSE(reader->IsEnabled());
  // With no track enabled the call still returns the full count, which therefore does not prove
  // that frames exist. After one track is enabled again its data must start at sample 100, byte
  // 200 of the channel, although the stream itself was not read in between.
  EXPECT_EQ(reader->Read(100), 100u);
  EXPECT_EQ(reader->GetPosition(), 100);
  EXPECT_EQ(reader->GetTrack(0)->GetFrameBuffer()->GetNumFrames(), 0u);
  reader->GetTrack(1)->SetEnable(true);
  EXPECT_EQ(reader->Read(10), 10u);
  EXPECT_EQ(reader->GetTrack(0)->GetFrameBuffer()->GetNumFrames(), 0u);
  Bytes right = channel_of(samples, 2, 2, 1);
  EXPECT_EQ(take_track_bytes(reader->GetTrack(1)), Bytes(right.begin() + 200, right.begin() + 220));
}

// Positions before 0 are no samples: a read start there is refused (it read the data chunk's size
// field as two samples, 0010 0000 1111 2222 3333 4444), and reads from a position before the read
// start still deliver the file's samples from the start on.
TEST(WaveReaderTest, NothingBeforeTheFirstSample) {
  Bytes samples;
  for (uint8_t v = 0x11; v <= 0x88; v += 0x11) samples.insert(samples.end(), {v, v});
  std::unique_ptr<WaveReader> reader =
      open_bytes(form("RIFF", {chunk("fmt ", fmt_body(1, 1, 48000, 2, 16)), chunk("data", samples)}));
  ASSERT_TRUE(reader);
  EXPECT_EQ(failure_of([&] { reader->SetReadLimits(-2, 6, true); }), "Wave read start -2 is before the first sample");
  EXPECT_EQ(reader->GetReadStartPosition(), 0);
  EXPECT_EQ(reader->GetReadDuration(), 8);
  EXPECT_EQ(reader->GetPosition(), 0);
  EXPECT_EQ(failure_of([&] { reader->SetReadLimits(-1, 0, false); }), "Wave read start -1 is before the first sample");

  reader->SetReadLimits(0, 6, false);
  // Seeking before the start is allowed, unlike a read start there. The read of 6 covers positions
  // -2 to 3: two are skipped, four delivered, and the position ends at 4. The next 6 would reach
  // 10 but the limit at 6 leaves two samples.
  reader->Seek(-2);
  EXPECT_EQ(reader->Read(6), 4u);
  Frame *frame = reader->GetTrack(0)->GetFrameBuffer()->GetLastFrame(false);
  EXPECT_EQ(frame->position, 0);
  EXPECT_EQ(frame->skipped_samples, 2u);
  EXPECT_EQ(take_track_bytes(reader->GetTrack(0)), Bytes(samples.begin(), samples.begin() + 8));
  EXPECT_EQ(reader->GetPosition(), 4);
  EXPECT_EQ(reader->Read(6), 2u);
  EXPECT_EQ(take_track_bytes(reader->GetTrack(0)), Bytes(samples.begin() + 8, samples.begin() + 12));
}

// Samples that do not arrive (a file cut after it was opened, a read error): the read delivers
// the whole samples that came and says how many are missing.
TEST(WaveReaderTest, ShortReadIsLogged) {
  for (uint16_t channels : {1, 2}) {
    SCOPED_TRACE(channels);
    uint16_t block_align = 2 * channels;
    Bytes samples = pattern_samples(100, channels, 2);
    Bytes file = form("RIFF", {chunk("fmt ", fmt_body(1, channels, 48000, block_align, 16)), chunk("data", samples)});
    MemoryWaveIO *io = new MemoryWaveIO(file);
    std::unique_ptr<WaveReader> reader(WaveReader::Open(io, true));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetDuration(), 100);
    // Cuts the stream after the headers were parsed, so the reader still expects 100 samples. What
    // remains is 31 whole samples and one stray byte, which must not turn into a 32nd sample. The
    // frame keeps both counts, 31 read and 100 requested.
    io->data.resize(file.size() - samples.size() + 31 * block_align + 1);

    LogCapture log;
    EXPECT_EQ(reader->Read(100), 31u);
    EXPECT_TRUE(log.Has(ERROR_LOG_LEVEL, "Failed to read 69 samples of 100\n")) << log.All();
    Frame *frame = reader->GetTrack(0)->GetFrameBuffer()->GetLastFrame(false);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->read_samples, 31u);
    EXPECT_EQ(frame->requested_samples, 100u);
    Bytes arrived(samples.begin(), samples.begin() + 31 * block_align);
    for (uint16_t c = 0; c < channels; c++)
      EXPECT_EQ(take_track_bytes(reader->GetTrack(c)), channel_of(arrived, channels, 2, c));
    EXPECT_EQ(reader->GetPosition(), 100);
  }
}

// Ten channels of 24 bits make a block of 30 bytes. Track indexes run from 0 to 9, so 10 is the
// first one refused.
TEST(WaveReaderTest, ManyChannelsAndMono) {
  Bytes samples = pattern_samples(50, 10, 3);
  std::unique_ptr<WaveReader> reader =
      open_bytes(form("RIFF", {chunk("fmt ", fmt_body(1, 10, 96000, 30, 24)), chunk("data", samples)}));
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->GetNumTracks(), 10u);
  EXPECT_EQ(failure_of([&] { reader->GetTrack(10); }), "'track_index < mTracks.size()' check failed");
  EXPECT_EQ(reader->Read(50), 50u);
  EXPECT_EQ(take_track_bytes(reader->GetTrack(7)), channel_of(samples, 10, 3, 7));

  // One channel is read straight into the frame.
  Bytes mono = pattern_samples(33, 1, 1);
  reader = open_bytes(form("RIFF", {chunk("fmt ", fmt_body(1, 1, 8000, 1, 8)), chunk("data", mono)}));
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->Read(100), 33u);
  EXPECT_EQ(take_track_bytes(reader->GetTrack(0)), mono);
}

// The fixed part of bext takes 602 bytes and the coding history fills whatever follows, here 5
// bytes. The chna body has two 16-bit counts and then an entry of 40 bytes: a 16-bit track index,
// 12, 14 and 11 characters, and a zero byte. Chunks that the reader parses itself are not listed
// as additional ones.
TEST(WaveReaderTest, BextAndChnaChunks) {
  Bytes bext(602 + 5, 0);
  memcpy(bext.data(), "Desc", 4);
  memcpy(&bext[602], "A=PCM", 5);
  Bytes chna;
  put_le(chna, 1, 2);
  put_le(chna, 1, 2);
  put_le(chna, 1, 2);
  kiv_test::put_text(chna, "ATU_00000001AT_00031001_01AP_00031001");
  chna.push_back(0);
  std::unique_ptr<WaveReader> reader =
      open_bytes(form("RIFF", {chunk("bext", bext), stereo16_fmt(), chunk("chna", chna), chunk("data", Bytes(8, 0))}));
  ASSERT_TRUE(reader);
  ASSERT_NE(reader->GetBEXT(), nullptr);
  EXPECT_EQ(reader->GetBEXT()->GetDescription(), "Desc");
  EXPECT_EQ(reader->GetBEXT()->GetCodingHistory(), "A=PCM");
  ASSERT_NE(reader->GetCHNA(), nullptr);
  EXPECT_EQ(reader->GetCHNA()->GetAudioIDs(1).size(), 1u);
  EXPECT_EQ(reader->GetNumAdditionalChunks(), 0u);
}

// Chunks outside this list, such as LIST, are the ones a reader hands on. Being listed does not
// always keep a chunk out, though: a ds64 chunk in a RIFF form is handed on, as ChunkWalk shows.
TEST(WaveReaderTest, BuiltinChunks) {
  EXPECT_EQ(WaveReader::GetBuiltinChunkListString(), "<JUNK>, <ds64>, <fmt >, <fact>, <bext>, <data>, <chna>");
  EXPECT_TRUE(WaveReader::IsBuiltinChunk(WAVE_CHUNK_ID_fact));
  EXPECT_FALSE(WaveReader::IsBuiltinChunk(make_wave_chunk_id("LIST")));
}

// Fixtures made by ffmpeg from a source with a different tone per channel; the raw PCM of the
// same source is the reference for every channel.

std::string tone_source(int channels, int rate, double duration) {
  std::string exprs;
  for (int c = 0; c < channels; c++) {
    if (c) exprs += "|";
    exprs += "0.5*sin(" + std::to_string(200 + 110 * c) + "*2*PI*t)";
  }
  return "-f lavfi -i \"aevalsrc=exprs='" + exprs + "':s=" + std::to_string(rate) + ":d=" + std::to_string(duration) +
         "\"";
}

// A failed ASSERT leaves only this function, not the test that called it. Callers therefore still
// have to check that the reader opened.
void ffmpeg(const std::string &args) {
  std::string out;
  ASSERT_EQ(kiv_test::RunCommand("ffmpeg -hide_banner -nostdin -loglevel error -y " + args, &out), 0) << out;
}

TEST(WaveReaderFFmpegTest, OpensWithFormatDurationAndSamples) {
  KIV_REQUIRE_TOOL("ffmpeg");
  struct Case {
    const char *name;
    int channels;
    int bits;
    int rate;
    const char *codec;
    const char *raw_format;
    std::string extra;
  } cases[] = {
      {"mono16", 1, 16, 48000, "pcm_s16le", "s16le", ""},
      {"stereo16", 2, 16, 44100, "pcm_s16le", "s16le", ""},
      {"stereo24", 2, 24, 48000, "pcm_s24le", "s24le", ""},
      {"6ch24", 6, 24, 48000, "pcm_s24le", "s24le", ""},
      {"8ch16", 8, 16, 48000, "pcm_s16le", "s16le", ""},
      {"rf64", 4, 24, 48000, "pcm_s24le", "s24le", "-rf64 always"},
      {"bext", 2, 16, 48000, "pcm_s16le", "s16le",
       "-write_bext 1 -metadata description=\"Test take\" -metadata originator=\"kiv tests\" "
       "-metadata originator_reference=REF123 -metadata origination_date=2020-01-02 "
       "-metadata origination_time=03:04:05 -metadata time_reference=48000 -metadata coding_history=\"A=PCM,F=48000\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string wav = kiv_test::TempPath(std::string(c.name) + ".wav");
    std::string raw = kiv_test::TempPath(std::string(c.name) + ".raw");
    std::string source = tone_source(c.channels, c.rate, 0.3);
    // Both files come from the same expressions and codec format, so the raw file holds exactly
    // the samples that the Wave file's data chunk should contain.
    ffmpeg(source + " -c:a " + c.codec + " " + c.extra + " " + wav);
    ffmpeg(source + " -f " + c.raw_format + " " + raw);
    Bytes reference = kiv_test::ReadFileBytes(raw);

    std::unique_ptr<WaveReader> reader(WaveReader::Open(WaveFileIO::OpenRead(wav), true));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetChannelCount(), c.channels);
    EXPECT_EQ(reader->GetQuantizationBits(), c.bits);
    EXPECT_EQ(reader->GetSamplingRate().numerator, c.rate);
    // Integer arithmetic for 0.3 seconds avoids a rounding difference: 48000 * 3 / 10 = 14400 and
    // 44100 * 3 / 10 = 13230.
    EXPECT_EQ(reader->GetDuration(), (int64_t)(c.rate * 3 / 10));
    uint16_t width = (uint16_t)(c.bits / 8);
    EXPECT_EQ((int64_t)reference.size(), reader->GetDuration() * c.channels * width);
    // The frames pile up in the track buffers until the end and are compared in one piece
    // afterwards.
    while (reader->Read(1920) > 0) {
    }
    for (int t = 0; t < c.channels; t++)
      EXPECT_EQ(take_track_bytes(reader->GetTrack(t)), channel_of(reference, (uint16_t)c.channels, width, (uint16_t)t))
          << "track " << t;

    if (std::string(c.name) == "bext") {
      WaveBEXT *bext = reader->GetBEXT();
      ASSERT_NE(bext, nullptr);
      EXPECT_EQ(bext->GetDescription(), "Test take");
      EXPECT_EQ(bext->GetOriginator(), "kiv tests");
      EXPECT_EQ(bext->GetOriginatorReference(), "REF123");
      EXPECT_EQ(bext->GetOriginatorTimestamp().year, 2020);
      EXPECT_EQ(bext->GetOriginatorTimestamp().sec, 5);
      EXPECT_EQ(bext->GetTimeReference(), 48000u);
      EXPECT_EQ(bext->GetCodingHistory(), "A=PCM,F=48000");
      // ffmpeg's LIST chunk is passed through.
      EXPECT_NE(reader->GetAdditionalChunk(make_wave_chunk_id("LIST")), nullptr);
    }
  }
}

TEST(WaveReaderFFmpegTest, PipedOutputReadsToTheEnd) {
  KIV_REQUIRE_TOOL("ffmpeg");
  for (std::string extra : {"", "-rf64 always"}) {
    SCOPED_TRACE(extra);
    std::string wav = kiv_test::TempPath("piped.wav");
    // Writing into a pipe keeps ffmpeg from going back to fill in the sizes, as it would in a
    // regular file. The warning differs between the plain and the RF64 form, so only its common
    // beginning is checked. Half a second at 48000 Hz gives 24000 samples.
    ffmpeg(tone_source(2, 48000, 0.5) + " -c:a pcm_s16le " + extra + " -f wav - | cat > " + wav);
    LogCapture log;
    std::unique_ptr<WaveReader> reader(WaveReader::Open(WaveFileIO::OpenRead(wav), true));
    ASSERT_TRUE(reader) << log.All();
    EXPECT_EQ(reader->GetDuration(), 24000);
    EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Wave data chunk size")) << log.All();
  }
}

// A null result needs no cleanup here, as the failed open deletes the file stream that it was
// given with true.
TEST(WaveReaderFFmpegTest, FloatIsRefused) {
  KIV_REQUIRE_TOOL("ffmpeg");
  for (int channels : {2, 6}) {
    SCOPED_TRACE(channels);
    std::string wav = kiv_test::TempPath("float.wav");
    ffmpeg(tone_source(channels, 48000, 0.1) + " -c:a pcm_f32le " + wav);
    LogCapture log;
    EXPECT_EQ(WaveReader::Open(WaveFileIO::OpenRead(wav), true), nullptr);
    EXPECT_TRUE(log.Has(ERROR_LOG_LEVEL, "Unsupported non-PCM Wave format category 0x0003\n")) << log.All();
  }
}

}  // namespace
