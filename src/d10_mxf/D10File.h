/*
 * Declares the writer that ties the picture, sound and XML tracks of one file to a shared content
 * package manager. The work runs in stages: settings and tracks first, then the prepare calls,
 * then samples, then completion. A D10Track hands its samples back to WriteSamples with its own
 * track index, so the file sees the data of each such track. Settings that hold for the sound as a
 * whole, such as the sequence offset, sit here and not on the track.
 */
#ifndef KIV_D10_FILE_H_
#define KIV_D10_FILE_H_

#include <map>
#include <string>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/common/EssenceType.h"
#include "src/common/Timecode.h"
#include "src/mxf_helper/UniqueIdHelper.h"
#include "src/writer_helper/ClipProperties.h"
#include "src/writer_helper/EmbeddedXMLTrackList.h"

namespace klvobj {
class DataModel;
class File;
class GenericPackage;
class HeaderMetadata;
class IndexTableSegment;
class MaterialPackage;
class SourcePackage;
}  // namespace klvobj

namespace kiv {

class D10ContentPackageManager;
class D10MPEGTrack;
class D10PCMTrack;
class D10Track;
class D10XMLTrack;

// One OP-1a file in the D-10 mapping: constant-size SDTI-CP content packages and one CBE index
// segment in the header partition. XML documents too large for the header metadata go to generic
// stream partitions after it, and the essence then starts a body partition of its own.
class D10File : public ClipProperties {
 public:
  // Each value is a separate bit, so flavours can be combined in the constructor's int: single
  // pass with MD5 is 0x1 | 0x2 = 0x3.
  enum Flavour {
    D10_SINGLE_PASS_WRITE_FLAVOUR = 0x1,
    D10_MD5_WRITE_FLAVOUR = 0x2,
    D10_AS11_FLAVOUR = 0x4,
  };

  using ClipProperties::CreatePackageUID;

  // Owns the file from here on, also when it throws.
  D10File(int flavour, klvobj::File *file, mxfRational frame_rate);
  virtual ~D10File();

  using ClipProperties::ReserveHeaderMetadataSpace;
  using ClipProperties::SetFileSourcePackageUID;
  using ClipProperties::SetMaterialPackageUID;
  void ForceWriteCBEDuration0(bool enable) { mForceWriteCBEDuration0 = enable; }
  void SetInputDuration(int64_t duration);
  void SetHaveInputUserTimecode(bool enable);
  // D10PCMTrack::SetSequenceOffset forwards to this method, so an offset set through one sound
  // track applies to the whole file.
  void SetSoundSequenceOffset(uint8_t offset);
  void SetMuteSoundFlags(uint8_t flags);
  void SetInvalidSoundFlags(uint8_t flags);

  D10Track *CreateTrack(EssenceType essence_type);
  D10XMLTrack *CreateXMLTrack();

  void PrepareHeaderMetadata();
  void PrepareWrite();
  void WriteUserTimecode(Timecode user_timecode);
  // The index is the one the track was constructed with; D10Track::WriteSamples passes its
  // mTrackIndex here.
  void WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples);
  void CompleteWrite();

  klvobj::HeaderMetadata *GetHeaderMetadata() const { return mHeaderMetadata; }
  klvobj::DataModel *GetDataModel() const { return mDataModel; }
  mxfRational GetFrameRate() const { return mFrameRate; }
  Timecode GetStartTimecode() const { return mStartTimecode; }
  // Points into this object, so it must not be used after the file is deleted, and changes made
  // through it affect the file itself.
  UniqueIdHelper *GetTrackIdHelper() { return &mTrackIdHelper; }
  UniqueIdHelper *GetStreamIdHelper() { return &mStreamIdHelper; }
  int64_t GetInputDuration() const { return mInputDuration; }
  int64_t GetDuration() const;
  std::string GetMD5DigestStr() const { return GetMD5Digest(); }
  D10Track *GetTrack(uint32_t track_index);
  // D10Track copies this pointer in its constructor and keeps it. The manager therefore has to
  // exist before a track is created, and must not be replaced while tracks are alive.
  D10ContentPackageManager *GetContentPackageManager() const { return mCPManager; }

 private:
  void CreateHeaderMetadata();
  void CreateFile();
  void WriteContentPackages(bool final_write);
  void WriteGenericStreamPartitions();
  void UpdatePackageMetadata(int64_t duration);
  void UpdateTrackMetadata(klvobj::GenericPackage *package, int64_t duration);

  int mFlavour;
  klvobj::File *mMXFFile;
  mxfRational mFrameRate;
  int64_t mInputDuration;

  std::vector<D10Track *> mTracks;
  std::map<uint32_t, D10Track *> mTrackMap;
  D10MPEGTrack *mPictureTrack;
  D10PCMTrack *mFirstSoundTrack;
  EmbeddedXMLTrackList<D10XMLTrack> mXMLTracks;

  mxfUL mEssenceContainerUL;
  klvobj::DataModel *mDataModel;
  klvobj::HeaderMetadata *mHeaderMetadata;
  int64_t mHeaderMetadataEndPos;
  klvobj::MaterialPackage *mMaterialPackage;
  klvobj::SourcePackage *mFileSourcePackage;
  D10ContentPackageManager *mCPManager;
  klvobj::IndexTableSegment *mIndexSegment;
  bool mFirstBodyPartitionPending;
  bool mRequireBodyPartition;
  bool mForceWriteCBEDuration0;
  UniqueIdHelper mTrackIdHelper;
  UniqueIdHelper mStreamIdHelper;
};

}  // namespace kiv

#endif
