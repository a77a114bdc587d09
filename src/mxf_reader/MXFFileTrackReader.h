#ifndef KIV_MXF_FILE_TRACK_READER_H_
#define KIV_MXF_FILE_TRACK_READER_H_

#include "src/mxf_reader/MXFTrackReader.h"

namespace kiv {

class MXFFileReader;

// An internal track of a file reader: its record, descriptor and package; the rates, durations
// and positions are those of the file reader.
class MXFFileTrackReader : public MXFTrackReader {
 public:
  // Takes ownership of the record.
  MXFFileTrackReader(MXFFileReader *file_reader, size_t track_index, MXFTrackInfo *track_info,
                     klvobj::FileDescriptor *file_descriptor, klvobj::SourcePackage *file_source_package);
  virtual ~MXFFileTrackReader();

  virtual void SetEmptyFrames(bool enable) { mEmptyFrames = enable; }
  virtual void SetEnable(bool enable) { mIsEnabled = enable; }

  virtual mxfRational GetEditRate() const;
  virtual int64_t GetDuration() const;
  virtual int64_t GetOrigin() const;

  virtual MXFTrackInfo *GetTrackInfo() const { return mTrackInfo; }
  virtual klvobj::FileDescriptor *GetFileDescriptor() const { return mFileDescriptor; }
  virtual klvobj::SourcePackage *GetFileSourcePackage() const { return mFileSourcePackage; }
  virtual size_t GetTrackIndex() const { return mTrackIndex; }

  virtual bool IsEnabled() const { return mIsEnabled; }

  bool GetEmptyFrames() const { return mEmptyFrames; }
  MXFFileReader *GetFileReader() const { return mFileReader; }

 private:
  MXFFileReader *mFileReader;
  size_t mTrackIndex;
  MXFTrackInfo *mTrackInfo;
  klvobj::FileDescriptor *mFileDescriptor;
  klvobj::SourcePackage *mFileSourcePackage;
  bool mIsEnabled;
  bool mEmptyFrames;
};

}  // namespace kiv

#endif
