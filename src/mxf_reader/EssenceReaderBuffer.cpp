/*
 * Frames are kept in one queue per track, alongside queues of requested and read counts, so that
 * one index names the same read in all of them. PopOrPrepareRead finds or makes the current entry,
 * the caller fills a new entry's frames through GetFrame, and PushFrames hands them on and ends
 * the read. Positions are summed from mStartPosition rather than stored, so the entries must stay
 * contiguous.
 */
#include "src/mxf_reader/EssenceReaderBuffer.h"

#include <memory>

#include "src/common/KIVException.h"
#include "src/frame/Frame.h"
#include "src/mxf_reader/EssenceStreamInfo.h"
#include "src/mxf_reader/MXFFrameBuffer.h"
#include "src/mxf_reader/MXFTrackReader.h"

using namespace kiv;

EssenceReaderBuffer::EssenceReaderBuffer(const EssenceStreamInfo *stream)
    : mStream(stream), mTrackFrames(stream->tracks.size()), mStartPosition(0), mCurrentFrame(0), mBufferFrames(false) {}

EssenceReaderBuffer::~EssenceReaderBuffer() { Clear(); }

bool EssenceReaderBuffer::PopOrPrepareRead(int64_t position, uint32_t num_samples, uint32_t *num_read) {
  size_t num_reads = mRequestedSamples.size();
  size_t index = 0;
  bool starts_there = false;
  if (num_reads > 0 && position >= mStartPosition) {
    // With a start of 100 and requests of 10, 10 and 5, position 120 gives index 2 and 125 gives
    // 3, just past the last entry; 115 overshoots to 120 and matches nothing.
    int64_t start = mStartPosition;
    while (index < num_reads && start < position) start += mRequestedSamples[index++];
    starts_there = (start == position);
  }

  if (starts_there && index < num_reads) {
    // A short read does not match, nor does one that failed before PushFrames, whose count is
    // still 0: both are read again.
    if (mRequestedSamples[index] == num_samples && mReadSamples[index] == num_samples) {
      if (!mBufferFrames) {
        // Dropping the earlier entries makes the match entry 0 and moves mStartPosition to
        // position.
        ClearBeforeFrames(index);
        index = 0;
      }
      mCurrentFrame = index;
      *num_read = mReadSamples[index];
      return true;
    }
    if (mBufferFrames) {
      // A different count would shift the start of every later entry, so this entry and those
      // after it go, while the earlier ones stay valid.
      ClearFromFrame(index);
    } else {
      Clear();
      index = 0;
    }
  } else if (starts_there && mBufferFrames) {
    // the read follows the buffered ones
  } else {
    Clear();
    index = 0;
  }

  for (size_t i = 0; i < mTrackFrames.size(); i++) {
    const EssenceStreamTrack &track = mStream->tracks[i];
    // A disabled track still gets an entry, a null one, which keeps the queues equally long.
    Frame *frame = nullptr;
    if (track.reader->IsEnabled()) {
      frame = track.frame_buffer->CreateFrame();
      frame->requested_samples = num_samples;
    }
    mTrackFrames[i].insert(mTrackFrames[i].begin() + (std::ptrdiff_t)index, frame);
  }
  mRequestedSamples.insert(mRequestedSamples.begin() + (std::ptrdiff_t)index, num_samples);
  mReadSamples.insert(mReadSamples.begin() + (std::ptrdiff_t)index, 0);
  mCurrentFrame = index;
  if (index == 0) mStartPosition = position;
  return false;
}

Frame *EssenceReaderBuffer::GetFrame(uint32_t track_index) {
  KIV_ASSERT(track_index < mTrackFrames.size() && mCurrentFrame < mTrackFrames[track_index].size());
  return mTrackFrames[track_index][mCurrentFrame];
}

Frame *EssenceReaderBuffer::TakeFrame(uint32_t track_index) {
  KIV_ASSERT(track_index < mTrackFrames.size() && mCurrentFrame < mTrackFrames[track_index].size());
  Frame *frame = mTrackFrames[track_index][mCurrentFrame];
  mTrackFrames[track_index][mCurrentFrame] = nullptr;
  return frame;
}

// While buffering, the entry keeps its frames and records num_read for later matches. Otherwise
// TakeFrame leaves nulls behind, so removing the entry deletes nothing that was handed on.
void EssenceReaderBuffer::PushFrames(uint32_t num_read) {
  for (size_t i = 0; i < mTrackFrames.size(); i++) {
    std::unique_ptr<Frame> frame;
    if (mBufferFrames) {
      Frame *buffered = GetFrame((uint32_t)i);
      if (buffered) frame.reset(buffered->Clone());
    } else {
      frame.reset(TakeFrame((uint32_t)i));
    }
    if (frame) mStream->tracks[i].frame_buffer->PushFrame(frame.release());
  }
  if (mBufferFrames)
    mReadSamples[mCurrentFrame] = num_read;
  else
    ClearBeforeFrames(mCurrentFrame + 1);
  // One past the last entry means no current read: GetFrame fails its assertion until the next
  // PopOrPrepareRead.
  mCurrentFrame = mRequestedSamples.size();
}

void EssenceReaderBuffer::Clear() {
  for (std::deque<Frame *> &frames : mTrackFrames) {
    for (Frame *frame : frames) delete frame;
    frames.clear();
  }
  mRequestedSamples.clear();
  mReadSamples.clear();
  mCurrentFrame = 0;
}

void EssenceReaderBuffer::ClearBeforeFrames(size_t count) {
  if (count > mRequestedSamples.size()) count = mRequestedSamples.size();
  for (std::deque<Frame *> &frames : mTrackFrames) {
    for (size_t k = 0; k < count; k++) delete frames[k];
    frames.erase(frames.begin(), frames.begin() + (std::ptrdiff_t)count);
  }
  // The counts are needed before they are erased: a start of 100 with requests of 10 and 5 becomes
  // 110 when one entry goes.
  for (size_t k = 0; k < count; k++) mStartPosition += mRequestedSamples[k];
  mRequestedSamples.erase(mRequestedSamples.begin(), mRequestedSamples.begin() + (std::ptrdiff_t)count);
  mReadSamples.erase(mReadSamples.begin(), mReadSamples.begin() + (std::ptrdiff_t)count);
  mCurrentFrame = mCurrentFrame > count ? mCurrentFrame - count : 0;
}

void EssenceReaderBuffer::ClearFromFrame(size_t index) {
  if (index == 0) {
    Clear();
    return;
  }
  if (index >= mRequestedSamples.size()) return;
  for (std::deque<Frame *> &frames : mTrackFrames) {
    for (size_t k = index; k < frames.size(); k++) delete frames[k];
    frames.erase(frames.begin() + (std::ptrdiff_t)index, frames.end());
  }
  mRequestedSamples.erase(mRequestedSamples.begin() + (std::ptrdiff_t)index, mRequestedSamples.end());
  mReadSamples.erase(mReadSamples.begin() + (std::ptrdiff_t)index, mReadSamples.end());
  if (mCurrentFrame > index) mCurrentFrame = index;
}

// Only an exact start matches: with a start of 100 and requests of 10 and 5, 110 gives 1, while
// 105 and the end, 115, give -1.
int64_t EssenceReaderBuffer::GetFrameBufferOffset(int64_t position) const {
  if (mRequestedSamples.empty() || position < mStartPosition) return -1;
  int64_t start = mStartPosition;
  for (size_t k = 0; k < mRequestedSamples.size(); k++) {
    if (start == position) return (int64_t)k;
    if (start > position) return -1;
    start += mRequestedSamples[k];
  }
  return -1;
}
