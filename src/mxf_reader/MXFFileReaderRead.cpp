// The file reader's reading: positions, read limits, precharge and rollout, the read itself and
// the pre-read of the first frames.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <set>

#include "objects/File.h"
#include "objects/MXFException.h"
#include "objects/Partition.h"
#include "objects/ValueOperators.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/RateAndPosition.h"
#include "src/essence_parser/AVCEssenceParser.h"
#include "src/frame/Frame.h"
#include "src/mxf_reader/EssenceReader.h"
#include "src/mxf_reader/GenericStreamWalk.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFFileTrackReader.h"
#include "src/mxf_reader/MXFFrameBuffer.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "src/st436/ST436Element.h"

using namespace kiv;

namespace {

const char *const PRECHARGE_ROLLOUT_UNAVAILABLE =
    "Precharge and rollout information are not available when the file is incomplete or duration is unknown";

// Both ranges include their ends and rest on the order of the EssenceType values: a value placed
// between two bounds counts as inter-frame coded, and moving a bound changes what gets precharge
// and rollout.
bool is_inter_frame_coded(EssenceType essence_type) {
  return (essence_type >= AVC_Baseline && essence_type <= AVC_High_444) ||
         (essence_type >= MPEG_2_Long_GOP_422P_ML_576i && essence_type <= MPEG_2_Long_GOP_MP_H14_1080p);
}

// Depends on the enum's order in the same way.
bool is_avc_intra(EssenceType essence_type) { return essence_type >= AVCI_200_1080i && essence_type <= AVCI_50_720p; }

}  // namespace

// Searches depth first: an external reader looks through its own external readers before the next
// one is asked. Null means that no reader in the tree has the ID.
MXFFileReader *MXFFileReader::GetFileReader(size_t file_id) {
  if (file_id == mFileId) return this;
  for (MXFFileReader *external_reader : mExternalReaders) {
    MXFFileReader *reader = external_reader->GetFileReader(file_id);
    if (reader) return reader;
  }
  return nullptr;
}

// The set drops the duplicates of tracks that share a file and gives the IDs in ascending order.
// With essence_only, this file's own ID is present only if one of its track readers reports it.
std::vector<size_t> MXFFileReader::GetFileIds(bool essence_only) const {
  std::set<size_t> file_ids;
  for (const MXFTrackReader *track_reader : mTrackReaders) {
    std::vector<size_t> track_file_ids = track_reader->GetFileIds(essence_only);
    file_ids.insert(track_file_ids.begin(), track_file_ids.end());
  }
  if (!essence_only) file_ids.insert(mFileId);
  return std::vector<size_t>(file_ids.begin(), file_ids.end());
}

// This file counts only when it has essence to read. The external readers answer for their own
// external files in turn, and with none of them the result is true.
bool MXFFileReader::IsSeekable() const {
  if (mEssenceReader && !mFile->isSeekable()) return false;
  return std::all_of(mExternalReaders.begin(), mExternalReaders.end(),
                     [](const MXFFileReader *reader) { return reader->IsSeekable(); });
}

bool MXFFileReader::InternalIsEnabled() const {
  return std::any_of(mInternalTrackReaders.begin(), mInternalTrackReaders.end(),
                     [](const MXFTrackReader *reader) { return reader->IsEnabled(); });
}

// Guards the uses of the essence reader in seeking, reading and the limits, so it has to test the
// pointer as well as the tracks.
bool MXFFileReader::InternalReadEnabled() const { return mEssenceReader && InternalIsEnabled(); }

// The start is 0 or negative, and the duration runs from there to the end of the rollout. With a
// duration of 100, a precharge of -2 at 0 and a rollout of 1 at 99, the start is -2 and the
// duration 100 + 1 + 2 = 103.
void MXFFileReader::GetReadLimits(bool limit_to_available, int64_t *start, int64_t *duration) {
  if (!IsComplete()) KIV_THROW("Read limits are not supported when the file is incomplete or duration is unknown");
  *start = GetMaxPrecharge(0, limit_to_available);
  *duration = mDuration + GetMaxRollout(mDuration - 1, limit_to_available) - *start;
}

// Takes the full precharge and rollout, not cut to what is available, and seeks to the start.
void MXFFileReader::SetReadLimits() {
  if (!IsComplete()) KIV_THROW("Read limits are not supported when the file is incomplete or duration is unknown");
  int64_t start;
  int64_t duration;
  GetReadLimits(false, &start, &duration);
  SetReadLimits(start, duration, true);
}

// Start and duration are in this reader's edit units. The essence reader counts from the beginning
// of its container, so the file origin is added for it; the external readers get theirs in their
// own samples.
void MXFFileReader::SetReadLimits(int64_t start, int64_t duration, bool seek) {
  mReadStartPosition = start;
  mReadDuration = duration;
  if (InternalReadEnabled()) mEssenceReader->SetReadLimits(start + mFileOrigin, duration);
  for (size_t i = 0; i < mExternalReaders.size(); i++) {
    if (!mExternalReaders[i]->IsEnabled()) continue;
    // Both ends are converted and then subtracted, because the number of samples in an edit unit
    // can vary along the sequence. With 1920 samples to each edit unit, start 2 and duration 3
    // give 3840 and 9600 - 3840 = 5760.
    int64_t external_start =
        convert_position_higher(start, mExternalSampleSequences[i], mExternalSampleSequenceSizes[i]);
    int64_t external_duration = 0;
    if (duration != 0) {
      external_duration =
          convert_duration_higher(start + duration, mExternalSampleSequences[i], mExternalSampleSequenceSizes[i]) -
          external_start;
    }
    // The external readers do not seek here: the single Seek below moves them along with the
    // internal essence, if the caller wants it.
    mExternalReaders[i]->SetReadLimits(external_start, external_duration, false);
  }
  if (seek) Seek(start);
}

// Disabled external readers keep their position. Read compares the positions of the enabled ones
// before it uses them, so one that has fallen out of step is moved then.
void MXFFileReader::Seek(int64_t position) {
  if (InternalReadEnabled()) mEssenceReader->Seek(position + mFileOrigin);
  for (size_t i = 0; i < mExternalReaders.size(); i++) {
    if (!mExternalReaders[i]->IsEnabled()) continue;
    mExternalReaders[i]->Seek(
        convert_position_higher(position, mExternalSampleSequences[i], mExternalSampleSequenceSizes[i]));
  }
}

// The internal essence decides when it is being read; otherwise it is the first enabled external
// reader, converted back to this reader's edit units. With nothing enabled the position is 0.
int64_t MXFFileReader::GetPosition() const {
  if (InternalReadEnabled()) return mEssenceReader->GetPosition() - mFileOrigin;
  for (size_t i = 0; i < mExternalReaders.size(); i++) {
    if (!mExternalReaders[i]->IsEnabled()) continue;
    return convert_position_lower(mExternalReaders[i]->GetPosition(), mExternalSampleSequences[i],
                                  mExternalSampleSequenceSizes[i]);
  }
  return 0;
}

// Once the extraction has succeeded the count is 0, so a further call does nothing; after a
// failure it tries again.
void MXFFileReader::ReadPendingFrameInfo() {
  if (mEssenceReader && mRequireFrameInfoCount != 0) ExtractFrameInfo();
}

// Needs the walk that the open makes. With an essence reader the walk must go on from where that
// reader's file position stands, so the reader finishes it; without one it runs by itself. The
// check comes last, since a stream may still turn up until the end of the file.
void MXFFileReader::FinishGenericStreamWalk() {
  KIV_CHECK(mGenericStreamWalk);
  if (mEssenceReader)
    mEssenceReader->FinishGenericStreamWalk();
  else
    mGenericStreamWalk->Run();
  mGenericStreamWalk->Check();
}

// Returns how many of the asked edit units the furthest-reaching source covered, so a track that
// ends early does not shorten the read for the others. Problems met while reading are thrown
// inside the function given to GuardedRead.
uint32_t MXFFileReader::Read(uint32_t num_samples, bool is_top) {
  mReadError = false;
  mReadErrorMessage.clear();

  // ExtractFrameInfo does not throw, so a count that is still not 0 is the sign that it failed.
  // The read then stops with an error instead of delivering frames whose track information is
  // unknown.
  if (mRequireFrameInfoCount != 0) {
    ExtractFrameInfo();
    if (mRequireFrameInfoCount != 0) {
      mReadError = true;
      mReadErrorMessage = "Failed to extract information from frame(s)";
      return 0;
    }
  }

  return GuardedRead(is_top, [&](int64_t current_position) -> uint32_t {
    uint32_t max_num_read = 0;
    if (InternalReadEnabled()) {
      max_num_read = mEssenceReader->Read(num_samples);
      // damage the walk meets on its way fails the read there; what the open found, at its end
      if (!mPartitionDamage.empty()) {
        // The end is capped at INT64_MAX, since a start above 0 added to a duration near the
        // maximum would overflow.
        int64_t start = mEssenceReader->GetReadStartPosition();
        int64_t duration = mEssenceReader->GetReadDuration();
        int64_t limit_end = duration > INT64_MAX - start ? INT64_MAX : start + duration;
        // Reads that are full and stop short of the limit go through; the stored damage fails the
        // one that comes up short or arrives at the end.
        if (max_num_read < num_samples || mEssenceReader->GetPosition() >= limit_end)
          throw KIVException("%s", mPartitionDamage.c_str());
      }
      // Tested whatever the count, so lost packages fail even a read that returned everything
      // asked for.
      if (!mEssenceReader->GetLostPackagesMessage().empty())
        throw KIVException("%s", mEssenceReader->GetLostPackagesMessage().c_str());
      // The edit units this read delivered whole are the file's; the package found after them is
      // damage, which fails the run once the read is done.
      std::string past_claim_error = PackagePastClaimMessage();
      if (!past_claim_error.empty()) {
        // The first time, a full read is delivered and the damage only recorded, while a short one
        // throws. Afterwards a read that still gets edit units throws, and one that gets none
        // passes, so a caller reading to the end finishes normally.
        if (!mPastClaimFound && max_num_read == num_samples) {
          mDamage.push_back(past_claim_error);
          mPastClaimFound = true;
        } else if (!mPastClaimFound || max_num_read > 0) {
          throw KIVException(past_claim_error);
        }
      }
      // walking a file may find out only at its end that the origin lies past its essence
      if (max_num_read < num_samples) {
        std::string origin_error = OriginPastEssenceMessage();
        if (!origin_error.empty()) throw KIVException(origin_error);
      }
    }

    for (size_t i = 0; i < mExternalReaders.size(); i++) {
      MXFFileReader *external_reader = mExternalReaders[i];
      if (!external_reader->IsEnabled()) continue;
      const std::vector<uint32_t> &sequence = mExternalSampleSequences[i];
      int64_t sequence_size = mExternalSampleSequenceSizes[i];

      // The external position is derived anew from the current position at every read. Seeking
      // only on a difference lets consecutive reads run on without a seek.
      int64_t external_position = convert_position_higher(current_position, sequence, sequence_size);
      if (external_reader->GetPosition() != external_position) external_reader->Seek(external_position);
      int64_t external_num_samples = convert_duration_higher(num_samples, current_position, sequence, sequence_size);
      // The external read takes a 32-bit count, and one edit unit can stand for many samples, so
      // the range is checked before the narrowing cast.
      KIV_CHECK(external_num_samples >= 0 && external_num_samples <= UINT32_MAX);
      uint32_t num_read = external_reader->Read((uint32_t)external_num_samples, false);
      // A short count without an error is the end of that external file and is accepted; only a
      // reported error is passed on.
      if (num_read < external_num_samples && external_reader->ReadError())
        throw KIVException(external_reader->ReadErrorMessage());
      // The samples are turned back into this reader's edit units before they are compared: at
      // 1920 samples to each edit unit, 3840 read samples cover 2.
      int64_t covered = convert_duration_lower(num_read, external_position, sequence, sequence_size);
      if (covered > max_num_read) max_num_read = (uint32_t)std::min<int64_t>(covered, UINT32_MAX);
    }

    KIV_ASSERT(max_num_read <= num_samples);
    return max_num_read;
  });
}

// An empty text means nothing to report. The index has to be complete, for until then the indexed
// duration may still grow. With 100 indexed edit units, an origin of 99 passes and one of 100
// gives the message.
std::string MXFFileReader::OriginPastEssenceMessage() const {
  // the origin names the first edit unit of the essence that the tracks play (a file with no
  // essence at all, one only a header so far, has none to check against)
  if (mFileOrigin <= 0 || !mEssenceReader || !mEssenceReader->IsComplete() ||
      mEssenceReader->GetIndexedDuration() == 0 || mFileOrigin < mEssenceReader->GetIndexedDuration())
    return "";
  char message[160];
  snprintf(message, sizeof(message),
           "File package track origin %" PRId64 " is at or beyond the end of the essence (%" PRId64 " edit units)",
           mFileOrigin, mEssenceReader->GetIndexedDuration());
  return message;
}

// The caller must have made sure that there is an essence reader, as it is used here without a
// test.
std::string MXFFileReader::PackagePastClaimMessage() const {
  // only a walk finds packages beyond the index, and only a closed or complete header claims a duration
  if (mDuration < 0 || mEssenceReader->IsComplete() || GetEssenceWrapping() != MXF_FRAME_WRAPPED) return "";
  if (!mHaveFinalHeaderMetadata) return "";
  int64_t file_position;
  int64_t last_known = mEssenceReader->GetLastKnownContentPackage(&file_position);
  // A cheap first test against the shortest track. With origin 10 and duration 50 the last claimed
  // package is 59: 59 - 10 = 49 returns here, while 60 goes on to the longer claims.
  if (last_known < mFileOrigin || last_known - mFileOrigin < mDuration) return "";
  // the file's duration is its shortest track's: the essence may hold the longest one's
  int64_t claimed = mDuration;
  // The track durations are converted to this reader's edit rate before they are compared. If the
  // file's duration is 50 and a sound track's is 52, the claim rises to 52 and a package at offset
  // 51 is still within it.
  for (MXFTrackReader *track_reader : mInternalTrackReaders) {
    const MXFTrackInfo *track_info = track_reader->GetTrackInfo();
    int64_t converted = convert_duration(track_info->edit_rate, track_info->duration, mEditRate, ROUNDING_AUTO);
    if (converted > claimed) claimed = converted;
  }
  // The file package's duration counts from the start of the essence, so it is compared without
  // taking off the origin. Its value of -1 for not stated holds nothing back.
  if (last_known - mFileOrigin < claimed || last_known < mFilePackageDuration) return "";
  char message[200];
  snprintf(message, sizeof(message),
           "Content package of edit unit %" PRId64 " at file position 0x%" PRIx64 " lies past the %" PRId64
           " edit units that the header claims",
           last_known - mFileOrigin, (uint64_t)file_position, claimed);
  return message;
}

// Precharge and rollout rest on the file's last edit unit and on the index, neither of which is
// settled while the file is incomplete.
void MXFFileReader::CheckPrechargeRolloutAvailable() const {
  if (!IsComplete()) KIV_THROW("%s", PRECHARGE_ROLLOUT_UNAVAILABLE);
}

const MXFTrackReader *MXFFileReader::GetInterFrameTrackReader() const {
  for (const MXFTrackReader *track_reader : mInternalTrackReaders) {
    if (track_reader->IsEnabled() && is_inter_frame_coded(track_reader->GetTrackInfo()->essence_type))
      return track_reader;
  }
  return nullptr;
}

bool MXFFileReader::GetInternalIndexEntry(MXFIndexEntryExt *entry, int64_t position) const {
  if (!mEssenceReader) return false;
  // INT64_MIN stands for the current position here and in the precharge and rollout methods. It
  // has to be replaced before the origin is added.
  if (position == INT64_MIN) position = GetPosition();
  return mEssenceReader->GetIndexEntry(entry, position + mFileOrigin);
}

// The result is 0 or negative: how many edit units before the position the reading must begin for
// the picture there to decode. Without an enabled inter-frame coded track it is 0.
int16_t MXFFileReader::GetInternalPrecharge(int64_t position, bool limit_to_available) const {
  CheckPrechargeRolloutAvailable();
  if (!mEssenceReader || !GetInterFrameTrackReader()) return 0;
  if (position == INT64_MIN) position = GetPosition();
  int64_t file_position = position + mFileOrigin;
  // A position that the essence reader would move lies outside what it can read, and has no
  // precharge.
  if (mEssenceReader->LegitimisePosition(file_position) != file_position) return 0;

  MXFIndexEntryExt entry;
  if (!mEssenceReader->GetIndexEntry(&entry, file_position)) return 0;
  int64_t precharge = entry.key_frame_offset;
  if (entry.temporal_offset != 0) {
    // the picture shown at the position is stored at position + temporal offset
    MXFIndexEntryExt stored_entry;
    if (!mEssenceReader->GetIndexEntry(&stored_entry, file_position + entry.temporal_offset)) return 0;
    // The key frame offset belongs to the stored place, so the two are added to count from the
    // position itself: a temporal offset of 2 and a key frame offset of -5 there give -3.
    precharge = entry.temporal_offset + stored_entry.key_frame_offset;
  }
  if (precharge > 0) {
    log_warn("Unexpected positive precharge value %d\n", (int)precharge);
    return 0;
  }
  // Cuts the precharge at the first readable edit unit: at file position 4, with 0 as the first,
  // -6 becomes -4.
  if (limit_to_available && precharge != 0)
    precharge = mEssenceReader->LegitimisePosition(file_position + precharge) - file_position;
  // Held at the limit of the 16-bit result instead of wrapping: -40000 would be returned as
  // -32768.
  return precharge < 0 ? (int16_t)std::max<int64_t>(precharge, INT16_MIN) : 0;
}

// Measures the distance back to the first readable edit unit without looking at the index, so it
// is not what decoding needs. With origin 10 and 0 as the first readable place, position 0 has -10
// available.
int16_t MXFFileReader::GetInternalAvailablePrecharge(int64_t position) const {
  if (!mEssenceReader) return 0;
  if (position == INT64_MIN) position = GetPosition();
  int64_t available = mEssenceReader->LegitimisePosition(0) - (position + mFileOrigin);
  return available < 0 ? (int16_t)std::max<int64_t>(available, INT16_MIN) : 0;
}

// The result is 0 or positive and has two sources: the temporal offset of an inter-frame coded
// picture, and at the last edit unit the tracks that are longer than the file's duration. The
// larger one counts.
int16_t MXFFileReader::GetInternalRollout(int64_t position, bool limit_to_available) const {
  CheckPrechargeRolloutAvailable();
  if (!mEssenceReader) return 0;
  if (position == INT64_MIN) position = GetPosition();
  int64_t file_position = position + mFileOrigin;
  if (mEssenceReader->LegitimisePosition(file_position) != file_position) return 0;

  MXFIndexEntryExt entry;
  int64_t rollout = 0;
  // A negative temporal offset means that the picture is stored before its display position, which
  // asks for nothing after it.
  if (GetInterFrameTrackReader() && mEssenceReader->GetIndexEntry(&entry, file_position) && entry.temporal_offset >= 0)
    rollout = entry.temporal_offset;
  // the file's duration is its shortest track's: the tracks that run on are read to their end
  if (position + 1 == mDuration && mLongestDuration - mDuration > rollout) rollout = mLongestDuration - mDuration;
  // A temporal offset past the essence (a clip cut after a frame stored ahead of its display)
  // names no edit unit the file holds: the file's duration is what is read.
  (void)limit_to_available;
  // Cut to the readable essence whether or not the caller asked for a limit.
  if (rollout != 0) rollout = mEssenceReader->LegitimisePosition(file_position + rollout) - file_position;
  return rollout < 1 ? 0 : (int16_t)std::min<int64_t>(rollout, INT16_MAX);
}

// GetInternalRollout shortens such an offset silently; this reports it. With origin 0, a duration
// of 100 and 100 indexed edit units, the last one is 99, and an offset of 1 already reaches 100
// and gives the warning. A duration of 0 or less has no last edit unit to look at.
void MXFFileReader::WarnRolloutPastEssence() const {
  if (!mEssenceReader || !GetInterFrameTrackReader() || mDuration <= 0) return;
  int64_t last = mDuration - 1 + mFileOrigin;
  MXFIndexEntryExt entry;
  if (mEssenceReader->LegitimisePosition(last) != last || !mEssenceReader->GetIndexEntry(&entry, last) ||
      entry.temporal_offset <= 0 || last + entry.temporal_offset < mEssenceReader->GetIndexedDuration())
    return;
  log_warn("The index gives edit unit %" PRId64 " a temporal offset of %d, past the %" PRId64
           " edit units of the essence\n",
           last, (int)entry.temporal_offset, mEssenceReader->GetIndexedDuration());
}

int16_t MXFFileReader::GetInternalAvailableRollout(int64_t position) const {
  if (!mEssenceReader) return 0;
  if (position == INT64_MIN) position = GetPosition();
  // Asking for INT64_MAX gives the last readable position. If that is 109, position 90 with origin
  // 10 has 109 - 100 = 9 edit units after it.
  int64_t available = mEssenceReader->LegitimisePosition(INT64_MAX) - (position + mFileOrigin);
  return available > 0 ? (int16_t)std::min<int64_t>(available, INT16_MAX) : 0;
}

// The counterpart of GetReadLimits for the internal essence alone, limited to what can be read and
// without regard to the external readers.
void MXFFileReader::GetInternalAvailableReadLimits(int64_t *start, int64_t *duration) const {
  CheckPrechargeRolloutAvailable();
  *start = GetInternalPrecharge(0, true);
  *duration = mDuration + GetInternalRollout(mDuration - 1, true) - *start;
}

// Takes the most negative precharge of the enabled sources, so that the one needing the longest
// run-up is served, and can then shorten it to what they have in common.
int16_t MXFFileReader::GetMaxPrecharge(int64_t position, bool limit_to_available) {
  CheckPrechargeRolloutAvailable();
  if (position == INT64_MIN) position = GetPosition();

  int64_t precharge = 0;
  // INT64_MIN marks that no source has set a bound yet.
  int64_t available_start = INT64_MIN;
  if (InternalReadEnabled()) {
    precharge = GetInternalPrecharge(position, limit_to_available);
    if (limit_to_available) {
      int64_t duration;
      GetInternalAvailableReadLimits(&available_start, &duration);
    }
  }
  for (size_t i = 0; i < mExternalReaders.size(); i++) {
    MXFFileReader *external_reader = mExternalReaders[i];
    if (!external_reader->IsEnabled()) continue;
    const std::vector<uint32_t> &sequence = mExternalSampleSequences[i];
    int64_t sequence_size = mExternalSampleSequenceSizes[i];
    int16_t external_precharge = external_reader->GetMaxPrecharge(
        convert_position_higher(position, sequence, sequence_size), limit_to_available);
    if (external_precharge != 0) {
      // The external precharge is counted in the external reader's edit units and is used
      // unconverted, so it is accepted only at an equal rate. One of 0 means the same at any rate
      // and is not tested.
      if (external_reader->GetEditRate() != mEditRate)
        KIV_THROW(
            "Currently only support precharge in external reader if external reader edit rate equals group "
            "edit rate");
      if (external_precharge < precharge) precharge = external_precharge;
    }
    if (limit_to_available) {
      int64_t start;
      int64_t duration;
      external_reader->GetReadLimits(true, &start, &duration);
      int64_t converted_start = convert_position_lower(start, sequence, sequence_size);
      // The latest start wins, since the sources that begin earlier cannot make up for one that
      // does not.
      if (converted_start > available_start) available_start = converted_start;
    }
  }

  // With an available start of -2, position 0 cuts a precharge of -5 to -2. At position 10 the
  // bound is -12 and the -5 stays.
  if (limit_to_available && available_start != INT64_MIN && available_start - position > precharge)
    precharge = available_start - position;
  return precharge > 0 ? 0 : (int16_t)std::max<int64_t>(precharge, INT16_MIN);
}

// Takes the largest distance back that an enabled source offers, not the one they share. An
// external reader at another edit rate is left out with a warning, where GetMaxPrecharge throws.
int16_t MXFFileReader::GetMaxAvailablePrecharge(int64_t position) {
  CheckPrechargeRolloutAvailable();
  if (position == INT64_MIN) position = GetPosition();

  int16_t precharge = InternalReadEnabled() ? GetInternalAvailablePrecharge(position) : 0;
  for (size_t i = 0; i < mExternalReaders.size(); i++) {
    MXFFileReader *external_reader = mExternalReaders[i];
    if (!external_reader->IsEnabled()) continue;
    int16_t external_precharge = external_reader->GetMaxAvailablePrecharge(
        convert_position_higher(position, mExternalSampleSequences[i], mExternalSampleSequenceSizes[i]));
    if (external_precharge == 0) continue;
    if (external_reader->GetEditRate() != mEditRate) {
      log_warn(
          "Currently only support available precharge in external reader if external reader edit rate equals group "
          "edit rate");
    } else if (external_precharge < precharge) {
      precharge = external_precharge;
    }
  }
  return precharge;
}

// Mirrors GetMaxPrecharge towards the end: the largest rollout of the enabled sources is taken,
// and the earliest available end is the bound.
int16_t MXFFileReader::GetMaxRollout(int64_t position, bool limit_to_available) {
  CheckPrechargeRolloutAvailable();
  if (position == INT64_MIN) position = GetPosition();

  int64_t rollout = 0;
  int64_t available_end = INT64_MAX;
  if (InternalReadEnabled()) {
    rollout = GetInternalRollout(position, limit_to_available);
    if (limit_to_available) {
      int64_t start;
      int64_t duration;
      GetInternalAvailableReadLimits(&start, &duration);
      available_end = start + duration;
    }
  }
  for (size_t i = 0; i < mExternalReaders.size(); i++) {
    MXFFileReader *external_reader = mExternalReaders[i];
    if (!external_reader->IsEnabled()) continue;
    const std::vector<uint32_t> &sequence = mExternalSampleSequences[i];
    int64_t sequence_size = mExternalSampleSequenceSizes[i];
    // The rollout follows the last external sample of the edit unit, not its first. At 1920
    // samples to each edit unit, position 9 gives 10 * 1920 - 1 = 19199, where converting 9 itself
    // would give 17280.
    int16_t external_rollout = external_reader->GetMaxRollout(
        convert_position_higher(position + 1, sequence, sequence_size) - 1, limit_to_available);
    if (external_rollout != 0) {
      if (external_reader->GetEditRate() != mEditRate)
        KIV_THROW(
            "Currently only support rollout in external reader if external reader edit rate equals group "
            "edit rate");
      if (external_rollout > rollout) rollout = external_rollout;
    }
    if (limit_to_available) {
      int64_t start;
      int64_t duration;
      external_reader->GetReadLimits(true, &start, &duration);
      int64_t converted_end = convert_duration_lower(start + duration, sequence, sequence_size);
      if (converted_end < available_end) available_end = converted_end;
    }
  }

  if (limit_to_available && available_end != INT64_MAX && available_end - position < rollout)
    rollout = available_end - position;
  return rollout < 0 ? 0 : (int16_t)std::min<int64_t>(rollout, INT16_MAX);
}

// The counterpart of GetMaxAvailablePrecharge: the largest value wins, an external reader at
// another edit rate is skipped with a warning, and the position is converted to the last sample of
// its edit unit.
int16_t MXFFileReader::GetMaxAvailableRollout(int64_t position) {
  CheckPrechargeRolloutAvailable();
  if (position == INT64_MIN) position = GetPosition();

  int16_t rollout = InternalReadEnabled() ? GetInternalAvailableRollout(position) : 0;
  for (size_t i = 0; i < mExternalReaders.size(); i++) {
    MXFFileReader *external_reader = mExternalReaders[i];
    if (!external_reader->IsEnabled()) continue;
    int16_t external_rollout = external_reader->GetMaxAvailableRollout(
        convert_position_higher(position + 1, mExternalSampleSequences[i], mExternalSampleSequenceSizes[i]) - 1);
    if (external_rollout == 0) continue;
    if (external_reader->GetEditRate() != mEditRate) {
      log_warn(
          "Currently only support available rollout in external reader if external reader edit rate equals group "
          "edit rate");
    } else if (external_rollout > rollout) {
      rollout = external_rollout;
    }
  }
  return rollout;
}

// Passes the clip's precharge on unchanged, which is right only if the track counts in the same
// edit units. A clip without precharge returns 0 before the rates are compared, so a track at
// another rate throws only when there is something to convert.
int16_t MXFFileReader::GetTrackPrecharge(size_t index, int64_t position, int16_t clip_precharge) const {
  (void)position;
  CheckPrechargeRolloutAvailable();
  if (clip_precharge >= 0) return 0;
  if (GetTrackReader(index)->GetEditRate() != mEditRate)
    KIV_THROW(
        "Currently only support precharge in external reader if external reader edit rate equals group edit rate");
  return clip_precharge;
}

// The same rule for rollout, with the sign reversed.
int16_t MXFFileReader::GetTrackRollout(size_t index, int64_t position, int16_t clip_rollout) const {
  (void)position;
  CheckPrechargeRolloutAvailable();
  if (clip_rollout <= 0) return 0;
  if (GetTrackReader(index)->GetEditRate() != mEditRate)
    KIV_THROW("Currently only support rollout in external reader if external reader edit rate equals group edit rate");
  return clip_rollout;
}

void MXFFileReader::SetNextFramePosition(mxfRational edit_rate, int64_t position) {
  for (MXFTrackReader *track_reader : mTrackReaders) {
    if (track_reader->IsEnabled()) track_reader->GetMXFFrameBuffer()->SetNextFramePosition(edit_rate, position);
  }
}

// Unlike SetNextFramePosition, which gives one rate and position to the enabled tracks, this gives
// each enabled track its own.
void MXFFileReader::SetNextFrameTrackPositions() {
  for (MXFTrackReader *track_reader : mTrackReaders) {
    if (track_reader->IsEnabled()) {
      track_reader->GetMXFFrameBuffer()->SetNextFrameTrackPosition(track_reader->GetEditRate(),
                                                                   track_reader->GetPosition());
    }
  }
}

// Covers the internal tracks only, enabled or not, because the pre-read in ExtractFrameInfo goes
// through the essence reader and does not touch external files.
void MXFFileReader::SetTemporaryFrameBuffer(bool enable) {
  for (MXFTrackReader *track_reader : mInternalTrackReaders)
    track_reader->GetMXFFrameBuffer()->SetTemporaryBuffer(enable);
}

// Needs an essence reader. The pending count is both the number of frames to read and the result:
// it becomes 0 when the information is settled and is left alone otherwise, which is what Read and
// ReadPendingFrameInfo go by.
void MXFFileReader::ExtractFrameInfo() {
  int64_t position = mEssenceReader->GetPosition();
  bool is_seekable = mFile->isSeekable();
  SetTemporaryFrameBuffer(true);
  // A file that cannot seek cannot be read a second time, so the essence reader is told to keep
  // the frames that the pre-read takes from it.
  if (!is_seekable) mEssenceReader->SetBufferFrames(true);

  try {
    // Position 0 is the first edit unit of the essence container, without the file origin that
    // this reader's own Seek would add.
    mEssenceReader->Seek(0);
    for (MXFTrackReader *track_reader : mInternalTrackReaders) {
      MXFDataTrackInfo *data_info = dynamic_cast<MXFDataTrackInfo *>(track_reader->GetTrackInfo());
      if (data_info) {
        // An earlier attempt may have failed part way, so the manifests are collected from the
        // beginning.
        data_info->vbi_manifest.clear();
        data_info->anc_manifest.clear();
      }
    }

    bool have_frame = false;
    bool end_of_essence = false;
    for (uint32_t i = 0; i < mRequireFrameInfoCount; i++) {
      if (mEssenceReader->Read(1) != 1) {
        end_of_essence = true;
        break;
      }
      for (MXFTrackReader *track_reader : mInternalTrackReaders) {
        // The frame is owned here and freed at the end of the pass. It comes from the temporary
        // buffer, so the caller's own buffers do not see the pre-read.
        std::unique_ptr<Frame> frame(track_reader->GetMXFFrameBuffer()->GetLastFrame(true));
        if (!frame || frame->read_samples == 0) continue;
        have_frame = true;

        MXFTrackInfo *track_info = track_reader->GetTrackInfo();
        EssenceType essence_type = track_info->essence_type;
        // The AES3 flags and the AVC-Intra header are taken from the first frame only. The flags
        // are its fourth byte, so a frame shorter than 4 bytes leaves them as they were.
        if (i == 0 && essence_type == D10_AES3_PCM) {
          if (frame->GetSize() >= 4)
            static_cast<MXFSoundTrackInfo *>(track_info)->d10_aes3_valid_flags = frame->GetBytes()[3];
        } else if (i == 0 && is_avc_intra(essence_type)) {
          AVCEssenceParser parser;
          bool have_header = parser.CheckFrameHasAVCIHeader(frame->GetBytes(), frame->GetSize());
          // Recorded for both outcomes: a first frame without the header leads to a warning, not
          // to a failed extraction.
          static_cast<MXFPictureTrackInfo *>(track_info)->have_avci_header = have_header;
          if (have_header) {
            static_cast<MXFFileTrackReader *>(track_reader)->SetAVCIHeader(frame->GetBytes(), frame->GetSize());
          } else {
            log_warn("First frame in AVC-Intra track does not have sequence and picture parameter sets\n");
          }
        }
        if (essence_type == ANC_Data || essence_type == VBI_Data) {
          bool is_vbi = essence_type == VBI_Data;
          MXFDataTrackInfo *data_info = static_cast<MXFDataTrackInfo *>(track_info);
          ST436Element element(is_vbi);
          element.Parse(frame->GetBytes(), frame->GetSize());
          // The manifest is the union over the pre-read frames: a line that repeats from frame to
          // frame is entered once, and one that first appears in a later frame is still picked up.
          for (const ST436Line &line : element.lines) {
            if (is_vbi) {
              VBIManifestElement manifest_element;
              manifest_element.Parse(&line);
              data_info->AppendUniqueVBIElement(manifest_element);
            } else {
              ANCManifestElement manifest_element;
              manifest_element.Parse(&line);
              data_info->AppendUniqueANCElement(manifest_element);
            }
          }
        }
      }
    }
    if (!end_of_essence) {
      mRequireFrameInfoCount = 0;
    } else {
      log_warn("Reached the end of the essence data whilst extracting information\n");
      // Essence shorter than the count is settled with what it gave: if 3 frames are wanted and 2
      // exist, the information is final. Without a single frame the count stays and the extraction
      // remains pending.
      if (have_frame) mRequireFrameInfoCount = 0;
    }
  } catch (...) {
    // the information stays pending: the next read tries again
  }

  try {
    // Runs after success and failure alike, in a try block of its own, so that later reads start
    // from the saved position with the normal buffers and no exception leaves the method.
    SetTemporaryFrameBuffer(false);
    if (!is_seekable) mEssenceReader->SetBufferFrames(false);
    mEssenceReader->Seek(position);
  } catch (...) {
  }
}
