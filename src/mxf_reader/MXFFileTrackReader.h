/*
 * Declares the track-level view of a file reader, splitting the work between calls that are
 * forwarded and state that is held here. The frame buffer member wraps whichever target the caller
 * installs, so frames pass through it before they reach that target. The file reader, descriptor
 * and package are borrowed and must outlive the calls that use them, while the track record, the
 * AVCI header and the chunks are deleted with the track.
 */
#ifndef KIV_MXF_FILE_TRACK_READER_H_
#define KIV_MXF_FILE_TRACK_READER_H_

#include "src/mxf_reader/MXFFrameBuffer.h"
#include "src/mxf_reader/MXFTrackReader.h"

namespace kiv {

class MXFFileReader;
class MXFWaveChunk;

// An internal track of a file reader: its record, descriptor and package, its frame buffer and
// the WAVE chunks and CHNA chunk its descriptor names; the rates, durations and positions are
// those of the file reader.
class MXFFileTrackReader : public MXFTrackReader {
 public:
  // Takes ownership of the record once constructed.
  MXFFileTrackReader(MXFFileReader *file_reader, size_t track_index, MXFTrackInfo *track_info,
                     klvobj::FileDescriptor *file_descriptor, klvobj::SourcePackage *file_source_package);
  ~MXFFileTrackReader() override;

  // Decides whether the frame buffer keeps frames that hold no samples or deletes them when they
  // are pushed.
  void SetEmptyFrames(bool enable) override { mFrameBuffer.SetEmptyFrames(enable); }
  // Only records the flag; the buffer, the limits and the position stay as they are.
  void SetEnable(bool enable) override { mIsEnabled = enable; }
  void SetFrameBuffer(FrameBuffer *frame_buffer, bool take_ownership) override;

  void GetReadLimits(bool limit_to_available, int64_t *start, int64_t *duration) const override;
  // Both overloads change the limits of the file reader, and so those of every track that shares
  // it.
  void SetReadLimits() override;
  void SetReadLimits(int64_t start, int64_t duration, bool seek) override;
  std::vector<size_t> GetFileIds(bool essence_only) const override;
  int64_t GetReadStartPosition() const override;
  int64_t GetReadDuration() const override;
  uint32_t Read(uint32_t num_samples, bool is_top = true) override;
  bool ReadError() const override;
  std::string ReadErrorMessage() const override;
  void Seek(int64_t position) override;
  int64_t GetPosition() const override;

  mxfRational GetEditRate() const override;
  int64_t GetDuration() const override;
  int64_t GetOrigin() const override;

  bool GetIndexEntry(MXFIndexEntryExt *entry, int64_t position) const override;
  int16_t GetPrecharge(int64_t position, bool limit_to_available) const override;
  int16_t GetAvailablePrecharge(int64_t position) const override;
  int16_t GetRollout(int64_t position, bool limit_to_available) const override;
  int16_t GetAvailableRollout(int64_t position) const override;

  MXFTrackInfo *GetTrackInfo() const override { return mTrackInfo; }
  klvobj::FileDescriptor *GetFileDescriptor() const override { return mFileDescriptor; }
  klvobj::SourcePackage *GetFileSourcePackage() const override { return mFileSourcePackage; }
  size_t GetTrackIndex() const override { return mTrackIndex; }

  // False until SetAVCIHeader has succeeded once; until then GetAVCIHeader returns null.
  bool HaveAVCIHeader() const override { return mAVCIHeader != nullptr; }
  const uint8_t *GetAVCIHeader() const override { return mAVCIHeader; }

  std::vector<WaveCHNA::AudioID> GetCHNAAudioIDs(uint32_t channel_index) const override;
  size_t GetNumWaveChunks() const override { return mWaveChunks.size(); }
  WaveChunk *GetWaveChunk(size_t index) const override;
  WaveChunk *GetWaveChunk(mxfRIFFChunkIDType id) const override;
  WaveCHNA *GetWaveCHNA() const override { return mWaveCHNA; }

  bool IsEnabled() const override { return mIsEnabled; }

  // Hands out the wrapper and not the target given to SetFrameBuffer, so that frames pushed
  // through it are stamped first.
  FrameBuffer *GetFrameBuffer() override { return &mFrameBuffer; }
  MXFFrameBuffer *GetMXFFrameBuffer() override { return &mFrameBuffer; }

  void SetNextFramePosition(mxfRational edit_rate, int64_t position) override;

  // Keeps a copy of the first 512 bytes; throws KIVException for a shorter frame.
  void SetAVCIHeader(const uint8_t *frame_data, uint32_t frame_data_size);

  MXFFileReader *GetFileReader() const { return mFileReader; }

 protected:
  // For a subclass whose construction fails: the record stays its caller's.
  void ReleaseTrackInfo() { mTrackInfo = nullptr; }

 private:
  // A copy would delete the same record, header and chunks a second time.
  MXFFileTrackReader(const MXFFileTrackReader &) = delete;
  MXFFileTrackReader &operator=(const MXFFileTrackReader &) = delete;

  void CollectWaveChunks();
  void DeleteWaveChunks();

  MXFFileReader *mFileReader;
  size_t mTrackIndex;
  // Owned and deleted by the destructor, unless ReleaseTrackInfo has cleared it.
  MXFTrackInfo *mTrackInfo;
  klvobj::FileDescriptor *mFileDescriptor;
  klvobj::SourcePackage *mFileSourcePackage;
  bool mIsEnabled;
  MXFFrameBuffer mFrameBuffer;
  uint8_t *mAVCIHeader;
  // Owns the chunks it points to; DeleteWaveChunks must run before the vector goes away.
  std::vector<MXFWaveChunk *> mWaveChunks;
  // Owned, and null when the descriptor has no CHNA sub-descriptor.
  WaveCHNA *mWaveCHNA;
};

}  // namespace kiv

#endif
