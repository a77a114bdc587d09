#ifndef KIV_MXF_GROUP_READER_H_
#define KIV_MXF_GROUP_READER_H_

#include <set>
#include <vector>

#include "src/mxf_reader/MXFReader.h"
#include "src/mxf_reader/MXFTrackReader.h"

namespace kiv {

// The lowest of the readers' edit rates as single-precision quotients, the earlier reader on a
// tie; 0/1 when none is below 1000000.
mxfRational lowest_reader_edit_rate(const std::vector<MXFReader *> &readers);

// The files the track readers read from, ascending, without repeats.
template <class TrackReader>
std::vector<size_t> track_file_ids(const std::vector<TrackReader *> &track_readers, bool essence_only) {
  std::set<size_t> ids;
  for (const MXFTrackReader *track_reader : track_readers) {
    std::vector<size_t> track_ids = track_reader->GetFileIds(essence_only);
    ids.insert(track_ids.begin(), track_ids.end());
  }
  return std::vector<size_t>(ids.begin(), ids.end());
}

// Several readers of one material read side by side as one reader, at the lowest of their edit
// rates; every position, duration and count that crosses to a member is converted through that
// member's sample sequence. The group owns its members; its lists of track readers and text
// objects only borrow theirs.
class MXFGroupReader : public MXFReader {
 public:
  MXFGroupReader();
  ~MXFGroupReader() override;

  // The group owns the reader from now on and shares its indexes with it.
  void AddReader(MXFReader *reader);
  // Once, after the last AddReader. False after logging the error, with no track readers left.
  bool Finalize();

  void SetEmptyFrames(bool enable) override;
  void SetFileIndex(MXFFileIndex *file_index, bool take_ownership) override;

  MXFFileReader *GetFileReader(size_t file_id) override;
  std::vector<size_t> GetFileIds(bool essence_only) const override;
  bool IsComplete() const override;
  bool IsSeekable() const override;

  void GetReadLimits(bool limit_to_available, int64_t *start, int64_t *duration) override;
  void SetReadLimits() override;
  void SetReadLimits(int64_t start, int64_t duration, bool seek) override;
  int64_t GetReadStartPosition() const override { return mReadStartPosition; }
  int64_t GetReadDuration() const override { return mReadDuration; }

  uint32_t Read(uint32_t num_samples, bool is_top = true) override;
  void Seek(int64_t position) override;
  int64_t GetPosition() const override;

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
  int64_t ToMember(size_t i, int64_t position) const;
  int64_t FromMember(size_t i, int64_t position) const;
  // The member's unit that ends group unit position.
  int64_t MemberLastUnit(size_t i, int64_t position) const;
  bool MemberAtGroupRate(size_t i) const;

  std::vector<MXFReader *> mReaders;
  std::vector<MXFTrackReader *> mTrackReaders;
  int64_t mReadStartPosition;
  int64_t mReadDuration;
  std::vector<std::vector<uint32_t>> mSampleSequences;
  std::vector<int64_t> mSampleSequenceSizes;
  bool mEmptyFrames;
  bool mEmptyFramesSet;
};

}  // namespace kiv

#endif
