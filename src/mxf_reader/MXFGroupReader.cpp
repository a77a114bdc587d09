/*
 * Combines several readers into one that runs at the lowest edit rate among them. AddReader
 * collects the members, then Finalize works out the common rate, the track order, a sample
 * sequence for each member, the duration and the origin, and sets the first read limits. From then
 * on positions are in group units, and ToMember and FromMember translate them with the member's
 * sequence. Reads, seeks and limits go to the enabled members only, so a member can fall out of
 * step while disabled, and Read moves it back into place.
 */
#include "src/mxf_reader/MXFGroupReader.h"

#include <algorithm>
#include <set>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/ValueOperators.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/RateAndPosition.h"
#include "src/mxf_reader/MXFFrameBuffer.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"

using namespace kiv;

namespace {

struct GroupTrackReader {
  // Index of the member in mReaders, kept because the track alone does not tell which member it
  // came from.
  size_t member_number;
  MXFTrackReader *track;
};

// Numbered before unnumbered, numbers ascending.
bool number_before(uint32_t left, uint32_t right) {
  // Equal numbers must compare as false both ways, since the sort requires a strict ordering.
  if (left == right) return false;
  // Zero stands for unnumbered and goes last: 0, 3, 1 is sorted as 1, 3, 0.
  if (left == 0) return false;
  if (right == 0) return true;
  return left < right;
}

bool group_track_before(const GroupTrackReader &left, const GroupTrackReader &right) {
  const MXFTrackInfo *left_info = left.track->GetTrackInfo();
  const MXFTrackInfo *right_info = right.track->GetTrackInfo();
  if (left_info->material_package_uid != right_info->material_package_uid)
    return left.member_number < right.member_number;
  if (left_info->data_def != right_info->data_def) return left_info->data_def < right_info->data_def;
  if (left_info->material_track_number != right_info->material_track_number)
    return number_before(left_info->material_track_number, right_info->material_track_number);
  // Tracks that are still equal here keep the order in which they were collected, because the sort
  // is stable.
  return number_before(left_info->material_track_id, right_info->material_track_id);
}

// Drops the group's timecode unless the member has an equal one.
void keep_common_timecode(const Timecode *member_timecode, Timecode **group_timecode) {
  // A timecode once dropped stays dropped, even when a later member agrees with the first.
  if (!*group_timecode) return;
  if (member_timecode && *member_timecode == **group_timecode) return;
  delete *group_timecode;
  *group_timecode = nullptr;
}

}  // namespace

mxfRational kiv::lowest_reader_edit_rate(const std::vector<MXFReader *> &readers) {
  mxfRational lowest_rate = {0, 1};
  // Start value for the search: a rate at or above it is not picked, and an empty list gives 0/1.
  float lowest = 1000000.0f;
  for (MXFReader *reader : readers) {
    mxfRational rate = reader->GetEditRate();
    float quotient = rate.numerator / (float)rate.denominator;
    // For rates of 25/1 and 48000/1 the result is 25/1. The strict comparison keeps the earliest
    // reader's form when two quotients are equal.
    if (quotient < lowest) {
      lowest = quotient;
      lowest_rate = rate;
    }
  }
  return lowest_rate;
}

MXFGroupReader::MXFGroupReader()
    : mReadStartPosition(0), mReadDuration(-1), mEmptyFrames(false), mEmptyFramesSet(false) {}

MXFGroupReader::~MXFGroupReader() {
  // Members belong to the group from AddReader on, so the caller must not delete them.
  for (MXFReader *reader : mReaders) delete reader;
}

void MXFGroupReader::AddReader(MXFReader *reader) {
  // Members share the group's indexes without owning them, hence the false flags.
  reader->SetFileIndex(mFileIndex, false);
  reader->SetMCALabelIndex(mMCALabelIndex, false);
  mReaders.push_back(reader);
}

// Call this once, after the last AddReader, because it appends to the track, sequence and text
// object lists. It returns false for an empty group or for rates that do not fit together, and
// throws when the common rate is zero.
bool MXFGroupReader::Finalize() {
  if (mReaders.empty()) {
    log_error("Group reader has no members\n");
    return false;
  }

  mEditRate = lowest_reader_edit_rate(mReaders);
  KIV_CHECK(mEditRate.numerator != 0);

  std::vector<GroupTrackReader> group_tracks;
  for (size_t i = 0; i < mReaders.size(); i++) {
    for (size_t t = 0; t < mReaders[i]->GetNumTrackReaders(); t++)
      group_tracks.push_back({i, mReaders[i]->GetTrackReader(t)});
  }
  // The sorted order defines the track indexes that GetTrackReader accepts, which therefore need
  // not follow the order of the members.
  std::stable_sort(group_tracks.begin(), group_tracks.end(), group_track_before);
  for (const GroupTrackReader &group_track : group_tracks) mTrackReaders.push_back(group_track.track);

  for (MXFReader *reader : mReaders) {
    std::vector<uint32_t> sequence;
    // The sequence tells how many member units fall to each group unit. In a 25/1 group a 48000/1
    // member has 1920; in a 30000/1001 group the ratio is not whole, and five group units take
    // 8008.
    if (!get_sample_sequence(mEditRate, reader->GetEditRate(), &sequence)) {
      mxfRational member_rate = reader->GetEditRate();
      log_error("Incompatible group edit rate (%d/%d) and member edit rate (%d/%d)\n", mEditRate.numerator,
                mEditRate.denominator, member_rate.numerator, member_rate.denominator);
      // Undoes what was built so far, so that a failed group exposes no tracks, and the
      // conversions, finding no sequences, throw.
      mTrackReaders.clear();
      mSampleSequences.clear();
      mSampleSequenceSizes.clear();
      mDuration = 0;
      return false;
    }
    mSampleSequenceSizes.push_back(get_sequence_size(sequence));
    mSampleSequences.push_back(sequence);
  }

  mDuration = -1;
  for (size_t i = 0; i < mReaders.size(); i++) {
    int64_t member_duration = mReaders[i]->GetDuration();
    // A negative duration means unknown, and one such member makes the duration of the whole group
    // unknown.
    if (member_duration < 0) {
      mDuration = -1;
      break;
    }
    int64_t duration = convert_duration_lower(member_duration, mSampleSequences[i], mSampleSequenceSizes[i]);
    // The shortest member sets the length: members of 100 and 98 group units give 98. The first
    // member always gets in because mDuration starts negative.
    if (mDuration < 0 || duration < mDuration) mDuration = duration;
  }

  mOrigin = 0;
  // Uses FromMember, so the sequences must be complete by now. Origins of 0 and 2 group units give
  // 2.
  for (size_t i = 0; i < mReaders.size(); i++) mOrigin = std::max(mOrigin, FromMember(i, mReaders[i]->GetOrigin()));

  MXFReader *first = mReaders[0];
  // The first member supplies the candidate values, and the loop further down removes those that
  // another member does not share.
  if (first->GetMaterialStartTimecode()) SetMaterialStartTimecode(*first->GetMaterialStartTimecode());
  if (first->GetFileSourceStartTimecode()) SetFileSourceStartTimecode(*first->GetFileSourceStartTimecode());
  if (first->GetPhysicalSourceStartTimecode()) SetPhysicalSourceStartTimecode(*first->GetPhysicalSourceStartTimecode());
  mMaterialPackageName = first->GetMaterialPackageName();
  mMaterialPackageUID = first->GetMaterialPackageUID();
  mMaterialPackage = first->GetMaterialPackage();
  mPhysicalSourcePackageName = first->GetPhysicalSourcePackageName();
  for (size_t i = 1; i < mReaders.size(); i++) {
    MXFReader *member = mReaders[i];
    keep_common_timecode(member->GetMaterialStartTimecode(), &mMaterialStartTimecode);
    keep_common_timecode(member->GetFileSourceStartTimecode(), &mFileSourceStartTimecode);
    keep_common_timecode(member->GetPhysicalSourceStartTimecode(), &mPhysicalSourceStartTimecode);
    if (member->GetMaterialPackageName() != mMaterialPackageName) mMaterialPackageName.clear();
    if (member->GetMaterialPackageUID() != mMaterialPackageUID) {
      // The package pointer is dropped together with the UID, since it would describe only some of
      // the members.
      mMaterialPackageUID = g_Null_UMID;
      mMaterialPackage = nullptr;
    }
    if (member->GetPhysicalSourcePackageName() != mPhysicalSourcePackageName) mPhysicalSourcePackageName.clear();
  }

  for (MXFReader *reader : mReaders) {
    for (size_t t = 0; t < reader->GetNumTextObjects(); t++) mTextObjects.push_back(reader->GetTextObject(t));
  }

  if (!IsComplete()) {
    // The range starts before zero by the origin: with an origin of 2 and a duration of 100 it
    // starts at -2 and is 102 long, so it ends at 100. There is no seek here, and with an unknown
    // duration no limits are set at all.
    if (mDuration > 0) SetReadLimits(-mOrigin, mDuration + mOrigin, false);
  } else {
    int16_t available_precharge = GetMaxPrecharge(0, true);
    int16_t required_precharge = GetMaxPrecharge(0, false);
    // Missing precharge, like missing rollout below, is only reported; the group stays usable.
    if (available_precharge != required_precharge) {
      log_warn("Possibly not enough precharge available in group (available=%d, required=%d)\n", available_precharge,
               required_precharge);
    }
    int16_t available_rollout = GetMaxRollout(mDuration - 1, true);
    int16_t required_rollout = GetMaxRollout(mDuration - 1, false);
    if (available_rollout != required_rollout) {
      log_warn("Possibly not enough rollout available in group (available=%d, required=%d)\n", available_rollout,
               required_rollout);
    }
    SetReadLimits();
  }

  // A SetEmptyFrames call made before this point found no tracks, so the choice is applied now.
  // Without such a call the tracks keep their own setting.
  if (mEmptyFramesSet) {
    for (MXFTrackReader *track_reader : mTrackReaders) track_reader->SetEmptyFrames(mEmptyFrames);
  }
  return true;
}

// Before a successful Finalize there are no sequences: the conversions refuse rather than read
// past them.
int64_t MXFGroupReader::ToMember(size_t i, int64_t position) const {
  KIV_CHECK(i < mSampleSequences.size());
  // With 1920 member units to a group unit, group position 2 becomes member position 3840, and
  // FromMember turns 3840 back into 2.
  return convert_position_higher(position, mSampleSequences[i], mSampleSequenceSizes[i]);
}

int64_t MXFGroupReader::FromMember(size_t i, int64_t position) const {
  KIV_CHECK(i < mSampleSequences.size());
  return convert_position_lower(position, mSampleSequences[i], mSampleSequenceSizes[i]);
}

// Finds the last member unit inside a group unit by stepping back from the start of the next one.
// At 1920 units each, group position 0 gives 1919.
int64_t MXFGroupReader::MemberLastUnit(size_t i, int64_t position) const { return ToMember(i, position + 1) - 1; }

bool MXFGroupReader::MemberAtGroupRate(size_t i) const { return mReaders[i]->GetEditRate() == mEditRate; }

void MXFGroupReader::SetEmptyFrames(bool enable) {
  mEmptyFrames = enable;
  mEmptyFramesSet = true;
  for (MXFTrackReader *track_reader : mTrackReaders) track_reader->SetEmptyFrames(enable);
}

void MXFGroupReader::SetFileIndex(MXFFileIndex *file_index, bool take_ownership) {
  // The loop hands on mFileIndex, so the base class has to store the new index first.
  MXFReader::SetFileIndex(file_index, take_ownership);
  for (MXFReader *reader : mReaders) reader->SetFileIndex(mFileIndex, false);
}

// Asks the members in turn and returns the first hit, or null when none of them knows the id.
MXFFileReader *MXFGroupReader::GetFileReader(size_t file_id) {
  for (MXFReader *reader : mReaders) {
    MXFFileReader *file_reader = reader->GetFileReader(file_id);
    if (file_reader) return file_reader;
  }
  return nullptr;
}

std::vector<size_t> MXFGroupReader::GetFileIds(bool essence_only) const {
  return track_file_ids(mTrackReaders, essence_only);
}

// Disabled members count here as well, unlike in reading and seeking.
bool MXFGroupReader::IsComplete() const {
  for (MXFReader *reader : mReaders) {
    if (!reader->IsComplete()) return false;
  }
  return true;
}

bool MXFGroupReader::IsSeekable() const {
  for (MXFReader *reader : mReaders) {
    if (!reader->IsSeekable()) return false;
  }
  return true;
}

void MXFGroupReader::GetReadLimits(bool limit_to_available, int64_t *start, int64_t *duration) {
  // Precharge is zero or negative and rollout zero or positive, so both widen the range. A
  // duration of 100 with precharge -2 and rollout 1 gives start -2 and length 103.
  int16_t precharge = GetMaxPrecharge(0, limit_to_available);
  int16_t rollout = GetMaxRollout(mDuration - 1, limit_to_available);
  *start = precharge;
  *duration = mDuration - precharge + rollout;
}

void MXFGroupReader::SetReadLimits() {
  int64_t start;
  int64_t duration;
  // Asks for the full precharge and rollout, not just what is available, and then seeks to the
  // start.
  GetReadLimits(false, &start, &duration);
  SetReadLimits(start, duration, true);
}

void MXFGroupReader::SetReadLimits(int64_t start, int64_t duration, bool seek) {
  mReadStartPosition = start;
  mReadDuration = duration;
  for (size_t i = 0; i < mReaders.size(); i++) {
    // A disabled member keeps its old limits, so set the limits again after enabling one.
    if (!mReaders[i]->IsEnabled()) continue;
    int64_t member_start = ToMember(i, start);
    if (duration == 0) {
      mReaders[i]->SetReadLimits(member_start, 0, false);
    } else {
      // The end is converted instead of the length, because with an uneven sequence the number of
      // member units depends on where the range begins. For 1920 units each, start 1 and duration
      // 2 give 1920 to 5760, a length of 3840.
      int64_t member_end = convert_duration_higher(start + duration, mSampleSequences[i], mSampleSequenceSizes[i]);
      mReaders[i]->SetReadLimits(member_start, member_end - member_start, false);
    }
  }
  // Members were told not to seek on their own, so that all enabled ones are moved here in one
  // pass.
  if (seek) Seek(start);
}

uint32_t MXFGroupReader::Read(uint32_t num_samples, bool is_top) {
  mReadError = false;
  mReadErrorMessage.clear();
  return GuardedRead(is_top, [&](int64_t current_position) -> uint32_t {
    uint32_t max_num_read = 0;
    for (size_t i = 0; i < mReaders.size(); i++) {
      MXFReader *member = mReaders[i];
      if (!member->IsEnabled()) continue;
      int64_t member_position = ToMember(i, current_position);
      // Seeks only when the member is out of step, for example after it was disabled during
      // earlier reads.
      if (member->GetPosition() != member_position) member->Seek(member_position);
      // The current position is passed in because the count can differ from one group unit to the
      // next. At 1920 units each, 10 group samples become 19200.
      int64_t member_num_samples =
          convert_duration_higher(num_samples, current_position, mSampleSequences[i], mSampleSequenceSizes[i]);
      // The count must fit the 32-bit argument of the member's Read, or the cast below would cut
      // it short.
      KIV_CHECK(member_num_samples >= 0 && member_num_samples <= UINT32_MAX);
      uint32_t num_read = member->Read((uint32_t)member_num_samples, false);
      // A short read by itself is no failure, as a member may simply have ended. Only a reported
      // error stops the group's read.
      if (num_read < member_num_samples && member->ReadError()) {
        // The exception type carries on whether the member's error was local, which the message
        // alone would lose.
        if (member->ReadErrorIsLocal()) throw KIVIOException(member->ReadErrorMessage());
        throw KIVException(member->ReadErrorMessage());
      }
      int64_t covered = convert_duration_lower(num_read, member_position, mSampleSequences[i], mSampleSequenceSizes[i]);
      // The member that got furthest sets the result: 8 and 10 group samples give 10. The cap
      // keeps the result within what was asked for.
      if (covered > max_num_read) max_num_read = (uint32_t)std::min<int64_t>(covered, num_samples);
    }
    return max_num_read;
  });
}

void MXFGroupReader::Seek(int64_t position) {
  for (size_t i = 0; i < mReaders.size(); i++) {
    if (mReaders[i]->IsEnabled()) mReaders[i]->Seek(ToMember(i, position));
  }
}

int64_t MXFGroupReader::GetPosition() const {
  for (size_t i = 0; i < mReaders.size(); i++) {
    // The first enabled member speaks for the group; with none enabled the position is 0.
    if (mReaders[i]->IsEnabled()) return FromMember(i, mReaders[i]->GetPosition());
  }
  return 0;
}

int16_t MXFGroupReader::GetMaxPrecharge(int64_t position, bool limit_to_available) {
  int16_t precharge = 0;
  bool any_enabled = false;
  int64_t latest_start = INT64_MIN;
  for (size_t i = 0; i < mReaders.size(); i++) {
    MXFReader *member = mReaders[i];
    if (!member->IsEnabled()) continue;
    any_enabled = true;
    int16_t member_precharge = member->GetMaxPrecharge(ToMember(i, position), limit_to_available);
    if (member_precharge != 0) {
      // A member's precharge counts member units, which match group units only at the same rate.
      // Zero needs no conversion, so members at other rates pass as long as they have none.
      if (!MemberAtGroupRate(i))
        KIV_THROW("Currently only support precharge in group members if member edit rate equals group edit rate");
      precharge = std::min(precharge, member_precharge);
    }
    if (limit_to_available) {
      int64_t start;
      int64_t duration;
      member->GetReadLimits(true, &start, &duration);
      // The member that starts last limits how far back the whole group can go.
      latest_start = std::max(latest_start, FromMember(i, start));
    }
  }
  if (!any_enabled) return 0;
  int64_t result = precharge;
  // With precharge -5, position 10 and a latest start of 7, only 3 units lie before the position,
  // so the result is -3. A latest start of 12 would give 2, which the next line brings down to 0.
  if (limit_to_available) result = std::max(result, latest_start - position);
  return (int16_t)std::min<int64_t>(result, 0);
}

int16_t MXFGroupReader::GetMaxAvailablePrecharge(int64_t position) {
  // The lowest 64-bit value stands for the current position.
  if (position == INT64_MIN) position = GetPosition();
  int16_t precharge = 0;
  for (size_t i = 0; i < mReaders.size(); i++) {
    if (!mReaders[i]->IsEnabled()) continue;
    int16_t member_precharge = mReaders[i]->GetMaxAvailablePrecharge(ToMember(i, position));
    if (member_precharge == 0) continue;
    // Unlike GetMaxPrecharge, this query warns and leaves the member out instead of throwing.
    if (!MemberAtGroupRate(i)) {
      log_warn(
          "Currently only support available precharge in group members if member edit rate equals group edit "
          "rate\n");
      continue;
    }
    precharge = std::min(precharge, member_precharge);
  }
  return precharge;
}

int16_t MXFGroupReader::GetMaxRollout(int64_t position, bool limit_to_available) {
  int16_t rollout = 0;
  bool any_enabled = false;
  int64_t earliest_end = INT64_MAX;
  for (size_t i = 0; i < mReaders.size(); i++) {
    MXFReader *member = mReaders[i];
    if (!member->IsEnabled()) continue;
    any_enabled = true;
    // Rollout follows the end of the group unit, so the member is asked about the last of its
    // units within it, not the first.
    int16_t member_rollout = member->GetMaxRollout(MemberLastUnit(i, position), limit_to_available);
    if (member_rollout != 0) {
      if (!MemberAtGroupRate(i))
        KIV_THROW("Currently only support rollout in group members if member edit rate equals group edit rate");
      rollout = std::max(rollout, member_rollout);
    }
    if (limit_to_available) {
      int64_t start;
      int64_t duration;
      member->GetReadLimits(true, &start, &duration);
      earliest_end = std::min(earliest_end,
                              convert_duration_lower(start + duration, mSampleSequences[i], mSampleSequenceSizes[i]));
    }
  }
  if (!any_enabled) return 0;
  int64_t result = rollout;
  if (limit_to_available) result = std::min(result, earliest_end - position);
  return (int16_t)std::max<int64_t>(result, 0);
}

int16_t MXFGroupReader::GetMaxAvailableRollout(int64_t position) {
  if (position == INT64_MIN) position = GetPosition();
  int16_t rollout = 0;
  for (size_t i = 0; i < mReaders.size(); i++) {
    if (!mReaders[i]->IsEnabled()) continue;
    int16_t member_rollout = mReaders[i]->GetMaxAvailableRollout(MemberLastUnit(i, position));
    if (member_rollout == 0) continue;
    if (!MemberAtGroupRate(i)) {
      log_warn(
          "Currently only support available rollout in group members if member edit rate equals group edit "
          "rate\n");
      continue;
    }
    rollout = std::max(rollout, member_rollout);
  }
  return rollout;
}

int64_t MXFGroupReader::GetFixedLeadFillerOffset() const {
  bool have_offset = false;
  int64_t offset = 0;
  for (size_t i = 0; i < mReaders.size(); i++) {
    if (!mReaders[i]->IsEnabled()) continue;
    int64_t member_offset = FromMember(i, mReaders[i]->GetFixedLeadFillerOffset());
    // The offset counts only when all enabled members agree: 12 and 12 give 12, while 12 and 10
    // give 0. A negative common offset also ends up as 0.
    if (have_offset && member_offset != offset) return 0;
    offset = member_offset;
    have_offset = true;
  }
  return std::max<int64_t>(offset, 0);
}

MXFTrackReader *MXFGroupReader::GetTrackReader(size_t track_index) const {
  KIV_CHECK(track_index < mTrackReaders.size());
  return mTrackReaders[track_index];
}

bool MXFGroupReader::IsEnabled() const {
  for (MXFReader *reader : mReaders) {
    if (reader->IsEnabled()) return true;
  }
  return false;
}

int16_t MXFGroupReader::GetTrackPrecharge(size_t track_index, int64_t position, int16_t clip_precharge) const {
  (void)position;
  // Returns before the rate check, so a track at another rate is refused only when there is
  // precharge to apply. GetTrackRollout below works the same way.
  if (clip_precharge >= 0) return 0;
  if (GetTrackReader(track_index)->GetEditRate() != mEditRate)
    KIV_THROW("Currently only support precharge in group members if member edit rate equals group edit rate");
  return clip_precharge;
}

int16_t MXFGroupReader::GetTrackRollout(size_t track_index, int64_t position, int16_t clip_rollout) const {
  (void)position;
  if (clip_rollout <= 0) return 0;
  if (GetTrackReader(track_index)->GetEditRate() != mEditRate)
    KIV_THROW("Currently only support rollout in group members if member edit rate equals group edit rate");
  return clip_rollout;
}

void MXFGroupReader::SetNextFramePosition(mxfRational edit_rate, int64_t position) {
  for (MXFReader *reader : mReaders) {
    // Rate and position are passed on unconverted, so members at different rates all receive the
    // same group position.
    if (reader->IsEnabled()) reader->SetNextFramePosition(edit_rate, position);
  }
}

void MXFGroupReader::SetNextFrameTrackPositions() {
  for (MXFReader *reader : mReaders) {
    if (reader->IsEnabled()) reader->SetNextFrameTrackPositions();
  }
}

void MXFGroupReader::SetTemporaryFrameBuffer(bool enable) {
  // Disabled members are switched too, so that none is left in the other mode when it is enabled
  // later.
  for (MXFReader *reader : mReaders) reader->SetTemporaryFrameBuffer(enable);
}
