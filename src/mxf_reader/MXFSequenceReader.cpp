/*
 * Plays complete readers one after another behind a single reader interface. AddReader collects
 * them, then Finalize groups them into segments, orders and checks these, links matching tracks
 * across them and works out where each one begins. After that, Read, Seek, the limits and the
 * precharge and rollout queries turn a sequence position into a segment and a local position
 * through GetSegmentPosition. Positions count units of mEditRate, the lowest rate among the
 * readers, and the sample sequences convert them for segments that run faster.
 */
#include "src/mxf_reader/MXFSequenceReader.h"

#include <algorithm>
#include <set>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/ValueOperators.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/RateAndPosition.h"
#include "src/frame/FrameBuffer.h"
#include "src/mxf_reader/MXFFrameBuffer.h"
#include "src/mxf_reader/MXFGroupReader.h"
#include "src/mxf_reader/MXFSequenceTrackReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"

using namespace kiv;

namespace {

// Segments outside the read limits carry a start below this.
const int64_t OUTSIDE_LIMITS_START = -9999;

Timecode segment_playout_timecode(const MXFReader *segment) {
  return segment->GetPlayoutTimecode(segment->GetFixedLeadFillerOffset());
}

// The timecode that follows the segment's last edit unit.
Timecode segment_end_timecode(const MXFReader *segment) {
  Timecode timecode = segment_playout_timecode(segment);
  // The result is exclusive: a start of 10:00:00:00 and 250 units at 25/1 give 10:00:10:00 in a 25
  // fps timecode, which is the start that the next segment must have.
  timecode.AddOffset(segment->GetDuration(), segment->GetEditRate());
  return timecode;
}

bool compare_group_reader(const MXFGroupReader *left, const MXFGroupReader *right) {
  return segment_playout_timecode(left) < segment_playout_timecode(right);
}

struct SegmentKey {
  mxfUMID material_package_uid;
  int64_t lead_filler_offset;
  MXFGroupReader *group;
};

// The start timecode of one kind that the sequence keeps: the first segment's, when every
// segment has one and each continues from the one before.
typedef const Timecode *(MXFReader::*StartTimecodeGetter)() const;

// One missing or mismatched timecode is enough for false. The first value is written before the
// later segments are looked at, so the caller may use it only when the result is true.
bool continuous_start_timecode(const std::vector<MXFGroupReader *> &segments, StartTimecodeGetter getter,
                               bool at_lead_filler, Timecode *first_value) {
  Timecode expected;
  for (size_t i = 0; i < segments.size(); i++) {
    const Timecode *start = (segments[i]->*getter)();
    if (!start) return false;
    Timecode value = *start;
    value.AddOffset(at_lead_filler ? segments[i]->GetFixedLeadFillerOffset() : 0, segments[i]->GetEditRate());
    if (i == 0)
      *first_value = value;
    else if (value != expected)
      return false;
    expected = value;
    expected.AddOffset(segments[i]->GetDuration(), segments[i]->GetEditRate());
  }
  return true;
}

}  // namespace

MXFSequenceReader::MXFSequenceReader()
    : mReadStartPosition(0), mReadDuration(-1), mPosition(0), mEmptyFrames(false), mEmptyFramesSet(false) {}

// Once GatherSegments has run, the readers belong to the groups, so deleting both would free a
// reader twice. The track readers go last because the segments' tracks still point at the frame
// buffers inside them.
MXFSequenceReader::~MXFSequenceReader() {
  if (!mGroupSegments.empty()) {
    for (MXFGroupReader *group : mGroupSegments) delete group;
  } else {
    for (MXFReader *reader : mReaders) delete reader;
  }
  for (MXFSequenceTrackReader *track_reader : mTrackReaders) delete track_reader;
}

void MXFSequenceReader::AddReader(MXFReader *reader) {
  if (!reader->IsComplete())
    KIV_THROW("MXF sequence reader currently only supports complete files with known duration");
  // The readers share the sequence's indexes without owning them. GetFileReader relies on this: it
  // returns the first reader's match for an id, so ids have to be distinct across readers.
  reader->SetFileIndex(mFileIndex, false);
  reader->SetMCALabelIndex(mMCALabelIndex, false);
  mReaders.push_back(reader);
}

// The readers go with their groups, so mReaders is only cleared. After a failure that comes
// through here the sequence is empty, and a caller must not use the readers it added.
void MXFSequenceReader::ClearSegments() {
  for (MXFGroupReader *group : mGroupSegments) delete group;
  mGroupSegments.clear();
  mReaders.clear();
  for (MXFSequenceTrackReader *track_reader : mTrackReaders) delete track_reader;
  mTrackReaders.clear();
  mTextObjects.clear();
  mSampleSequences.clear();
  mSampleSequenceSizes.clear();
  mSegmentOffsets.clear();
  mSegmentRemainders.clear();
  mDuration = 0;
}

bool MXFSequenceReader::FailFinalize(const char *message) {
  if (message) log_error("%s", message);
  ClearSegments();
  return false;
}

bool MXFSequenceReader::Finalize(bool fail_on_incomplete, bool no_reorder) {
  if (mReaders.empty()) return FailFinalize("Sequence reader has no tracks\n");

  // Set first because GatherSegments already compares lead filler offsets in this unit.
  mEditRate = lowest_reader_edit_rate(mReaders);
  KIV_CHECK(mEditRate.numerator != 0);

  GatherSegments();
  for (MXFGroupReader *group : mGroupSegments) {
    if (!group->Finalize()) return FailFinalize(nullptr);
  }

  if (!no_reorder && mGroupSegments.size() > 1) {
    // The sort is stable, so segments with equal timecodes keep the order in which they were
    // added. Timecode order alone misplaces a sequence that crosses midnight: a segment from 00:00
    // sorts before the one from 23:00 that it should follow, and the rotation below is there for
    // this.
    std::stable_sort(mGroupSegments.begin(), mGroupSegments.end(), compare_group_reader);
    size_t start;
    if (FindSequenceStart(&start) && start != 0)
      std::rotate(mGroupSegments.begin(), mGroupSegments.begin() + start, mGroupSegments.end());
  }

  if (!CheckSegmentJoins(no_reorder)) return false;

  MXFGroupReader *first_segment = mGroupSegments[0];
  // Only the first segment's enabled tracks open a sequence track, so a track that first appears
  // in a later segment cannot add one.
  for (size_t t = 0; t < first_segment->GetNumTrackReaders(); t++) {
    MXFTrackReader *track_reader = first_segment->GetTrackReader(t);
    if (!track_reader->IsEnabled()) continue;
    MXFSequenceTrackReader *sequence_track = new MXFSequenceTrackReader(this, mTrackReaders.size());
    mTrackReaders.push_back(sequence_track);
    sequence_track->AppendSegment(track_reader);
  }
  for (size_t i = 1; i < mGroupSegments.size(); i++) {
    if (!AppendSegmentTracks(i)) return FailFinalize("No track could be appended from the group to the sequence\n");
  }

  if (!RemoveIncompleteTracks(fail_on_incomplete)) return false;
  if (mTrackReaders.empty()) return FailFinalize("All tracks in sequence are incomplete\n");

  // The order matters: the offsets are computed with the sample sequences, and SetReadLimits at
  // the end needs the offsets and the duration to find segments.
  if (!SetSegmentSampleSequences()) return FailFinalize(nullptr);
  SetSegmentOffsets();
  SetContinuousStartTimecodes();

  // SetEmptyFrames may have been called while no sequence track existed yet. The separate flag
  // tells an explicit false from no call at all.
  if (mEmptyFramesSet) {
    for (MXFSequenceTrackReader *track_reader : mTrackReaders) track_reader->SetEmptyFrames(mEmptyFrames);
  }
  for (MXFReader *reader : mReaders) {
    for (size_t t = 0; t < reader->GetNumTextObjects(); t++) mTextObjects.push_back(reader->GetTextObject(t));
  }
  SetReadLimits();
  return true;
}

void MXFSequenceReader::GatherSegments() {
  std::vector<SegmentKey> keys;
  for (MXFReader *reader : mReaders) {
    int64_t lead_filler_offset =
        convert_position(reader->GetEditRate(), reader->GetFixedLeadFillerOffset(), mEditRate, ROUNDING_UP);
    mxfUMID package_uid = reader->GetMaterialPackageUID();
    MXFGroupReader *group = nullptr;
    // A null package id identifies nothing, so such a reader gets a segment of its own and is not
    // entered as a key. Three readers of one package with offsets 0, 0 and 25 give two segments:
    // the first two share one and the third stands alone.
    if (package_uid != g_Null_UMID) {
      for (const SegmentKey &key : keys) {
        if (key.material_package_uid == package_uid && key.lead_filler_offset == lead_filler_offset) {
          group = key.group;
          break;
        }
      }
    }
    if (!group) {
      group = new MXFGroupReader();
      // The segment shares the sequence's indexes, so that its members keep the file ids and
      // labels that the sequence gave them.
      group->SetFileIndex(mFileIndex, false);
      group->SetMCALabelIndex(mMCALabelIndex, false);
      mGroupSegments.push_back(group);
      if (package_uid != g_Null_UMID) keys.push_back({package_uid, lead_filler_offset, group});
    }
    group->AddReader(reader);
  }
}

// GetSegmentPosition resolves a position before a segment's start, or after its end, to the
// neighbour. Precharge is therefore accepted only in the first segment and rollout only in the
// last. Timecodes are compared only if the first segment has one.
bool MXFSequenceReader::CheckSegmentJoins(bool no_reorder) {
  if (mGroupSegments.size() > 1) {
    MXFGroupReader *first = mGroupSegments[0];
    if (first->GetMaxRollout(first->GetDuration() - 1, false) > 0)
      return FailFinalize("Appending to segment with rollout is not supported\n");
    for (size_t i = 1; i < mGroupSegments.size(); i++) {
      MXFGroupReader *segment = mGroupSegments[i];
      if (segment->GetMaxPrecharge(0, false) != 0)
        return FailFinalize("Non-first group in sequence with precharge is not supported\n");
      if (i + 1 < mGroupSegments.size() && segment->GetMaxRollout(segment->GetDuration() - 1, false) > 0)
        return FailFinalize("Appending to segment with rollout is not supported\n");
    }
  }

  if (mGroupSegments[0]->HavePlayoutTimecode()) {
    Timecode expected = segment_end_timecode(mGroupSegments[0]);
    for (size_t i = 1; i < mGroupSegments.size(); i++) {
      MXFGroupReader *segment = mGroupSegments[i];
      if (!segment->HavePlayoutTimecode() || segment_playout_timecode(segment) != expected) {
        // With no_reorder the caller's order stands even if the timecodes jump. The check ends at
        // the first jump, so there is at most one warning.
        if (no_reorder) {
          log_warn("Ignoring timecode discontinuity between sequence track segments\n");
          break;
        }
        return FailFinalize("Timecode discontinuity between sequence track segments\n");
      }
      expected = segment_end_timecode(segment);
    }
  }
  return true;
}

bool MXFSequenceReader::AppendSegmentTracks(size_t i) {
  MXFGroupReader *segment = mGroupSegments[i];
  MXFSequenceTrackReader *first_extended = nullptr;
  bool appended = false;
  for (size_t t = 0; t < segment->GetNumTrackReaders(); t++) {
    MXFTrackReader *track_reader = segment->GetTrackReader(t);
    if (!track_reader->IsEnabled()) continue;
    bool taken = false;
    for (MXFSequenceTrackReader *sequence_track : mTrackReaders) {
      // A count other than i means that the track missed an earlier segment or has already taken a
      // track of this one. Skipping it prevents gaps and double entries.
      if (sequence_track->GetNumSegments() != i) continue;
      // The first track extended for this segment fixes the length that the others must reach. If
      // it now lasts 250 units, a track of 100 units may take a segment track of 150 but not one
      // of 149. Track rates can differ, hence the common unit.
      if (first_extended) {
        int64_t extended =
            convert_duration(sequence_track->GetEditRate(), sequence_track->GetDuration(), mEditRate, ROUNDING_AUTO) +
            convert_duration(track_reader->GetEditRate(), track_reader->GetDuration(), mEditRate, ROUNDING_AUTO);
        int64_t reference =
            convert_duration(first_extended->GetEditRate(), first_extended->GetDuration(), mEditRate, ROUNDING_AUTO);
        if (extended != reference) {
          log_warn("Not appending track segment resulting in different sequence duration\n");
          continue;
        }
      }
      if (!sequence_track->IsCompatible(track_reader)) continue;
      sequence_track->AppendSegment(track_reader);
      if (!first_extended) first_extended = sequence_track;
      taken = true;
      appended = true;
      break;
    }
    if (!taken) track_reader->SetEnable(false);
  }
  return appended;
}

bool MXFSequenceReader::RemoveIncompleteTracks(bool fail_on_incomplete) {
  // Erasing moves the next track into slot t, so t advances only when a track is kept.
  for (size_t t = 0; t < mTrackReaders.size();) {
    MXFSequenceTrackReader *sequence_track = mTrackReaders[t];
    if (sequence_track->GetNumSegments() == mGroupSegments.size()) {
      t++;
      continue;
    }
    if (fail_on_incomplete) {
      log_error("Incomplete track sequence\n");
      return false;
    }
    sequence_track->SetEnable(false);
    // the segments outlive this track reader: they must not deliver into its buffer
    for (size_t s = 0; s < sequence_track->GetNumSegments(); s++)
      sequence_track->GetSegment(s)->SetFrameBuffer(new DefaultFrameBuffer(), true);
    delete sequence_track;
    mTrackReaders.erase(mTrackReaders.begin() + t);
  }
  return true;
}

bool MXFSequenceReader::SetSegmentSampleSequences() {
  for (MXFGroupReader *segment : mGroupSegments) {
    std::vector<uint32_t> sequence;
    if (!get_sample_sequence(mEditRate, segment->GetEditRate(), &sequence)) {
      mxfRational segment_rate = segment->GetEditRate();
      log_error("Incompatible sequence edit rate (%d/%d) and group edit rate (%d/%d)\n", mEditRate.numerator,
                mEditRate.denominator, segment_rate.numerator, segment_rate.denominator);
      return false;
    }
    mSampleSequenceSizes.push_back(get_sequence_size(sequence));
    mSampleSequences.push_back(sequence);
  }
  return true;
}

// Adds up whole sequence units: at equal rates, durations 100, 150 and 50 give offsets 0, 100 and
// 250 and a duration of 300. Segment units beyond the last whole sequence unit are stored as the
// remainder for the following segment, where GetSegmentPosition subtracts them.
void MXFSequenceReader::SetSegmentOffsets() {
  int64_t duration = 0;
  int64_t remainder = 0;
  for (size_t i = 0; i < mGroupSegments.size(); i++) {
    mSegmentOffsets.push_back(duration);
    mSegmentRemainders.push_back(remainder);
    int64_t segment_duration = mGroupSegments[i]->GetDuration();
    int64_t whole_units = convert_duration_lower(segment_duration, mSampleSequences[i], mSampleSequenceSizes[i]);
    duration += whole_units;
    remainder = segment_duration - convert_duration_higher(whole_units, mSampleSequences[i], mSampleSequenceSizes[i]);
  }
  mDuration = duration;
}

void MXFSequenceReader::SetContinuousStartTimecodes() {
  Timecode value;
  if (continuous_start_timecode(mGroupSegments, &MXFReader::GetMaterialStartTimecode, true, &value))
    SetMaterialStartTimecode(value);
  if (continuous_start_timecode(mGroupSegments, &MXFReader::GetFileSourceStartTimecode, false, &value))
    SetFileSourceStartTimecode(value);
  if (continuous_start_timecode(mGroupSegments, &MXFReader::GetPhysicalSourceStartTimecode, false, &value))
    SetPhysicalSourceStartTimecode(value);
}

// Treats the sorted segments as a ring and looks for the one place where a segment does not start
// at the end of the one before; the segment after that break is the start. No break leaves 0. A
// second break or a missing timecode gives false, and Finalize then keeps the sorted order.
bool MXFSequenceReader::FindSequenceStart(size_t *start) const {
  const std::vector<MXFGroupReader *> &segments = mGroupSegments;
  if (!segments[0]->HavePlayoutTimecode()) return false;
  Timecode expected = segment_end_timecode(segments[0]);
  bool have_start = false;
  size_t found = 0;
  // Running up to and including segments.size() brings j back to 0, so the join from the last
  // segment to the first is tested too. For one-hour segments at 10:00 and 11:00 only that join
  // fails, 10:00 against 12:00, and the start is 0.
  for (size_t i = 1; i <= segments.size(); i++) {
    size_t j = i % segments.size();
    if (!segments[j]->HavePlayoutTimecode()) return false;
    if (segment_playout_timecode(segments[j]) != expected) {
      if (have_start) return false;
      have_start = true;
      found = j;
    }
    expected = segment_end_timecode(segments[j]);
  }
  *start = found;
  return true;
}

MXFGroupReader *MXFSequenceReader::GetSegmentPosition(int64_t position, size_t *segment_index,
                                                      int64_t *segment_position) const {
  KIV_CHECK(!mGroupSegments.empty());
  // a Finalize that stopped early has no offsets yet
  KIV_CHECK(mSegmentOffsets.size() == mGroupSegments.size());
  // Finds the last segment whose offset is at or below the position. With offsets 0, 100 and 250,
  // position 100 gives segment 1 and not the end of segment 0. A negative position falls to
  // segment 0 and one past the end to the last segment, which is how precharge and rollout
  // positions reach a segment.
  size_t index = std::upper_bound(mSegmentOffsets.begin(), mSegmentOffsets.end(), position) - mSegmentOffsets.begin();
  if (index > 0) index--;
  // The local position is the difference of two converted positions and not the converted
  // difference, because the steps of a sample sequence can be unequal and its pattern is counted
  // from position 0 of the sequence.
  const std::vector<uint32_t> &sequence = mSampleSequences[index];
  int64_t sequence_size = mSampleSequenceSizes[index];
  *segment_index = index;
  *segment_position = convert_position_higher(position, sequence, sequence_size) -
                      convert_position_higher(mSegmentOffsets[index], sequence, sequence_size) -
                      mSegmentRemainders[index];
  return mGroupSegments[index];
}

// The search goes by pointer because a track can have different indexes in different segments, and
// segments keep their disabled tracks in the list.
size_t MXFSequenceReader::SegmentTrackIndex(size_t track_index, size_t segment_index) const {
  MXFTrackReader *segment_track = mTrackReaders[track_index]->GetSegment(segment_index);
  MXFGroupReader *segment = mGroupSegments[segment_index];
  for (size_t t = 0; t < segment->GetNumTrackReaders(); t++) {
    if (segment->GetTrackReader(t) == segment_track) return t;
  }
  KIV_ASSERT(false);
  return 0;
}

// Leading segments outside the limits add their full duration to the start, then the run of
// segments inside adds up to the duration. With durations 100, 150 and 50 at equal rates and only
// segment 1 inside, from 20 for 100 units, the result is start 120 and duration 100. With every
// segment outside, the duration stays -1.
void MXFSequenceReader::UpdateReadLimits() {
  mReadStartPosition = 0;
  mReadDuration = -1;
  size_t i = 0;
  // The marker -9999 itself counts as outside, since the test is for a start below -9998.
  for (; i < mGroupSegments.size() && mGroupSegments[i]->GetReadStartPosition() < OUTSIDE_LIMITS_START + 1; i++)
    mReadStartPosition +=
        convert_duration_lower(mGroupSegments[i]->GetDuration(), mSampleSequences[i], mSampleSequenceSizes[i]);
  if (i == mGroupSegments.size()) return;
  mReadStartPosition +=
      convert_position_lower(mGroupSegments[i]->GetReadStartPosition(), mSampleSequences[i], mSampleSequenceSizes[i]);
  mReadDuration =
      convert_duration_lower(mGroupSegments[i]->GetReadDuration(), mSampleSequences[i], mSampleSequenceSizes[i]);
  for (i++; i < mGroupSegments.size() && mGroupSegments[i]->GetReadStartPosition() >= OUTSIDE_LIMITS_START + 1; i++)
    mReadDuration +=
        convert_duration_lower(mGroupSegments[i]->GetReadDuration(), mSampleSequences[i], mSampleSequenceSizes[i]);
}

void MXFSequenceReader::SetEmptyFrames(bool enable) {
  mEmptyFrames = enable;
  mEmptyFramesSet = true;
  for (MXFSequenceTrackReader *track_reader : mTrackReaders) track_reader->SetEmptyFrames(enable);
}

void MXFSequenceReader::SetFileIndex(MXFFileIndex *file_index, bool take_ownership) {
  MXFReader::SetFileIndex(file_index, take_ownership);
  for (MXFReader *reader : mReaders) reader->SetFileIndex(mFileIndex, false);
}

MXFFileReader *MXFSequenceReader::GetFileReader(size_t file_id) {
  for (MXFReader *reader : mReaders) {
    MXFFileReader *file_reader = reader->GetFileReader(file_id);
    if (file_reader) return file_reader;
  }
  return nullptr;
}

std::vector<size_t> MXFSequenceReader::GetFileIds(bool essence_only) const {
  return track_file_ids(mTrackReaders, essence_only);
}

bool MXFSequenceReader::IsSeekable() const {
  for (MXFReader *reader : mReaders) {
    if (!reader->IsSeekable()) return false;
  }
  return true;
}

// Precharge is zero or negative, so subtracting it lengthens the range. With a duration of 100, a
// precharge of -2 and a rollout of 1, the start is -2 and the duration 103.
void MXFSequenceReader::GetReadLimits(bool limit_to_available, int64_t *start, int64_t *duration) {
  int16_t precharge = GetMaxPrecharge(0, limit_to_available);
  int16_t rollout = GetMaxRollout(mDuration - 1, limit_to_available);
  *start = precharge;
  *duration = mDuration - precharge + rollout;
}

void MXFSequenceReader::SetReadLimits() {
  int64_t start;
  int64_t duration;
  GetReadLimits(false, &start, &duration);
  SetReadLimits(start, duration, true);
}

// Splits the range over the segments. With offsets 0, 100 and 250 at equal rates, start 50 and
// duration 150 give segment 0 the limits 50 for 50 units and segment 1 the limits 0 for 100. The
// end is exclusive, so a range ending at 100 still resolves its end to segment 1, with a duration
// of 0 there.
void MXFSequenceReader::SetReadLimits(int64_t start, int64_t duration, bool seek) {
  size_t first;
  size_t last;
  int64_t start_position;
  int64_t end_position;
  MXFGroupReader *start_segment = GetSegmentPosition(start, &first, &start_position);
  MXFGroupReader *end_segment = GetSegmentPosition(start + duration, &last, &end_position);
  if (start_segment == end_segment) {
    start_segment->SetReadLimits(start_position, end_position - start_position, false);
  } else {
    start_segment->SetReadLimits(start_position, start_segment->GetDuration() - start_position, false);
    end_segment->SetReadLimits(0, end_position, false);
  }
  for (size_t i = 0; i < mGroupSegments.size(); i++) {
    if (i < first || i > last) mGroupSegments[i]->SetReadLimits(OUTSIDE_LIMITS_START, 0, false);
  }
  // The segments must have their limits by now, since the sequence and its tracks read theirs back
  // from them. The seek comes last and moves only the segment that holds the start.
  UpdateReadLimits();
  for (MXFSequenceTrackReader *track_reader : mTrackReaders) track_reader->UpdateReadLimits();
  if (seek) Seek(start);
}

// Reads across segment borders as one operation: with a border at 100 and equal rates, 10 samples
// from position 95 take 5 from each side. The position moves on by the full request even if fewer
// samples come back. A disabled sequence returns 0 without moving.
uint32_t MXFSequenceReader::Read(uint32_t num_samples, bool is_top) {
  mReadError = false;
  mReadErrorMessage.clear();
  if (!IsEnabled()) return 0;

  if (is_top) {
    SetNextFramePosition(mEditRate, mPosition);
    SetNextFrameTrackPositions();
  }

  StartRead();

  size_t index;
  int64_t segment_position;
  MXFGroupReader *segment = GetSegmentPosition(mPosition, &index, &segment_position);
  uint32_t total = 0;
  while (true) {
    // A segment may still stand where an earlier read or seek left it, because Seek moves only the
    // segment that holds the target.
    if (segment->GetPosition() != segment_position) segment->Seek(segment_position);
    const std::vector<uint32_t> &sequence = mSampleSequences[index];
    int64_t sequence_size = mSampleSequenceSizes[index];
    int64_t segment_num_samples =
        convert_duration_higher(num_samples - total, mPosition + total, sequence, sequence_size);
    KIV_CHECK(segment_num_samples >= 0 && segment_num_samples <= UINT32_MAX);
    uint32_t num_read = segment->Read((uint32_t)segment_num_samples, false);
    // A short count alone is normal at the end of a segment; only together with ReadError does it
    // fail the read.
    if (num_read < segment_num_samples && segment->ReadError()) {
      // a failed segment fails the read as a file's read fails: nothing of it is kept
      mReadError = true;
      mReadErrorMessage = segment->ReadErrorMessage();
      mReadErrorIsLocal = segment->ReadErrorIsLocal();
      AbortRead();
      Seek(mPosition);
      return 0;
    }
    total += (uint32_t)std::min<int64_t>(convert_duration_lower(num_read, segment_position, sequence, sequence_size),
                                         num_samples - total);
    MXFGroupReader *next = GetSegmentPosition(mPosition + total, &index, &segment_position);
    // A short count with the position still in the same segment means that there is no later
    // segment to continue in, so the loop has to stop here.
    if (total >= num_samples || next == segment) break;
    segment = next;
  }

  CompleteRead();

  mPosition += num_samples;
  for (MXFSequenceTrackReader *track_reader : mTrackReaders) track_reader->UpdatePosition(index);
  return total;
}

void MXFSequenceReader::Seek(int64_t position) {
  size_t index;
  int64_t segment_position;
  MXFGroupReader *segment = GetSegmentPosition(position, &index, &segment_position);
  segment->Seek(segment_position);
  mPosition = position;
  for (MXFSequenceTrackReader *track_reader : mTrackReaders) track_reader->UpdatePosition(index);
}

int16_t MXFSequenceReader::GetMaxPrecharge(int64_t position, bool limit_to_available) {
  size_t index;
  int64_t segment_position;
  MXFGroupReader *segment = GetSegmentPosition(position, &index, &segment_position);
  return segment->GetMaxPrecharge(segment_position, limit_to_available);
}

// Adds the distance back to the sequence start to what the first segment has available before it.
// With 2 units available there, position 10 at equal rates gives -12. The result is clamped to 16
// bits, so a far position gives -32768. INT64_MIN stands for the current position.
int16_t MXFSequenceReader::GetMaxAvailablePrecharge(int64_t position) {
  if (position == INT64_MIN) position = GetPosition();
  size_t index;
  int64_t segment_position;
  MXFGroupReader *segment = GetSegmentPosition(0, &index, &segment_position);
  int64_t value = segment->GetMaxAvailablePrecharge(segment_position);
  return (int16_t)std::max<int64_t>(std::min<int64_t>(value - position, 0), INT16_MIN);
}

int16_t MXFSequenceReader::GetMaxRollout(int64_t position, bool limit_to_available) {
  size_t index;
  int64_t segment_position;
  MXFGroupReader *segment = GetSegmentPosition(position, &index, &segment_position);
  return segment->GetMaxRollout(segment_position, limit_to_available);
}

// The same at the other end: with a duration of 100 and 1 unit available after the last, position
// 90 gives 1 + 9 = 10, held between 0 and 32767.
int16_t MXFSequenceReader::GetMaxAvailableRollout(int64_t position) {
  if (position == INT64_MIN) position = GetPosition();
  size_t index;
  int64_t segment_position;
  MXFGroupReader *segment = GetSegmentPosition(mDuration - 1, &index, &segment_position);
  int64_t value = segment->GetMaxAvailableRollout(segment_position);
  return (int16_t)std::min<int64_t>(std::max<int64_t>(value + (mDuration - 1 - position), 0), INT16_MAX);
}

int64_t MXFSequenceReader::GetFixedLeadFillerOffset() const {
  KIV_CHECK(!mGroupSegments.empty());
  KIV_CHECK(!mSampleSequences.empty());
  return convert_duration_lower(mGroupSegments[0]->GetFixedLeadFillerOffset(), mSampleSequences[0],
                                mSampleSequenceSizes[0]);
}

MXFTrackReader *MXFSequenceReader::GetTrackReader(size_t track_index) const {
  KIV_CHECK(track_index < mTrackReaders.size());
  return mTrackReaders[track_index];
}

// The first segment can answer for all, because each sequence track begins with one of its tracks.
bool MXFSequenceReader::IsEnabled() const {
  KIV_CHECK(!mGroupSegments.empty());
  return mGroupSegments[0]->IsEnabled();
}

MXFGroupReader *MXFSequenceReader::GetSegmentTrack(size_t track_index, int64_t position, size_t *segment_track_index,
                                                   int64_t *segment_position) const {
  KIV_CHECK(track_index < mTrackReaders.size());
  size_t index;
  MXFGroupReader *segment = GetSegmentPosition(position, &index, segment_position);
  *segment_track_index = SegmentTrackIndex(track_index, index);
  return segment;
}

// A clip precharge of 0 or more needs no frames before the clip, so no segment is looked up.
int16_t MXFSequenceReader::GetTrackPrecharge(size_t track_index, int64_t position, int16_t clip_precharge) const {
  if (clip_precharge >= 0) return 0;
  size_t segment_track_index;
  int64_t segment_position;
  MXFGroupReader *segment = GetSegmentTrack(track_index, position, &segment_track_index, &segment_position);
  return segment->GetTrackPrecharge(segment_track_index, segment_position, clip_precharge);
}

int16_t MXFSequenceReader::GetTrackRollout(size_t track_index, int64_t position, int16_t clip_rollout) const {
  if (clip_rollout <= 0) return 0;
  size_t segment_track_index;
  int64_t segment_position;
  MXFGroupReader *segment = GetSegmentTrack(track_index, position, &segment_track_index, &segment_position);
  return segment->GetTrackRollout(segment_track_index, segment_position, clip_rollout);
}

void MXFSequenceReader::SetNextFramePosition(mxfRational edit_rate, int64_t position) {
  for (MXFSequenceTrackReader *track_reader : mTrackReaders) {
    if (track_reader->IsEnabled()) track_reader->GetMXFFrameBuffer()->SetNextFramePosition(edit_rate, position);
  }
}

void MXFSequenceReader::SetNextFrameTrackPositions() {
  for (MXFSequenceTrackReader *track_reader : mTrackReaders) {
    if (track_reader->IsEnabled())
      track_reader->GetMXFFrameBuffer()->SetNextFrameTrackPosition(track_reader->GetEditRate(),
                                                                   track_reader->GetPosition());
  }
}

void MXFSequenceReader::SetTemporaryFrameBuffer(bool enable) {
  for (MXFGroupReader *segment : mGroupSegments) segment->SetTemporaryFrameBuffer(enable);
}
