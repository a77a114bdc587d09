#ifndef KIV_MXF_READER_H_
#define KIV_MXF_READER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/common/ByteArray.h"
#include "src/common/Timecode.h"

namespace klvobj {
class MaterialPackage;
}

namespace kiv {

class MXFFileIndex;
class MXFFileReader;
class MXFMCALabelIndex;
class MXFTextObject;
class MXFTrackReader;
class Timecode;

// What every reader (file, group, sequence) offers its user. The base keeps what the concrete
// readers fill while opening and the two indexes that a reader shares with the readers around
// it; it owns each index unless told otherwise.
// Positions are edit units at the reader's edit rate counted from its origin; INT64_MIN given as
// a position stands for the current one. Read never throws: a failed read returns 0 with the read
// error flag and message set and the position where the read began. The read limit, precharge
// and rollout queries throw KIVException on an incomplete reader.
class MXFReader {
 public:
  MXFReader();
  virtual ~MXFReader();

  virtual void SetEmptyFrames(bool enable) = 0;
  // The entries of the index in use move into the new one; the old one is deleted when owned.
  virtual void SetFileIndex(MXFFileIndex *file_index, bool take_ownership);
  virtual void SetMCALabelIndex(MXFMCALabelIndex *label_index, bool take_ownership);

  // Null when no file read here has the id.
  virtual MXFFileReader *GetFileReader(size_t file_id) = 0;
  // Sorted, without repeats; with essence_only the files that hold no read essence are left out.
  virtual std::vector<size_t> GetFileIds(bool essence_only) const = 0;
  virtual bool IsComplete() const = 0;
  virtual bool IsSeekable() const = 0;

  // The limits that cover the duration with the precharge before it and the rollout after it.
  virtual void GetReadLimits(bool limit_to_available, int64_t *start, int64_t *duration) = 0;
  virtual void SetReadLimits() = 0;
  virtual void SetReadLimits(int64_t start, int64_t duration, bool seek) = 0;
  virtual int64_t GetReadStartPosition() const = 0;
  virtual int64_t GetReadDuration() const = 0;

  // The number of edit units read into the enabled tracks' frame buffers. A top-level read stamps
  // the frames with this reader's rate and position; an enclosing reader stamps them itself.
  virtual uint32_t Read(uint32_t num_samples, bool is_top = true) = 0;
  virtual bool ReadError() const { return mReadError; }
  virtual std::string ReadErrorMessage() const { return mReadErrorMessage; }
  // Whether the read error is a failure of this machine (a spool file that cannot be made or
  // written), not of the file.
  bool ReadErrorIsLocal() const { return mReadError && mReadErrorIsLocal; }
  virtual void Seek(int64_t position) = 0;
  virtual int64_t GetPosition() const = 0;

  // Precharge is 0 or negative, rollout 0 or positive: the edit units before and after a position
  // that a decoder needs with it.
  virtual int16_t GetMaxPrecharge(int64_t position, bool limit_to_available) = 0;
  virtual int16_t GetMaxAvailablePrecharge(int64_t position) = 0;
  virtual int16_t GetMaxRollout(int64_t position, bool limit_to_available) = 0;
  virtual int16_t GetMaxAvailableRollout(int64_t position) = 0;

  virtual int64_t GetFixedLeadFillerOffset() const = 0;
  virtual size_t GetNumTrackReaders() const = 0;
  virtual MXFTrackReader *GetTrackReader(size_t index) const = 0;
  virtual bool IsEnabled() const = 0;

  // A clip precharge or rollout given for the track, as this reader can honour it.
  virtual int16_t GetTrackPrecharge(size_t index, int64_t position, int16_t clip_precharge) const = 0;
  virtual int16_t GetTrackRollout(size_t index, int64_t position, int16_t clip_rollout) const = 0;

  // Every text object the reader offers, its own and those of the readers it holds, in order.
  size_t GetNumTextObjects() const { return mTextObjects.size(); }
  MXFTextObject *GetTextObject(size_t index) const;

  // Frame stamping and the pre-read's temporary buffers, for enclosing readers.
  virtual void SetNextFramePosition(mxfRational edit_rate, int64_t position) = 0;
  virtual void SetNextFrameTrackPositions() = 0;
  virtual void SetTemporaryFrameBuffer(bool enable) = 0;

  // The start timecode advanced by the position (INT64_MIN: the current one); 00:00:00:00 at the
  // reader's rate without that start timecode.
  Timecode GetMaterialTimecode(int64_t position = INT64_MIN) const;
  Timecode GetFileSourceTimecode(int64_t position = INT64_MIN) const;
  Timecode GetPhysicalSourceTimecode(int64_t position = INT64_MIN) const;
  bool HavePlayoutTimecode() const;
  // The first of the material, file source and physical source timecodes that exists.
  Timecode GetPlayoutTimecode(int64_t position = INT64_MIN) const;

  mxfRational GetEditRate() const { return mEditRate; }
  // -1 when unknown
  int64_t GetDuration() const { return mDuration; }
  int64_t GetOrigin() const { return mOrigin; }
  klvobj::MaterialPackage *GetMaterialPackage() const { return mMaterialPackage; }
  mxfUMID GetMaterialPackageUID() const { return mMaterialPackageUID; }
  std::string GetMaterialPackageName() const { return mMaterialPackageName; }
  MXFFileIndex *GetFileIndex() const { return mFileIndex; }
  MXFMCALabelIndex *GetMCALabelIndex() const { return mMCALabelIndex; }

  // The start timecodes found while opening; null when there is none.
  const Timecode *GetMaterialStartTimecode() const { return mMaterialStartTimecode; }
  const Timecode *GetFileSourceStartTimecode() const { return mFileSourceStartTimecode; }
  const Timecode *GetPhysicalSourceStartTimecode() const { return mPhysicalSourceStartTimecode; }
  std::string GetPhysicalSourcePackageName() const { return mPhysicalSourcePackageName; }
  // Five entries, null where there is none.
  const std::vector<Timecode *> &GetAvidAuxTimecodes() const { return mAvidAuxTimecodes; }

 protected:
  void SetMaterialStartTimecode(const Timecode &timecode);
  void SetFileSourceStartTimecode(const Timecode &timecode);
  void SetPhysicalSourceStartTimecode(const Timecode &timecode);
  void SetAvidAuxTimecode(size_t index, const Timecode &timecode);
  Timecode AdvancedTimecode(const Timecode *start_timecode, int64_t position) const;
  // A read's frames, on the frame buffer of every enabled track reader: marked where the read
  // begins, kept when it completes, dropped when it aborts.
  void StartRead();
  void CompleteRead();
  void AbortRead();
  // A top read's frames are stamped with their positions first. A throw from the body sets the
  // read error from the exception's text, drops the read's frames and seeks back to the position
  // where the read began; the result is then 0.
  uint32_t GuardedRead(bool is_top, const std::function<uint32_t(int64_t current_position)> &body);
  // For a catch (...) of a failed read: the text of the object layer or toolkit exception being
  // handled, empty for any other.
  static std::string HandledExceptionMessage();

  mxfRational mEditRate;
  int64_t mDuration;
  int64_t mOrigin;
  bool mReadError;
  std::string mReadErrorMessage;
  bool mReadErrorIsLocal = false;
  klvobj::MaterialPackage *mMaterialPackage;
  std::string mMaterialPackageName;
  mxfUMID mMaterialPackageUID;
  MXFFileIndex *mFileIndex;
  bool mOwnFileIndex;
  MXFMCALabelIndex *mMCALabelIndex;
  bool mOwnMCALabelIndex;
  Timecode *mMaterialStartTimecode;
  Timecode *mFileSourceStartTimecode;
  Timecode *mPhysicalSourceStartTimecode;
  std::string mPhysicalSourcePackageName;
  std::vector<Timecode *> mAvidAuxTimecodes;
  // Not owned: a file reader owns its own ones apart, the other readers borrow theirs.
  std::vector<MXFTextObject *> mTextObjects;
  // freed frames' blocks are kept for the next frames while the reader is open
  ByteArrayCacheUse mByteArrayCacheUse;
};

}  // namespace kiv

#endif
