#ifndef KIV_WAVE_MXF_DESCRIPTOR_HELPER_H_
#define KIV_WAVE_MXF_DESCRIPTOR_HELPER_H_

#include "src/mxf_helper/SoundMXFDescriptorHelper.h"

namespace kiv {

// PCM sound (WAVE_PCM) in the BWF or the AES3 mapping: a WAVE audio descriptor, or an AES3 audio
// descriptor for the RDD 9 and ARD ZDF flavours or when asked for, with block alignment, byte
// rate, AES3 channel status and the delivery profiles' sound items.
class WaveMXFDescriptorHelper : public SoundMXFDescriptorHelper {
 public:
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static bool IsSupported(EssenceType essence_type);

 public:
  WaveMXFDescriptorHelper();
  ~WaveMXFDescriptorHelper() override;

  // The sequence offset, AES3 choice and channel assignment are not read back.
  void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label) override;

  // At any time; an existing descriptor's SequenceOffset is brought up to date at once.
  void SetSequenceOffset(uint8_t offset);
  // Only while no descriptor exists.
  void SetUseAES3AudioDescriptor(bool enable);
  void SetChannelAssignment(mxfUL label);

  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) override;
  // The AES3 channel status arrays are replaced, so updating again leaves one entry each.
  void UpdateFileDescriptor() override;
  using SoundMXFDescriptorHelper::UpdateFileDescriptor;
  // Bytes of one sample of all channels.
  uint32_t GetSampleSize() const override;
  mxfUL ChooseEssenceContainerUL() const override;

  uint8_t GetSequenceOffset() const { return mSequenceOffset; }
  bool UseAES3AudioDescriptor() const;
  mxfUL GetChannelAssignment() const { return mChannelAssignment; }

 private:
  uint8_t mSequenceOffset;
  bool mUseAES3AudioDescriptor;
  mxfUL mChannelAssignment;
};

}  // namespace kiv

#endif
