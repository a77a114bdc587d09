#ifndef KIV_FRAME_METADATA_H_
#define KIV_FRAME_METADATA_H_

namespace kiv {

// One typed piece of frame metadata, filed in a frame under its type identifier.
class FrameMetadata {
 public:
  // The identifier is a static text; it is not copied.
  explicit FrameMetadata(const char *id) : mId(id) {}
  virtual ~FrameMetadata() {}

  virtual FrameMetadata *Clone() const = 0;

  const char *GetId() const { return mId; }

 protected:
  FrameMetadata(const FrameMetadata &) = default;
  FrameMetadata &operator=(const FrameMetadata &) = default;

 private:
  const char *mId;
};

}  // namespace kiv

#endif
