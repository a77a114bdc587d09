#ifndef KIV_AVCI_MXF_DESCRIPTOR_HELPER_H_
#define KIV_AVCI_MXF_DESCRIPTOR_HELPER_H_

#include <cstdint>

#include "src/common/EssenceType.h"
#include "src/common/RateAndPosition.h"
#include "src/essence_parser/AVCIFrameSizes.h"
#include "src/mxf_helper/PictureMXFDescriptorHelper.h"
#include "mxf/mxf_types.h"

namespace klvobj {
class AVCSubDescriptor;
}

namespace kiv {

class AVCEssenceParser;

// Describes the AVC-Intra essence types in MXF. A row of the AVC-Intra table (the essence
// parser layer's, by type and rate) gives the fixed frame size, coding label and AVC
// sub-descriptor values; the geometry follows from the type. Writing creates an MPEG video
// descriptor, or a CDCI descriptor (with an AVC sub-descriptor when asked or for ARD ZDF HDF);
// the writer helper adds the colour description of the first frame's header.
class AVCIMXFDescriptorHelper : public PictureMXFDescriptorHelper {
 public:
  static bool IsSupported(EssenceType essence_type);
  // By coding label, registry version ignored, and sample rate.
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  // The frame size with the header of the first row with that type and rate; 0 when none.
  static uint32_t GetSampleSize(EssenceType essence_type, mxfRational sample_rate);

 public:
  AVCIMXFDescriptorHelper();
  ~AVCIMXFDescriptorHelper() override;

  void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label) override;

  // Only while no descriptor exists; the row is chosen again.
  void SetEssenceType(EssenceType essence_type) override;
  void SetSampleRate(mxfRational sample_rate) override;
  // Only while no descriptor exists. Whether the Avid frame sample size counts the header.
  void SetIncludeHeader(bool include_header);
  // Only while no descriptor exists.
  void SetUseAVCSubDescriptor(bool enable);

  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) override;
  void UpdateFileDescriptor() override;
  using PictureMXFDescriptorHelper::UpdateFileDescriptor;
  // Adds the colour description of the first parsed frame.
  void UpdateFileDescriptor(AVCEssenceParser *essence_parser);

  // The frame size of the row in use, with the 512-byte header and without it.
  uint32_t GetSampleSize() const override;
  uint32_t GetSampleWithoutHeaderSize() const;
  mxfUL ChooseEssenceContainerUL() const override;

  klvobj::AVCSubDescriptor *GetAVCSubDescriptor() const { return mAVCSubDescriptor; }

 protected:
  void UpdateEssenceIndex();

 private:
  size_t mEssenceIndex;
  bool mIncludeHeader;
  bool mIncludeHeaderSet;
  bool mUseAVCSubDescriptor;
  klvobj::AVCSubDescriptor *mAVCSubDescriptor;
};

}  // namespace kiv

#endif
