/*
 * Runs the tracks of one clip as a unit: it opens a bundle file for each track, numbers the
 * tracks, routes samples to them and takes them together through preparation, writing and
 * completion. Tracks are created first, then PrepareWrite, any number of WriteSamples calls and
 * CompleteWrite follow in that order. The track list owns the tracks, and the map beside it finds
 * the same objects by index.
 */
#include "src/as02/AS02Clip.h"

#include <algorithm>
#include <limits>

#include "mxf/mxf_identifiers.h"
#include "src/as02/AS02Bundle.h"
#include "src/as02/AS02Track.h"
#include "src/common/KIVException.h"
#include "src/common/Utils.h"
#include "src/common/Version.h"
#include "src/mxf_helper/MXFFileFactory.h"
#include "src/writer_helper/WriterConstants.h"
#include "objects/File.h"

namespace kiv {

AS02Clip::AS02Clip(AS02Bundle *bundle, const std::string &filepath, mxfRational frame_rate)
    : ClipProperties(frame_rate, DEFAULT_RESERVE_MIN_BYTES),
      mBundle(bundle),
      mFilename(strip_path(filepath)),
      mClipFrameRate(frame_rate),
      mHeaderMetadataPrepared(false),
      mPictureCount(1),
      mSoundCount(1) {
  mxf_get_timestamp_now(&mCreationDate);
  mxf_generate_uuid(&mGenerationUID);
}

AS02Clip::~AS02Clip() {
  // The map holds the same pointers, so deletion goes through the list alone and frees each track
  // once.
  for (AS02Track *track : mTracks) delete track;
}

AS02Track *AS02Clip::CreateTrack(EssenceType essence_type) {
  // Every type except WAVE_PCM counts as picture. Each kind has its own count, so the first video
  // and the first audio track both get number 1.
  bool is_picture = (essence_type != WAVE_PCM);
  uint32_t &count = is_picture ? mPictureCount : mSoundCount;
  uint32_t track_number = count++;

  std::string rel_uri;
  std::string filepath = mBundle->CreateEssenceComponentFilepath(mFilename, is_picture, track_number, &rel_uri);
  klvobj::File *file = mBundle->GetFileFactory()->OpenNew(filepath);

  // The index is the track's position in the list, so the lookups below can test it against the
  // list size. Without that test, operator[] on the map would insert a null pointer for an unknown
  // index.
  AS02Track *track = OpenTrack(file, rel_uri, (uint32_t)mTracks.size(), essence_type);
  mTracks.push_back(track);
  mTrackMap[track->GetTrackIndex()] = track;
  return track;
}

AS02Track *AS02Clip::OpenTrack(klvobj::File *file, const std::string &rel_uri, uint32_t track_index,
                               EssenceType essence_type) {
  return AS02Track::OpenNew(this, file, rel_uri, track_index, essence_type);
}

void AS02Clip::PrepareHeaderMetadata() {
  if (mHeaderMetadataPrepared) return;

  // unset numbers continue after the last number of the same kind
  uint32_t last_picture_number = 0;
  uint32_t last_sound_number = 0;
  // Of three picture tracks where only the second has a number, 5, the results are 1, 5 and 6.
  for (AS02Track *track : mTracks) {
    uint32_t &last = track->IsPicture() ? last_picture_number : last_sound_number;
    if (!track->IsOutputTrackNumberSet()) track->SetOutputTrackNumber(last + 1);
    last = track->GetOutputTrackNumber();
  }

  for (AS02Track *track : mTracks) track->PrepareHeaderMetadata();
  mHeaderMetadataPrepared = true;
}

void AS02Clip::PrepareWrite() {
  mReserveMinBytes += DEFAULT_RESERVE_MIN_BYTES;
  if (!mHeaderMetadataPrepared) PrepareHeaderMetadata();
  for (AS02Track *track : mTracks) track->PrepareWrite();
}

void AS02Clip::CompleteWrite() {
  // All durations are checked before the first track is completed, so a bad offset throws while no
  // track has been completed by this call.
  for (size_t i = 0; i < mTracks.size(); i++) {
    if (!mTracks[i]->HasValidDuration())
      KIV_THROW("Invalid start/end offsets. Track %zu has duration that is too small", i);
  }
  for (AS02Track *track : mTracks) track->CompleteWrite();
}

void AS02Clip::WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_CHECK(track_index < mTracks.size());
  mTrackMap[track_index]->WriteSamples(data, size, num_samples);
}

int64_t AS02Clip::GetDuration() const {
  if (mTracks.empty()) return 0;
  int64_t min_duration = std::numeric_limits<int64_t>::max();
  for (AS02Track *track : mTracks) min_duration = std::min(min_duration, track->GetOutputDuration(true));
  // Tracks of 250 and 248 units give 248; a negative shortest duration is reported as 0.
  return std::max<int64_t>(0, min_duration);
}

AS02Track *AS02Clip::GetTrack(uint32_t track_index) {
  KIV_ASSERT(track_index < mTracks.size());
  return mTrackMap[track_index];
}

}  // namespace kiv
