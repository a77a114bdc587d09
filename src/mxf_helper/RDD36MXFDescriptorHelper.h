#ifndef KIV_RDD36_MXF_DESCRIPTOR_HELPER_H_
#define KIV_RDD36_MXF_DESCRIPTOR_HELPER_H_

#include "src/mxf_helper/PictureMXFDescriptorHelper.h"

namespace klvobj {
class CDCIEssenceDescriptor;
}

namespace kiv {

class RDD36EssenceParser;

// RDD 36 (ProRes) profiles in frame-wrapped CDCI descriptors. The picture properties come from
// the first frame's header; where the caller set none, signal standard, line map and colour
// siting may be guessed from the picture format. Re-wrapping copies what the input descriptor
// has and this one lacks.
class RDD36MXFDescriptorHelper : public PictureMXFDescriptorHelper {
 public:
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static bool IsSupported(EssenceType essence_type);

 public:
  RDD36MXFDescriptorHelper();
  ~RDD36MXFDescriptorHelper() override;

  void SetGuessProps(bool enable) { mGuessProps = enable; }
  void SetIsOpaque(bool is_opaque) { mIsOpaque.Set(is_opaque); }
  void SetComponentDepth(uint32_t depth) { mComponentDepth.Set(depth); }

  void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label) override;

  void SetEssenceType(EssenceType essence_type) override;

  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) override;
  void UpdateFileDescriptor() override;
  void UpdateFileDescriptor(klvobj::FileDescriptor *file_desc_in) override;
  mxfUL ChooseEssenceContainerUL() const override;

  // After the first frame's ParseFrameInfo.
  void UpdateFileDescriptor(RDD36EssenceParser *essence_parser);

 private:
  void GuessProperties(klvobj::CDCIEssenceDescriptor *cdci_descriptor, uint32_t width, uint32_t height,
                       bool progressive);

  bool mGuessProps;
  OptionalValue<bool> mIsOpaque;
  OptionalValue<uint32_t> mComponentDepth;
};

}  // namespace kiv

#endif
