#ifndef KIV_AS02_AS02_CLIP_H_
#define KIV_AS02_AS02_CLIP_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/common/EssenceType.h"
#include "src/common/Timecode.h"
#include "src/writer_helper/ClipProperties.h"

namespace klvobj {
class File;
}

namespace kiv {

class AS02Bundle;
class AS02Track;
class UniqueIdHelper;

// The clip of a bundle: clip-wide settings, one essence component track per output track, their
// numbering, the prepare, write and complete order, and the clip duration. The version file is
// the concrete clip. Failures throw KIVException.
class AS02Clip : public ClipProperties {
 public:
  virtual ~AS02Clip();

  AS02Clip(const AS02Clip &) = delete;
  AS02Clip &operator=(const AS02Clip &) = delete;

  // Settings take effect when given before PrepareHeaderMetadata.
  using ClipProperties::ReserveHeaderMetadataSpace;

  // Opens the track's essence component file in the bundle; the clip owns the track. A failed
  // creation still uses up its file number and leaves the opened file on disk.
  AS02Track *CreateTrack(EssenceType essence_type);

  // Numbers the tracks and builds each one's header metadata; meant for one call.
  virtual void PrepareHeaderMetadata();
  // Creates every track's file up to its essence.
  virtual void PrepareWrite();
  // Checks that every track's offsets leave a duration, then completes every track.
  virtual void CompleteWrite();
  virtual UniqueIdHelper *GetTrackIdHelper() = 0;
  virtual UniqueIdHelper *GetStreamIdHelper() = 0;

  void WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples);

  // The shortest track's output duration in clip edit units; 0 without tracks.
  int64_t GetDuration() const;

  AS02Track *GetTrack(uint32_t track_index);
  size_t GetNumTracks() const { return mTracks.size(); }
  AS02Bundle *GetBundle() const { return mBundle; }

  const std::string &GetFilename() const { return mFilename; }
  const std::string &GetClipName() const { return mClipName; }
  mxfRational GetFrameRate() const { return mClipFrameRate; }
  Timecode GetStartTimecode() const { return mStartTimecode; }
  const std::string &GetCompanyName() const { return mCompanyName; }
  const std::string &GetProductName() const { return mProductName; }
  mxfProductVersion GetProductVersion() const { return mProductVersion; }
  const std::string &GetVersionString() const { return mVersionString; }
  mxfUUID GetProductUID() const { return mProductUID; }
  uint32_t GetReserveMinBytes() const { return mReserveMinBytes; }
  mxfTimestamp GetCreationDate() const { return mCreationDate; }
  mxfUUID GetGenerationUID() const { return mGenerationUID; }

 protected:
  // the tracks check their rates against the clip's in the clip's own terms
  friend class AS02Track;

  // filepath: the version file's full path.
  AS02Clip(AS02Bundle *bundle, const std::string &filepath, mxfRational frame_rate);

  // The track kind for the essence type, over the opened file, which it owns from here on.
  virtual AS02Track *OpenTrack(klvobj::File *file, const std::string &rel_uri, uint32_t track_index,
                               EssenceType essence_type);

  AS02Bundle *mBundle;
  std::string mFilename;
  mxfRational mClipFrameRate;
  bool mHeaderMetadataPrepared;
  std::vector<AS02Track *> mTracks;
  std::map<uint32_t, AS02Track *> mTrackMap;
  uint32_t mPictureCount;
  uint32_t mSoundCount;
};

}  // namespace kiv

#endif
