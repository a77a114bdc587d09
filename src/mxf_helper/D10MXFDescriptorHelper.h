#ifndef KIV_D10_MXF_DESCRIPTOR_HELPER_H_
#define KIV_D10_MXF_DESCRIPTOR_HELPER_H_

#include <cstddef>

#include "src/mxf_helper/RowChoiceMXFDescriptorHelper.h"

namespace kiv {

// D-10 (MPEG-2 4:2:2P@ML I-frames at 30, 40 or 50 Mbit/s) in CDCI descriptors with the fixed
// picture geometry of its frame rate. Frames have one fixed size; the track writer may set the
// size it actually writes.
class D10MXFDescriptorHelper : public RowChoiceMXFDescriptorHelper {
 public:
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static bool IsSupported(EssenceType essence_type);

 public:
  D10MXFDescriptorHelper();
  ~D10MXFDescriptorHelper() override;

  void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label) override;

  void SetFlavour(int flavour) override;

  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) override;
  void UpdateFileDescriptor() override;
  using RowChoiceMXFDescriptorHelper::UpdateFileDescriptor;
  // The size set with SetSampleSize, else the row's.
  uint32_t GetSampleSize() const override;
  mxfUL ChooseEssenceContainerUL() const override;

  // Only while no descriptor exists.
  void SetSampleSize(uint32_t size);
  // The row's frame size.
  uint32_t GetMaxSampleSize() const;

  // The first row of the type, rate and wrapping; without the Avid flavour only rows without
  // an Avid resolution id.
  void UpdateEssenceIndex() override;

 private:
  size_t mEssenceIndex;
  uint32_t mSampleSize;
};

}  // namespace kiv

#endif
