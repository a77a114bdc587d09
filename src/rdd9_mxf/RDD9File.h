#ifndef KIV_RDD9_MXF_RDD9_FILE_H_
#define KIV_RDD9_MXF_RDD9_FILE_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/common/EssenceType.h"
#include "src/common/Timecode.h"
#include "src/mxf_helper/UniqueIdHelper.h"
#include "src/writer_helper/ClipProperties.h"
#include "src/writer_helper/EmbeddedXMLTrackList.h"
#include "src/writer_helper/EssenceTrackFile.h"

namespace klvobj {
class DataModel;
class File;
class GenericPackage;
class HeaderMetadata;
class MaterialPackage;
class SourcePackage;
}  // namespace klvobj

namespace kiv {

class RDD9ContentPackageManager;
class RDD9IndexTable;
class RDD9Track;
class RDD9Validator;
class RDD9XMLTrack;

// One OP-1a file in the RDD 9 mapping of MPEG-2 long GOP HD: frame-wrapped SDTI-CP content
// packages on a 512-byte KAG, body partitions that open at GOP starts after the partition
// interval and carry the VBE index of the body partition before, and a footer with the rest of
// the index. What breaks only the delivery rules warns; structural faults throw KIVException.
class RDD9File : public ClipProperties, public EssenceTrackFile {
 public:
  enum Flavour {
    RDD9_SMPTE_377_2004_FLAVOUR = 0x01,
    // front to back once, the header metadata repeated in the footer; adds the MD5 layer
    RDD9_SINGLE_PASS_WRITE_FLAVOUR = 0x02,
    // only with single pass: the layer cannot follow the header rewrite
    RDD9_MD5_WRITE_FLAVOUR = 0x04,
    RDD9_NO_BODY_PARTITION_UPDATE_FLAVOUR = 0x08,
    RDD9_ARD_ZDF_HDF_PROFILE_FLAVOUR = 0x10,
    RDD9_AS10_FLAVOUR = 0x20,
    RDD9_AS11_FLAVOUR = 0x40,
  };

  using ClipProperties::CreatePackageUID;

  // Owns the file from here on, also when it throws.
  RDD9File(int flavour, klvobj::File *file, mxfRational frame_rate);
  virtual ~RDD9File();

  RDD9File(const RDD9File &) = delete;
  RDD9File &operator=(const RDD9File &) = delete;

  using ClipProperties::ReserveHeaderMetadataSpace;
  using ClipProperties::SetFileSourcePackageUID;
  using ClipProperties::SetMaterialPackageUID;
  using ClipProperties::SetPartitionInterval;
  void SetFixedPartitionInterval(bool enable) { mFixedPartitionInterval = enable; }
  void SetRepeatIndexTable(bool enable);
  using ClipProperties::SetOutputEndOffset;
  using ClipProperties::SetOutputStartOffset;
  // Takes ownership, deleting the validator held before.
  void SetValidator(RDD9Validator *validator);
  void SetHaveInputUserTimecode(bool enable);

  RDD9Track *CreateTrack(EssenceType essence_type);
  RDD9XMLTrack *CreateXMLTrack();

  void PrepareHeaderMetadata();
  void PrepareWrite();
  void WriteUserTimecode(Timecode user_timecode);
  void WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples) override;
  void CompleteWrite();

  RDD9Track *GetTrack(uint32_t track_index);
  uint32_t GetNumTracks() const { return (uint32_t)mTracks.size(); }
  int GetFlavour() const { return mFlavour; }
  klvobj::HeaderMetadata *GetHeaderMetadata() const { return mHeaderMetadata; }
  klvobj::DataModel *GetDataModel() const { return mDataModel; }
  UniqueIdHelper *GetTrackIdHelper() { return &mTrackIdHelper; }
  UniqueIdHelper *GetStreamIdHelper() { return &mStreamIdHelper; }
  mxfRational GetFrameRate() const { return mFrameRate; }
  Timecode GetStartTimecode() const { return mStartTimecode; }
  mxfUMID GetMaterialPackageUID() const { return mMaterialPackageUID; }
  mxfUMID GetFileSourcePackageUID() const { return mFileSourcePackageUID; }
  using ClipProperties::GetOutputEndOffset;
  using ClipProperties::GetOutputStartOffset;
  using ClipProperties::GetPartitionInterval;
  bool HavePreparedHeaderMetadata() const { return mHavePreparedHeaderMetadata; }
  int64_t GetDuration() const override;
  int64_t GetContainerDuration() const override;
  std::string GetMD5DigestText() const { return GetMD5Digest(); }

  RDD9ContentPackageManager *GetContentPackageManager() const { return mCPManager; }
  RDD9IndexTable *GetIndexTable() const { return mIndexTable; }

 private:
  void CreateHeaderMetadata();
  void CreateFile();
  void WriteContentPackages(bool final_write);
  void StartBodyPartition();
  void UpdatePackageMetadata();
  void RewriteHeaderPartition();

  int mFlavour;
  klvobj::File *mMXFFile;
  mxfRational mFrameRate;
  RDD9Validator *mValidator;
  bool mFixedPartitionInterval;
  bool mFirstPartitionPending;
  int64_t mPartitionFrameCount;

  std::vector<RDD9Track *> mTracks;
  std::map<uint32_t, RDD9Track *> mTrackMap;
  EmbeddedXMLTrackList<RDD9XMLTrack> mXMLTracks;
  std::map<MXFDataDefEnum, uint8_t> mTrackCounts;
  bool mHaveANCTrack;
  bool mHaveVBITrack;
  std::set<mxfUL> mEssenceContainerULs;

  klvobj::DataModel *mDataModel;
  klvobj::HeaderMetadata *mHeaderMetadata;
  bool mHavePreparedHeaderMetadata;
  int64_t mHeaderMetadataEndPos;
  klvobj::MaterialPackage *mMaterialPackage;
  klvobj::SourcePackage *mFileSourcePackage;
  RDD9IndexTable *mIndexTable;
  RDD9ContentPackageManager *mCPManager;
  UniqueIdHelper mTrackIdHelper;
  UniqueIdHelper mStreamIdHelper;
};

}  // namespace kiv

#endif
