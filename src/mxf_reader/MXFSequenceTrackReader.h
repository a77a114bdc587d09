/*
 * Presents a run of segment readers as one track reader with state of its own. The inline getters
 * answer from members here, so the position, duration, edit rate, read window and error state they
 * report are those of the whole track, not of a segment. Both frame buffer accessors expose the
 * same member buffer. Work that depends on the segments goes through the non-inline methods, which
 * have the segment list and a lookup from track position to segment.
 */
#ifndef KIV_MXF_SEQUENCE_TRACK_READER_H_
#define KIV_MXF_SEQUENCE_TRACK_READER_H_

#include <vector>

#include "src/mxf_reader/MXFFrameBuffer.h"
#include "src/mxf_reader/MXFTrackReader.h"

namespace kiv {

class MXFSequenceReader;

// One track of a sequence: a track reader of every segment, played one after another, with one
// record, one rate and one frame buffer that every segment delivers into. Positions count from
// the start of the first segment. The segments are borrowed from the segment readers.
class MXFSequenceTrackReader : public MXFTrackReader {
 public:
  MXFSequenceTrackReader(MXFSequenceReader *sequence_reader, size_t track_index);
  ~MXFSequenceTrackReader() override;

  // AppendSegment takes the same kind of pointer, so this const test can be made on a segment
  // before it is added.
  bool IsCompatible(MXFTrackReader *segment) const;
  void AppendSegment(MXFTrackReader *segment);
  size_t GetNumSegments() const { return mTrackSegments.size(); }
  MXFTrackReader *GetSegment(size_t index) const;
  void UpdateReadLimits();
  void UpdatePosition(size_t segment_index);

  void SetEmptyFrames(bool enable) override;
  void SetEnable(bool enable) override;
  // Whatever is passed here, GetFrameBuffer still returns the member mFrameBuffer and not this
  // argument.
  void SetFrameBuffer(FrameBuffer *frame_buffer, bool take_ownership) override;

  void GetReadLimits(bool limit_to_available, int64_t *start, int64_t *duration) const override;
  void SetReadLimits() override;
  void SetReadLimits(int64_t start, int64_t duration, bool seek) override;
  std::vector<size_t> GetFileIds(bool essence_only) const override;
  int64_t GetReadStartPosition() const override { return mReadStartPosition; }
  int64_t GetReadDuration() const override { return mReadDuration; }
  uint32_t Read(uint32_t num_samples, bool is_top = true) override;
  bool ReadError() const override { return mReadError; }
  std::string ReadErrorMessage() const override { return mReadErrorMessage; }
  void Seek(int64_t position) override;
  int64_t GetPosition() const override { return mPosition; }

  mxfRational GetEditRate() const override { return mEditRate; }
  int64_t GetDuration() const override { return mDuration; }
  int64_t GetOrigin() const override { return mOrigin; }

  bool GetIndexEntry(MXFIndexEntryExt *entry, int64_t position) const override;
  int16_t GetPrecharge(int64_t position, bool limit_to_available) const override;
  int16_t GetAvailablePrecharge(int64_t position) const override;
  int16_t GetRollout(int64_t position, bool limit_to_available) const override;
  int16_t GetAvailableRollout(int64_t position) const override;

  MXFTrackInfo *GetTrackInfo() const override { return mTrackInfo; }
  klvobj::FileDescriptor *GetFileDescriptor() const override { return mFileDescriptor; }
  // Fails for a track of more than one segment: there is no single package.
  klvobj::SourcePackage *GetFileSourcePackage() const override;
  size_t GetTrackIndex() const override { return mTrackIndex; }

  bool HaveAVCIHeader() const override;
  const uint8_t *GetAVCIHeader() const override;

  bool IsEnabled() const override { return mIsEnabled; }

  // The address of a member: it stays the same for the life of this reader and dangles once the
  // reader is destroyed.
  FrameBuffer *GetFrameBuffer() override { return &mFrameBuffer; }
  MXFFrameBuffer *GetMXFFrameBuffer() override { return &mFrameBuffer; }

  void SetNextFramePosition(mxfRational edit_rate, int64_t position) override;

 private:
  // A copy would hold a different mFrameBuffer from the one whose address was already handed out.
  MXFSequenceTrackReader(const MXFSequenceTrackReader &) = delete;
  MXFSequenceTrackReader &operator=(const MXFSequenceTrackReader &) = delete;

  // Translates a track position into a segment and a position inside it. With segments of 100 and
  // 50 frames, track position 120 lies 20 frames into the second one.
  MXFTrackReader *GetSegmentPosition(int64_t position, int64_t *segment_position, size_t *segment_index) const;

  MXFSequenceReader *mSequenceReader;
  size_t mTrackIndex;
  MXFTrackInfo *mTrackInfo;
  klvobj::FileDescriptor *mFileDescriptor;
  klvobj::SourcePackage *mFileSourcePackage;
  bool mEmptyFrames;
  // Kept beside the value so that "not chosen yet" can be told from "chosen as false".
  bool mEmptyFramesSet;
  bool mIsEnabled;
  // The getters return the stored window without working it out again, so a change to the segments
  // shows there after these two members are updated.
  int64_t mReadStartPosition;
  int64_t mReadDuration;
  mxfRational mEditRate;
  int64_t mPosition;
  int64_t mDuration;
  int64_t mOrigin;
  bool mReadError;
  std::string mReadErrorMessage;
  std::vector<MXFTrackReader *> mTrackSegments;
  std::vector<int64_t> mSegmentOffsets;
  MXFFrameBuffer mFrameBuffer;
};

}  // namespace kiv

#endif
