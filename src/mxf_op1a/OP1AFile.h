#ifndef KIV_OP1A_FILE_H_
#define KIV_OP1A_FILE_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "src/common/EssenceType.h"
#include "src/common/Timecode.h"
#include "src/mxf_helper/UniqueIdHelper.h"
#include "src/wave/WaveChunk.h"
#include "src/writer_helper/ClipProperties.h"
#include "src/writer_helper/EmbeddedXMLTrackList.h"
#include "src/writer_helper/EssenceTrackFile.h"
#include "mxf/mxf_types.h"
#include "objects/ValueOperators.h"

namespace klvobj {
class DataModel;
class File;
class GenericPackage;
class HeaderMetadata;
class MaterialPackage;
class Partition;
class SourcePackage;
}  // namespace klvobj

namespace kiv {

class OP1AContentPackageManager;
class OP1AIndexTable;
class OP1ATimedTextTrack;
class OP1ATrack;
class OP1AXMLTrack;

// Flavour bits of an OP-1A file; several may be combined.
enum {
  OP1A_DEFAULT_FLAVOUR = 0x0000,
  OP1A_MINIMAL_PARTITIONS_FLAVOUR = 0x0001,
  OP1A_KAG_512_FLAVOUR = 0x0002,
  OP1A_SMPTE_377_2004_FLAVOUR = 0x0004,
  OP1A_SINGLE_PASS_WRITE_FLAVOUR = 0x0008,
  OP1A_FILE_MD5_FLAVOUR = 0x0010,
  OP1A_SKIP_BODY_PARTITION_REWRITE_FLAVOUR = 0x0020,
  OP1A_INDEX_IN_ESSENCE_PARTITIONS_FLAVOUR = 0x0040,
  OP1A_ARD_ZDF_HDF_PROFILE_FLAVOUR = 0x0080,
  OP1A_MATERIAL_TRACK_NUMBER_FLAVOUR = 0x0100,
  OP1A_AS11_FLAVOUR = 0x0200,
  // sound is mapped as AES3 (the PCM track's AES3 descriptor and element types)
  OP1A_AES3_FLAVOUR = 0x0400,
  OP1A_SYSTEM_ITEM_FLAVOUR = 0x0800,
  OP1A_IMF_FLAVOUR = 0x1000,
  OP1A_ARD_ZDF_XDF_PROFILE_FLAVOUR = 0x2000,
};

// Writes one OP-1A file from frames handed to it track by track: its flavour and settings, the
// essence tracks it creates, the WAVE chunks it carries in generic stream partitions and the
// track and stream ids it hands out. Settings and tracks come before the header metadata is
// prepared. Failures throw KIVException after logging.
class OP1AFile : public ClipProperties, public EssenceTrackFile {
 public:
  struct ADMWaveChunkInfo {
    std::vector<mxfUL> profile_and_level_uls;
  };

  using ClipProperties::CreatePackageUID;

 public:
  // Takes ownership of the file, also when it throws. From here on the KLV fill key is the registry-version-2 key,
  // for every file the process writes.
  OP1AFile(int flavour, klvobj::File *mxf_file, mxfRational frame_rate);
  virtual ~OP1AFile();

  OP1AFile(const OP1AFile &) = delete;
  OP1AFile &operator=(const OP1AFile &) = delete;

  using ClipProperties::SetFileSourcePackageUID;
  using ClipProperties::SetMaterialPackageUID;
  void SetInputDuration(int64_t duration) { mInputDuration = duration; }
  // Replaces the reserve a profile set.
  using ClipProperties::ReserveHeaderMetadataSpace;
  void SetPrimaryPackage(bool enable) { mPrimaryPackage = enable; }
  void SetAddTimecodeTrack(bool enable) { mAddTimecodeTrack = enable; }
  void SetIndexFollowsEssence(bool enable) { mIndexFollowsEssence = enable; }
  void SetSignalST3792(bool enable) { mSignalST3792 = enable; }
  using ClipProperties::SetPartitionInterval;
  // Only before the first track.
  void SetClipWrapped(bool enable);
  // True adds a system item; false leaves one that a profile added.
  void SetAddSystemItem(bool enable);
  void SetFieldMark(bool enable);
  void SetHaveInputUserTimecode(bool enable);
  void SetRepeatIndexTable(bool enable);
  void ForceWriteCBEDuration0(bool force);
  // Not with the single pass flavour, whose footer is placed ahead.
  void SetOutputStartOffset(int64_t offset);
  void SetOutputEndOffset(int64_t offset);

  // The file owns the track.
  OP1ATrack *CreateTrack(EssenceType essence_type);
  // An XML document on a static descriptive metadata track; the file owns it.
  OP1AXMLTrack *CreateXMLTrack();

  // A chunk written in a generic stream partition; returns its stream id.
  uint32_t AddWaveChunk(WaveChunk *chunk, bool take_ownership);
  uint32_t AddADMWaveChunk(WaveChunk *chunk, bool take_ownership, const std::vector<mxfUL> &profile_and_level_uls);
  uint32_t GetWaveChunkStreamID(mxfRIFFChunkIDType chunk_id) const;
  uint32_t GetADMWaveChunkStreamID(mxfRIFFChunkIDType chunk_id) const;
  bool HaveWaveChunk(uint32_t stream_id) const { return mWaveChunks.count(stream_id) != 0; }

  // The next generic stream id.
  uint32_t CreateStreamId();

  OP1ATrack *GetTrack(uint32_t track_index) const;
  size_t GetNumTracks() const { return mTracks.size(); }
  // In track order.
  std::vector<OP1ATimedTextTrack *> GetTimedTextTracks() const;

  // Fixes the track order and numbers and builds the header metadata; once.
  void PrepareHeaderMetadata();
  // Writes everything up to the first content package.
  void PrepareWrite();
  void WriteUserTimecode(Timecode user_timecode);
  // Null data or size 0 does nothing.
  void WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples) override;
  // Finishes and closes the file, which is deleted; durations and the MD5 digest stay readable.
  void CompleteWrite();

  int64_t GetContainerDuration() const override;
  int64_t GetDuration() const override;
  mxfUL GetOPLabel() const { return mOPLabel; }

  int GetFlavour() const { return mFlavour; }
  mxfRational GetFrameRate() const { return mFrameRate; }
  mxfRational GetEditRate() const { return mEditRate; }
  Timecode GetStartTimecode() const { return mStartTimecode; }
  bool IsFrameWrapped() const { return mFrameWrapped; }
  bool HavePreparedHeaderMetadata() const { return mHavePreparedHeaderMetadata; }
  bool SupportCompleteSinglePass() const { return mSupportCompleteSinglePass; }
  int64_t GetInputDuration() const { return mInputDuration; }
  using ClipProperties::GetOutputEndOffset;
  using ClipProperties::GetOutputStartOffset;
  using ClipProperties::GetPartitionInterval;
  uint32_t GetReserveMinBytes() const { return mReserveMinBytes; }
  uint32_t GetKAGSize() const { return mKAGSize; }
  uint32_t GetEssencePartitionKAGSize() const { return mEssencePartitionKAGSize; }
  bool HaveAddTimecodeTrack() const { return mAddTimecodeTrack; }
  bool IsPrimaryPackage() const { return mPrimaryPackage; }
  bool IsIndexFollowsEssence() const { return mIndexFollowsEssence; }
  bool IsSignalST3792() const { return mSignalST3792; }
  bool HaveSystemItem() const { return mHaveSystemItem; }
  std::string GetMD5DigestString() const { return GetMD5Digest(); }

  klvobj::File *GetMXFFile() const { return mMXFFile; }
  klvobj::DataModel *GetDataModel() const { return mDataModel; }
  klvobj::HeaderMetadata *GetHeaderMetadata() const { return mHeaderMetadata; }
  // Both null once the header metadata of a file of timed text only is prepared.
  OP1AContentPackageManager *GetContentPackageManager() const { return mCPManager; }
  OP1AIndexTable *GetIndexTable() const { return mIndexTable; }
  UniqueIdHelper *GetTrackIdHelper() { return &mTrackIdHelper; }
  UniqueIdHelper *GetStreamIdHelper() { return &mStreamIdHelper; }

 private:
  void ApplyProfile();

  void CreateHeaderMetadata();
  void CheckMCALabels();
  void UpdatePackageMetadata();

  void CreateFile();
  // what: the subject of the refusal messages; null for no check.
  void CheckPartitionsAllowed(const char *what);
  klvobj::Partition *StartGenericStreamPartition(const char *what, uint32_t stream_id);
  void WriteXMLTracks();
  void WriteWaveChunks();
  void WriteTimedTextTracks();
  void WriteTimedTextIndexTable(OP1ATimedTextTrack *track);
  void WriteContentPackages(bool final_write);
  // body_offset: the essence bytes written before the partition.
  void StartPartition(int64_t body_offset);
  void OpenMemoryFile();
  void FlushMemoryFile();
  void SetPartitionsFooterOffset();
  void RewriteHeaderPartition();

  int mFlavour;
  klvobj::File *mMXFFile;
  mxfRational mFrameRate;
  mxfRational mEditRate;
  bool mAddTimecodeTrack;
  bool mPrimaryPackage;
  int64_t mInputDuration;
  bool mFrameWrapped;
  mxfUL mOPLabel;
  bool mIndexFollowsEssence;
  bool mSignalST3792;

  std::vector<OP1ATrack *> mTracks;
  EmbeddedXMLTrackList<OP1AXMLTrack> mXMLTracks;
  std::map<uint32_t, OP1ATrack *> mTrackMap;
  std::map<MXFDataDefEnum, uint8_t> mTrackCounts;
  bool mHaveANCTrack;
  bool mHaveVBITrack;
  uint32_t mTimedTextTrackCount;

  klvobj::DataModel *mDataModel;
  klvobj::HeaderMetadata *mHeaderMetadata;
  bool mHavePreparedHeaderMetadata;
  int64_t mHeaderMetadataEndPos;
  std::set<mxfUL> mEssenceContainerULs;
  klvobj::MaterialPackage *mMaterialPackage;
  klvobj::SourcePackage *mFileSourcePackage;

  OP1AIndexTable *mIndexTable;
  OP1AContentPackageManager *mCPManager;
  bool mHaveSystemItem;

  int64_t mPartitionFrameCount;
  uint32_t mKAGSize;
  uint32_t mEssencePartitionKAGSize;
  bool mSupportCompleteSinglePass;
  int64_t mFooterPartitionOffset;
  uint64_t mCBEIndexPartitionIndex;
  bool mFirstWrite;
  bool mWaitForIndexComplete;
  bool mMemoryFileInUse;
  int64_t mEssenceBytesWritten;
  int64_t mDuration;

  UniqueIdHelper mTrackIdHelper;
  UniqueIdHelper mStreamIdHelper;

  std::map<uint32_t, WaveChunk *> mWaveChunks;
  std::vector<WaveChunk *> mOwnedWaveChunks;
  std::map<uint32_t, ADMWaveChunkInfo> mADMWaveChunkInfo;
};

}  // namespace kiv

#endif
