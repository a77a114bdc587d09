#ifndef KIV_VC2_MXF_DESCRIPTOR_HELPER_H_
#define KIV_VC2_MXF_DESCRIPTOR_HELPER_H_

#include <vector>

#include "src/essence_parser/VC2EssenceParser.h"
#include "src/mxf_helper/PictureMXFDescriptorHelper.h"

namespace klvobj {
class VC2SubDescriptor;
}

namespace kiv {

// VC-2 (VC2) in a CDCI descriptor with a VC-2 sub-descriptor. The descriptor starts with the
// fixed labels and default versions; the picture values come at the end of writing from the
// writer helper's first sequence header. With guessing on (the default) a few standard
// formats are recognised from the header for their signal standard, aspect ratio and line map.
class VC2MXFDescriptorHelper : public PictureMXFDescriptorHelper {
 public:
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static bool IsSupported(EssenceType essence_type);

 public:
  VC2MXFDescriptorHelper();
  ~VC2MXFDescriptorHelper() override;

  void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label) override;

  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) override;
  void UpdateFileDescriptor() override;
  void UpdateFileDescriptor(klvobj::FileDescriptor *file_descriptor_in) override;
  mxfUL ChooseEssenceContainerUL() const override;

  void SetGuessProps(bool enable) { mGuessProps = enable; }

  // Used by the writer helper at completion; each needs the sub-descriptor. A sequence header
  // value that does not fit its 32-bit descriptor item is refused.
  void SetSequenceHeader(const VC2EssenceParser::SequenceHeader *sequence_header);
  void SetWaveletFilters(const std::vector<uint8_t> &wavelet_filters);
  void SetIdenticalSequence(bool identical);
  void SetCompleteSequence(bool complete);

  klvobj::VC2SubDescriptor *GetVC2SubDescriptor() const { return mVC2SubDescriptor; }

 private:
  klvobj::VC2SubDescriptor *mVC2SubDescriptor;
  bool mGuessProps;
  // the parse parameters written, kept so that a later update does not undo them
  uint8_t mMajorVersion;
  uint8_t mMinorVersion;
  uint8_t mProfile;
  uint8_t mLevel;
};

}  // namespace kiv

#endif
