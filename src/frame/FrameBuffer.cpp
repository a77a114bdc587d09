/*
 * Keeps frames in a queue, with new ones added at the back and the oldest taken from the front.
 * Starting a read records the queue length, and aborting deletes whatever was pushed beyond it,
 * while completing just forgets the mark. Frames come from a replaceable factory that the buffer
 * may or may not own.
 */
#include "src/frame/FrameBuffer.h"

namespace kiv {

DefaultFrameBuffer::DefaultFrameBuffer()
    : mFrameFactory(new DefaultFrameFactory()), mOwnFrameFactory(true), mStartReadCount(NO_READ) {}

DefaultFrameBuffer::DefaultFrameBuffer(FrameFactory *factory, bool take_ownership)
    : mFrameFactory(factory), mOwnFrameFactory(take_ownership), mStartReadCount(NO_READ) {}

DefaultFrameBuffer::~DefaultFrameBuffer() {
  if (mOwnFrameFactory) delete mFrameFactory;
  Clear(true);
}

void DefaultFrameBuffer::SetFrameFactory(FrameFactory *factory, bool take_ownership) {
  // Passing the current factory again only changes its ownership; deleting it would leave the new
  // pointer dangling.
  if (mOwnFrameFactory && factory != mFrameFactory) delete mFrameFactory;
  mFrameFactory = factory;
  mOwnFrameFactory = take_ownership;
}

void DefaultFrameBuffer::StartRead() { mStartReadCount = mFrames.size(); }

void DefaultFrameBuffer::CompleteRead() { mStartReadCount = NO_READ; }

void DefaultFrameBuffer::AbortRead() {
  if (mStartReadCount != NO_READ) {
    // With 3 frames at the start and 2 pushed since, the newest 2 are deleted. The mark counts
    // from the front, so it holds only if no frame is popped during the read.
    while (mFrames.size() > mStartReadCount) {
      delete mFrames.back();
      mFrames.pop_back();
    }
  }
  mStartReadCount = NO_READ;
}

Frame *DefaultFrameBuffer::CreateFrame() { return mFrameFactory->CreateFrame(); }

void DefaultFrameBuffer::PushFrame(Frame *frame) { mFrames.push_back(frame); }

void DefaultFrameBuffer::PopFrame(bool del) {
  // Callers test GetNumFrames first; an empty buffer is left alone.
  if (mFrames.empty()) return;
  if (del) delete mFrames.front();
  mFrames.pop_front();
}

Frame *DefaultFrameBuffer::GetLastFrame(bool pop) {
  if (mFrames.empty()) return nullptr;
  Frame *frame = mFrames.front();
  if (pop) mFrames.pop_front();
  return frame;
}

size_t DefaultFrameBuffer::GetNumFrames() const { return mFrames.size(); }

void DefaultFrameBuffer::Clear(bool del) {
  if (del) {
    for (Frame *frame : mFrames) delete frame;
  }
  mFrames.clear();
  mStartReadCount = NO_READ;
}

}  // namespace kiv
