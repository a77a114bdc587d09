#ifndef KIV_MXF_TRACK_READER_H_
#define KIV_MXF_TRACK_READER_H_

#include <cstddef>
#include <cstdint>

#include "mxf/mxf_types.h"

namespace klvobj {
class FileDescriptor;
class SourcePackage;
}  // namespace klvobj

namespace kiv {

class MXFTrackInfo;

// One track of an opened reader as its user sees it. Reading is done by the reader that owns
// the track for all its enabled tracks at once.
class MXFTrackReader {
 public:
  virtual ~MXFTrackReader() {}

  virtual void SetEmptyFrames(bool enable) = 0;
  virtual void SetEnable(bool enable) = 0;

  virtual mxfRational GetEditRate() const = 0;
  virtual int64_t GetDuration() const = 0;
  virtual int64_t GetOrigin() const = 0;

  // Owned by the track reader; the descriptor and package by the header metadata.
  virtual MXFTrackInfo *GetTrackInfo() const = 0;
  virtual klvobj::FileDescriptor *GetFileDescriptor() const = 0;
  virtual klvobj::SourcePackage *GetFileSourcePackage() const = 0;
  virtual size_t GetTrackIndex() const = 0;

  virtual bool IsEnabled() const = 0;
};

}  // namespace kiv

#endif
