#ifndef KIV_AVID_MXF_AVID_TRACK_H_
#define KIV_AVID_MXF_AVID_TRACK_H_

#include <cstdint>
#include <memory>

#include "mxf/mxf_types.h"
#include "src/common/EssenceType.h"

namespace klvobj {
class AvidHeaderMetadata;
class File;
class FileDescriptor;
class IndexTableSegment;
class MaterialPackage;
class Partition;
class SourcePackage;
class TaggedValue;
}  // namespace klvobj

namespace kiv {

class AvidClip;
class MXFDescriptorHelper;

// One track of an Avid clip, written as its own OP-Atom file: every KLV length takes 9 bytes,
// the header metadata is filled up to AVID_ESSENCE_PARTITION_POS so that it can be rewritten in
// place at completion, and the one clip-wrapped essence element's value starts at 0x40000 + KAG.
// Subclasses set the essence element key and track number and write their samples. Failures
// throw KIVException (object layer failures MXFException).
class AvidTrack {
 public:
  static const int64_t AVID_ESSENCE_PARTITION_POS = 0x40020;

  // Whether Avid files carry the essence type at the edit rate.
  static bool IsSupported(EssenceType essence_type, mxfRational edit_rate);

  // The track of the essence type's class, which owns the file from here on (also when refused).
  static AvidTrack *OpenNew(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type);

  virtual ~AvidTrack();

  AvidTrack(const AvidTrack &) = delete;
  AvidTrack &operator=(const AvidTrack &) = delete;

  void SetSourceRef(mxfUMID package_uid, uint32_t track_id);
  void SetFileSourcePackageUID(mxfUMID package_uid) { mFileSourcePackageUID = package_uid; }
  void SetMaterialTrackId(uint32_t id) { mMaterialTrackId = id; }
  void SetOutputTrackNumber(uint32_t number);
  // Edit units at the start that the clip leaves out; only tracks that support it take one.
  void SetOutputStartOffset(int64_t offset);
  virtual bool SupportOutputStartOffset() { return false; }
  int64_t GetOutputStartOffset() const { return mOutputStartOffset; }

  // Places the file source package's clip at the clip start timecode on the physical source's
  // timecode track; without a physical source copy with a timecode in this file nothing changes.
  void SetPhysicalSourceStartTimecode();

  virtual void PrepareHeaderMetadata();
  virtual void PrepareWrite();
  virtual void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples);
  void CompleteWrite();
  // After completion: lets the header metadata go, as a clip holds one per track.
  void ReleaseHeaderMetadata();

  // Where the header metadata as it stands now, written after the header partition pack, would
  // end, counting what completion adds to every file (descriptor sizes, durations).
  int64_t MeasureCompletedHeader();

  virtual bool IsPicture() const = 0;
  virtual uint32_t GetSampleSize();
  virtual uint32_t GetEditUnitSize() const { return mSampleSize; }
  virtual bool HaveCBEIndexTable() { return mSampleSize != 0; }
  // Samples written minus the output start offset, at least 0; with clip_frame_rate the track
  // must run at the clip frame rate.
  virtual int64_t GetOutputDuration(bool clip_frame_rate) const;

  mxfRational GetSampleRate() const;
  int64_t GetDuration() const { return mContainerDuration; }
  int64_t GetContainerDuration() const { return mContainerDuration; }
  int64_t GetContainerSize() const { return mContainerSize; }
  uint32_t GetTrackIndex() const { return mTrackIndex; }
  EssenceType GetEssenceType() const { return mEssenceType; }
  int64_t GetFilePosition() const;
  mxfUL GetEssenceContainerUL() const { return mEssenceContainerUL; }
  mxfUMID GetFileSourcePackageUID() const { return mFileSourcePackageUID; }
  // the file source package and its one track
  void GetSourceReference(mxfUMID *package_uid, uint32_t *track_id) const;
  uint32_t GetMaterialTrackId() const { return mMaterialTrackId; }
  uint32_t GetOutputTrackNumber() const { return mOutputTrackNumber; }
  bool IsOutputTrackNumberSet() const { return mOutputTrackNumberSet; }
  // Null before PrepareHeaderMetadata and after ReleaseHeaderMetadata.
  klvobj::AvidHeaderMetadata *GetHeaderMetadata() const { return mHeaderMetadata.get(); }
  MXFDescriptorHelper *GetMXFDescriptorHelper() const { return mDescriptorHelper.get(); }
  // The copy of the clip's physical source package in this file, or null.
  klvobj::SourcePackage *GetPhysicalSourcePackageCopy() const { return mPhysicalSourcePackage; }

 protected:
  // The track owns the file from here on.
  AvidTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type);

  virtual void WriteCBEIndexTable(klvobj::Partition *partition);
  virtual void WriteVBEIndexTable(klvobj::Partition *partition) { (void)partition; }
  virtual void PreSampleWriting() {}
  virtual void PostSampleWriting(klvobj::Partition *partition) { (void)partition; }

  // The key and the track number its last four bytes give.
  void SetEssenceElementKey(const mxfKey &key);

  // for subclasses writing their own samples
  klvobj::File *GetMXFFile() const { return mMXFFile.get(); }
  void AddWritten(int64_t num_samples, int64_t num_bytes);

  AvidClip *mClip;
  uint32_t mTrackIndex;
  EssenceType mEssenceType;
  uint32_t mSampleSize = 0;
  uint32_t mTrackNumber = 0;
  mxfKey mEssenceElementKey = {};
  const uint32_t mIndexSID = 2;
  const uint32_t mBodySID = 1;

 private:
  klvobj::Partition *EssencePartition() const;

  std::unique_ptr<klvobj::File> mMXFFile;
  std::unique_ptr<MXFDescriptorHelper> mDescriptorHelper;
  mxfUMID mSourceRefPackageUID = {};
  uint32_t mSourceRefTrackId = 0;
  mxfUL mEssenceContainerUL = {};
  mxfUMID mFileSourcePackageUID = {};
  uint32_t mMaterialTrackId = 0;
  std::unique_ptr<klvobj::AvidHeaderMetadata> mHeaderMetadata;
  uint32_t mOutputTrackNumber = 0;
  bool mOutputTrackNumberSet = false;
  int64_t mOutputStartOffset = 0;
  klvobj::FileDescriptor *mDescriptor = nullptr;
  klvobj::SourcePackage *mFileSourcePackage = nullptr;
  klvobj::SourcePackage *mPhysicalSourcePackage = nullptr;
  klvobj::TaggedValue *mMobCompleteAttribute = nullptr;
  klvobj::TaggedValue *mFileMobAttribute = nullptr;
  std::unique_ptr<klvobj::IndexTableSegment> mCBEIndexSegment;
  int64_t mEssenceElementPos = 0;
  int64_t mContainerDuration = 0;
  int64_t mContainerSize = 0;
};

}  // namespace kiv

#endif
