#ifndef KIV_WAVE_TRACK_WRITER_H_
#define KIV_WAVE_TRACK_WRITER_H_

#include <cstdint>

#include "mxf/mxf_types.h"
#include "src/wave/WaveCHNA.h"

namespace kiv {

class WaveWriter;

// A group of adjacent channels of a WAVE writer's output.
class WaveTrackWriter {
 public:
  WaveTrackWriter(WaveWriter *writer, uint32_t track_index);

  // One rate and one sample size for the whole file.
  void SetSamplingRate(mxfRational sampling_rate);
  void SetQuantizationBits(uint16_t bits);
  void SetChannelCount(uint16_t count);

  // The identifier's track index counts the track's channels from 1; it is moved by the
  // track's channel offset, so call the writer's UpdateChannelCounts first.
  void AddADMAudioID(const WaveCHNA::AudioID &audio_id);

  void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples);

  uint32_t GetTrackIndex() const { return mTrackIndex; }
  uint32_t GetSampleSize() const;
  mxfRational GetSamplingRate() const;
  int64_t GetDuration() const;
  uint16_t GetChannelCount() const { return mChannelCount; }
  uint16_t GetChannelOffset() const { return mChannelOffset; }

 private:
  friend class WaveWriter;

  WaveWriter *mWriter;
  uint32_t mTrackIndex;
  uint16_t mChannelCount;
  uint16_t mChannelOffset;
  int64_t mSampleCount;
};

}  // namespace kiv

#endif
