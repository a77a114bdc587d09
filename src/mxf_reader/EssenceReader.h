#ifndef KIV_ESSENCE_READER_H_
#define KIV_ESSENCE_READER_H_

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/mxf_reader/ClipSpool.h"
#include "src/mxf_reader/EssenceChunkHelper.h"
#include "src/mxf_reader/EssenceReaderBuffer.h"
#include "src/mxf_reader/EssenceStreamInfo.h"
#include "src/mxf_reader/IndexTableHelper.h"

namespace klvobj {
class File;
}

namespace kiv {

class FrameMetadataReader;
class Frame;
class GenericStreamWalk;
struct MXFIndexEntryExt;

// Reads a file's internal essence container edit unit by edit unit into one frame per enabled
// internal track and read, locating edit units through the index and the chunk map. Failures
// throw KIVException (or the object layer's exception).
class EssenceReader {
 public:
  // The stream's file must have its partitions known; with file_is_complete the index and the
  // chunk map are built from every partition here. The stream is copied.
  EssenceReader(const EssenceStreamInfo &stream, bool file_is_complete, bool skip_essence);
  ~EssenceReader();

  EssenceReader(const EssenceReader &) = delete;
  EssenceReader &operator=(const EssenceReader &) = delete;

  // The edit units read; the position moves on by num_samples whatever was read.
  uint32_t Read(uint32_t num_samples);
  void Seek(int64_t position) { mPosition = position; }
  int64_t GetPosition() const { return mPosition; }

  int64_t GetIndexedDuration() const { return mIndexTableHelper.GetDuration(); }
  void SetReadLimits(int64_t start_position, int64_t duration);
  int64_t GetReadStartPosition() const { return mReadStartPosition; }
  int64_t GetReadDuration() const { return mReadDuration; }
  // A position inside the indexed duration (0 for an empty index).
  int64_t LegitimisePosition(int64_t position) const;

  bool GetIndexEntry(MXFIndexEntryExt *entry, int64_t position);
  bool IsComplete() const { return mEssenceChunkHelper.IsComplete() && mIndexTableHelper.IsComplete(); }
  // The furthest content package whose start was found, with its file position; -1 before the first.
  int64_t GetLastKnownContentPackage(int64_t *file_position) const {
    *file_position = mLastKnownFilePosition;
    return mLastKnownBasePosition;
  }
  void SetBufferFrames(bool enable) { mBuffer.SetBufferFrames(enable); }
  // Why a walk that met the footer found fewer content packages than the index holds; empty when
  // it did not.
  const std::string &GetLostPackagesMessage() const { return mLostPackages; }

  // For a file that cannot seek: the walk takes every new partition pack and every KLV passed
  // over outside the essence, so that generic stream partitions before, between and after the
  // essence's are copied on the way. Null for none; not owned.
  void SetGenericStreamWalk(GenericStreamWalk *walk) { mWalk = walk; }
  // After the last read: the walk takes the rest of the file, from a KLV boundary or the key and
  // length read ahead. No read may follow.
  void FinishGenericStreamWalk();

  // The file's id in the file index, which a new file index changes after the open.
  void SetFileId(size_t file_id) { mStream.file_id = file_id; }
  // The stream's wrapping, which construction settles when the labels left it unknown.
  MXFEssenceWrappingType GetEssenceWrapping() const { return mStream.wrapping; }
  const IndexTableHelper &GetIndexTableHelper() const { return mIndexTableHelper; }
  const EssenceChunkHelper &GetEssenceChunkHelper() const { return mEssenceChunkHelper; }
  uint32_t GetImageStartOffset() const { return mImageStartOffset; }
  uint32_t GetImageEndOffset() const { return mImageEndOffset; }

 private:
  // The steps of opening: the image offsets of a picture track; a complete file's index and
  // essence chunks, with the wrapping they tell; or a walked file's wrapping as the labels leave
  // it; where each track's duration ends; the index's last edit unit against the essence; the
  // element sizes that sound and fixed-size picture tracks allow.
  void TakeImageOffsets();
  void ReadCompleteIndex();
  void SettleWalkedWrapping();
  void SetTrackEnds();
  void CheckLastEditUnitInEssence();
  void SetElementSizes();

  uint32_t ReadFrameWrappedSamples(uint32_t num_samples);
  // One edit unit at mPosition into the frames of the read that started at start_position; false
  // when there is none.
  bool ReadFrameWrappedEditUnit(int64_t start_position, std::map<uint32_t, Frame *> *track_frames);
  // After a failed read of an incomplete file: whether it failed for want of bytes the file does
  // not hold yet (its ordinary end), not for damage.
  bool AtEndOfAvailableData();
  uint32_t ReadClipWrappedSamples(uint32_t num_samples);

  // The largest run of contiguous constant-size edit units from position, at most max_samples.
  void GetEditUnitGroup(int64_t position, uint32_t max_samples, mxfUL *key, int64_t *file_position, int64_t *size,
                        uint32_t *num_samples);
  void GetEditUnit(int64_t position, mxfUL *key, int64_t *file_position, int64_t *size);
  uint32_t GetConstantEditUnitSize();
  // Indexes the packages after the index's last edit unit that hold only tracks that run on.
  void IndexRunOnPackages();
  // A clip-wrapped stream's constant edit unit size from the descriptor, when no segment gives one.
  void SetClipEditUnitSize();
  // Whether the essence element whose key and length were just read holds more than one edit unit
  // (an OP-Atom clip labelled frame-wrapped); the file position is kept.
  bool IsClipElement(uint64_t len);
  void HoldFramesAgainstFooterIndex();
  // Throws when the partition's pack states another ThisPartition than where it lies.
  void CheckPartitionNotMoved(size_t partition) const;
  // The essence offset at which the first index segment of the footer that the header partition
  // locates places the edit unit; INT64_MAX when none does. The file position is kept.
  int64_t GetFooterIndexOffset(int64_t position);
  // A single track's wrapping that its labels leave open (OP-Atom labelled frame-wrapped, or labels
  // of no wrapping) is settled by its first element before it is read.
  void SettleAtomWrapping();
  // A clip read walked, at its first edit unit, without an index segment yet: the segments after it.
  void ReadIndexPastClip();
  // The clip chunk just found, of the element of len bytes whose key and length were just read
  // from a pipe, copied to the spool.
  void SpoolClipChunk(uint64_t len);
  // Clip bytes at the file position, from the file or the spool.
  void ReadClipBytes(int64_t file_position, uint8_t *bytes, uint32_t size);
  // The size of each clip-wrapped edit unit by the descriptor: the block align times the samples
  // of an edit unit, or the frame size of a picture kind that fixes one; 0 when it gives none.
  uint32_t GetDescriptorEditUnitSize();

  // Positioning on content packages.
  bool SeekEssence(int64_t base_position);
  int64_t GetIndexedFilePosition(int64_t position);
  bool SeekContentPackageStart();
  void SetContentPackageStart(int64_t base_position, int64_t file_position, bool at_key);
  bool ReadFirstEssenceKL(mxfUL *key, uint8_t *llen, uint64_t *len);
  // walked: the package's size is unknown, so that its elements must keep the layout of the first
  bool ReadNonfirstEssenceKL(mxfUL *key, uint8_t *llen, uint64_t *len, bool walked);
  // A walked content package whose element at the current file position (after its key and
  // length) breaks the layout.
  [[noreturn]] void ThrowLayoutMismatch(uint64_t kl_size);
  // A content package whose KLV just read (its key and length kl_size bytes) starts with no
  // key: the length of the KLV before it is wrong.
  [[noreturn]] void ThrowNoKLVAfterLast(uint64_t kl_size);
  // At the end of a clip's value: true at the end of the file or at a key; keep_kl reads the
  // KLV's key and length for the walk to take next, else the position stays.
  bool KLVStartsHere(bool keep_kl = false);
  [[noreturn]] void ThrowNoKLVAfterClip(int64_t value_position, int64_t size, int64_t end);
  void SetLastKLV(const mxfKey *key, int64_t position, uint64_t len);
  // A sound element shorter than an edit unit's: the end of the file's sound, in its last edit unit.
  struct ShortSoundElement {
    int64_t edit_unit;
    int64_t file_position;  // of its value
    uint64_t len;
    uint32_t track_number;
  };
  // The content package of a frame-wrapped edit unit being read: where it lies, its size where
  // the index gives one, and what its elements have shown so far.
  struct PackageRead {
    int64_t cp_file_position = 0;
    bool have_size = false;
    int64_t cp_size = 0;
    // The last edit unit of an index that gives no end offset is sized by the essence that is
    // left: it ends with its own elements, each track's once, and nothing else may follow it.
    bool to_essence_end = false;
    std::vector<uint32_t> package_tracks;
    uint64_t cp_num_read = 0;
    std::vector<ShortSoundElement> short_sounds;
    // the short elements that end their tracks, where the track's duration ends
    std::vector<ShortSoundElement> track_ends;
  };
  // The steps of ReadFrameWrappedEditUnit: find the package where the index and the walk agree;
  // read each KLV after the first, holding a short sound element to what may follow it; take the
  // frame an essence element goes into (null when its track is not read); check a sound element's
  // size; append an element's bytes to its frame; and check and record the package read whole.
  void LocateContentPackage(PackageRead *package);
  bool ReadNextPackageKL(const PackageRead &package, mxfKey *key, uint8_t *llen, uint64_t *len);
  Frame *GetElementFrame(const mxfKey *key, uint64_t kl_size, int64_t start_position,
                         std::map<uint32_t, Frame *> *track_frames, PackageRead *package);
  void CheckPackageSoundElement(const mxfKey *key, uint64_t len, PackageRead *package);
  void ReadElementInto(Frame *frame, const mxfKey *key, uint64_t len);
  void CompleteContentPackage(const PackageRead &package);
  // An element of a PCM track must have a size that the track's sample sequence gives, whether
  // the index sizes its package or the package is walked; false for an element of whole sample
  // blocks, fewer than an edit unit's, which only the last edit unit may hold.
  bool CheckSoundElementSize(const mxfKey *key, uint64_t len);
  [[noreturn]] void ThrowSoundElementSize(const ShortSoundElement &element);
  // A sound element of the track whose duration ends in its edit unit may be short, whatever
  // follows it, as long as it is the track's last.
  void AcceptTrackEndSound(const ShortSoundElement &element);
  // Whether the content package of the edit unit just read is the essence container's last.
  bool IsLastPackage(int64_t edit_unit) const;
  void WarnShortSound(const ShortSoundElement &element, bool last_package);
  // An element of the track at the file position, which must not follow the track's end.
  void CheckNotPastTrackEnd(uint32_t track_number, int64_t file_position);
  // Whether the duration of a track ends at or before the position.
  bool AnyTrackEnded(int64_t position) const;
  // Whether the key is an element of a track whose duration ends at or before the position.
  bool HasEnded(const mxfKey *key, int64_t position) const;
  // Moves the walked layout past the elements, other than the key just read, of tracks whose
  // duration ended before the package: a track that ends sooner than the others is left out.
  void SkipEndedLayoutElements(const mxfKey *key);
  // The place in the layout of the key that starts a walked package: the first element of a
  // track that has not ended; the layout's size when it is none.
  size_t GetPackageStartIndex(const mxfKey *key) const;
  // The short sound elements of the content package just read, which the index or the package's
  // end (a partition pack or the end of the file, not another package) makes the last.
  void AcceptShortSoundElements(const std::vector<ShortSoundElement> &elements);
  // The KLV with the key at the file position follows the last edit unit of the index inside
  // the essence container.
  [[noreturn]] void ThrowPastIndexEnd(const mxfKey *key, int64_t file_position);
  // A content package found at the position: none may follow a short sound element.
  void CheckNoPackageAfterShortSound(int64_t base_position);
  // An element of a picture track whose descriptor fixes the frame size must have that size.
  void CheckFixedElementSize(const mxfKey *key, uint64_t len);
  // The pack whose key and length were just read becomes the current partition.
  void ReadNextPartition(const mxfKey *key, uint8_t llen, uint64_t len);
  // A KLV that is not the essence's, whose key and length were just read: to the walk, or skipped.
  void PassKLV(const mxfKey *key, uint8_t llen, uint64_t len);
  // The partition that holds the file position.
  size_t GetPartitionIndex(int64_t file_position) const;
  // whether the file holds the bytes [file_position, file_position + size); true when not seekable
  bool HaveFileBytes(int64_t file_position, uint64_t size);
  void SetHaveFooter();
  void SetFileIsComplete();
  // A file whose partitions were all known is complete once walking indexes the last content
  // package before the footer.
  void CompleteAtFooter();
  void ResetState();
  // After a failed read: the next positioning starts again from the last known content package.
  void SetResyncRequired();
  void ResetNextKL();
  void SetNextKL(const mxfUL *key, uint8_t llen, uint64_t len);

  // The end of the read limits, saturated.
  int64_t GetReadLimitEnd() const;

  EssenceStreamInfo mStream;
  klvobj::File *mFile;
  bool mFileIsComplete;
  bool mSkipEssence;
  EssenceChunkHelper mEssenceChunkHelper;
  IndexTableHelper mIndexTableHelper;
  FrameMetadataReader *mFrameMetadataReader;
  int64_t mReadStartPosition;
  int64_t mReadDuration;
  int64_t mPosition;
  uint32_t mImageStartOffset;
  uint32_t mImageEndOffset;
  EssenceReaderBuffer mBuffer;
  int64_t mBasePosition;
  int64_t mFilePosition;
  mxfUL mNextKey;
  uint8_t mNextLLen;
  uint64_t mNextLen;
  bool mAtCPStart;
  mxfUL mEssenceStartKey;
  int64_t mKnownFileSize = -1;
  int64_t mLastKnownFilePosition;
  int64_t mLastKnownBasePosition;
  bool mHaveFooter;
  bool mResyncRequired;
  int64_t mRunInLen;
  size_t mCurrentPartition;
  // Where the search for the first content package goes on after a failure.
  int64_t mSearchFilePosition;
  size_t mSearchPartition;
  // The non-fill keys of the first walked content package in order (its layout), once known; the
  // keys of that package while it is being walked; the layout element expected next.
  std::vector<mxfKey> mLayout;
  bool mHaveLayout = false;
  std::vector<mxfKey> mFirstPackageKeys;
  size_t mLayoutIndex = 0;
  // the element sizes each PCM track's sample sequence allows and its block align, by track number
  struct PCMElementSizes {
    std::vector<uint32_t> sizes;
    uint32_t fewest = UINT32_MAX;  // the smallest and largest of sizes
    uint32_t most = 0;
    uint32_t block_align = 0;
  };
  std::map<uint32_t, PCMElementSizes> mPCMElementSizes;
  // the first short sound element accepted
  bool mHaveShortSound = false;
  ShortSoundElement mShortSound = {};
  // the essence position after each track's last edit unit, by track number, where it is known
  std::map<uint32_t, int64_t> mTrackEnds;
  // the short sound element that ends each track whose duration ends in its edit unit
  std::map<uint32_t, ShortSoundElement> mTrackEndSounds;
  // the KLV whose length is wrong, as ThrowNoKLVAfterLast tells, was the last failure thrown
  bool mNoKLVAfterLast = false;
  std::string mLostPackages;
  // the size of every element of a picture track whose descriptor fixes it, by track number
  std::map<uint32_t, uint32_t> mFixedElementSizes;
  // the KLV of the content package read last (the file position of its value), whose length
  // places the next one
  mxfKey mLastKLVKey = {};
  int64_t mLastKLVPosition = -1;
  uint64_t mLastKLVLen = 0;
  // the walked package being read ended at the end of the file
  bool mPackageEndsFile = false;
  // the clip chunks of a pipe whose index follows them, in order; not open when not needed
  ClipSpool mSpool;
  // a single-track stream labelled frame-wrapped in OP-Atom, or whose labels tell no wrapping,
  // whose first element has not yet told the wrapping
  bool mAtomWrappingOpen = false;
  // the wrapping was decided by the first element, which the index must bear out
  bool mWrappingSettled = false;
  // a pipe took the first element for a frame by how far off the footer lies: the footer's index,
  // read on to after the track's last edit unit, must bear the frames out
  bool mFramesAwaitFooterIndex = false;
  // the last read stopped at the end of what an incomplete file holds
  bool mEndOfData = false;
  // the read that failed needed bytes past the end of the file
  bool mNeedsBytesPastEnd = false;
  GenericStreamWalk *mWalk = nullptr;
  // the file position after the value of the clip found walking, which the read of its edit units
  // may stop short of; -1 before it is found
  int64_t mClipValueEnd = -1;
};

}  // namespace kiv

#endif
