#ifndef KIV_MXF_FILE_READER_H_
#define KIV_MXF_FILE_READER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mxf/mxf_label_helper.h"
#include "src/mxf_reader/MXFReader.h"

namespace klvobj {
class AvidHeaderMetadata;
class DataModel;
class File;
class FileDescriptor;
class GenericDescriptor;
class GenericPackage;
class Partition;
class Preface;
class SourceClip;
class SourcePackage;
class StructuralComponent;
class Track;
}  // namespace klvobj

namespace kiv {

class EssenceReader;
struct EssenceStreamInfo;
class GenericStreamWalk;
class MXFFileFactory;
class MXFPackageResolver;
struct MXFIndexEntryExt;
class MXFPictureTrackInfo;
class MXFSoundTrackInfo;
class MXFTextObject;
class MXFTrackInfo;
class ResolvedPackage;
class Timecode;
class URI;

// Reads one MXF file: opens it, reads its header metadata and makes one track reader per usable
// material package track. Opening never throws: it returns an open result, and after a failure
// only the destruction of the reader is valid. The reader owns the file it opens and the track
// readers it makes; pointers to them stay valid until it is destroyed.
class MXFFileReader : public MXFReader {
 public:
  enum OpenResult {
    MXF_RESULT_SUCCESS = 0,
    MXF_RESULT_OPEN_FAILED,
    MXF_RESULT_INVALID_FILE,
    MXF_RESULT_NOT_SUPPORTED,
    MXF_RESULT_NO_HEADER_METADATA,
    MXF_RESULT_INVALID_HEADER_METADATA,  // never produced
    MXF_RESULT_NO_ESSENCE,
    MXF_RESULT_NO_ESSENCE_INDEX_TABLE,  // never produced
    MXF_RESULT_INCOMPLETE_INDEX_TABLE,  // never produced
    MXF_RESULT_GENERAL_ERROR,
  };

  // The package kinds that GetReferencedPackage looks for.
  enum PackageType {
    MATERIAL_PACKAGE_TYPE = 0,
    FILE_SOURCE_PACKAGE_TYPE,
    PHYSICAL_SOURCE_PACKAGE_TYPE,
  };

  // Asserts that the value is one of the ten.
  static std::string ResultToString(OpenResult result);

  // A file descriptor, or the sub-descriptor of a multiple descriptor linked to the track; null
  // when there is none.
  static klvobj::FileDescriptor *GetFileDescriptor(klvobj::GenericDescriptor *descriptor, uint32_t track_id);
  // The first timecode track's start, at the offset counted in the reference track's edit units.
  static bool GetStartTimecode(klvobj::GenericPackage *package, klvobj::Track *ref_track, int64_t offset,
                               Timecode *timecode);

 public:
  MXFFileReader();
  ~MXFFileReader() override;

  // Settings, before the open. Replacing an owned resolver or factory deletes it.
  void SetPackageResolver(MXFPackageResolver *resolver, bool take_ownership);
  void SetFileFactory(MXFFileFactory *factory, bool take_ownership);
  void SetST436ManifestFrameCount(uint32_t count) { mST436ManifestFrameCount = count; }
  // Reading every partition of a seekable file; on by default.
  void SetEnableIndexFile(bool enable) { mEnableIndexFile = enable; }
  // Whether the open read every partition pack (else they are found by walking the file).
  bool HaveAllPartitions() const { return mAllPartitionsRead; }
  // Before the open: a file that cannot seek and has timed text, WAVE chunks or text objects in
  // generic streams gets a walk of its generic streams, which the essence reads feed with what
  // they pass, so that the streams added to it before the first read are copied on the way. The
  // frames that the open would read for track information are then read by the first read.
  void SetWalkGenericStreams(bool enable) { mWalkGenericStreams = enable; }
  // Null unless the open made one.
  GenericStreamWalk *GetGenericStreamWalk() const { return mGenericStreamWalk.get(); }
  // The frame information that the walk put off to the first read, for a caller that reads no
  // essence: read now, once the walk has its streams.
  void ReadPendingFrameInfo();
  // After the last read: the walk over the rest of the file, from where the essence reads left it,
  // and the check that it met every stream. Throws KIVException.
  void FinishGenericStreamWalk();

  void SetEmptyFrames(bool enable) override;
  void SetFileIndex(MXFFileIndex *file_index, bool take_ownership) override;
  void SetMCALabelIndex(MXFMCALabelIndex *label_index, bool take_ownership) override;

  // Through the file factory; the empty name reads standard input (always with mode 0). Bit 0 of
  // the mode skips the essence bytes of frame-wrapped elements.
  OpenResult Open(std::string filename, int mode = 0);
  // The file stays the caller's when the open fails and becomes the reader's when it succeeds.
  OpenResult Open(klvobj::File *file, std::string filename, int mode = 0);
  OpenResult Open(klvobj::File *file, const URI &abs_uri, const URI &rel_uri, const std::string &filename,
                  int mode = 0);

  MXFFileReader *GetFileReader(size_t file_id) override;
  std::vector<size_t> GetFileIds(bool essence_only) const override;
  bool IsComplete() const override;
  bool IsSeekable() const override;

  void GetReadLimits(bool limit_to_available, int64_t *start, int64_t *duration) override;
  void SetReadLimits() override;
  void SetReadLimits(int64_t start, int64_t duration, bool seek) override;
  int64_t GetReadStartPosition() const override { return mReadStartPosition; }
  int64_t GetReadDuration() const override { return mReadDuration; }

  uint32_t Read(uint32_t num_samples, bool is_top = true) override;
  void Seek(int64_t position) override;
  int64_t GetPosition() const override;

  int16_t GetMaxPrecharge(int64_t position, bool limit_to_available) override;
  int16_t GetMaxAvailablePrecharge(int64_t position) override;
  int16_t GetMaxRollout(int64_t position, bool limit_to_available) override;
  int16_t GetMaxAvailableRollout(int64_t position) override;

  // The track readers share a lead filler that they all have; 0 otherwise.
  int64_t GetFixedLeadFillerOffset() const override;
  size_t GetNumTrackReaders() const override { return mTrackReaders.size(); }
  MXFTrackReader *GetTrackReader(size_t index) const override;
  bool IsEnabled() const override;

  int16_t GetTrackPrecharge(size_t index, int64_t position, int16_t clip_precharge) const override;
  int16_t GetTrackRollout(size_t index, int64_t position, int16_t clip_rollout) const override;

  void SetNextFramePosition(mxfRational edit_rate, int64_t position) override;
  void SetNextFrameTrackPositions() override;
  void SetTemporaryFrameBuffer(bool enable) override;

  // What the internal track readers answer; positions as the reader's.
  bool GetInternalIndexEntry(MXFIndexEntryExt *entry, int64_t position) const;
  int16_t GetInternalPrecharge(int64_t position, bool limit_to_available) const;
  int16_t GetInternalAvailablePrecharge(int64_t position) const;
  int16_t GetInternalRollout(int64_t position, bool limit_to_available) const;
  // Warns when the index's temporal offset of the last edit unit points past the essence.
  void WarnRolloutPastEssence() const;
  int16_t GetInternalAvailableRollout(int64_t position) const;
  void GetInternalAvailableReadLimits(int64_t *start, int64_t *duration) const;

  // Only a smaller duration is accepted.
  void ForceDuration(int64_t duration);

  size_t GetNumInternalTrackReaders() const { return mInternalTrackReaders.size(); }
  MXFTrackReader *GetInternalTrackReader(size_t index) const;
  // Null when no internal track has the number (or id).
  MXFTrackReader *GetInternalTrackReaderByNumber(uint32_t track_number) const;
  MXFTrackReader *GetInternalTrackReaderById(uint32_t track_id) const;

  klvobj::File *GetFile() const { return mFile; }
  // Whether the header metadata read at the open is closed or complete, so that its durations are final.
  bool HaveFinalHeaderMetadata() const { return mHaveFinalHeaderMetadata; }
  // Whether the essence container's index and extent are known, as after a walk that reached the
  // footer of a file whose header stated no duration.
  bool IsEssenceComplete() const;
  klvobj::AvidHeaderMetadata *GetHeaderMetadata() const { return mHeaderMetadata; }
  size_t GetFileId() const { return mFileId; }
  int GetOpenMode() const { return mOpenMode; }
  MXFFileFactory *GetFileFactory() const { return mFileFactory; }
  uint16_t GetMXFVersion() const { return mMXFVersion; }
  mxfUL GetOPLabel() const { return mOPLabel; }
  // The essence reader settles a wrapping that the labels left open.
  // an OP-Atom file walked settles its wrapping at the first read
  MXFEssenceWrappingType GetEssenceWrapping() const;
  MXFEssenceWrappingType GetGuessedWrapping() const { return mGuessedWrapping; }
  uint32_t GetBodySID() const { return mBodySID; }
  uint32_t GetIndexSID() const { return mIndexSID; }
  int64_t GetFileOrigin() const { return mFileOrigin; }
  uint32_t GetST436ManifestFrameCount() const { return mST436ManifestFrameCount; }
  // The internal essence container as the essence reader is told it.
  EssenceStreamInfo GetEssenceStreamInfo() const;
  // Null without internal essence.
  EssenceReader *GetEssenceReader() const { return mEssenceReader; }
  // The first frames still to be read for track information that only the essence tells.
  uint32_t GetRequireFrameInfoCount() const { return mRequireFrameInfoCount; }
  // What the open found damaged and went past, one text each: a strong reference that names no
  // set, a multiple descriptor that names a descriptor again, a material track whose edit rate
  // does not map onto its essence's, a file package track of the essence that no material track
  // reaches while a material track was skipped. The open reads what it can use; essence read from such a
  // file may not be all or only what the file holds.
  const std::vector<std::string> &GetDamage() const { return mDamage; }
  // The material package tracks skipped because their SourceClip names a package that is not in
  // this file: the track ID and that package's UID.
  const std::vector<std::pair<uint32_t, mxfUMID>> &GetTracksInOtherFiles() const { return mTracksInOtherFiles; }

  // The track information of a file descriptor; these throw KIVException for a descriptor of
  // the wrong kind and for MCA channel labels that do not fit the channels.
  void ProcessDescriptor(klvobj::FileDescriptor *file_descriptor, MXFTrackInfo *track_info);
  void ProcessPictureDescriptor(klvobj::FileDescriptor *file_descriptor, MXFPictureTrackInfo *picture_track_info);
  void ProcessSoundDescriptor(klvobj::FileDescriptor *file_descriptor, MXFSoundTrackInfo *sound_track_info);
  void ProcessMCALabels(klvobj::FileDescriptor *file_descriptor, MXFSoundTrackInfo *sound_track_info);

  // The material, file source and physical source start timecodes that the material track leads
  // to; the Avid auxiliary timecodes of an OP-Atom physical source.
  void GetStartTimecodes(klvobj::Preface *preface, klvobj::Track *mp_track);
  // Follows the track's source clips to a package of the kind; false at a dead end or a cycle.
  bool GetReferencedPackage(klvobj::Preface *preface, klvobj::Track *track, int64_t offset, PackageType package_type,
                            klvobj::GenericPackage **ref_package, klvobj::Track **ref_track, int64_t *ref_offset);
  bool GetPhysicalSourceStartTimecodes(klvobj::GenericPackage *package, klvobj::Track *ref_track, int64_t offset);

 private:
  // The steps of Open, in order: the header partition pack and the wrapping its labels give; the
  // partition whose header metadata is read (footer_partition owns a footer read for it); that
  // metadata, leaving the file where sequential reading starts; the read limits of the duration.
  void ReadHeaderPartition();
  klvobj::Partition *ChooseMetadataPartition(std::unique_ptr<klvobj::Partition> *footer_partition);
  void ReadHeaderMetadata(klvobj::Partition *metadata_partition);
  void SettleReadLimits();
  void ProcessMetadata(klvobj::Partition *metadata_partition);
  // The material track's clip, after any lead Filler, and that filler's duration; an EssenceGroup
  // stands for its first choice. Null without a clip.
  static klvobj::SourceClip *FindMaterialClip(klvobj::StructuralComponent *mp_sequence, int64_t *lead_filler_offset);
  // The track reader for a picture, sound or data track of the material package; null when the
  // track is skipped.
  MXFTrackReader *ProcessMaterialTrack(klvobj::Partition *metadata_partition, klvobj::Track *mp_track,
                                       MXFDataDefEnum data_def, mxfUL preface_op_label);
  // After a material track was skipped: a file package track of this file's essence that no
  // material track reaches lost its reference to damage, and its essence would go unread unsaid.
  void CheckUnreachedFileTracks();
  // The external file's track record, seen through this file's material package.
  void SetExternalTrackRecord(MXFTrackReader *track_reader, klvobj::Track *mp_track, uint32_t mp_track_id,
                              klvobj::SourceClip *mp_clip, klvobj::SourcePackage *file_source_package,
                              uint32_t file_track_id, int64_t lead_filler_offset);
  // Only a lead filler that all tracks share can be played; timed text takes its own into its
  // duration.
  void ProcessLeadFiller();
  MXFTrackReader *CreateInternalTrackReader(klvobj::Partition *metadata_partition, klvobj::Track *mp_track,
                                            klvobj::SourceClip *mp_clip, MXFDataDefEnum data_def,
                                            const ResolvedPackage *resolved_package);
  MXFTrackReader *GetExternalTrackReader(klvobj::SourceClip *mp_clip, klvobj::SourcePackage *file_source_package);
  // GetFileDescriptor through a map of each multiple descriptor's sub-descriptors, made once.
  klvobj::FileDescriptor *FindFileDescriptor(klvobj::GenericDescriptor *descriptor, uint32_t track_id);
  void IndexMCALabels(klvobj::GenericDescriptor *descriptor);
  // The essence container of the internal tracks, the edit rate, duration and origin.
  void ProcessEssenceContainer();
  void ProcessTimeline();
  // The text-based descriptive metadata of the material package's static tracks, then the
  // external readers' text objects.
  void ProcessTextObjects();
  // Raises the count of first frames to pre-read to what the enabled internal tracks need.
  void CheckRequireFrameInfo();
  // Reads the first frames for that information and puts everything back; never throws.
  void ExtractFrameInfo();
  void DeleteOpenState();

  bool InternalIsEnabled() const;
  // Some enabled internal track and the essence reader to read it.
  bool InternalReadEnabled() const;
  // The first enabled internal track whose essence needs frames before and after to decode.
  const MXFTrackReader *GetInterFrameTrackReader() const;
  void CheckPrechargeRolloutAvailable() const;
  // Empty unless the essence is known whole and the internal tracks' origin lies at or past its end.
  std::string OriginPastEssenceMessage() const;
  // Empty unless walking found a content package past the edit units the header claims.
  std::string PackagePastClaimMessage() const;

 private:
  size_t mFileId;
  klvobj::File *mFile;
  int mOpenMode;
  MXFPackageResolver *mPackageResolver;
  bool mOwnPackageResolver;
  MXFFileFactory *mFileFactory;
  bool mOwnFileFactory;
  bool mEmptyFrames;
  bool mEmptyFramesSet;
  klvobj::DataModel *mDataModel;
  klvobj::AvidHeaderMetadata *mHeaderMetadata;
  uint16_t mMXFVersion;
  mxfUL mOPLabel;
  MXFEssenceWrappingType mGuessedWrapping;
  MXFEssenceWrappingType mEssenceWrapping;
  uint32_t mBodySID;
  uint32_t mIndexSID;
  int64_t mReadStartPosition;
  int64_t mReadDuration;
  int64_t mFileOrigin;
  bool mHaveFileOrigin;
  std::vector<MXFTrackReader *> mTrackReaders;
  std::vector<MXFTrackReader *> mInternalTrackReaders;
  std::map<uint32_t, MXFTrackReader *> mInternalTrackReaderNumberMap;
  std::vector<MXFFileReader *> mExternalReaders;
  std::vector<std::vector<uint32_t>> mExternalSampleSequences;
  std::vector<int64_t> mExternalSampleSequenceSizes;
  std::vector<MXFTrackReader *> mExternalTrackReaders;
  std::vector<MXFTextObject *> mInternalTextObjects;
  bool mEnableIndexFile;
  bool mAllPartitionsRead = false;
  bool mWalkGenericStreams = false;
  std::unique_ptr<GenericStreamWalk> mGenericStreamWalk;
  EssenceReader *mEssenceReader;
  // What the open found wrong with the partitions that fails every read of the internal essence.
  std::string mPartitionDamage;
  bool mHaveFinalHeaderMetadata = false;
  // the longest internal file package track, in edit units of the essence; -1 when none states one
  int64_t mFilePackageDuration = -1;
  // the longest internal track (a sound track that runs on past the picture), in the file's edit
  // units: a read of the whole file takes every track to its end
  int64_t mLongestDuration = -1;
  // a walk found a content package past the file's claim, after delivering the edit units before it
  bool mPastClaimFound = false;
  uint32_t mRequireFrameInfoCount;
  uint32_t mST436ManifestFrameCount;
  std::set<klvobj::SourcePackage *> mMCALabelIndexedPackages;
  std::map<klvobj::GenericDescriptor *, std::map<uint32_t, klvobj::FileDescriptor *>> mFileDescriptorsByTrackId;
  std::vector<std::pair<uint32_t, mxfUMID>> mTracksInOtherFiles;
  std::vector<std::string> mDamage;
};

}  // namespace kiv

#endif
