#ifndef KIV_MXF_SEQUENCE_READER_H_
#define KIV_MXF_SEQUENCE_READER_H_

#include <vector>

#include "src/mxf_reader/MXFReader.h"

namespace kiv {

class MXFGroupReader;
class MXFSequenceTrackReader;

// Complete readers played one after another as one reader: the readers of one material package
// and lead filler offset form a segment (a group), the segments play in timecode order and
// must join up, and each track of the first segment continues in a compatible track of every
// later one. A segment's failed read fails the sequence's read.
class MXFSequenceReader : public MXFReader {
 public:
  MXFSequenceReader();
  ~MXFSequenceReader() override;

  // Throws KIVException for an incomplete reader, which then stays the caller's; otherwise the
  // sequence owns it.
  void AddReader(MXFReader *reader);
  // Once, after the last AddReader. False after logging the error.
  bool Finalize(bool fail_on_incomplete, bool no_reorder);
  // The read limits again from the segments' limits.
  void UpdateReadLimits();

  size_t GetNumSegments() const { return mGroupSegments.size(); }

  void SetEmptyFrames(bool enable) override;
  void SetFileIndex(MXFFileIndex *file_index, bool take_ownership) override;

  MXFFileReader *GetFileReader(size_t file_id) override;
  std::vector<size_t> GetFileIds(bool essence_only) const override;
  bool IsComplete() const override { return true; }
  bool IsSeekable() const override;

  void GetReadLimits(bool limit_to_available, int64_t *start, int64_t *duration) override;
  void SetReadLimits() override;
  void SetReadLimits(int64_t start, int64_t duration, bool seek) override;
  int64_t GetReadStartPosition() const override { return mReadStartPosition; }
  int64_t GetReadDuration() const override { return mReadDuration; }

  uint32_t Read(uint32_t num_samples, bool is_top = true) override;
  void Seek(int64_t position) override;
  int64_t GetPosition() const override { return mPosition; }

  int16_t GetMaxPrecharge(int64_t position, bool limit_to_available) override;
  int16_t GetMaxAvailablePrecharge(int64_t position) override;
  int16_t GetMaxRollout(int64_t position, bool limit_to_available) override;
  int16_t GetMaxAvailableRollout(int64_t position) override;

  int64_t GetFixedLeadFillerOffset() const override;
  size_t GetNumTrackReaders() const override { return mTrackReaders.size(); }
  MXFTrackReader *GetTrackReader(size_t track_index) const override;
  bool IsEnabled() const override;

  int16_t GetTrackPrecharge(size_t track_index, int64_t position, int16_t clip_precharge) const override;
  int16_t GetTrackRollout(size_t track_index, int64_t position, int16_t clip_rollout) const override;

  void SetNextFramePosition(mxfRational edit_rate, int64_t position) override;
  void SetNextFrameTrackPositions() override;
  void SetTemporaryFrameBuffer(bool enable) override;

 private:
  bool FindSequenceStart(size_t *start) const;
  MXFGroupReader *GetSegmentPosition(int64_t position, size_t *segment_index, int64_t *segment_position) const;
  // The index, among the segment's track readers, of the sequence track's reader there.
  size_t SegmentTrackIndex(size_t track_index, size_t segment_index) const;
  MXFGroupReader *GetSegmentTrack(size_t track_index, int64_t position, size_t *segment_track_index,
                                  int64_t *segment_position) const;
  bool FailFinalize(const char *message);
  // The added readers into one group per material package and lead filler offset.
  void GatherSegments();
  // False, after the failure's cleanup, when the segments cannot be played one after another.
  bool CheckSegmentJoins(bool no_reorder);
  // Extends the sequence tracks by compatible tracks of segment i; false when none was taken.
  bool AppendSegmentTracks(size_t i);
  // False when an incomplete track fails the finalisation; otherwise such tracks are dropped.
  bool RemoveIncompleteTracks(bool fail_on_incomplete);
  // False when a segment's edit rate has no sample sequence at the sequence's rate.
  bool SetSegmentSampleSequences();
  // The segments' offsets and remainders in sequence units, and the sequence duration.
  void SetSegmentOffsets();
  // The start timecodes that run on without a break through every segment.
  void SetContinuousStartTimecodes();
  void ClearSegments();

  std::vector<MXFReader *> mReaders;
  std::vector<MXFGroupReader *> mGroupSegments;
  std::vector<MXFSequenceTrackReader *> mTrackReaders;
  int64_t mReadStartPosition;
  int64_t mReadDuration;
  std::vector<std::vector<uint32_t>> mSampleSequences;
  std::vector<int64_t> mSampleSequenceSizes;
  std::vector<int64_t> mSegmentOffsets;
  std::vector<int64_t> mSegmentRemainders;
  int64_t mPosition;
  bool mEmptyFrames;
  bool mEmptyFramesSet;
};

}  // namespace kiv

#endif
