#ifndef KIV_WAVE_WRITER_H_
#define KIV_WAVE_WRITER_H_

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/common/ByteArray.h"
#include "src/common/Timecode.h"
#include "mxf/mxf_types.h"
#include "src/wave/WaveBEXT.h"
#include "src/wave/WaveCHNA.h"
#include "src/wave/WaveChunk.h"
#include "src/wave/WaveIO.h"
#include "src/wave/WaveTrackWriter.h"

namespace kiv {

// Writes interleaved PCM from one or more tracks of adjacent channels. The file is RIFF while it
// stays below 4 GiB and becomes RF64 (BW64 with ADM chunks) beyond.
class WaveWriter {
 public:
  static std::string GetBuiltinChunkListString();
  static bool IsBuiltinChunk(mxfRIFFChunkIDType id);

 public:
  WaveWriter(WaveIO *output, bool take_ownership);
  ~WaveWriter();

  // The bext time reference follows the timecode.
  void SetStartTimecode(Timecode start_timecode);
  // The total, when known, lets the header carry the right sizes before the data.
  void SetSampleCount(int64_t count);
  void SetSamplingRate(mxfRational sampling_rate);
  void SetQuantizationBits(uint16_t bits);

  WaveTrackWriter *CreateTrack();
  WaveTrackWriter *GetTrack(uint32_t track_index) const;
  // Channel offsets follow the tracks' channel counts in creation order.
  void UpdateChannelCounts();

  // A chunk of the same id is replaced; built-in ids other than "chna" are never written.
  void AddChunk(WaveChunk *chunk, bool take_ownership);
  void RemoveChunk(mxfRIFFChunkIDType id);
  bool HaveChunk(mxfRIFFChunkIDType id) const;
  void AddCHNA(WaveCHNA *chna, bool take_ownership);
  void AddADMAudioID(const WaveCHNA::AudioID &audio_id);

  // Writes everything up to the data chunk header.
  void PrepareWrite();
  // The data holds num_samples samples of the track's channels interleaved.
  void WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples);
  // Writes what tracks left buffered and the sizes that were not known before.
  void CompleteWrite();

  WaveBEXT *GetBEXT() const { return mBEXT.get(); }
  WaveCHNA *GetCHNA() const { return mCHNA; }
  mxfRational GetSamplingRate() const { return mSamplingRate; }
  uint16_t GetQuantizationBits() const { return mQuantizationBits; }
  uint16_t GetChannelCount() const { return mChannelCount; }
  uint16_t GetChannelBlockAlign() const { return mChannelBlockAlign; }
  uint32_t GetNumTracks() const { return (uint32_t)mTracks.size(); }
  int64_t GetDuration() const { return mSampleCount; }

 private:
  // Interleaved samples of all channels, held until every track has written its part.
  struct BufferSegment {
    ByteArray data;
    int64_t start;
    uint32_t num_samples;
    uint16_t num_complete_channels;
  };

 private:
  WaveWriter(const WaveWriter &) = delete;
  WaveWriter &operator=(const WaveWriter &) = delete;

  void WriteBufferedSamples(WaveTrackWriter *track, const uint8_t *data, uint32_t num_samples);
  void WriteSegment(const BufferSegment &segment);
  void WriteData(const uint8_t *data, uint64_t size);
  void UpdateTimeReference();
  // The steps of PrepareWrite: which chunks go out and whether the file is ADM, the sizes
  // announced from a sample count set beforehand (and whether they need RF64), then the
  // chunks in file order.
  void SelectWriteChunks();
  void SetAnnouncedSizes();
  void WriteFormHeader();
  void WriteFmtChunk();
  void WriteFactChunk();
  void WriteDS64(int64_t riff_size, int64_t data_size, int64_t sample_count);

  WaveIO *mOutput;
  bool mOwnOutput;
  Timecode mStartTimecode;
  bool mStartTimecodeSet;
  int64_t mSetSampleCount;
  std::unique_ptr<WaveBEXT> mBEXT;
  WaveCHNA *mCHNA;
  bool mOwnCHNA;
  std::map<mxfRIFFChunkIDType, WaveChunk *> mChunks;
  std::map<mxfRIFFChunkIDType, WaveChunk *> mOwnedChunks;
  mxfRational mSamplingRate;
  bool mSamplingRateSet;
  uint16_t mQuantizationBits;
  bool mQuantizationBitsSet;
  uint16_t mChannelCount;
  uint16_t mChannelBlockAlign;
  uint16_t mBlockAlign;
  std::vector<std::unique_ptr<WaveTrackWriter>> mTracks;
  std::deque<std::unique_ptr<BufferSegment>> mBufferSegments;
  uint32_t mBufferSize;
  int64_t mSampleCount;
  int64_t mDS64FilePos;
  int64_t mBEXTFilePos;
  int64_t mDataFilePos;
  int64_t mFactFilePos;
  bool mUseRF64;
  bool mUseADM;
  int64_t mSetRIFFSize;
  int64_t mSetDataSize;

  // Chosen at PrepareWrite: the pass-through chunks in id order and a pass-through chna chunk.
  std::vector<WaveChunk *> mWriteChunks;
  WaveChunk *mCHNAChunk;
  // freed frames' blocks are kept for the next frames while the writer is open
  ByteArrayCacheUse mByteArrayCacheUse;
};

}  // namespace kiv

#endif
