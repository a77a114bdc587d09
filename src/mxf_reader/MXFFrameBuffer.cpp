/*
 * Routes each frame call to the current buffer, which is either the target or the temporary one.
 * Both next-frame positions must be set before a push, because PushFrame copies whatever was set
 * last. A target must be in place before reading starts unless the temporary buffer is switched
 * on.
 */
#include "src/mxf_reader/MXFFrameBuffer.h"

#include <climits>

#include "src/common/KIVException.h"

using namespace kiv;

MXFFrameBuffer::MXFFrameBuffer()
    : mEmptyFrames(false),
      mTargetBuffer(nullptr),
      mOwnTargetBuffer(false),
      mNextFrameEditRate({0, 1}),
      mNextFramePosition(INT64_MIN),
      mNextFrameTrackEditRate({0, 1}),
      mNextFrameTrackPosition(INT64_MIN),
      mUseTemporaryBuffer(false),
      mReadDepth(0) {}

MXFFrameBuffer::~MXFFrameBuffer() {
  if (mOwnTargetBuffer) delete mTargetBuffer;
  mTemporaryBuffer.Clear(true);
}

void MXFFrameBuffer::SetTargetBuffer(FrameBuffer *target_buffer, bool take_ownership) {
  // Setting the same buffer again changes only who owns it, so it must not be deleted here.
  if (mOwnTargetBuffer && target_buffer != mTargetBuffer) delete mTargetBuffer;
  mTargetBuffer = target_buffer;
  mOwnTargetBuffer = take_ownership;
}

void MXFFrameBuffer::SetTemporaryBuffer(bool enable) {
  mTemporaryBuffer.Clear(true);
  mUseTemporaryBuffer = enable;
  mReadDepth = 0;
}

void MXFFrameBuffer::SetNextFramePosition(mxfRational edit_rate, int64_t position) {
  mNextFrameEditRate = edit_rate;
  mNextFramePosition = position;
  if (mUseTemporaryBuffer) return;
  // A target of this same class stamps the frame again in its own PushFrame, so it needs the same
  // values.
  MXFFrameBuffer *target = dynamic_cast<MXFFrameBuffer *>(mTargetBuffer);
  if (target) target->SetNextFramePosition(edit_rate, position);
}

void MXFFrameBuffer::SetNextFrameTrackPosition(mxfRational edit_rate, int64_t position) {
  mNextFrameTrackEditRate = edit_rate;
  mNextFrameTrackPosition = position;
  if (mUseTemporaryBuffer) return;
  MXFFrameBuffer *target = dynamic_cast<MXFFrameBuffer *>(mTargetBuffer);
  if (target) target->SetNextFrameTrackPosition(edit_rate, position);
}

void MXFFrameBuffer::SetFrameFactory(FrameFactory *factory, bool take_ownership) {
  KIV_ASSERT(mTargetBuffer);
  mTargetBuffer->SetFrameFactory(factory, take_ownership);
}

void MXFFrameBuffer::StartRead() {
  // With two nested reads the depth goes 1, 2, 1, 0, and only the first and last steps reach the
  // buffer.
  if (mReadDepth++ == 0) Current()->StartRead();
}

void MXFFrameBuffer::CompleteRead() {
  // After an abort the depth is already 0, so completions still due from outer reads do nothing.
  if (mReadDepth > 0 && --mReadDepth == 0) Current()->CompleteRead();
}

void MXFFrameBuffer::AbortRead() {
  mReadDepth = 0;
  Current()->AbortRead();
}

Frame *MXFFrameBuffer::CreateFrame() { return Current()->CreateFrame(); }

void MXFFrameBuffer::PushFrame(Frame *frame) {
  // The buffer takes the frame over, so a dropped frame is deleted here.
  if (frame->read_samples == 0 && !mEmptyFrames) {
    delete frame;
    return;
  }
  frame->edit_rate = mNextFrameEditRate;
  frame->position = mNextFramePosition;
  frame->track_edit_rate = mNextFrameTrackEditRate;
  frame->track_position = mNextFrameTrackPosition;
  Current()->PushFrame(frame);
}

void MXFFrameBuffer::PopFrame(bool del) { Current()->PopFrame(del); }

Frame *MXFFrameBuffer::GetLastFrame(bool pop) { return Current()->GetLastFrame(pop); }

size_t MXFFrameBuffer::GetNumFrames() const { return Current()->GetNumFrames(); }

void MXFFrameBuffer::Clear(bool del) { Current()->Clear(del); }
