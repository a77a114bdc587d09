#ifndef KIV_MXF_HELPER_TIMED_TEXT_MXF_DESCRIPTOR_HELPER_H_
#define KIV_MXF_HELPER_TIMED_TEXT_MXF_DESCRIPTOR_HELPER_H_

#include <string>
#include <vector>

#include "src/mxf_helper/DataMXFDescriptorHelper.h"
#include "src/mxf_helper/TimedTextManifest.h"

namespace kiv {

// Timed text: a DC timed text descriptor written from a manifest, with one resource
// sub-descriptor per ancillary resource, and a manifest rebuilt from such a descriptor.
class TimedTextMXFDescriptorHelper : public DataMXFDescriptorHelper {
 public:
  // Only the descriptor's own label counts, never the alternative label.
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static bool IsSupported(EssenceType essence_type) { return essence_type == Timed_Text; }
  // A new manifest that the caller owns; nothing is returned when the descriptor's profile is unknown.
  static TimedTextManifest *CreateManifest(klvobj::FileDescriptor *file_descriptor);

 public:
  TimedTextMXFDescriptorHelper();
  ~TimedTextMXFDescriptorHelper() override;

  // Takes what it needs from the manifest; before CreateFileDescriptor.
  void SetManifest(const TimedTextManifest *manifest);

  void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label) override;
  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) override;
  void UpdateFileDescriptor() override;
  uint32_t GetSampleSize() const override { return 0; }
  mxfUL ChooseEssenceContainerUL() const override;

 private:
  mxfUUID mResourceId;
  bool mResourceIdSet;
  std::string mNamespaceURI;
  std::string mUCSEncoding;
  std::string mLanguageTagList;
  bool mLanguageTagListSet;
  std::vector<TimedTextAncillaryResource> mAncillaryResources;
};

}  // namespace kiv

#endif
