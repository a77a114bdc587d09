#ifndef KIV_MXF_FRAME_BUFFER_H_
#define KIV_MXF_FRAME_BUFFER_H_

#include <cstdint>

#include "mxf/mxf_types.h"
#include "src/frame/FrameBuffer.h"

namespace kiv {

// The frame buffer of a reader's track: stamps each frame with the reader's and the track's edit
// rate and position and hands it to the target buffer, or keeps it in a temporary buffer while a
// pre-read uses one. Frames without samples are dropped unless empty frames are asked for.
class MXFFrameBuffer : public FrameBuffer {
 public:
  MXFFrameBuffer();
  ~MXFFrameBuffer() override;

  // Deletes the previous target when it was owned.
  void SetTargetBuffer(FrameBuffer *target_buffer, bool take_ownership);
  FrameBuffer *GetTargetBuffer() const { return mTargetBuffer; }

  void SetEmptyFrames(bool enable) { mEmptyFrames = enable; }
  // Empties the temporary buffer, deleting its frames, before setting the flag.
  void SetTemporaryBuffer(bool enable);

  // Passed down a chain of MXF frame buffers unless the temporary buffer is in use.
  void SetNextFramePosition(mxfRational edit_rate, int64_t position);
  void SetNextFrameTrackPosition(mxfRational edit_rate, int64_t position);

  // Always the target's.
  void SetFrameFactory(FrameFactory *factory, bool take_ownership) override;

  // Reads nest (a group's read holds its members' reads): only the outermost one starts and
  // completes in the target, and an abort drops everything since the outermost start, since a
  // failed inner read fails the reads around it.
  void StartRead() override;
  void CompleteRead() override;
  void AbortRead() override;

  Frame *CreateFrame() override;
  void PushFrame(Frame *frame) override;
  void PopFrame(bool del) override;
  Frame *GetLastFrame(bool pop) override;
  size_t GetNumFrames() const override;

  void Clear(bool del) override;

 private:
  MXFFrameBuffer(const MXFFrameBuffer &) = delete;
  MXFFrameBuffer &operator=(const MXFFrameBuffer &) = delete;

  FrameBuffer *Current() { return mUseTemporaryBuffer ? &mTemporaryBuffer : mTargetBuffer; }
  const FrameBuffer *Current() const { return mUseTemporaryBuffer ? &mTemporaryBuffer : mTargetBuffer; }

  bool mEmptyFrames;
  FrameBuffer *mTargetBuffer;
  bool mOwnTargetBuffer;
  mxfRational mNextFrameEditRate;
  int64_t mNextFramePosition;
  mxfRational mNextFrameTrackEditRate;
  int64_t mNextFrameTrackPosition;
  DefaultFrameBuffer mTemporaryBuffer;
  bool mUseTemporaryBuffer;
  int mReadDepth;
};

}  // namespace kiv

#endif
