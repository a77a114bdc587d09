/*
 * Converts between timed text manifests and the DC timed text descriptors of an MXF file. On the
 * write side SetManifest copies the manifest's values into members, CreateFileDescriptor makes the
 * descriptor with its resource sub-descriptors, and UpdateFileDescriptor writes the remaining
 * properties through mFileDescriptor. On the read side the static CreateManifest works from a
 * descriptor alone and touches no helper state. SetManifest has to come first when writing,
 * because creation reads the copied members.
 */
#include "src/mxf_helper/TimedTextMXFDescriptorHelper.h"

#include <memory>

#include "src/common/KIVException.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

// Both the class of the descriptor and its container label have to fit; a timed text descriptor
// with another label gives Unknown. The label comparison leaves out the registry version byte.
EssenceType TimedTextMXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor,
                                                      mxfUL alternative_ec_label) {
  (void)alternative_ec_label;
  if (!dynamic_cast<klvobj::DCTimedTextDescriptor *>(file_descriptor)) return Unknown;
  mxfUL ec_label = get_essence_container_label(file_descriptor);
  return mxf_equals_ul_mod_regver(&ec_label, &g_TimedText_esscont_label) ? Timed_Text : Unknown;
}

TimedTextManifest *TimedTextMXFDescriptorHelper::CreateManifest(klvobj::FileDescriptor *file_descriptor) {
  klvobj::DCTimedTextDescriptor *tt_descriptor = dynamic_cast<klvobj::DCTimedTextDescriptor *>(file_descriptor);
  KIV_ASSERT(tt_descriptor);

  // Held by a smart pointer until the end because SetProfileDesignator throws on a designator it
  // does not know, and the half-filled manifest must then be freed.
  std::unique_ptr<TimedTextManifest> manifest(new TimedTextManifest());
  if (tt_descriptor->haveResourceID()) manifest->resource_id = tt_descriptor->getResourceID();
  manifest->SetProfileDesignator(tt_descriptor->getNamespaceURI());
  manifest->encoding = tt_descriptor->getUCSEncoding();
  if (tt_descriptor->haveRFC5646LanguageTagList())
    manifest->SetLanguagesString(tt_descriptor->getRFC5646LanguageTagList());
  if (tt_descriptor->haveSubDescriptors()) {
    for (klvobj::SubDescriptor *sub_descriptor : tt_descriptor->getSubDescriptors()) {
      klvobj::DCTimedTextResourceSubDescriptor *resource_sub =
          dynamic_cast<klvobj::DCTimedTextResourceSubDescriptor *>(sub_descriptor);
      // Other kinds of sub-descriptor may be in the same list and are passed over.
      if (!resource_sub) continue;
      TimedTextAncillaryResource resource;
      resource.resource_id = resource_sub->getAncillaryResourceID();
      resource.stream_id = resource_sub->getEssenceStreamID();
      resource.mime_type = resource_sub->getMIMEType();
      manifest->ancillary_resources.push_back(resource);
    }
  }
  return manifest.release();
}

TimedTextMXFDescriptorHelper::TimedTextMXFDescriptorHelper()
    : mResourceId(), mResourceIdSet(false), mLanguageTagListSet(false) {
  mEssenceType = Timed_Text;
}

TimedTextMXFDescriptorHelper::~TimedTextMXFDescriptorHelper() {}

void TimedTextMXFDescriptorHelper::SetManifest(const TimedTextManifest *manifest) {
  if (manifest->HaveResourceId()) {
    mResourceId = manifest->resource_id;
    mResourceIdSet = true;
  }
  mNamespaceURI = manifest->GetProfileDesignator();
  mUCSEncoding = manifest->encoding;
  if (!manifest->languages.empty()) {
    mLanguageTagList = manifest->GetLanguagesString();
    mLanguageTagListSet = true;
  }
  mAncillaryResources = manifest->ancillary_resources;
}

void TimedTextMXFDescriptorHelper::Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                              mxfUL alternative_ec_label) {
  DataMXFDescriptorHelper::Initialize(file_descriptor, mxf_version, alternative_ec_label);
  // Set again after the base call so that the type is timed text whatever the base chose.
  mEssenceType = Timed_Text;
}

klvobj::FileDescriptor *TimedTextMXFDescriptorHelper::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  klvobj::DCTimedTextDescriptor *tt_descriptor = new klvobj::DCTimedTextDescriptor(header_metadata);
  // Sub-descriptors are appended here and not in UpdateFileDescriptor, so repeated updates do not
  // add them twice.
  for (const TimedTextAncillaryResource &resource : mAncillaryResources) {
    klvobj::DCTimedTextResourceSubDescriptor *resource_sub =
        new klvobj::DCTimedTextResourceSubDescriptor(header_metadata);
    resource_sub->setAncillaryResourceID(resource.resource_id);
    resource_sub->setEssenceStreamID(resource.stream_id);
    resource_sub->setMIMEType(resource.mime_type);
    tt_descriptor->appendSubDescriptors(resource_sub);
  }
  // UpdateFileDescriptor works on mFileDescriptor, so the member has to be set before the call.
  mFileDescriptor = tt_descriptor;
  UpdateFileDescriptor();
  return mFileDescriptor;
}

void TimedTextMXFDescriptorHelper::UpdateFileDescriptor() {
  DataMXFDescriptorHelper::UpdateFileDescriptor();
  klvobj::DCTimedTextDescriptor *tt_descriptor = dynamic_cast<klvobj::DCTimedTextDescriptor *>(mFileDescriptor);
  KIV_ASSERT(tt_descriptor);
  // ResourceID and the language list are left out of the descriptor unless the manifest had them;
  // the namespace and encoding are written even when empty.
  if (mResourceIdSet) tt_descriptor->setResourceID(mResourceId);
  tt_descriptor->setNamespaceURI(mNamespaceURI);
  tt_descriptor->setUCSEncoding(mUCSEncoding);
  if (mLanguageTagListSet) tt_descriptor->setRFC5646LanguageTagList(mLanguageTagList);
}

mxfUL TimedTextMXFDescriptorHelper::ChooseEssenceContainerUL() const { return g_TimedText_esscont_label; }

}  // namespace kiv
