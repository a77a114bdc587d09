#ifndef KIV_FRAME_START_CHECK_H_
#define KIV_FRAME_START_CHECK_H_

#include <cstdint>
#include <vector>

namespace kiv {

// Tells whether a frame cut from a stream by its fixed size starts as a frame of its kind, and as
// the stream's first frame did where that fixed more (a system, a compression): a frame is a
// frame when its own header says so, every frame and not only the first. A few bytes are looked
// at; the data may be the start of a frame that the stream ends inside, and is then judged by the
// bytes that are there.
class FrameStartCheck {
 public:
  virtual ~FrameStartCheck() {}

  virtual bool IsFrameStart(const uint8_t *data, uint32_t size) = 0;
  // What the last frame refused is, in words, where more is known than that it is no frame of
  // the kind; null otherwise.
  virtual const char *GetRefusal() const { return nullptr; }
};

// A DV DIF header of the system (50 or 60 Hz) and frame size of the first frame.
class DVFrameStartCheck : public FrameStartCheck {
 public:
  bool IsFrameStart(const uint8_t *data, uint32_t size) override;

 private:
  uint32_t mFrameSize = 0;
};

// The VC-3 header prefix and the compression ID of the first frame.
class VC3FrameStartCheck : public FrameStartCheck {
 public:
  bool IsFrameStart(const uint8_t *data, uint32_t size) override;

 private:
  std::vector<uint8_t> mPrefix;
  uint32_t mCompressionId = 0;
};

// A D-10 frame as a parser split it: D-10 is intra only, so its first picture must not be a P or
// B picture.
class D10PictureCheck : public FrameStartCheck {
 public:
  bool IsFrameStart(const uint8_t *data, uint32_t size) override;
  const char *GetRefusal() const override { return mRefusal; }

 protected:
  const char *mRefusal = nullptr;
};

// A D-10 frame cut by size: an MPEG-2 sequence header and, after its extensions, an intra picture.
class D10FrameStartCheck : public D10PictureCheck {
 public:
  bool IsFrameStart(const uint8_t *data, uint32_t size) override;
};

// An AVC access unit start: a start code and the first NAL unit of an access unit.
class AVCIFrameStartCheck : public FrameStartCheck {
 public:
  bool IsFrameStart(const uint8_t *data, uint32_t size) override;
};

}  // namespace kiv

#endif
