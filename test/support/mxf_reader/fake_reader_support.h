/*
 * Stands in for a real MXF reader with tracks whose frames hold nothing but a position, so tests
 * can see exactly which reads took place. FakeReader owns its FakeTracks and the one read
 * position; a track passes reads, seeks and position queries to its reader, so acting on one track
 * moves them all. A read runs each enabled track's buffer through start, push and complete, or
 * through start and abort when a failure is set up. TakeFramePositions then empties a buffer and
 * decodes the positions.
 */
#ifndef KIV_TEST_MXF_READER_FAKE_READER_SUPPORT_H_
#define KIV_TEST_MXF_READER_FAKE_READER_SUPPORT_H_

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "objects/MXFException.h"
#include "src/frame/Frame.h"
#include "src/frame/FrameBuffer.h"
#include "src/mxf_reader/MXFFrameBuffer.h"
#include "src/mxf_reader/MXFReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"

namespace kiv_test {

// Declared early because each track keeps a pointer to its reader; the track methods that call the
// reader are defined after both classes.
class FakeReader;

// A track of a FakeReader: its record, its frame buffer, and its reader's positions.
class FakeTrack : public kiv::MXFTrackReader {
 public:
  // Takes ownership of info but not of reader, which must outlive the track.
  FakeTrack(FakeReader *reader, size_t index, kiv::MXFTrackInfo *info) : reader_(reader), index_(index), info_(info) {
    buffer_.SetTargetBuffer(new kiv::DefaultFrameBuffer(), true);
  }

  void SetEmptyFrames(bool enable) override { buffer_.SetEmptyFrames(enable); }
  void SetEnable(bool enable) override { enabled_ = enable; }
  // Replaces only the target inside buffer_, so pointers to the MXFFrameBuffer itself stay valid.
  void SetFrameBuffer(kiv::FrameBuffer *frame_buffer, bool take_ownership) override {
    buffer_.SetTargetBuffer(frame_buffer, take_ownership);
  }
  void GetReadLimits(bool limit_to_available, int64_t *start, int64_t *duration) const override;
  // Does nothing on a track, unlike the overload with arguments, which sets the limits of the
  // whole reader.
  void SetReadLimits() override {}
  void SetReadLimits(int64_t start, int64_t duration, bool seek) override;
  std::vector<size_t> GetFileIds(bool) const override { return file_ids; }
  int64_t GetReadStartPosition() const override;
  int64_t GetReadDuration() const override;
  // Reads through the reader, so the other enabled tracks receive a frame as well and the shared
  // position advances.
  uint32_t Read(uint32_t num_samples, bool is_top = true) override;
  bool ReadError() const override;
  std::string ReadErrorMessage() const override;
  void Seek(int64_t position) override;
  int64_t GetPosition() const override;
  mxfRational GetEditRate() const override;
  int64_t GetDuration() const override;
  int64_t GetOrigin() const override;
  bool GetIndexEntry(kiv::MXFIndexEntryExt *, int64_t) const override { return false; }
  // The track's own precharge and rollout are always zero; the values a test sets live on the
  // reader.
  int16_t GetPrecharge(int64_t, bool) const override { return 0; }
  int16_t GetAvailablePrecharge(int64_t) const override { return 0; }
  int16_t GetRollout(int64_t, bool) const override { return 0; }
  int16_t GetAvailableRollout(int64_t) const override { return 0; }
  kiv::MXFTrackInfo *GetTrackInfo() const override { return info_.get(); }
  klvobj::FileDescriptor *GetFileDescriptor() const override { return nullptr; }
  klvobj::SourcePackage *GetFileSourcePackage() const override { return nullptr; }
  size_t GetTrackIndex() const override { return index_; }
  bool HaveAVCIHeader() const override { return false; }
  const uint8_t *GetAVCIHeader() const override { return nullptr; }
  bool IsEnabled() const override { return enabled_; }
  // Both getters return the same wrapper, seen through different types.
  kiv::FrameBuffer *GetFrameBuffer() override { return &buffer_; }
  kiv::MXFFrameBuffer *GetMXFFrameBuffer() override { return &buffer_; }
  void SetNextFramePosition(mxfRational edit_rate, int64_t position) override {
    buffer_.SetNextFramePosition(edit_rate, position);
  }

  // Handed out by GetFileIds, whatever its flag, for a test to fill.
  std::vector<size_t> file_ids;

 private:
  FakeReader *reader_;
  size_t index_;
  std::unique_ptr<kiv::MXFTrackInfo> info_;
  bool enabled_ = true;
  kiv::MXFFrameBuffer buffer_;
};

// A complete reader of a given rate and duration whose reads deliver, per enabled track, one
// frame holding the reader position it started at; it can be made to fail or throw.
class FakeReader : public kiv::MXFReader {
 public:
  FakeReader(mxfRational edit_rate, int64_t duration) {
    mEditRate = edit_rate;
    mDuration = duration;
  }
  // The reader owns the tracks, so pointers returned by AddTrack end with it.
  ~FakeReader() override {
    for (FakeTrack *track : tracks_) delete track;
  }

  FakeTrack *AddTrack(MXFDataDefEnum data_def, uint32_t material_track_number = 0, uint32_t material_track_id = 0) {
    // Any definition other than picture or sound gets a data track record.
    kiv::MXFTrackInfo *info;
    if (data_def == MXF_PICTURE_DDEF)
      info = new kiv::MXFPictureTrackInfo();
    else if (data_def == MXF_SOUND_DDEF)
      info = new kiv::MXFSoundTrackInfo();
    else
      info = new kiv::MXFDataTrackInfo();
    info->data_def = data_def;
    // Rate, duration and package UID are copied from the reader as they stand at this moment.
    info->edit_rate = mEditRate;
    info->duration = mDuration;
    info->material_package_uid = mMaterialPackageUID;
    info->material_track_number = material_track_number;
    info->material_track_id = material_track_id;
    // The size before the push becomes the new track's index, so indexes follow the order of the
    // calls.
    tracks_.push_back(new FakeTrack(this, tracks_.size(), info));
    return tracks_.back();
  }
  // Updates existing tracks as well as the reader, so it may be called before or after AddTrack.
  void SetPackage(const mxfUMID &uid) {
    mMaterialPackageUID = uid;
    for (FakeTrack *track : tracks_) track->GetTrackInfo()->material_package_uid = uid;
  }
  void SetOrigin(int64_t origin) { mOrigin = origin; }
  void SetMaterialTimecode(const kiv::Timecode &timecode) { SetMaterialStartTimecode(timecode); }
  void SetName(const std::string &name) { mMaterialPackageName = name; }

  void SetEmptyFrames(bool) override {}
  kiv::MXFFileReader *GetFileReader(size_t) override { return nullptr; }
  std::vector<size_t> GetFileIds(bool) const override { return std::vector<size_t>(); }
  bool IsComplete() const override { return complete; }
  bool IsSeekable() const override { return true; }
  // A negative precharge moves the start back and lengthens the range. With duration 10, precharge
  // -2 and rollout 1, the start is -2 and the duration 10 + 2 + 1 = 13.
  void GetReadLimits(bool, int64_t *start, int64_t *duration) override {
    *start = precharge;
    *duration = mDuration - precharge + rollout;
  }
  void SetReadLimits() override { SetReadLimits(precharge, mDuration - precharge + rollout, true); }
  // The limits are only recorded for tests to look at; Read does not consult them. Seeking is the
  // one effect on later reads.
  void SetReadLimits(int64_t start, int64_t duration, bool seek) override {
    read_start = start;
    read_duration = duration;
    if (seek) Seek(start);
  }
  int64_t GetReadStartPosition() const override { return read_start; }
  int64_t GetReadDuration() const override { return read_duration; }

  // Works in a strict order: log the request, throw or fail if told to, then deliver frames and
  // advance. A throw or failure leaves the position where it was.
  uint32_t Read(uint32_t num_samples, bool is_top = true) override {
    (void)is_top;
    mReadError = false;
    mReadErrorMessage.clear();
    // Logged before anything can go wrong, so reads that throw or fail are listed too, with the
    // count asked and not the count delivered.
    reads.push_back({position_, num_samples});
    // The range is half open: with throw_at 5, a read of 3 from position 4 throws and a read of 1
    // does not. Throwing before StartRead leaves no buffer with a read under way.
    if (throw_at >= position_ && throw_at < position_ + num_samples) throw klvobj::MXFException("member threw");
    // a read of its own around the frames, as a file reader's
    for (FakeTrack *track : tracks_) {
      if (track->IsEnabled()) track->GetMXFFrameBuffer()->StartRead();
    }
    // Tested after StartRead so that every enabled track has a read to abort, as when a file read
    // breaks off midway.
    if (fail_at >= position_ && fail_at < position_ + num_samples) {
      for (FakeTrack *track : tracks_) {
        if (track->IsEnabled()) track->GetMXFFrameBuffer()->AbortRead();
      }
      mReadError = true;
      mReadErrorMessage = "member failed";
      return 0;
    }
    // Cuts the request at the end of the duration: with duration 10, asking for 4 at position 8
    // gives 2, and at position 12 the difference of -2 becomes 0. The signed type is needed for
    // that negative step.
    uint32_t count = (uint32_t)std::max<int64_t>(0, std::min<int64_t>(num_samples, mDuration - position_));
    for (FakeTrack *track : tracks_) {
      // With nothing left to read no frame is pushed, but the reads started above are still
      // completed below.
      if (!track->IsEnabled() || count == 0) continue;
      kiv::Frame *frame = track->GetMXFFrameBuffer()->CreateFrame();
      // Room for the 8 bytes of an int64_t has to exist before the copy, and SetSize then marks
      // them as content.
      frame->Grow(8);
      memcpy(frame->GetBytesAvailable(), &position_, 8);
      frame->SetSize(8);
      // One frame stands for the whole read: a read of 5 samples gives each track a single frame
      // with read_samples 5.
      frame->read_samples = count;
      track->GetMXFFrameBuffer()->PushFrame(frame);
    }
    for (FakeTrack *track : tracks_) {
      if (track->IsEnabled()) track->GetMXFFrameBuffer()->CompleteRead();
    }
    // Advanced only after the loop, so the frames of all tracks carry the same start position.
    position_ += count;
    return count;
  }
  // Accepts any position, including negative ones for precharge and ones past the end, where Read
  // returns 0.
  void Seek(int64_t position) override { position_ = position; }
  int64_t GetPosition() const override { return position_; }

  // The four maxima ignore the position and return the public fields as set by the test.
  int16_t GetMaxPrecharge(int64_t, bool) override { return precharge; }
  int16_t GetMaxAvailablePrecharge(int64_t) override { return precharge; }
  int16_t GetMaxRollout(int64_t, bool) override { return rollout; }
  int16_t GetMaxAvailableRollout(int64_t) override { return rollout; }

  int64_t GetFixedLeadFillerOffset() const override { return lead_filler; }
  size_t GetNumTrackReaders() const override { return tracks_.size(); }
  // An index out of range throws std::out_of_range.
  kiv::MXFTrackReader *GetTrackReader(size_t index) const override { return tracks_.at(index); }
  // True as soon as one track is enabled, hence false for a reader without tracks.
  bool IsEnabled() const override {
    for (FakeTrack *track : tracks_) {
      if (track->IsEnabled()) return true;
    }
    return false;
  }
  // Logs which track was asked about and returns the clip's value unchanged, as does the rollout
  // query below.
  int16_t GetTrackPrecharge(size_t index, int64_t, int16_t clip_precharge) const override {
    track_queries.push_back(index);
    return clip_precharge;
  }
  int16_t GetTrackRollout(size_t index, int64_t, int16_t clip_rollout) const override {
    track_queries.push_back(index);
    return clip_rollout;
  }
  void SetNextFramePosition(mxfRational edit_rate, int64_t position) override {
    for (FakeTrack *track : tracks_) track->SetNextFramePosition(edit_rate, position);
  }
  // Gives every track, enabled or not, the reader's current position, so it should be called
  // before the read whose frames it describes.
  void SetNextFrameTrackPositions() override {
    for (FakeTrack *track : tracks_) track->GetMXFFrameBuffer()->SetNextFrameTrackPosition(mEditRate, position_);
  }
  void SetTemporaryFrameBuffer(bool) override {}

  bool complete = true;
  int64_t lead_filler = 0;
  int16_t precharge = 0;
  int16_t rollout = 0;
  // The default lies below any position a test would use, so no read covers it and no failure
  // occurs; throw_at works the same way.
  int64_t fail_at = INT64_MIN;   // a read covering this position fails
  int64_t throw_at = INT64_MIN;  // a read covering this position throws
  int64_t read_start = 0;
  // Stays -1 until limits are set.
  int64_t read_duration = -1;
  std::vector<std::pair<int64_t, uint32_t>> reads;  // (position, count asked) of every read
  // Mutable because the const precharge and rollout queries add to it.
  mutable std::vector<size_t> track_queries;        // the track indexes asked for precharge or rollout

 private:
  std::vector<FakeTrack *> tracks_;
  int64_t position_ = 0;
};

// From here on the tracks' calls are passed to the reader, whose definition is now complete.
inline void FakeTrack::GetReadLimits(bool limit_to_available, int64_t *start, int64_t *duration) const {
  reader_->GetReadLimits(limit_to_available, start, duration);
}
inline void FakeTrack::SetReadLimits(int64_t start, int64_t duration, bool seek) {
  reader_->SetReadLimits(start, duration, seek);
}
inline int64_t FakeTrack::GetReadStartPosition() const { return reader_->GetReadStartPosition(); }
inline int64_t FakeTrack::GetReadDuration() const { return reader_->GetReadDuration(); }
// The reader's count is returned as it is, so a short or failed read looks the same from a track.
inline uint32_t FakeTrack::Read(uint32_t num_samples, bool is_top) { return reader_->Read(num_samples, is_top); }
inline bool FakeTrack::ReadError() const { return reader_->ReadError(); }
inline std::string FakeTrack::ReadErrorMessage() const { return reader_->ReadErrorMessage(); }
inline void FakeTrack::Seek(int64_t position) { reader_->Seek(position); }
inline int64_t FakeTrack::GetPosition() const { return reader_->GetPosition(); }
inline mxfRational FakeTrack::GetEditRate() const { return reader_->GetEditRate(); }
inline int64_t FakeTrack::GetDuration() const { return reader_->GetDuration(); }
inline int64_t FakeTrack::GetOrigin() const { return reader_->GetOrigin(); }

// The reader positions that the frames in the track's buffer started at, oldest first; the
// frames are taken.
inline std::vector<int64_t> TakeFramePositions(kiv::MXFTrackReader *track) {
  std::vector<int64_t> positions;
  kiv::FrameBuffer *buffer = track->GetFrameBuffer();
  while (buffer->GetNumFrames() > 0) {
    // Passing true removes the frame from the buffer, which is what lets the loop end, and the
    // unique_ptr then deletes it.
    std::unique_ptr<kiv::Frame> frame(buffer->GetLastFrame(true));
    int64_t position;
    // Mirrors the 8-byte copy in FakeReader::Read, so it only makes sense for frames that reader
    // produced.
    memcpy(&position, frame->GetBytes(), 8);
    positions.push_back(position);
  }
  return positions;
}

}  // namespace kiv_test

#endif
