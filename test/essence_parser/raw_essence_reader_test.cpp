#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "src/essence_parser/FileEssenceSource.h"
#include "src/essence_parser/FrameStartCheck.h"
#include "src/essence_parser/RawEssenceReader.h"
#include "test/support/essence_parser/essence_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace essence_test;

namespace {

const uint8_t START_CODE[4] = {0x00, 0x00, 0x01, 0xB0};

// Frames that begin with a start code and end where the next one begins. The size scan
// resumes where the previous call over the same frame stopped.
class StartCodeParser : public EssenceParser {
 public:
  uint32_t ParseFrameStart(const uint8_t *data, uint32_t data_size) override {
    for (uint32_t i = 0; i + 4 <= data_size; i++)
      if (memcmp(data + i, START_CODE, 4) == 0) return i;
    return ESSENCE_PARSER_NULL_OFFSET;
  }
  void ResetParseFrameSize() override { mOffset = 4; }
  uint32_t ParseFrameSize(const uint8_t *data, uint32_t data_size) override {
    for (; mOffset + 4 <= data_size; mOffset++) {
      mScanned++;
      if (memcmp(data + mOffset, START_CODE, 4) == 0) return mOffset;
    }
    return ESSENCE_PARSER_NULL_OFFSET;
  }
  uint32_t mOffset = 4;
  uint64_t mScanned = 0;
};

// Frames whose header gives their size, like DV: "FRM1" and a big-endian 32-bit size.
class HeaderSizeParser : public EssenceParser {
 public:
  explicit HeaderSizeParser(uint32_t header_size = 8) : mHeaderSize(header_size) {}
  uint32_t ParseFrameStart(const uint8_t *, uint32_t data_size) override {
    return data_size >= 4 ? 0 : ESSENCE_PARSER_NULL_OFFSET;
  }
  void ResetParseFrameSize() override {}
  uint32_t ParseFrameSize(const uint8_t *data, uint32_t data_size) override {
    if (data_size < mHeaderSize) return ESSENCE_PARSER_NULL_OFFSET;
    if (memcmp(data, "FRM1", 4) != 0) return 0;
    return ((uint32_t)data[4] << 24) | (data[5] << 16) | (data[6] << 8) | data[7];
  }
  uint32_t mHeaderSize;
};

// Never decides.
class UndecidedParser : public EssenceParser {
 public:
  uint32_t ParseFrameStart(const uint8_t *, uint32_t) override { return 0; }
  void ResetParseFrameSize() override {}
  uint32_t ParseFrameSize(const uint8_t *, uint32_t) override { return ESSENCE_PARSER_NULL_OFFSET; }
};

std::vector<uint8_t> start_code_frame(uint32_t size, uint32_t seed) {
  std::vector<uint8_t> frame = pattern_bytes(size, seed);
  memcpy(frame.data(), START_CODE, 4);
  for (uint32_t i = 4; i < size; i++)
    if (frame[i] == 0x00) frame[i] = 0x11;  // no start code inside
  return frame;
}

std::vector<uint8_t> header_frame(uint32_t size, uint32_t seed) {
  std::vector<uint8_t> frame = pattern_bytes(size, seed);
  memcpy(frame.data(), "FRM1", 4);
  frame[4] = (uint8_t)(size >> 24);
  frame[5] = (uint8_t)(size >> 16);
  frame[6] = (uint8_t)(size >> 8);
  frame[7] = (uint8_t)size;
  return frame;
}

std::vector<uint8_t> sample_bytes(const RawEssenceReader &reader) {
  return std::vector<uint8_t>(reader.GetSampleData(), reader.GetSampleData() + reader.GetSampleDataSize());
}

class ProbeReader : public RawEssenceReader {
 public:
  using RawEssenceReader::RawEssenceReader;
  uint32_t GetAllocatedSize() const { return mSampleBuffer.GetAllocatedSize(); }
};

}  // namespace

TEST(RawEssenceReaderTest, FixedSizeSamples) {
  RawEssenceReader reader(new MemorySource(pattern_bytes(10)));
  reader.SetFixedSampleSize(4);
  EXPECT_EQ(2u, reader.ReadSamples(3));
  EXPECT_EQ(8u, reader.GetSampleDataSize());
  EXPECT_EQ(4u, reader.GetSampleSize());
  EXPECT_EQ(slice(pattern_bytes(10), 0, 8), sample_bytes(reader));
  EXPECT_EQ(0u, reader.ReadSamples(3));

  // A read length limit of 1000 with 300-byte samples: three, then the end
  std::vector<uint8_t> data = pattern_bytes(5000);
  RawEssenceReader limited(new MemorySource(data));
  limited.SetFixedSampleSize(300);
  limited.SetMaxReadLength(1000);
  for (int i = 0; i < 3; i++) {
    ASSERT_EQ(1u, limited.ReadSamples(1));
    EXPECT_EQ(slice(data, 300 * i, 300), sample_bytes(limited));
  }
  EXPECT_EQ(0u, limited.ReadSamples(1));

  // Bytes put in ahead of the first read stay in order, none dropped
  RawEssenceReader appended(new MemorySource(slice(data, 17, 100)));
  appended.SetFixedSampleSize(4);
  EXPECT_EQ(17u, appended.AppendBytes(data.data(), 17));
  std::vector<uint8_t> all;
  while (appended.ReadSamples(1) == 1) append(&all, sample_bytes(appended));
  EXPECT_EQ(slice(data, 0, 116), all);

  reader.Reset();
  EXPECT_EQ(1u, reader.ReadSamples(1));
  EXPECT_EQ(slice(pattern_bytes(10), 0, 4), sample_bytes(reader));
  EXPECT_EQ("'read_size <= UINT32_MAX' check failed", failure_text([] {
              LogCapture quiet;
              RawEssenceReader big(new MemorySource({}));
              big.SetFixedSampleSize(0x10000);
              big.ReadSamples(0x10000);
            }));
}

TEST(RawEssenceReaderTest, ParsedFrameBoundaries) {
  // Junk before the first frame start, then frames of very different sizes; the last one
  // ends with the data
  const uint32_t sizes[] = {100, 20000, 5, 8192, 8193, 300000, 4, 777};
  std::vector<std::vector<uint8_t>> frames;
  std::vector<uint8_t> stream = {0xFF, 0xFE, 0xFD, 0xFC, 0xFB};
  for (size_t i = 0; i < std::size(sizes); i++) {
    frames.push_back(start_code_frame(sizes[i], (uint32_t)i + 1));
    append(&stream, frames.back());
  }

  for (uint32_t per_read : {1u, 3u}) {
    StartCodeParser *parser = new StartCodeParser;
    RawEssenceReader reader(new MemorySource(stream));
    reader.SetEssenceParser(parser);
    std::vector<std::vector<uint8_t>> got;
    uint32_t n;
    while ((n = reader.ReadSamples(per_read)) > 0) {
      if (per_read == 1) {
        EXPECT_EQ(reader.GetSampleDataSize(), reader.GetSampleSize());
        got.push_back(sample_bytes(reader));
      } else {
        // Several frames per read come back as one run of bytes
        std::vector<uint8_t> run = sample_bytes(reader);
        size_t pos = 0;
        for (uint32_t i = 0; i < n; i++) {
          got.push_back(slice(run, pos, frames[got.size()].size()));
          pos += got.back().size();
        }
        EXPECT_EQ(run.size(), pos);
      }
    }
    EXPECT_EQ(frames, got) << per_read;
    // The scan resumed: every byte looked at about once, however many blocks a frame took
    EXPECT_LT(parser->mScanned, stream.size() + 8192 * 2);

    reader.Reset();
    ASSERT_EQ(1u, reader.ReadSamples(1));
    EXPECT_EQ(frames[0], sample_bytes(reader));
  }
}

TEST(RawEssenceReaderTest, KnownSizeReadInOneRequest) {
  // Like DV: the size is known from the first 12000 bytes; the rest comes in one request
  std::vector<uint8_t> stream;
  for (uint32_t i = 0; i < 3; i++) append(&stream, header_frame(144000, i + 1));
  MemorySource *source = new MemorySource(stream);
  RawEssenceReader reader(source);
  reader.SetEssenceParser(new HeaderSizeParser(12000));
  reader.SetFrameStartSize(12000);
  reader.SetReadBlockSize(8192);
  for (uint32_t i = 0; i < 3; i++) {
    ASSERT_EQ(1u, reader.ReadSamples(1));
    EXPECT_EQ(header_frame(144000, i + 1), sample_bytes(reader));
  }
  EXPECT_EQ(0u, reader.ReadSamples(1));
  // 12000 to start and the first frame's rest; the second frame takes blocks until 12000 bytes
  // are there, then the rest in one request; after two frames of one size the third is asked
  // for whole, with the 4 bytes that would start a fourth; at the end one empty block
  const uint32_t rest = 144000 - 2 * 8192;
  std::vector<uint32_t> expected = {12000, 132000, 8192, 8192, rest, 144004, 144004, 8192};
  EXPECT_EQ(expected, source->mRequests);
}

TEST(RawEssenceReaderTest, SteadyFrameSizeReadWhole) {
  // A run of one size, then larger, smaller and the same again: the guess of a whole frame
  // per request never cuts or merges frames
  const uint32_t sizes[] = {30000, 30000, 30000, 30000, 50000, 30000, 30000, 30000, 9000, 30000};
  std::vector<std::vector<uint8_t>> frames;
  std::vector<uint8_t> stream;
  for (size_t i = 0; i < std::size(sizes); i++) {
    frames.push_back(start_code_frame(sizes[i], (uint32_t)i + 1));
    append(&stream, frames.back());
  }
  MemorySource *source = new MemorySource(stream);
  StartCodeParser *parser = new StartCodeParser;
  RawEssenceReader reader(source);
  reader.SetEssenceParser(parser);
  std::vector<std::vector<uint8_t>> got;
  while (reader.ReadSamples(1) == 1) got.push_back(sample_bytes(reader));
  EXPECT_EQ(frames, got);
  EXPECT_LT(parser->mScanned, stream.size() + 8192 * 2);
  // From the fourth frame on a request asks for a whole frame, less the 4 bytes read before
  ASSERT_GT(source->mRequests.size(), 6u);
  size_t third = 0;
  while (third < source->mRequests.size() && source->mRequests[third] != 30000) third++;
  ASSERT_LT(third + 1, source->mRequests.size());
  EXPECT_EQ(30000u, source->mRequests[third + 1]);
}

// Frames much smaller than a read block: the read-ahead stays within a frame and a block or two
// however long the stream, and the buffer with it.
TEST(RawEssenceReaderTest, ReadAheadBoundedForSmallFrames) {
  const uint32_t frame_size = 500;
  const uint32_t num_frames = 400;
  std::vector<uint8_t> stream;
  for (uint32_t i = 0; i < num_frames; i++) append(&stream, start_code_frame(frame_size, i + 1));
  MemorySource *source = new MemorySource(stream);
  ProbeReader reader(source);
  reader.SetEssenceParser(new StartCodeParser);
  uint64_t consumed = 0;
  uint64_t max_ahead = 0;
  uint32_t max_allocated = 0;
  while (reader.ReadSamples(1) == 1) {
    ASSERT_EQ(start_code_frame(frame_size, (uint32_t)(consumed / frame_size) + 1), sample_bytes(reader));
    consumed += frame_size;
    max_ahead = std::max<uint64_t>(max_ahead, source->mPos - consumed);
    max_allocated = std::max(max_allocated, reader.GetAllocatedSize());
  }
  EXPECT_EQ(stream.size(), consumed);
  EXPECT_LE(max_ahead, 2 * 8192u);
  EXPECT_LE(max_allocated, 4 * 8192u);
}

TEST(RawEssenceReaderTest, EndsAndFailures) {
  struct Case {
    std::vector<uint8_t> stream;
    uint32_t frames;
    const char *warning;
  };
  std::vector<uint8_t> truncated = header_frame(1000, 1);
  append(&truncated, slice(header_frame(1000, 2), 0, 900));
  Case cases[] = {
      // 100 bytes missing from the second frame: no partial frame
      {truncated, 1, "Failed to read last remaining bytes 100 in frame\n"},
      // a null first frame ends the stream without a warning of its own
      {std::vector<uint8_t>(600, 0x42), 0, nullptr},
      {{1, 2, 3}, 0, "Failed to find start of raw essence sample\n"},
      {{}, 0, "Failed to find start of raw essence sample\n"},
  };
  for (const Case &c : cases) {
    LogCapture log;
    RawEssenceReader reader(new MemorySource(c.stream));
    reader.SetEssenceParser(new HeaderSizeParser);
    uint32_t frames = 0;
    while (reader.ReadSamples(1) == 1) frames++;
    EXPECT_EQ(c.frames, frames);
    EXPECT_EQ(0u, reader.ReadSamples(1));
    if (c.warning)
      EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, c.warning)) << c.warning;
    else
      EXPECT_EQ(0u, log.Count(WARN_LOG_LEVEL));
  }

  // Data that is no frame after a frame is damage: the read fails, naming where, and the stream
  // ends there
  std::vector<uint8_t> not_a_frame = header_frame(500, 1);
  append(&not_a_frame, std::vector<uint8_t>(600, 0x42));
  append(&not_a_frame, header_frame(500, 2));
  LogCapture log;
  RawEssenceReader reader(new MemorySource(not_a_frame));
  reader.SetEssenceParser(new HeaderSizeParser);
  ASSERT_EQ(1u, reader.ReadSamples(1));
  EXPECT_EQ("No valid frame at byte 500 of the essence", failure_text([&] { reader.ReadSamples(1); }));
  EXPECT_EQ(0u, reader.ReadSamples(1));
  reader.Reset();
  EXPECT_EQ(1u, reader.ReadSamples(1));
  EXPECT_EQ(header_frame(500, 1), sample_bytes(reader));
}

// A parsed frame must pass the frame start check as a frame cut by size does: the read fails at
// the first that does not, naming where and, where the check tells it, what the frame is.
TEST(RawEssenceReaderTest, ParsedFramesPassTheFrameStartCheck) {
  // refuses frames whose byte after the header is 0xEE
  class MarkedFrameCheck : public FrameStartCheck {
   public:
    explicit MarkedFrameCheck(bool tell) : mTell(tell) {}
    bool IsFrameStart(const uint8_t *data, uint32_t size) override {
      mRefused = size > 8 && data[8] == 0xEE;
      return !mRefused;
    }
    const char *GetRefusal() const override { return mTell && mRefused ? "a marked frame" : nullptr; }
    bool mTell;
    bool mRefused = false;
  };
  std::vector<uint8_t> stream = header_frame(500, 1);
  std::vector<uint8_t> marked = header_frame(300, 2);
  marked[8] = 0xEE;
  append(&stream, marked);
  append(&stream, header_frame(400, 3));
  for (bool tell : {false, true}) {
    LogCapture log;
    RawEssenceReader reader(new MemorySource(stream));
    reader.SetEssenceParser(new HeaderSizeParser);
    reader.SetFrameStartCheck(new MarkedFrameCheck(tell));
    ASSERT_EQ(1u, reader.ReadSamples(1));
    EXPECT_EQ(
        tell ? "The frame at byte 500 of the essence is a marked frame" : "No valid frame at byte 500 of the essence",
        failure_text([&] { reader.ReadSamples(1); }));
    EXPECT_EQ(0u, reader.ReadSamples(1));
  }
}

// A source that fails is an error in the log, never a quiet end of the data.
TEST(RawEssenceReaderTest, SourceErrorsAreLogged) {
  std::vector<uint8_t> stream;
  for (uint32_t i = 0; i < 3; i++) append(&stream, header_frame(1000, i + 1));
  const char error[] = "Failed to read from raw essence source: error code 5\n";
  {
    LogCapture log;
    MemorySource *source = new MemorySource(stream);
    source->mErrorAt = 1500;
    RawEssenceReader reader(source);
    reader.SetEssenceParser(new HeaderSizeParser);
    // the first frame came whole before the error
    ASSERT_EQ(1u, reader.ReadSamples(1));
    EXPECT_EQ(header_frame(1000, 1), sample_bytes(reader));
    EXPECT_EQ(0u, reader.ReadSamples(1));
    EXPECT_TRUE(log.Has(ERROR_LOG_LEVEL, error));
    EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Failed to read last remaining bytes 500 in frame\n"));
  }
  {
    LogCapture log;
    MemorySource *source = new MemorySource(stream);
    source->mErrorAt = 700;
    RawEssenceReader reader(source);
    reader.SetFixedSampleSize(300);
    ASSERT_EQ(2u, reader.ReadSamples(3));
    EXPECT_EQ(slice(stream, 0, 600), sample_bytes(reader));
    EXPECT_TRUE(log.Has(ERROR_LOG_LEVEL, error));
  }
  // the end of the data is no error
  LogCapture log;
  RawEssenceReader reader(new MemorySource(stream));
  reader.SetFixedSampleSize(300);
  while (reader.ReadSamples(4) == 4) {
  }
  EXPECT_EQ(0u, log.Count(ERROR_LOG_LEVEL));
}

// A maximum read length ends parsed frames as the end of the data would, and no byte beyond it
// is asked of the source.
TEST(RawEssenceReaderTest, MaxReadLengthWithParsedFrames) {
  std::vector<std::vector<uint8_t>> frames = {start_code_frame(100, 1), start_code_frame(20000, 2),
                                              start_code_frame(300, 3), start_code_frame(5000, 4)};
  std::vector<uint8_t> stream;
  for (const std::vector<uint8_t> &frame : frames) append(&stream, frame);
  {
    MemorySource *source = new MemorySource(stream);
    RawEssenceReader reader(source);
    reader.SetEssenceParser(new StartCodeParser);
    reader.SetMaxReadLength(20100 + 50);
    ASSERT_EQ(1u, reader.ReadSamples(1));
    EXPECT_EQ(frames[0], sample_bytes(reader));
    ASSERT_EQ(1u, reader.ReadSamples(1));
    EXPECT_EQ(frames[1], sample_bytes(reader));
    // the start of the third frame is the last sample, as at the end of the data
    ASSERT_EQ(1u, reader.ReadSamples(1));
    EXPECT_EQ(slice(frames[2], 0, 50), sample_bytes(reader));
    EXPECT_EQ(0u, reader.ReadSamples(1));
    EXPECT_EQ(20150u, source->mPos);
  }
  std::vector<uint8_t> sized;
  for (uint32_t i = 0; i < 3; i++) append(&sized, header_frame(1000, i + 1));
  LogCapture log;
  MemorySource *source = new MemorySource(sized);
  RawEssenceReader reader(source);
  reader.SetEssenceParser(new HeaderSizeParser);
  reader.SetMaxReadLength(2400);
  for (uint32_t i = 0; i < 2; i++) {
    ASSERT_EQ(1u, reader.ReadSamples(1));
    EXPECT_EQ(header_frame(1000, i + 1), sample_bytes(reader));
  }
  // a frame cut by the limit is not delivered in part
  EXPECT_EQ(0u, reader.ReadSamples(1));
  EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Failed to read last remaining bytes 600 in frame\n"));
  EXPECT_EQ(2400u, source->mPos);
  EXPECT_EQ(0u, log.Count(ERROR_LOG_LEVEL));
}

TEST(RawEssenceReaderTest, SizeLimits) {
  LogCapture log;
  // A parser that never decides grows the frame until the limit
  {
    RawEssenceReader reader(new MemorySource(pattern_bytes(100000)));
    reader.SetEssenceParser(new UndecidedParser);
    reader.SetCheckMaxSampleSize(50000);
    EXPECT_EQ("Max raw sample size (50000) exceeded", failure_text([&] { reader.ReadSamples(1); }));
  }
  // A known size over the limit fails as well, before its bytes are read
  {
    MemorySource *source = new MemorySource(header_frame(60000, 1));
    RawEssenceReader reader(source);
    reader.SetEssenceParser(new HeaderSizeParser);
    reader.SetCheckMaxSampleSize(50000);
    EXPECT_EQ("Max raw sample size (50000) exceeded", failure_text([&] { reader.ReadSamples(1); }));
    EXPECT_EQ(std::vector<uint32_t>({8192}), source->mRequests);
  }
  // Without a limit, a size near 4 GiB claimed by a 2000-byte stream costs no matching memory
  {
    std::vector<uint8_t> stream = header_frame(2000, 1);
    stream[4] = stream[5] = stream[6] = 0xFF;
    ProbeReader reader(new MemorySource(stream));
    reader.SetEssenceParser(new HeaderSizeParser);
    EXPECT_EQ(0u, reader.ReadSamples(1));
    EXPECT_LT(reader.GetAllocatedSize(), 64u * 1024 * 1024);
    EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Failed to read last remaining bytes 4294965248 in frame\n"));
  }
  EXPECT_EQ("'len > 0' check failed", failure_text([] {
              RawEssenceReader reader(new MemorySource({}));
              reader.SetReadBlockSize(0);
            }));
  EXPECT_EQ("'len <= UINT32_MAX' check failed", failure_text([] {
              RawEssenceReader reader(new MemorySource({}));
              reader.SetFrameStartSize(0x100000000LL);
            }));
  EXPECT_EQ("'mEssenceParser' check failed", failure_text([] {
              RawEssenceReader reader(new MemorySource({}));
              reader.ReadSamples(1);
            }));
  // A read length limit lowered below what was read already
  EXPECT_EQ("'mMaxReadLength == 0 || mTotalReadLength <= mMaxReadLength' assertion failed", failure_text([] {
              RawEssenceReader reader(new MemorySource(pattern_bytes(1000)));
              reader.SetFixedSampleSize(300);
              reader.ReadSamples(1);
              reader.SetMaxReadLength(100);
              for (int i = 0; i < 4; i++) reader.ReadSamples(1);
            }));
  // Bytes appended by a subclass under such a limit are refused, not copied past the buffer
  {
    ProbeReader reader(new MemorySource(pattern_bytes(1000)));
    reader.SetFixedSampleSize(300);
    ASSERT_EQ(1u, reader.ReadSamples(1));
    reader.SetMaxReadLength(100);
    std::vector<uint8_t> more = pattern_bytes(64);
    EXPECT_EQ(0u, reader.AppendBytes(more.data(), (uint32_t)more.size()));
    reader.SetMaxReadLength(364);
    EXPECT_EQ(64u, reader.AppendBytes(more.data(), (uint32_t)more.size()));
    EXPECT_EQ(0u, reader.AppendBytes(more.data(), (uint32_t)more.size()));
  }
}

TEST(RawEssenceReaderTest, FifoResetReplaysAndRefusesPastRecord) {
  std::vector<uint8_t> stream;
  for (uint32_t i = 0; i < 60; i++) append(&stream, header_frame(1000000, i + 1));
  std::string path = kiv_test::TempPath("fifo");
  PipeWriter writer(path, stream);

  FileEssenceSource *source = new FileEssenceSource;
  ASSERT_TRUE(source->Open(path, 0));
  RawEssenceReader reader(source);
  reader.SetEssenceParser(new HeaderSizeParser);
  for (uint32_t i = 0; i < 2; i++) ASSERT_EQ(1u, reader.ReadSamples(1));
  reader.Reset();
  for (uint32_t i = 0; i < 49; i++) {
    ASSERT_EQ(1u, reader.ReadSamples(1));
    ASSERT_EQ(header_frame(1000000, i + 1), sample_bytes(reader)) << i;
  }
  reader.Reset();
  for (uint32_t i = 0; i < 55; i++) {
    ASSERT_EQ(1u, reader.ReadSamples(1));
    ASSERT_EQ(header_frame(1000000, i + 1), sample_bytes(reader)) << i;
  }
  LogCapture log;
  EXPECT_EQ("Failed to seek to essence start: error code 29", failure_text([&] { reader.Reset(); }));
  // The reader carries on with the live stream
  ASSERT_EQ(1u, reader.ReadSamples(1));
  EXPECT_EQ(header_frame(1000000, 56), sample_bytes(reader));
}
