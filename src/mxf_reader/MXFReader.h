#ifndef KIV_MXF_READER_H_
#define KIV_MXF_READER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "mxf/mxf_types.h"

namespace klvobj {
class MaterialPackage;
}

namespace kiv {

class MXFFileIndex;
class MXFMCALabelIndex;
class MXFTrackReader;
class Timecode;

// What every reader (file, group, sequence) offers its user. The base keeps what the concrete
// readers fill while opening and the two indexes that a reader shares with the readers around
// it; it owns each index unless told otherwise.
class MXFReader {
 public:
  MXFReader();
  virtual ~MXFReader();

  virtual void SetEmptyFrames(bool enable) = 0;
  // The entries of the index in use move into the new one; the old one is deleted when owned.
  virtual void SetFileIndex(MXFFileIndex *file_index, bool take_ownership);
  virtual void SetMCALabelIndex(MXFMCALabelIndex *label_index, bool take_ownership);

  virtual bool IsComplete() const = 0;
  virtual int64_t GetFixedLeadFillerOffset() const = 0;
  virtual size_t GetNumTrackReaders() const = 0;
  virtual MXFTrackReader *GetTrackReader(size_t index) const = 0;
  virtual bool IsEnabled() const = 0;

  virtual bool ReadError() const { return mReadError; }
  virtual std::string ReadErrorMessage() const { return mReadErrorMessage; }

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

  mxfRational mEditRate;
  int64_t mDuration;
  int64_t mOrigin;
  bool mReadError;
  std::string mReadErrorMessage;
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
};

}  // namespace kiv

#endif
