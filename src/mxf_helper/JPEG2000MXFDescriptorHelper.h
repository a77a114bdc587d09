#ifndef KIV_JPEG2000_MXF_DESCRIPTOR_HELPER_H_
#define KIV_JPEG2000_MXF_DESCRIPTOR_HELPER_H_

#include "src/essence_parser/JPEG2000EssenceParser.h"
#include "src/mxf_helper/PictureMXFDescriptorHelper.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

// JPEG 2000 codestreams (JPEG2000_CDCI, JPEG2000_RGBA) in a CDCI or RGBA descriptor with a
// JPEG 2000 sub-descriptor. The picture values come from the first codestream, which the
// writer helper hands over; until then the descriptor holds only the picture properties.
class JPEG2000MXFDescriptorHelper : public PictureMXFDescriptorHelper {
 public:
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static bool IsSupported(EssenceType essence_type);

 public:
  JPEG2000MXFDescriptorHelper();
  ~JPEG2000MXFDescriptorHelper() override;

  void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label) override;
  void SetEssenceType(EssenceType essence_type) override;

  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) override;
  void UpdateFileDescriptor() override;
  // Copies the picture properties this descriptor lacks from another file's descriptor.
  void UpdateFileDescriptor(klvobj::FileDescriptor *file_descriptor_in) override;
  // The values of a parsed codestream. A layout that does not fit the descriptor kind and a
  // tile or image geometry the stored size cannot be computed from are refused.
  void UpdateFileDescriptor(J2CEssenceParser *parser);
  mxfUL ChooseEssenceContainerUL() const override;

  // Null when reading a descriptor without one.
  klvobj::JPEG2000SubDescriptor *GetJPEG2000SubDescriptor() const { return mJ2CSubDescriptor; }

 private:
  klvobj::JPEG2000SubDescriptor *mJ2CSubDescriptor;
};

// What the JPEG 2000 and JPEG XS helpers copy from another file's descriptor: each picture
// item that the source has and the target lacks. Only full frame sources are accepted; with
// the IMF flavour DisplayF2Offset is 0 instead of copied, and FieldDominance is left alone.
void copy_progressive_picture_items(PictureMXFDescriptorHelper *helper, klvobj::FileDescriptor *source,
                                    bool imf_flavour);

// What the JPEG 2000 and JPEG XS helpers share about their CDCI or RGBA descriptors with one
// codec sub-descriptor.
// The codec's CDCI or RGBA type by the descriptor's class, Unknown for any other class.
EssenceType cdci_or_rgba_type(klvobj::FileDescriptor *file_descriptor, EssenceType cdci_type, EssenceType rgba_type);

// A new CDCI (or else RGBA) descriptor with a new sub-descriptor of class T appended.
template <class T>
klvobj::FileDescriptor *create_cdci_or_rgba(klvobj::HeaderMetadata *header_metadata, bool cdci, T **sub_descriptor) {
  klvobj::FileDescriptor *file_descriptor;
  if (cdci)
    file_descriptor = new klvobj::CDCIEssenceDescriptor(header_metadata);
  else
    file_descriptor = new klvobj::RGBAEssenceDescriptor(header_metadata);
  *sub_descriptor = new T(header_metadata);
  file_descriptor->appendSubDescriptors(*sub_descriptor);
  return file_descriptor;
}

// The first sub-descriptor of class T, null when there is none.
template <class T>
T *find_sub_descriptor(klvobj::FileDescriptor *file_descriptor) {
  if (!file_descriptor->haveSubDescriptors()) return nullptr;
  for (klvobj::SubDescriptor *sub_descriptor : file_descriptor->getSubDescriptors()) {
    T *found = dynamic_cast<T *>(sub_descriptor);
    if (found) return found;
  }
  return nullptr;
}

}  // namespace kiv

#endif
