#ifndef KIV_WAVE_READER_H_
#define KIV_WAVE_READER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/frame/Frame.h"
#include "mxf/mxf_types.h"
#include "src/essence_parser/StreamEnd.h"
#include "src/wave/WaveBEXT.h"
#include "src/wave/WaveCHNA.h"
#include "src/wave/WaveChunk.h"
#include "src/wave/WaveIO.h"
#include "src/wave/WaveTrackReader.h"

namespace kiv {

// Reads PCM from a RIFF, RF64 or BW64 WAVE file, one track reader per channel. Chunks that it
// does not interpret stay in the file and are read on demand.
class WaveReader {
 public:
  // Null (after logging) when the stream is not a usable WAVE file, with the reason in fault
  // when one is given; a failed open deletes an owned stream.
  static WaveReader *Open(WaveIO *input, bool take_ownership, std::string *fault = nullptr);

  static std::string GetBuiltinChunkListString();
  static bool IsBuiltinChunk(mxfRIFFChunkIDType id);

 public:
  // Reads the chunks that follow the form header; throws on a bad file.
  WaveReader(WaveIO *input, bool take_ownership, bool is_rf64, uint32_t riff_size);
  ~WaveReader();

  void SetReadLimits();
  // Throws for a start before the first sample; the limits are then unchanged.
  void SetReadLimits(int64_t start_position, int64_t duration, bool seek);

  // Pushes one frame of up to num_samples samples into each enabled track's frame buffer and
  // returns the number of samples in each frame.
  uint32_t Read(uint32_t num_samples);
  // Reads then keep the samples as the file interleaves them, for a caller that takes every
  // channel in its order, and push no frames: the split and the join again would be copies for
  // nothing.
  void SetInterleavedRead(bool enable);
  // The samples of the last read in that mode; they stay until the next read.
  const uint8_t *GetInterleavedSamples() const { return mInterleavedSamples; }
  uint32_t GetInterleavedSampleCount() const { return mInterleavedSampleCount; }
  void Seek(int64_t position);

  uint32_t GetNumTracks() const { return (uint32_t)mTracks.size(); }
  WaveTrackReader *GetTrack(uint32_t track_index) const;
  bool IsEnabled() const;

  uint32_t GetNumAdditionalChunks() const { return (uint32_t)mChunks.size(); }
  WaveChunk *GetAdditionalChunk(uint32_t index) const;
  WaveChunk *GetAdditionalChunk(mxfRIFFChunkIDType id) const;

  mxfRational GetSamplingRate() const { return mSamplingRate; }
  uint16_t GetChannelCount() const { return mChannelCount; }
  uint16_t GetQuantizationBits() const { return mQuantizationBits; }
  uint16_t GetChannelBlockAlign() const { return mChannelBlockAlign; }
  uint16_t GetBlockAlign() const { return mBlockAlign; }
  int64_t GetDuration() const { return mSampleCount; }
  int64_t GetReadStartPosition() const { return mReadStartPosition; }
  int64_t GetReadDuration() const { return mReadDuration; }
  int64_t GetPosition() const { return mPosition; }
  WaveBEXT *GetBEXT() const { return mBEXT.get(); }
  WaveCHNA *GetCHNA() const { return mCHNA.get(); }
  // The bytes of the data chunk after its last whole sample: zero padding or a partial sample.
  const StreamEnd &GetDataEnd() const { return mDataEnd; }

 private:
  WaveReader(const WaveReader &) = delete;
  WaveReader &operator=(const WaveReader &) = delete;

  // The chunk walk: the size chunks are read by a helper of their own, the others here.
  void ReadChunks(bool is_rf64);
  void ReadFormat(uint32_t size);
  // bext or chna.
  void ReadMetadataChunk(mxfRIFFChunkIDType id, uint32_t size, int64_t bytes_left);
  // A chunk that is not interpreted stays in the file, to be read on demand.
  void KeepOtherChunk(mxfRIFFChunkIDType id, uint32_t size, int64_t start, int64_t bytes_left);
  void ReadDataEnd(uint64_t data_size);
  void SeekToSample(int64_t position);
  // The samples from mPosition on, at most num_samples of them, out of the block read ahead;
  // reads a new block when the block does not hold them all.
  const uint8_t *BlockSamples(uint32_t num_samples, uint32_t *num_available);
  void PushTrackFrames(const uint8_t *input, uint32_t num_read_samples, uint32_t num_samples, uint32_t skip);
  void DeinterleaveFrames(const std::vector<std::unique_ptr<Frame>> &frames, const uint8_t *input,
                          uint32_t num_samples);

  WaveIO *mInput;
  bool mOwnInput;
  mxfRational mSamplingRate;
  uint16_t mChannelCount;
  uint16_t mQuantizationBits;
  uint16_t mChannelBlockAlign;
  uint16_t mBlockAlign;
  std::unique_ptr<WaveBEXT> mBEXT;
  std::unique_ptr<WaveCHNA> mCHNA;
  int64_t mSampleCount;
  std::vector<std::unique_ptr<WaveTrackReader>> mTracks;
  int64_t mReadStartPosition;
  int64_t mReadDuration;
  int64_t mDataStart;
  int64_t mPosition;
  std::vector<uint8_t> mBlock;
  int64_t mBlockStart;  // the sample position of the block's first sample
  uint32_t mBlockSamples;
  bool mInterleavedRead;
  const uint8_t *mInterleavedSamples;
  uint32_t mInterleavedSampleCount;
  StreamEnd mDataEnd;
  std::vector<std::unique_ptr<WaveFileChunk>> mChunks;
};

}  // namespace kiv

#endif
