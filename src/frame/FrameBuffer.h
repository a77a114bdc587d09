#ifndef KIV_FRAME_BUFFER_H_
#define KIV_FRAME_BUFFER_H_

#include <cstddef>
#include <deque>

#include "src/frame/Frame.h"

namespace kiv {

// A queue of frames, oldest first. A pushed frame belongs to the buffer until it is taken out
// with GetLastFrame(true).
class FrameBuffer {
 public:
  virtual ~FrameBuffer() {}

  virtual void SetFrameFactory(FrameFactory *factory, bool take_ownership) = 0;

  // A read either completes, keeping what it pushed, or aborts, dropping it.
  virtual void StartRead() = 0;
  virtual void CompleteRead() = 0;
  virtual void AbortRead() = 0;

  // A new frame that belongs to the caller until it is pushed.
  virtual Frame *CreateFrame() = 0;
  virtual void PushFrame(Frame *frame) = 0;
  // Removes the oldest frame, deleting it when del is true.
  virtual void PopFrame(bool del) = 0;
  // The oldest frame, or null; with pop it is removed and belongs to the caller.
  virtual Frame *GetLastFrame(bool pop) = 0;
  virtual size_t GetNumFrames() const = 0;

  virtual void Clear(bool del) = 0;
};

class DefaultFrameBuffer : public FrameBuffer {
 public:
  DefaultFrameBuffer();
  DefaultFrameBuffer(FrameFactory *factory, bool take_ownership);
  ~DefaultFrameBuffer() override;

  void SetFrameFactory(FrameFactory *factory, bool take_ownership) override;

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
  DefaultFrameBuffer(const DefaultFrameBuffer &) = delete;
  DefaultFrameBuffer &operator=(const DefaultFrameBuffer &) = delete;

  static const size_t NO_READ = (size_t)(-1);

  FrameFactory *mFrameFactory;
  bool mOwnFrameFactory;
  std::deque<Frame *> mFrames;
  size_t mStartReadCount;
};

}  // namespace kiv

#endif
