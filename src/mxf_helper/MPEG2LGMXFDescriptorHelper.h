#ifndef KIV_MPEG2LG_MXF_DESCRIPTOR_HELPER_H_
#define KIV_MPEG2LG_MXF_DESCRIPTOR_HELPER_H_

#include <cstddef>

#include "src/mxf_helper/RowChoiceMXFDescriptorHelper.h"

namespace kiv {

class MPEG2EssenceParser;

// MPEG-2 long GOP video in an MPEG video descriptor (a CDCI descriptor in Avid files) with the
// geometry, labels and MPEG items that each essence type implies. The writer helper hands it
// the first frame's headers; the tracks write the stream statistics at completion.
class MPEG2LGMXFDescriptorHelper : public RowChoiceMXFDescriptorHelper {
 public:
  static bool IsSupported(EssenceType essence_type);
  // The support table row of the descriptor, or -1.
  static size_t GetEssenceIndex(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);

 public:
  MPEG2LGMXFDescriptorHelper();
  ~MPEG2LGMXFDescriptorHelper() override;

  void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label) override;

  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) override;
  void UpdateFileDescriptor() override;
  using RowChoiceMXFDescriptorHelper::UpdateFileDescriptor;
  mxfUL ChooseEssenceContainerUL() const override;

  // After the first frame: the descriptor again, with the stream's aspect ratio when known.
  void UpdateFileDescriptor(MPEG2EssenceParser *essence_parser);

  void UpdateEssenceIndex() override;
  uint8_t GetFrameLayout() const;

 private:
  size_t mEssenceIndex;
};

}  // namespace kiv

#endif
