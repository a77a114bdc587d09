/*
 * Declares a view of one group of channels in a WAVE reader, with its own enable flag and frame
 * buffer but no position of its own. Position and duration come from the parent reader, which has
 * to outlive any call that is forwarded to it.
 */
#ifndef KIV_WAVE_TRACK_READER_H_
#define KIV_WAVE_TRACK_READER_H_

#include <cstdint>

#include "src/frame/FrameBuffer.h"
#include "mxf/mxf_types.h"

namespace kiv {

class WaveReader;

// One channel group of a WAVE reader. Reading through any track reads every enabled track.
class WaveTrackReader {
 public:
  WaveTrackReader(WaveReader *reader, uint16_t channel_index, uint16_t channel_count);
  ~WaveTrackReader();

  void SetEnable(bool enable) { mEnabled = enable; }
  void SetFrameBuffer(FrameBuffer *frame_buffer, bool take_ownership);

  uint32_t Read(uint32_t num_samples);
  void Seek(int64_t position);
  int64_t GetPosition() const;
  int64_t GetDuration() const;

  WaveReader *GetReader() const { return mReader; }
  uint16_t GetChannelIndex() const { return mChannelIndex; }
  mxfRational GetSamplingRate() const { return mSamplingRate; }
  uint16_t GetChannelCount() const { return mChannelCount; }
  uint16_t GetQuantizationBits() const { return mQuantizationBits; }
  uint16_t GetChannelBlockAlign() const { return mChannelBlockAlign; }
  uint16_t GetBlockAlign() const { return mBlockAlign; }
  bool IsEnabled() const { return mEnabled; }
  FrameBuffer *GetFrameBuffer() const { return mFrameBuffer; }

 private:
  WaveTrackReader(const WaveTrackReader &) = delete;
  WaveTrackReader &operator=(const WaveTrackReader &) = delete;

  WaveReader *mReader;
  uint16_t mChannelIndex;
  // The format fields are fixed at construction; later calls do not ask the reader again.
  mxfRational mSamplingRate;
  uint16_t mChannelCount;
  uint16_t mQuantizationBits;
  uint16_t mChannelBlockAlign;
  // Bytes of one sample across the track's channels: 2 channels of 3 bytes give 6.
  uint16_t mBlockAlign;
  bool mEnabled;
  FrameBuffer *mFrameBuffer;
  // When true, the destructor and a replacing SetFrameBuffer delete mFrameBuffer.
  bool mOwnFrameBuffer;
};

}  // namespace kiv

#endif
