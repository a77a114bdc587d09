/*
 * Presents one track's pieces, one per segment, as a single track reader. AppendSegment builds the
 * chain and its offsets, and GetSegmentPosition then maps a track position to a piece for reads,
 * seeks, limits and queries. The pieces deliver into the shared mFrameBuffer, which passes frames
 * on to a replaceable target. The track can be read by itself, or be moved along by the
 * MXFSequenceReader, which afterwards calls UpdatePosition to bring the track's position back in
 * line.
 */
#include "src/mxf_reader/MXFSequenceTrackReader.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/ValueOperators.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/mxf_reader/MXFGroupReader.h"
#include "src/mxf_reader/MXFSequenceReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"

using namespace kiv;

namespace {

// Segments outside the read limits carry a start below this.
const int64_t OUTSIDE_LIMITS_START = -9999;

}  // namespace

MXFSequenceTrackReader::MXFSequenceTrackReader(MXFSequenceReader *sequence_reader, size_t track_index)
    : mSequenceReader(sequence_reader),
      mTrackIndex(track_index),
      mTrackInfo(nullptr),
      mFileDescriptor(nullptr),
      mFileSourcePackage(nullptr),
      mEmptyFrames(false),
      mEmptyFramesSet(false),
      mIsEnabled(true),
      mReadStartPosition(0),
      mReadDuration(-1),
      mEditRate({0, 1}),
      mPosition(0),
      mDuration(0),
      mOrigin(0),
      mReadError(false) {
  // An owned default target is in place from the start, so the buffer has one before
  // SetFrameBuffer is called.
  mFrameBuffer.SetTargetBuffer(new DefaultFrameBuffer(), true);
}

MXFSequenceTrackReader::~MXFSequenceTrackReader() { delete mTrackInfo; }

// Compares with the first segment's own info and not with mTrackInfo, whose ids AppendSegment may
// have set to zero. Differing AVC-Intra header bytes only give a warning, while a header on one
// side alone is a refusal.
bool MXFSequenceTrackReader::IsCompatible(MXFTrackReader *segment) const {
  if (!segment->IsEnabled()) return false;
  if (mTrackSegments.empty()) return true;

  MXFTrackReader *first = mTrackSegments[0];
  if (!first->GetTrackInfo()->IsCompatible(segment->GetTrackInfo())) return false;
  if (first->GetTrackInfo()->material_track_number != segment->GetTrackInfo()->material_track_number) return false;
  if (first->HaveAVCIHeader() != segment->HaveAVCIHeader()) return false;
  if (first->HaveAVCIHeader() && memcmp(first->GetAVCIHeader(), segment->GetAVCIHeader(), 512) != 0)
    log_warn("Sequence segment's AVC-Intra header data are not identical\n");
  return true;
}

void MXFSequenceTrackReader::AppendSegment(MXFTrackReader *segment) {
  // Pushed before mDuration grows, so the old total becomes this segment's offset: lengths 100 and
  // 150 give offsets 0 and 100 and a duration of 250.
  mSegmentOffsets.push_back(mDuration);
  segment->SetFrameBuffer(&mFrameBuffer, false);

  if (mTrackSegments.empty()) {
    // A clone, because later appends change it and the segment's own info must stay as it is.
    mTrackInfo = segment->GetTrackInfo()->Clone();
    mFileDescriptor = segment->GetFileDescriptor();
    mFileSourcePackage = segment->GetFileSourcePackage();
    mEditRate = segment->GetEditRate();
    mDuration = segment->GetDuration();
    mOrigin = segment->GetOrigin();
  } else {
    mFileSourcePackage = nullptr;
    const MXFTrackInfo *info = segment->GetTrackInfo();
    // An id stays only while the segments agree on it. A track id has meaning only within its
    // package, so a differing package clears the track id as well, even if the numbers happen to
    // match.
    if (mTrackInfo->material_package_uid != info->material_package_uid) {
      mTrackInfo->material_package_uid = g_Null_UMID;
      mTrackInfo->material_track_id = 0;
    } else if (mTrackInfo->material_track_id != info->material_track_id) {
      mTrackInfo->material_track_id = 0;
    }
    if (mTrackInfo->material_track_number != info->material_track_number) mTrackInfo->material_track_number = 0;
    if (mTrackInfo->file_package_uid != info->file_package_uid) {
      mTrackInfo->file_package_uid = g_Null_UMID;
      mTrackInfo->file_track_id = 0;
    } else if (mTrackInfo->file_track_id != info->file_track_id) {
      mTrackInfo->file_track_id = 0;
    }
    if (mTrackInfo->file_track_number != info->file_track_number) mTrackInfo->file_track_number = 0;
    // Offsets and durations are plain sums, which is valid only if the segments share one edit
    // rate.
    KIV_ASSERT(segment->GetEditRate() == mTrackInfo->edit_rate);
    mTrackInfo->duration += segment->GetDuration();
    mDuration += segment->GetDuration();
  }

  if (mEmptyFramesSet) segment->SetEmptyFrames(mEmptyFrames);
  mTrackSegments.push_back(segment);
}

MXFTrackReader *MXFSequenceTrackReader::GetSegment(size_t index) const {
  KIV_CHECK(index < mTrackSegments.size());
  return mTrackSegments[index];
}

// Offsets are in the track's own edit rate, so no conversion is needed: with offsets 0 and 100,
// position 130 is 30 in segment 1, and -2 stays -2 in segment 0. The index pointer may be null.
MXFTrackReader *MXFSequenceTrackReader::GetSegmentPosition(int64_t position, int64_t *segment_position,
                                                           size_t *segment_index) const {
  KIV_CHECK(!mTrackSegments.empty());
  // the offsets ascend; the last one at or below the position holds it
  size_t index = std::upper_bound(mSegmentOffsets.begin(), mSegmentOffsets.end(), position) - mSegmentOffsets.begin();
  if (index > 0) index--;
  *segment_position = position - mSegmentOffsets[index];
  if (segment_index) *segment_index = index;
  return mTrackSegments[index];
}

void MXFSequenceTrackReader::UpdateReadLimits() {
  mReadStartPosition = 0;
  mReadDuration = 0;
  size_t i = 0;
  for (; i < mTrackSegments.size() && mTrackSegments[i]->GetReadStartPosition() < OUTSIDE_LIMITS_START + 1; i++)
    mReadStartPosition += mTrackSegments[i]->GetDuration();
  // With every segment outside the limits, the duration stays 0 and the start equals the track's
  // full length.
  if (i == mTrackSegments.size()) return;
  mReadStartPosition += mTrackSegments[i]->GetReadStartPosition();
  mReadDuration = mTrackSegments[i]->GetReadDuration();
  for (i++; i < mTrackSegments.size() && mTrackSegments[i]->GetReadStartPosition() >= OUTSIDE_LIMITS_START + 1; i++)
    mReadDuration += mTrackSegments[i]->GetReadDuration();
}

// Needed after the sequence has moved the segments through their groups, which bypasses this
// track's own Seek and Read. The sequence's segment index fits here because Finalize drops tracks
// that lack a segment.
void MXFSequenceTrackReader::UpdatePosition(size_t segment_index) {
  KIV_ASSERT(!mTrackSegments.empty());
  KIV_ASSERT(segment_index < mTrackSegments.size());
  mPosition = mSegmentOffsets[segment_index] + mTrackSegments[segment_index]->GetPosition();
}

void MXFSequenceTrackReader::SetEmptyFrames(bool enable) {
  mEmptyFrames = enable;
  mEmptyFramesSet = true;
  mFrameBuffer.SetEmptyFrames(enable);
  for (MXFTrackReader *segment : mTrackSegments) segment->SetEmptyFrames(enable);
}

void MXFSequenceTrackReader::SetEnable(bool enable) {
  mIsEnabled = enable;
  for (MXFTrackReader *segment : mTrackSegments) segment->SetEnable(enable);
}

// Only the target behind mFrameBuffer changes. The segments keep their pointer to mFrameBuffer, so
// this works before and after they are appended.
void MXFSequenceTrackReader::SetFrameBuffer(FrameBuffer *frame_buffer, bool take_ownership) {
  mFrameBuffer.SetTargetBuffer(frame_buffer, take_ownership);
}

void MXFSequenceTrackReader::GetReadLimits(bool limit_to_available, int64_t *start, int64_t *duration) const {
  int16_t precharge = GetPrecharge(0, limit_to_available);
  int16_t rollout = GetRollout(mDuration - 1, limit_to_available);
  *start = precharge;
  *duration = mDuration - precharge + rollout;
}

void MXFSequenceTrackReader::SetReadLimits() {
  int64_t start;
  int64_t duration;
  GetReadLimits(false, &start, &duration);
  SetReadLimits(start, duration, true);
}

// The segments are changed first, then this track and the sequence rebuild their limits from them.
// With offsets 0 and 100, start 90 and duration 30 give segment 0 the limits 90 for 10 units and
// segment 1 the limits 0 for 20.
void MXFSequenceTrackReader::SetReadLimits(int64_t start, int64_t duration, bool seek) {
  int64_t start_position;
  int64_t end_position;
  size_t first;
  size_t last;
  MXFTrackReader *start_segment = GetSegmentPosition(start, &start_position, &first);
  MXFTrackReader *end_segment = GetSegmentPosition(start + duration, &end_position, &last);
  if (start_segment == end_segment) {
    start_segment->SetReadLimits(start_position, end_position - start_position, false);
  } else {
    start_segment->SetReadLimits(start_position, start_segment->GetDuration() - start_position, false);
    end_segment->SetReadLimits(0, end_position, false);
  }
  for (size_t i = 0; i < mTrackSegments.size(); i++) {
    if (i < first || i > last) mTrackSegments[i]->SetReadLimits(OUTSIDE_LIMITS_START, 0, false);
  }
  UpdateReadLimits();
  mSequenceReader->UpdateReadLimits();
  if (seek) Seek(start);
}

std::vector<size_t> MXFSequenceTrackReader::GetFileIds(bool essence_only) const {
  return track_file_ids(mTrackSegments, essence_only);
}

uint32_t MXFSequenceTrackReader::Read(uint32_t num_samples, bool is_top) {
  mReadError = false;
  mReadErrorMessage.clear();
  if (!mIsEnabled) return 0;

  if (is_top) {
    // Goes through the sequence, so the buffers of the other enabled tracks get the position as
    // well.
    mSequenceReader->SetNextFramePosition(mEditRate, mPosition);
    mSequenceReader->SetNextFrameTrackPositions();
  }

  // StartRead and the matching CompleteRead or AbortRead enclose the whole loop, so frames from
  // several segments are kept or dropped together.
  mFrameBuffer.StartRead();
  int64_t segment_position;
  MXFTrackReader *segment = GetSegmentPosition(mPosition, &segment_position, nullptr);
  uint32_t total = 0;
  while (true) {
    if (segment->GetPosition() != segment_position) segment->Seek(segment_position);
    uint32_t num_read = segment->Read(num_samples - total, false);
    if (num_read < num_samples - total && segment->ReadError()) {
      // the whole read fails, as a file's read does: nothing of it is kept
      mReadError = true;
      mReadErrorMessage = segment->ReadErrorMessage();
      mFrameBuffer.AbortRead();
      // mPosition has not moved yet, so this goes back to where the read began.
      Seek(mPosition);
      return 0;
    }
    total += num_read;
    int64_t next_position;
    MXFTrackReader *next = GetSegmentPosition(mPosition + total, &next_position, nullptr);
    if (total >= num_samples || next == segment) break;
    segment = next;
    segment_position = next_position;
  }
  mFrameBuffer.CompleteRead();

  // Advances by the full request, also when total is smaller.
  mPosition += num_samples;
  return total;
}

void MXFSequenceTrackReader::Seek(int64_t position) {
  int64_t segment_position;
  MXFTrackReader *segment = GetSegmentPosition(position, &segment_position, nullptr);
  segment->Seek(segment_position);
  mPosition = position;
}

bool MXFSequenceTrackReader::GetIndexEntry(MXFIndexEntryExt *entry, int64_t position) const {
  int64_t segment_position;
  MXFTrackReader *segment = GetSegmentPosition(position, &segment_position, nullptr);
  return segment->GetIndexEntry(entry, segment_position);
}

int16_t MXFSequenceTrackReader::GetPrecharge(int64_t position, bool limit_to_available) const {
  int64_t segment_position;
  MXFTrackReader *segment = GetSegmentPosition(position, &segment_position, nullptr);
  return segment->GetPrecharge(segment_position, limit_to_available);
}

// With 3 units available before the track's start, position 5 gives -8; the value is never
// positive and stops at -32768.
int16_t MXFSequenceTrackReader::GetAvailablePrecharge(int64_t position) const {
  if (position == INT64_MIN) position = GetPosition();
  int64_t segment_position;
  MXFTrackReader *segment = GetSegmentPosition(0, &segment_position, nullptr);
  int64_t value = segment->GetAvailablePrecharge(segment_position);
  return (int16_t)std::max<int64_t>(std::min<int64_t>(value - position, 0), INT16_MIN);
}

int16_t MXFSequenceTrackReader::GetRollout(int64_t position, bool limit_to_available) const {
  int64_t segment_position;
  MXFTrackReader *segment = GetSegmentPosition(position, &segment_position, nullptr);
  return segment->GetRollout(segment_position, limit_to_available);
}

// With a duration of 250 and nothing available after the end, position 200 gives 49, the units
// that follow it.
int16_t MXFSequenceTrackReader::GetAvailableRollout(int64_t position) const {
  if (position == INT64_MIN) position = GetPosition();
  int64_t segment_position;
  MXFTrackReader *segment = GetSegmentPosition(mDuration - 1, &segment_position, nullptr);
  int64_t value = segment->GetAvailableRollout(segment_position);
  return (int16_t)std::min<int64_t>(std::max<int64_t>(value + (mDuration - 1 - position), 0), INT16_MAX);
}

klvobj::SourcePackage *MXFSequenceTrackReader::GetFileSourcePackage() const {
  // The pointer is null once a second segment is appended, since no single package then describes
  // the track, so this call is only for tracks of one segment.
  KIV_CHECK(mFileSourcePackage);
  return mFileSourcePackage;
}

bool MXFSequenceTrackReader::HaveAVCIHeader() const {
  KIV_CHECK(!mTrackSegments.empty());
  return mTrackSegments[0]->HaveAVCIHeader();
}

// Returns the first segment's bytes for the whole track, even where IsCompatible has warned that a
// later segment's differ.
const uint8_t *MXFSequenceTrackReader::GetAVCIHeader() const {
  KIV_CHECK(!mTrackSegments.empty());
  return mTrackSegments[0]->GetAVCIHeader();
}

void MXFSequenceTrackReader::SetNextFramePosition(mxfRational edit_rate, int64_t position) {
  mSequenceReader->SetNextFramePosition(edit_rate, position);
}
