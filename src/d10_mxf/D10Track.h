#ifndef KIV_D10_TRACK_H_
#define KIV_D10_TRACK_H_

#include <vector>

#include "src/common/CDataBuffer.h"
#include "src/common/EssenceType.h"
#include "src/mxf_helper/D10MXFDescriptorHelper.h"
#include "src/mxf_helper/SoundMXFDescriptorHelper.h"
#include "src/writer_helper/D10WriterHelper.h"
#include "src/writer_helper/TrackCapabilities.h"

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

  virtual void PrepareWrite() = 0;
  virtual void WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples);
  void WriteSampleInt(const CDataBuffer *data_array, uint32_t array_size);

  D10File *mFile;
  uint32_t mTrackIndex;
  uint32_t mOutputTrackNumber;
  bool mOutputTrackNumberSet;
  mxfRational mFrameRate;
  D10ContentPackageManager *mCPManager;
  bool mIsPicture;
  EssenceType mEssenceType;
  MXFDescriptorHelper *mDescriptorHelper;

  friend class D10File;
};

class D10MPEGTrack : public D10Track, public PictureTrackCapability {
 public:
  D10MPEGTrack(D10File *file, uint32_t track_index, mxfRational frame_rate, EssenceType essence_type);
  ~D10MPEGTrack() override {}

  void SetOutputTrackNumber(uint32_t track_number) override;
  void SetAspectRatio(mxfRational aspect_ratio) override;
  void SetAFD(uint8_t afd) override;

  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata);

 protected:
  void PrepareWrite() override;
  void WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) override;

 private:
  D10WriterHelper mWriterHelper;
  D10MXFDescriptorHelper *mD10DescriptorHelper;
};

class D10PCMTrack : public D10Track, public PCMTrackCapability {
 public:
  D10PCMTrack(D10File *file, uint32_t track_index, mxfRational frame_rate, EssenceType essence_type);
  ~D10PCMTrack() override {}

  void SetOutputTrackNumber(uint32_t track_number) override;
  void SetSamplingRate(mxfRational sampling_rate) override;
  void SetQuantizationBits(uint32_t bits) override;
  void SetChannelCount(uint32_t count) override;
  void SetLocked(bool locked) override;
  void SetAudioRefLevel(int8_t level) override;
  void SetDialNorm(int8_t dial_norm) override;
  void SetSequenceOffset(uint8_t offset) override;

  bool HaveSequenceOffset() const;
  uint8_t GetSequenceOffset() const;
  std::vector<uint32_t> GetShiftedSampleSequence() const override;
  uint32_t GetChannelCount() const override { return mSoundDescriptorHelper->GetChannelCount(); }
  SoundMXFDescriptorHelper *GetSoundDescriptorHelper() const { return mSoundDescriptorHelper; }

 protected:
  void PrepareWrite() override;

 private:
  void SetSampleSequence();

  SoundMXFDescriptorHelper *mSoundDescriptorHelper;
  std::vector<uint32_t> mSampleSequence;
};

}  // namespace kiv

#endif
