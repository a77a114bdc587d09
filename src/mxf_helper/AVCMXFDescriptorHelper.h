#ifndef KIV_AVC_MXF_DESCRIPTOR_HELPER_H_
#define KIV_AVC_MXF_DESCRIPTOR_HELPER_H_

#include "src/mxf_helper/PictureMXFDescriptorHelper.h"

namespace klvobj {
class AVCSubDescriptor;
}

namespace kiv {

class AVCEssenceParser;

// The AVC byte stream container, which AVC-Intra shares.
constexpr mxfUL AVC_FRAME_WRAPPED_EC_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0a,
                                              0x0d, 0x01, 0x03, 0x01, 0x02, 0x10, 0x60, 0x01};
constexpr mxfUL AVC_CLIP_WRAPPED_EC_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0a,
                                             0x0d, 0x01, 0x03, 0x01, 0x02, 0x10, 0x60, 0x02};

// True when either label is an AVC byte stream container label, or the only label is Avid's
// generic one: the descriptors that the AVC and AVC-Intra helpers look at further.
bool is_avc_descriptor_container(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
// True when either label is the frame-wrapped AVC byte stream container label.
bool is_avc_frame_wrapped(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
// The first AVC sub-descriptor of the descriptor, null when it has none.
klvobj::AVCSubDescriptor *find_avc_sub_descriptor(klvobj::FileDescriptor *file_descriptor);

// Long GOP and intra AVC by profile (AVC_Baseline to AVC_CAVLC_444_Intra). Nothing about the
// picture follows from the type, so the CDCI descriptor and its AVC sub-descriptor are filled
// from the first frame that the AVC writer helper parses, which completes the GOP items at the
// end. The three VUI colour mappings serve the other AVC-based helpers too.
class AVCMXFDescriptorHelper : public PictureMXFDescriptorHelper {
 public:
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static bool IsSupported(EssenceType essence_type);

  // Write the label of an H.264 VUI code into the helper's descriptor; unknown codes write
  // nothing, leaving the item to the caller's defaults.
  static void MapColorPrimaries(uint8_t code, PictureMXFDescriptorHelper *helper);
  static void MapTransferCharacteristic(uint8_t code, PictureMXFDescriptorHelper *helper);
  // Through the helper's SetCodingEquationsMod.
  static void MapMatrixCoefficients(uint8_t code, PictureMXFDescriptorHelper *helper);

 public:
  AVCMXFDescriptorHelper();
  ~AVCMXFDescriptorHelper() override;

  void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label) override;

  void SetEssenceType(EssenceType essence_type) override;

  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) override;
  void UpdateFileDescriptor() override;
  // Copies the items of a CDCI source that this descriptor lacks; never overwrites.
  void UpdateFileDescriptor(klvobj::FileDescriptor *file_descriptor_in) override;
  // Fills the descriptor from the first frame that the parser parsed.
  void UpdateFileDescriptor(AVCEssenceParser *essence_parser);
  mxfUL ChooseEssenceContainerUL() const override;

  klvobj::AVCSubDescriptor *GetAVCSubDescriptor() const { return mAVCSubDescriptor; }

 protected:
  void UpdateEssenceIndex();

 private:
  size_t mEssenceIndex;
  klvobj::AVCSubDescriptor *mAVCSubDescriptor;
};

}  // namespace kiv

#endif
