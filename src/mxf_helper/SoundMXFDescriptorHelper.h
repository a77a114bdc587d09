#ifndef KIV_SOUND_MXF_DESCRIPTOR_HELPER_H_
#define KIV_SOUND_MXF_DESCRIPTOR_HELPER_H_

#include "src/mxf_helper/MXFDescriptorHelper.h"

namespace kiv {

// The base of the sound helpers and, alone, the helper of a sound descriptor that no sound
// helper creates (D-10 AES3 sound, MGA and unknown sound); it cannot create a descriptor. The
// RDD 9 and ARD ZDF flavours default Locked and AudioRefLevel where they were not set.
class SoundMXFDescriptorHelper : public MXFDescriptorHelper {
 public:
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static SoundMXFDescriptorHelper *Create(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                          mxfUL alternative_ec_label);
  static bool IsSupported(EssenceType essence_type);
  static SoundMXFDescriptorHelper *Create(EssenceType essence_type);

  // True when either label is one of the D-10 container labels.
  static bool IsD10ECUL(mxfUL ec_label, mxfUL alternative_ec_label);

 public:
  SoundMXFDescriptorHelper();
  ~SoundMXFDescriptorHelper() override;

  bool IsSound() const override { return true; }

  void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label) override;
  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) override;
  void UpdateFileDescriptor() override;
  // Copies ReferenceImageEditRate and ReferenceAudioAlignmentLevel where this descriptor lacks them.
  void UpdateFileDescriptor(klvobj::FileDescriptor *file_descriptor_in) override;
  uint32_t GetSampleSize() const override;
  mxfUL ChooseEssenceContainerUL() const override;

  // Only while no descriptor exists.
  void SetSamplingRate(mxfRational sampling_rate);
  void SetQuantizationBits(uint32_t bits);
  void SetChannelCount(uint32_t count);
  void SetLocked(bool locked);
  void SetAudioRefLevel(int8_t level);
  void SetDialNorm(int8_t dial_norm);
  // At any time; written at the next update.
  void SetReferenceImageEditRate(mxfRational edit_rate);
  void SetReferenceAudioAlignmentLevel(int8_t level);

  mxfRational GetSamplingRate() const { return mSamplingRate; }
  uint32_t GetQuantizationBits() const { return mQuantizationBits; }
  uint32_t GetChannelCount() const { return mChannelCount; }
  bool HaveLocked() const { return mLocked.is_set; }
  bool GetLocked() const { return mLocked.value; }
  bool HaveAudioRefLevel() const { return mAudioRefLevel.is_set; }
  int8_t GetAudioRefLevel() const { return mAudioRefLevel.value; }
  bool HaveDialNorm() const { return mDialNorm.is_set; }
  int8_t GetDialNorm() const { return mDialNorm.value; }
  bool HaveReferenceImageEditRate() const { return mReferenceImageEditRate.is_set; }
  mxfRational GetReferenceImageEditRate() const { return mReferenceImageEditRate.value; }
  bool HaveReferenceAudioAlignmentLevel() const { return mReferenceAudioAlignmentLevel.is_set; }
  int8_t GetReferenceAudioAlignmentLevel() const { return mReferenceAudioAlignmentLevel.value; }

 protected:
  mxfRational mSamplingRate;
  uint32_t mQuantizationBits;
  uint32_t mChannelCount;
  OptionalValue<bool> mLocked;
  OptionalValue<int8_t> mAudioRefLevel;
  OptionalValue<int8_t> mDialNorm;
  OptionalValue<mxfRational> mReferenceImageEditRate;
  OptionalValue<int8_t> mReferenceAudioAlignmentLevel;
};

}  // namespace kiv

#endif
