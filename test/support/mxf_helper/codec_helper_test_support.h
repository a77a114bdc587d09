#ifndef KIV_TEST_MXF_HELPER_CODEC_HELPER_TEST_SUPPORT_H_
#define KIV_TEST_MXF_HELPER_CODEC_HELPER_TEST_SUPPORT_H_

#include <memory>
#include <string>

#include "src/common/EssenceType.h"
#include "src/mxf_helper/PictureMXFDescriptorHelper.h"
#include "test/support/mxf_helper/descriptor_test_support.h"

namespace kiv_test {

// What a writer sets on a codec helper, in the order the track writers set it.
struct CodecSetup {
  kiv::EssenceType essence_type;
  mxfRational rate;
  bool frame_wrapped;
  int flavour;
};

// Sets the helper up and creates its descriptor, a CDCI descriptor for every codec helper here.
inline klvobj::CDCIEssenceDescriptor *create_cdci(kiv::PictureMXFDescriptorHelper *helper,
                                                  HeaderMetadataFixture *header_metadata, const CodecSetup &setup) {
  helper->SetFlavour(setup.flavour);
  helper->SetEssenceType(setup.essence_type);
  helper->SetSampleRate(setup.rate);
  if (!(setup.flavour & 0x04)) helper->SetFrameWrapped(setup.frame_wrapped);
  return dynamic_cast<klvobj::CDCIEssenceDescriptor *>(helper->CreateFileDescriptor(header_metadata->get()));
}

// The descriptor written as bytes, read back and recognised by the factory: the helper it
// creates, or null when the type differs from expected.
inline std::unique_ptr<kiv::MXFDescriptorHelper> read_back(HeaderMetadataFixture *header_metadata,
                                                           klvobj::FileDescriptor *descriptor,
                                                           mxfUL alternative_ec_label = g_Null_UL) {
  klvobj::FileDescriptor *read = header_metadata->RoundTrip(descriptor);
  if (!read) return nullptr;
  return std::unique_ptr<kiv::MXFDescriptorHelper>(
      kiv::MXFDescriptorHelper::Create(read, 0x0103, alternative_ec_label));
}

inline std::string Name(const CodecSetup &setup) {
  return std::string(kiv::essence_type_to_enum_string(setup.essence_type)) + " " +
         std::to_string(setup.rate.numerator) + "/" + std::to_string(setup.rate.denominator) +
         (setup.frame_wrapped ? " frame" : " clip") + " flavour " + std::to_string(setup.flavour);
}

}  // namespace kiv_test

#endif
