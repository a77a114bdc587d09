#include "src/essence_parser/RawEssenceReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"

using namespace kiv;

namespace {

const uint32_t DEFAULT_FRAME_START_SIZE = 8192;
const uint32_t DEFAULT_READ_BLOCK_SIZE = 8192;
const uint32_t SAMPLE_BUFFER_BLOCK_SIZE = 8192;
// The rest of a frame whose size is known is read in one request up to this size, and beyond
// it in steps as large as the buffer, so that a size claimed by a damaged or hostile stream
// costs memory only as fast as data arrives.
const uint32_t MAX_DIRECT_READ_SIZE = 16 * 1024 * 1024;
// The bytes past a frame that a parser needs to see where the next one starts (a start code)
const uint32_t NEXT_FRAME_START_SIZE = 4;

}  // namespace

RawEssenceReader::RawEssenceReader(EssenceSource *essence_source) {
  mEssenceSource = essence_source;
  mMaxReadLength = 0;
  mFrameStartSize = DEFAULT_FRAME_START_SIZE;
  mReadBlockSize = DEFAULT_READ_BLOCK_SIZE;
  mTotalReadLength = 0;
  mCheckMaxSampleSize = 0;
  mFixedSampleSize = 0;
  mEssenceParser = 0;
  mSampleBuffer.SetAllocBlockSize(SAMPLE_BUFFER_BLOCK_SIZE);
  mSampleDataSize = 0;
  mNumSamples = 0;
  mReadFirstSample = false;
  mLastSampleRead = false;
  mLastParsedSize = 0;
  mSteadyParsedSize = false;
  mFrameStartCheck = nullptr;
  mDataEndEndsFrame = true;
}

RawEssenceReader::~RawEssenceReader() {
  delete mEssenceSource;
  delete mEssenceParser;
  delete mFrameStartCheck;
}

void RawEssenceReader::SetMaxReadLength(int64_t len) { mMaxReadLength = len; }

void RawEssenceReader::SetFrameStartSize(int64_t len) {
  KIV_CHECK(len > 0);
  KIV_CHECK(len <= UINT32_MAX);
  mFrameStartSize = (uint32_t)len;
}

void RawEssenceReader::SetReadBlockSize(int64_t len) {
  // 0 would read nothing and end every frame at once
  KIV_CHECK(len > 0);
  KIV_CHECK(len <= UINT32_MAX);
  mReadBlockSize = (uint32_t)len;
}

void RawEssenceReader::SetFixedSampleSize(uint32_t size) { mFixedSampleSize = size; }

void RawEssenceReader::SetFrameStartCheck(FrameStartCheck *check) {
  delete mFrameStartCheck;
  mFrameStartCheck = check;
}

void RawEssenceReader::SetCheckMaxSampleSize(uint32_t size) { mCheckMaxSampleSize = size; }

void RawEssenceReader::SetEssenceParser(EssenceParser *essence_parser) {
  delete mEssenceParser;
  mEssenceParser = essence_parser;
}

uint32_t RawEssenceReader::ReadSamples(uint32_t num_samples) {
  if (mLastSampleRead) return 0;

  // Drop the samples of the previous read
  ShiftSampleData(0, mSampleDataSize);
  mSampleDataSize = 0;
  mNumSamples = 0;

  if (mFixedSampleSize > 0) return ReadFixedSamples(num_samples);

  if (num_samples == 0) return 0;
  for (uint32_t i = 0; i < num_samples; i++) {
    if (!ReadAndParseSample()) break;
  }
  return mNumSamples;
}

uint32_t RawEssenceReader::GetSampleSize() const {
  KIV_CHECK(mNumSamples > 0 && (mFixedSampleSize > 0 || mNumSamples == 1));
  return mFixedSampleSize > 0 ? mFixedSampleSize : mSampleDataSize;
}

void RawEssenceReader::Reset() {
  if (!mEssenceSource->SeekStart())
    KIV_THROW("Failed to seek to essence start: %s", mEssenceSource->GetStrError().c_str());

  mTotalReadLength = 0;
  mSampleBuffer.SetSize(0);
  mReadFirstSample = false;
  mLastSampleRead = false;
  mLastParsedSize = 0;
  mSteadyParsedSize = false;
  mSampleDataSize = 0;
  mNumSamples = 0;
  mStreamEnd.Clear();
}

uint32_t RawEssenceReader::AppendBytes(const uint8_t *bytes, uint32_t size) {
  uint32_t append_size = size;
  // A limit lowered below what was read already leaves no room, never a wrapped size
  if (mMaxReadLength > 0 && mTotalReadLength + append_size > mMaxReadLength)
    append_size = mTotalReadLength >= mMaxReadLength ? 0 : (uint32_t)(mMaxReadLength - mTotalReadLength);
  if (append_size == 0) return 0;

  GrowSampleBuffer(append_size);
  mSampleBuffer.Append(bytes, append_size);
  mTotalReadLength += append_size;
  return append_size;
}

uint32_t RawEssenceReader::ReadBytes(uint32_t size) {
  uint32_t read_size = size;
  if (mMaxReadLength > 0) {
    // A fixed text that callers match; its limit test is the one around it.
    if (mTotalReadLength > mMaxReadLength)
      KIV_THROW("'%s' assertion failed", "mMaxReadLength == 0 || mTotalReadLength <= mMaxReadLength");
    if (mTotalReadLength + read_size > mMaxReadLength) read_size = (uint32_t)(mMaxReadLength - mTotalReadLength);
  }
  if (read_size == 0) return 0;

  GrowSampleBuffer(read_size);
  uint32_t num_read = mEssenceSource->Read(mSampleBuffer.GetBytesAvailable(), read_size);
  // a read that a signal broke off is no failure of the source: the program that caught the
  // signal says what it does about it
  if (num_read < read_size && mEssenceSource->HaveError() && mEssenceSource->GetErrno() != EINTR)
    log_error("Failed to read from raw essence source: %s\n", mEssenceSource->GetStrError().c_str());

  mTotalReadLength += num_read;
  mSampleBuffer.IncrementSize(num_read);
  return num_read;
}

// The buffer at least doubles when it grows, so that a large frame read block by block is
// copied a bounded number of times; the array by itself grows by one block at a time.
void RawEssenceReader::GrowSampleBuffer(uint32_t min_size) {
  if (mSampleBuffer.GetSizeAvailable() >= min_size) return;
  uint64_t required_size = (uint64_t)mSampleBuffer.GetSize() + min_size;
  KIV_CHECK(required_size <= UINT32_MAX);
  uint64_t doubled_size = 2 * (uint64_t)mSampleBuffer.GetAllocatedSize();
  mSampleBuffer.Reallocate((uint32_t)std::max(required_size, std::min<uint64_t>(doubled_size, UINT32_MAX)));
}

void RawEssenceReader::ShiftSampleData(uint32_t to_offset, uint32_t from_offset) {
  KIV_ASSERT(to_offset <= from_offset);
  KIV_ASSERT(from_offset <= mSampleBuffer.GetSize());
  if (to_offset == from_offset) return;

  uint32_t size = mSampleBuffer.GetSize();
  memmove(mSampleBuffer.GetBytes() + to_offset, mSampleBuffer.GetBytes() + from_offset, size - from_offset);
  mSampleBuffer.SetSize(size - (from_offset - to_offset));
}

uint32_t RawEssenceReader::ReadFixedSamples(uint32_t num_samples) {
  uint64_t read_size = (uint64_t)num_samples * mFixedSampleSize;
  KIV_CHECK(read_size <= UINT32_MAX);
  if (read_size > mSampleBuffer.GetSize()) ReadBytes((uint32_t)(read_size - mSampleBuffer.GetSize()));

  uint32_t buffer_size = mSampleBuffer.GetSize();
  uint32_t whole = std::min(num_samples, buffer_size / mFixedSampleSize);
  for (uint32_t i = 0; i < whole; i++) {
    if (!CheckFrameStart(i * mFixedSampleSize, mFixedSampleSize)) {
      whole = i;
      break;
    }
  }
  if (!mLastSampleRead && buffer_size < read_size) EndInsideFrame(whole * mFixedSampleSize, mFixedSampleSize);
  // Bytes beyond the samples asked for (appended ahead of the first read) stay for the next
  mNumSamples = whole;
  mSampleDataSize = mNumSamples * mFixedSampleSize;
  return mNumSamples;
}

int64_t RawEssenceReader::GetEssencePosition(uint32_t offset) const {
  return mTotalReadLength - (int64_t)(mSampleBuffer.GetSize() - offset);
}

bool RawEssenceReader::TakeZeroPadding(uint32_t offset) {
  uint64_t count = mSampleBuffer.GetSize() - offset;
  if (!is_zero_bytes(mSampleBuffer.GetBytes() + offset, count)) return false;
  mSampleBuffer.SetSize(offset);
  uint32_t num_read;
  while ((num_read = ReadBytes(mReadBlockSize)) > 0) {
    bool zero = is_zero_bytes(mSampleBuffer.GetBytes() + offset, num_read);
    mSampleBuffer.SetSize(offset);
    if (!zero) return false;
    count += num_read;
  }
  mLastSampleRead = true;
  mStreamEnd.zero_padding = count;
  return true;
}

void RawEssenceReader::EndInsideFrame(uint32_t offset, uint64_t frame_size) {
  mLastSampleRead = true;
  uint32_t size = mSampleBuffer.GetSize() - offset;
  if (size == 0 || TakeZeroPadding(offset)) return;
  if (mFrameStartCheck && !mFrameStartCheck->IsFrameStart(mSampleBuffer.GetBytes() + offset, size))
    ThrowNoValidFrame(GetEssencePosition(offset));
  mStreamEnd.partial_size = size;
  mStreamEnd.missing_size = frame_size > size ? frame_size - size : 0;
  mSampleBuffer.SetSize(offset);
}

bool RawEssenceReader::CheckFrameStart(uint32_t offset, uint32_t size) {
  if (!mFrameStartCheck || mFrameStartCheck->IsFrameStart(mSampleBuffer.GetBytes() + offset, size)) return true;
  int64_t position = GetEssencePosition(offset);
  if (TakeZeroPadding(offset)) return false;
  ThrowNoValidFrame(position);
}

void RawEssenceReader::ThrowNoValidFrame(int64_t position) {
  mLastSampleRead = true;
  const char *refusal = mFrameStartCheck ? mFrameStartCheck->GetRefusal() : nullptr;
  if (refusal) KIV_THROW("The frame at byte %lld of the essence is %s", (long long)position, refusal);
  KIV_THROW("No valid frame at byte %lld of the essence", (long long)position);
}

void RawEssenceReader::CheckParsedFrame(uint32_t sample_start, uint32_t size) {
  if (mFrameStartCheck && !mFrameStartCheck->IsFrameStart(mSampleBuffer.GetBytes() + sample_start, size))
    ThrowNoValidFrame(GetEssencePosition(sample_start));
}

bool RawEssenceReader::ReadAndParseSample() {
  KIV_CHECK(mEssenceParser);
  uint32_t sample_start = mSampleDataSize;
  bool is_first_sample = !mReadFirstSample;

  if (!mReadFirstSample) {
    uint32_t buffered = mSampleBuffer.GetSize() - sample_start;
    if (buffered < mFrameStartSize) ReadBytes(mFrameStartSize - buffered);
    uint32_t offset = mEssenceParser->ParseFrameStart(mSampleBuffer.GetBytes() + sample_start,
                                                      mSampleBuffer.GetSize() - sample_start);
    if (offset == ESSENCE_PARSER_NULL_OFFSET) {
      log_warn("Failed to find start of raw essence sample\n");
      mLastSampleRead = true;
      return false;
    }
    KIV_CHECK(offset <= mSampleBuffer.GetSize() - sample_start);
    if (offset > 0) ShiftSampleData(sample_start, sample_start + offset);
    mReadFirstSample = true;
  } else {
    ReadBytes(NextReadSize(sample_start));
  }

  mEssenceParser->ResetParseFrameSize();
  ParsedFrameSize frame_size;
  while (true) {
    uint32_t available = mSampleBuffer.GetSize() - sample_start;
    frame_size = mEssenceParser->ParseFrameSize2(mSampleBuffer.GetBytes() + sample_start, available);
    if (!frame_size.IsUnknown()) break;
    CheckMaxSampleSize(available);
    if (ReadBytes(mReadBlockSize) == 0) break;
  }

  if (frame_size.IsComplete()) {
    uint32_t size = frame_size.GetSize();
    CheckMaxSampleSize(size);
    if (!ReadSampleRemainder(sample_start, size)) {
      log_warn("Failed to read last remaining bytes %u in frame\n", size - (mSampleBuffer.GetSize() - sample_start));
      EndInsideFrame(sample_start, size);
      return false;
    }
  }

  if (frame_size.IsNull()) {
    mLastSampleRead = true;
    int64_t position = GetEssencePosition(sample_start);
    if (TakeZeroPadding(sample_start)) return false;
    // Data that is no frame after frames of the kind is damage, not the end of the essence:
    // ending there would cut the clip short without a word
    if (!is_first_sample) ThrowNoValidFrame(position);
    return false;
  }

  if (frame_size.IsUnknown()) {
    // The data ended before the parser could tell: zero padding, a partial frame of a kind whose
    // frames end by their own structure, else the last sample if the size can be completed
    mLastSampleRead = true;
    uint32_t available = mSampleBuffer.GetSize() - sample_start;
    if (available == 0 || TakeZeroPadding(sample_start)) return false;
    if (!mDataEndEndsFrame) {
      EndInsideFrame(sample_start, 0);
      return false;
    }
    if (frame_size.CompleteSize(available)) {
      CheckMaxSampleSize(frame_size.GetSize());
      CheckParsedFrame(sample_start, frame_size.GetSize());
      mSampleDataSize += frame_size.GetSize();
      mNumSamples++;
    }
    return false;
  }

  CheckParsedFrame(sample_start, frame_size.GetSize());
  mSteadyParsedSize = frame_size.GetSize() == mLastParsedSize;
  mLastParsedSize = frame_size.GetSize();
  mSampleDataSize += frame_size.GetSize();
  mNumSamples++;
  return true;
}

// Frames of one size (intra-only streams) are most likely followed by one more of that size: it
// and the start of the next come in one read, which goes straight from the file into the buffer
// and leaves next to nothing to move for the next frame. Other streams are read block by block.
// Nothing is read while the buffer already holds what the next frame most likely needs: a
// block read before every frame smaller than a block would grow the read-ahead with the clip,
// and every frame would move all of it.
uint32_t RawEssenceReader::NextReadSize(uint32_t sample_start) const {
  uint32_t buffered = mSampleBuffer.GetSize() - sample_start;
  if (!mSteadyParsedSize) return buffered >= mReadBlockSize ? 0 : mReadBlockSize;
  uint64_t expected = (uint64_t)mLastParsedSize + NEXT_FRAME_START_SIZE;
  if (expected <= buffered) return 0;
  if (expected <= buffered + (uint64_t)mReadBlockSize) return mReadBlockSize;
  return (uint32_t)std::min<uint64_t>(expected - buffered, MAX_DIRECT_READ_SIZE);
}

bool RawEssenceReader::ReadSampleRemainder(uint32_t sample_start, uint32_t size) {
  while (mSampleBuffer.GetSize() - sample_start < size) {
    uint32_t missing = size - (mSampleBuffer.GetSize() - sample_start);
    uint32_t request = std::min(missing, std::max(MAX_DIRECT_READ_SIZE, mSampleBuffer.GetSize()));
    if (ReadBytes(request) < request) return mSampleBuffer.GetSize() - sample_start >= size;
  }
  return true;
}

void RawEssenceReader::CheckMaxSampleSize(uint64_t size) const {
  if (mCheckMaxSampleSize > 0 && size > mCheckMaxSampleSize)
    KIV_THROW("Max raw sample size (%u) exceeded", mCheckMaxSampleSize);
}
