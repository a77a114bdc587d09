#ifndef KIV_JPEGXS_MXF_DESCRIPTOR_HELPER_H_
#define KIV_JPEGXS_MXF_DESCRIPTOR_HELPER_H_

#include <vector>

#include "src/essence_parser/JPEGXSEssenceParser.h"
#include "src/mxf_helper/PictureMXFDescriptorHelper.h"

namespace klvobj {
class JPEGXSSubDescriptor;
}

namespace kiv {

// JPEG XS codestreams (JPEGXS_CDCI, JPEGXS_RGBA) in a CDCI or RGBA descriptor with a JPEG XS
// sub-descriptor. The values come from the first frame's header, which the writer helper
// hands over; the picture coding label follows the profile (Ppih) and the CDCI subsampling
// the component table's sampling factors.
class JPEGXSMXFDescriptorHelper : public PictureMXFDescriptorHelper {
 public:
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static bool IsSupported(EssenceType essence_type);
  // The picture coding label of a Ppih value; the unrestricted codestream label for values
  // that name no profile.
  static mxfUL GetPictureCodingLabel(uint32_t profile);

 public:
  JPEGXSMXFDescriptorHelper();
  ~JPEGXSMXFDescriptorHelper() override;

  void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label) override;
  void SetEssenceType(EssenceType essence_type) override;

  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) override;
  // The picture properties and, once a frame was seen, the values kept from it.
  void UpdateFileDescriptor() override;
  void UpdateFileDescriptor(klvobj::FileDescriptor *file_descriptor_in) override;
  void UpdateFileDescriptor(JXSEssenceParser *parser);
  mxfUL ChooseEssenceContainerUL() const override;

  void SetJPEGXSComponentTable(const std::vector<uint8_t> &component_table);

  bool GetParseEssence() const { return mParseEssence; }
  klvobj::JPEGXSSubDescriptor *GetJPEGXSSubDescriptor() const { return mJXSSubDescriptor; }

 private:
  void WriteFrameValues();

 private:
  klvobj::JPEGXSSubDescriptor *mJXSSubDescriptor;
  bool mParseEssence;
  mxfUL mPictureCodingLabel;
  uint32_t mProfile;
  std::vector<uint8_t> mComponentTable;
  int32_t mHorizontalSubsampling;
  int32_t mVerticalSubsampling;
  uint32_t mFrameWidth;
  uint32_t mFrameHeight;
};

}  // namespace kiv

#endif
