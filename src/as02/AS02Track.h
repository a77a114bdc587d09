#ifndef KIV_AS02_AS02_TRACK_H_
#define KIV_AS02_AS02_TRACK_H_

#include <cstdint>
#include <string>

#include "mxf/mxf_types.h"
#include "src/as02/AS02MICType.h"
#include "src/common/Checksum.h"
#include "src/common/EssenceType.h"
#include "src/common/Timecode.h"

namespace klvobj {
class DataModel;
class File;
class GenericPackage;
class HeaderMetadata;
class IndexTableSegment;
class MaterialPackage;
class Partition;
class SourcePackage;
}  // namespace klvobj

namespace kiv {

class AS02Clip;
class AS02ManifestFile;
class MXFDescriptorHelper;

// One essence component file of a bundle: a single-track OP-1a file with its own header
// metadata, a CBE index table where the essence allows one, and the essence, whose MD5 is taken
// while it is written. The essence kinds derive from it. Failures throw KIVException.
class AS02Track {
 public:
  static bool IsSupported(EssenceType essence_type, mxfRational sample_rate);
  // The kind for the essence type over the opened file, which it owns (also when it fails).
  static AS02Track *OpenNew(AS02Clip *clip, klvobj::File *file, const std::string &rel_uri, uint32_t track_index,
                            EssenceType essence_type);

  static const uint32_t TIMECODE_TRACK_ID = 901;
  static const uint32_t VIDEO_TRACK_ID = 1001;
  static const uint32_t AUDIO_TRACK_ID = 2001;

 public:
  virtual ~AS02Track();

  AS02Track(const AS02Track &) = delete;
  AS02Track &operator=(const AS02Track &) = delete;

  // The number in the version file; unset numbers are given by the clip.
  void SetOutputTrackNumber(uint32_t track_number);
  void SetMICType(MICType type);
  void SetMICScope(MICScope scope);
  // Edit units at the start (>= 0) and end (<= 0) that are not part of the output.
  void SetOutputStartOffset(int64_t offset);
  void SetOutputEndOffset(int64_t offset);
  // Before PrepareHeaderMetadata only.
  void SetFileSourcePackageUID(mxfUMID package_uid);
  // Once; the file source package's essence track refers to it.
  void SetLowerLevelSourcePackage(klvobj::SourcePackage *package, uint32_t track_id, const std::string &uri);
  void SetLowerLevelSourcePackage(mxfUMID package_uid, uint32_t track_id);

  virtual void PrepareHeaderMetadata();
  virtual void PrepareWrite();
  virtual void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) = 0;
  // Finishes and closes the file and stores the essence-only MD5 in the manifest entry.
  void CompleteWrite();

  virtual mxfUL GetEssenceContainerUL() const;
  // Container duration less the offsets, at least 0; with clip_frame_rate in clip edit units.
  virtual int64_t GetOutputDuration(bool clip_frame_rate) const;
  virtual int64_t ConvertClipDuration(int64_t clip_duration) const;

  // Durations, origin and start timecode of a package made by this track, here or as copied.
  void UpdatePackageMetadata(klvobj::GenericPackage *package);
  void UpdateEssenceOnlyChecksum(const uint8_t *data, uint32_t size);

  uint32_t GetSampleSize() const;
  int64_t GetDuration() const;
  int64_t GetContainerDuration() const { return mContainerDuration; }
  bool HasValidDuration() const;
  mxfRational GetSampleRate() const;
  mxfRational GetClipFrameRate() const;
  void GetSourceReference(mxfUMID *package_uid, uint32_t *track_id) const;

  bool IsPicture() const { return mIsPicture; }
  uint32_t GetTrackIndex() const { return mTrackIndex; }
  uint32_t GetOutputTrackNumber() const { return mOutputTrackNumber; }
  bool IsOutputTrackNumberSet() const { return mOutputTrackNumberSet; }
  int64_t GetOutputStartOffset() const { return mOutputStartOffset; }
  int64_t GetOutputEndOffset() const { return mOutputEndOffset; }
  const std::string &GetRelativeURL() const { return mRelativeURL; }
  EssenceType GetEssenceType() const { return mEssenceType; }
  klvobj::HeaderMetadata *GetHeaderMetadata() const { return mHeaderMetadata; }
  klvobj::SourcePackage *GetFileSourcePackage() const { return mFileSourcePackage; }
  MXFDescriptorHelper *GetMXFDescriptorHelper() const { return mDescriptorHelper; }
  AS02ManifestFile *GetManifestFile() const { return mManifestFile; }

 protected:
  AS02Track(AS02Clip *clip, uint32_t track_index, EssenceType essence_type, klvobj::File *file,
            const std::string &rel_uri);

  virtual bool HaveCBEIndexTable() { return mSampleSize != 0; }
  virtual void WriteCBEIndexTable(klvobj::Partition *partition);
  virtual bool HaveVBEIndexEntries() { return true; }
  virtual void WriteVBEIndexTable(klvobj::Partition *) {}
  virtual void PreSampleWriting() {}
  virtual void PostSampleWriting(klvobj::Partition *) {}

  // Open complete body partitions: an index partition (index stream, no essence) and an essence
  // partition of the body stream starting at the body offset.
  klvobj::Partition *StartIndexPartition();
  klvobj::Partition *StartEssencePartition(int64_t body_offset);

  // The element key 06.0e.2b.34.01.02.01.01.0d.01.03.01.ii.cc.tt.nn and track number ii.cc.tt.nn.
  void SetEssenceElementKey(const mxfKey &key);

  bool mIsPicture;
  uint32_t mTrackNumber;
  uint32_t mIndexSID;
  uint32_t mBodySID;
  uint8_t mLLen;
  uint8_t mEssenceElementLLen;
  uint32_t mKAGSize;
  mxfKey mEssenceElementKey;
  EssenceType mEssenceType;
  MXFDescriptorHelper *mDescriptorHelper;
  uint32_t mSampleSize;
  mxfUMID mMaterialPackageUID;
  mxfUMID mFileSourcePackageUID;
  int64_t mContainerDuration;
  int64_t mContainerSize;
  int64_t mOutputStartOffset;
  int64_t mOutputEndOffset;
  klvobj::File *mMXFFile;
  AS02ManifestFile *mManifestFile;
  AS02Clip *mClip;
  uint32_t mTrackIndex;
  uint32_t mOutputTrackNumber;
  bool mOutputTrackNumberSet;
  std::string mRelativeURL;
  klvobj::DataModel *mDataModel;
  klvobj::HeaderMetadata *mHeaderMetadata;
  int64_t mHeaderMetadataEndPos;
  klvobj::IndexTableSegment *mCBEIndexSegment;
  klvobj::MaterialPackage *mMaterialPackage;
  klvobj::SourcePackage *mFileSourcePackage;
  bool mHaveLowerLevelSourcePackage;
  klvobj::SourcePackage *mLowerLevelSourcePackage;
  mxfUMID mLowerLevelSourcePackageUID;
  uint32_t mLowerLevelTrackId;
  std::string mLowerLevelURI;
  Checksum mEssenceOnlyChecksum;

 private:
  Timecode GetSourceStartTimecode() const;
  void CreateHeaderMetadata();
  void CreateFile();
};

}  // namespace kiv

#endif
