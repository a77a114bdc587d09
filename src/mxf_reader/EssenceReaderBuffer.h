#ifndef KIV_ESSENCE_READER_BUFFER_H_
#define KIV_ESSENCE_READER_BUFFER_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace kiv {

class Frame;
struct EssenceStreamInfo;

// The frames of the current read, one per internal track, and, while buffering is on, those of
// earlier reads, so that the same reads asked again are served without touching the file. Read k
// starts at the start position plus the requested counts of the reads before it. The buffer owns
// the frames it holds.
class EssenceReaderBuffer {
 public:
  // Frames for the stream's tracks, made and taken by their frame buffers.
  explicit EssenceReaderBuffer(const EssenceStreamInfo *stream);
  ~EssenceReaderBuffer();

  EssenceReaderBuffer(const EssenceReaderBuffer &) = delete;
  EssenceReaderBuffer &operator=(const EssenceReaderBuffer &) = delete;

  // Switching it off keeps what is buffered: the next matching read takes those frames.
  void SetBufferFrames(bool enable) { mBufferFrames = enable; }

  // True when a buffered read of the same position and counts serves the read (the caller pushes
  // its frames); false when a new read was prepared (the caller reads into its frames).
  bool PopOrPrepareRead(int64_t position, uint32_t num_samples, uint32_t *num_read);

  // The current read's frame of an internal track, null for a disabled track.
  Frame *GetFrame(uint32_t track_index);
  Frame *TakeFrame(uint32_t track_index);

  // Hands the current read's frames to the track readers' frame buffers: clones while buffering,
  // the frames themselves otherwise.
  void PushFrames(uint32_t num_read);

  void Clear();
  void ClearBeforeFrames(size_t count);
  void ClearFromFrame(size_t index);

  // The index of the buffered read that starts at position, or -1.
  int64_t GetFrameBufferOffset(int64_t position) const;

  size_t GetNumBufferedReads() const { return mRequestedSamples.size(); }
  int64_t GetStartPosition() const { return mStartPosition; }

 private:
  const EssenceStreamInfo *mStream;
  std::vector<std::deque<Frame *>> mTrackFrames;
  std::deque<uint32_t> mRequestedSamples;
  std::deque<uint32_t> mReadSamples;
  int64_t mStartPosition;
  size_t mCurrentFrame;
  bool mBufferFrames;
};

}  // namespace kiv

#endif
