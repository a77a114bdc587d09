/*
 * Base class of the picture and sound tracks, which the file creates, prepares and writes through
 * one interface. Public calls configure the track and send samples to the file; the protected ones
 * are for the file and derived classes.
 */
#ifndef KIV_D10_TRACK_H_
#define KIV_D10_TRACK_H_

#include "src/common/CDataBuffer.h"
#include "src/common/EssenceType.h"
#include "src/mxf_helper/MXFDescriptorHelper.h"

namespace kiv {

class D10File;
class D10ContentPackageManager;

class D10Track {
 public:
  static bool IsSupported(EssenceType essence_type, mxfRational rate);
  static D10Track *Create(D10File *file, uint32_t track_index, mxfRational frame_rate, EssenceType essence_type);

  virtual ~D10Track();

  virtual void SetOutputTrackNumber(uint32_t track_number);

  void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples);

  uint32_t GetTrackIndex() const { return mTrackIndex; }
  uint32_t GetOutputTrackNumber() const { return mOutputTrackNumber; }
  bool IsOutputTrackNumberSet() const { return mOutputTrackNumberSet; }
  bool IsPicture() const { return mIsPicture; }
  EssenceType GetEssenceType() const { return mEssenceType; }
  uint32_t GetSampleSize() const { return mDescriptorHelper->GetSampleSize(); }
  int64_t GetDuration() const;
  MXFDescriptorHelper *GetMXFDescriptorHelper() const { return mDescriptorHelper; }

 protected:
  D10Track(D10File *file, uint32_t track_index, mxfRational frame_rate, EssenceType essence_type);

  // Derived classes register their element with the content package manager here, so settings that
  // affect its size or channel must be made before.
  virtual void PrepareWrite() = 0;
  virtual void WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples);
  void WriteSampleInt(const CDataBuffer *data_array, uint32_t array_size);

  D10File *mFile;
  uint32_t mTrackIndex;
  uint32_t mOutputTrackNumber;
  bool mOutputTrackNumberSet;
  mxfRational mFrameRate;
  // Taken from the file in the constructor and not deleted by the track.
  D10ContentPackageManager *mCPManager;
  bool mIsPicture;
  EssenceType mEssenceType;
  // Owned: created in the constructor and deleted in the destructor. Derived classes may keep
  // typed pointers to it.
  MXFDescriptorHelper *mDescriptorHelper;

  // Gives the file access to PrepareWrite and WriteSamplesInt, which outside callers cannot reach.
  friend class D10File;
};

}  // namespace kiv

#endif
