#ifndef KIV_MXF_TRACK_READER_H_
#define KIV_MXF_TRACK_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/wave/WaveCHNA.h"

namespace klvobj {
class FileDescriptor;
class SourcePackage;
}  // namespace klvobj

namespace kiv {

class FrameBuffer;
class MXFFrameBuffer;
class MXFTrackInfo;
class WaveChunk;

// The index entry of one edit unit as the readers report it.
struct MXFIndexEntryExt {
  int64_t container_offset = 0;
  int64_t file_offset = 0;
  int64_t edit_unit_size = 0;
  int8_t temporal_offset = 0;
  int8_t key_frame_offset = 0;
  uint8_t flags = 0;
};

// One track of an opened reader as its user sees it. Reading is done by the reader that owns
// the track for all its enabled tracks at once: the reading operations are that reader's.
class MXFTrackReader {
 public:
  virtual ~MXFTrackReader() {}

  virtual void SetEmptyFrames(bool enable) = 0;
  virtual void SetEnable(bool enable) = 0;
  virtual void SetFrameBuffer(FrameBuffer *frame_buffer, bool take_ownership) = 0;

  virtual void GetReadLimits(bool limit_to_available, int64_t *start, int64_t *duration) const = 0;
  virtual void SetReadLimits() = 0;
  virtual void SetReadLimits(int64_t start, int64_t duration, bool seek) = 0;
  // The ids of the files the track reads from.
  virtual std::vector<size_t> GetFileIds(bool essence_only) const = 0;
  virtual int64_t GetReadStartPosition() const = 0;
  virtual int64_t GetReadDuration() const = 0;
  virtual uint32_t Read(uint32_t num_samples, bool is_top = true) = 0;
  virtual bool ReadError() const = 0;
  virtual std::string ReadErrorMessage() const = 0;
  virtual void Seek(int64_t position) = 0;
  virtual int64_t GetPosition() const = 0;

  virtual mxfRational GetEditRate() const = 0;
  virtual int64_t GetDuration() const = 0;
  virtual int64_t GetOrigin() const = 0;

  // INT64_MIN as position stands for the current one.
  virtual bool GetIndexEntry(MXFIndexEntryExt *entry, int64_t position) const = 0;
  virtual int16_t GetPrecharge(int64_t position, bool limit_to_available) const = 0;
  virtual int16_t GetAvailablePrecharge(int64_t position) const = 0;
  virtual int16_t GetRollout(int64_t position, bool limit_to_available) const = 0;
  virtual int16_t GetAvailableRollout(int64_t position) const = 0;

  // Owned by the track reader; the descriptor and package by the header metadata.
  virtual MXFTrackInfo *GetTrackInfo() const = 0;
  virtual klvobj::FileDescriptor *GetFileDescriptor() const = 0;
  virtual klvobj::SourcePackage *GetFileSourcePackage() const = 0;
  virtual size_t GetTrackIndex() const = 0;

  virtual bool HaveAVCIHeader() const = 0;
  // The stored 512 bytes, or null.
  virtual const uint8_t *GetAVCIHeader() const = 0;

  // The CHNA audio ids of track index channel_index + 1; empty without a CHNA chunk.
  virtual std::vector<WaveCHNA::AudioID> GetCHNAAudioIDs(uint32_t channel_index) const {
    (void)channel_index;
    return std::vector<WaveCHNA::AudioID>();
  }
  virtual size_t GetNumWaveChunks() const { return 0; }
  // Throws KIVException for an index out of range.
  virtual WaveChunk *GetWaveChunk(size_t index) const {
    (void)index;
    return nullptr;
  }
  // The first chunk with the id, or null.
  virtual WaveChunk *GetWaveChunk(mxfRIFFChunkIDType id) const {
    (void)id;
    return nullptr;
  }
  virtual WaveCHNA *GetWaveCHNA() const { return nullptr; }

  virtual bool IsEnabled() const = 0;

  virtual FrameBuffer *GetFrameBuffer() = 0;
  virtual MXFFrameBuffer *GetMXFFrameBuffer() = 0;

  virtual void SetNextFramePosition(mxfRational edit_rate, int64_t position) = 0;
};

}  // namespace kiv

#endif
