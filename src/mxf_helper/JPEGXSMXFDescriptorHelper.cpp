#include "src/mxf_helper/JPEGXSMXFDescriptorHelper.h"

#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Utils.h"
#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "src/mxf_helper/JPEG2000MXFDescriptorHelper.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

// One container label whatever the wrapping: registry version 0D, JPEG XS mapping.
const mxfUL JPEGXS_EC_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d,
                               0x0d, 0x01, 0x03, 0x01, 0x02, 0x21, 0x01, 0x00};

// The profile labels by Ppih value 2 to 9.
const mxfUL *const PROFILE_LABELS[] = {
    &g_JPEGXSMain422_10Profile_compdef_label,  &g_JPEGXSMain444_12Profile_compdef_label,
    &g_JPEGXSMain4444_12Profile_compdef_label, &g_JPEGXSLight422_10Profile_compdef_label,
    &g_JPEGXSLight444_12Profile_compdef_label, &g_JPEGXSLightSubline422_10Profile_compdef_label,
    &g_JPEGXSHigh444_12Profile_compdef_label,  &g_JPEGXSHigh4444_12Profile_compdef_label,
};
const uint32_t FIRST_PROFILE = 2;

// The component table: 4 bytes of marker and length, then a bit depth and an (Sx << 4) | Sy
// byte per component.
const size_t CDT_COMPONENTS_OFFSET = 4;

bool is_jpegxs_container(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  mxfUL ec_label = get_essence_container_label(file_descriptor);
  return mxf_is_jpegxs_ec(&ec_label) || mxf_is_jpegxs_ec(&alternative_ec_label);
}

}  // namespace

EssenceType JPEGXSMXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor,
                                                   mxfUL alternative_ec_label) {
  if (!file_descriptor || !is_jpegxs_container(file_descriptor, alternative_ec_label)) return Unknown;
  return cdci_or_rgba_type(file_descriptor, JPEGXS_CDCI, JPEGXS_RGBA);
}

bool JPEGXSMXFDescriptorHelper::IsSupported(EssenceType essence_type) {
  return essence_type == JPEGXS_CDCI || essence_type == JPEGXS_RGBA;
}

mxfUL JPEGXSMXFDescriptorHelper::GetPictureCodingLabel(uint32_t profile) {
  if (profile >= FIRST_PROFILE && profile - FIRST_PROFILE < KIV_ARRAY_SIZE(PROFILE_LABELS))
    return *PROFILE_LABELS[profile - FIRST_PROFILE];
  return g_JPEGXSUnrestrictedCodestream_compdef_label;
}

JPEGXSMXFDescriptorHelper::JPEGXSMXFDescriptorHelper()
    : mJXSSubDescriptor(nullptr),
      mParseEssence(true),
      mPictureCodingLabel(g_JPEGXSUnrestrictedCodestream_compdef_label),
      mProfile(1),
      mHorizontalSubsampling(0),
      mVerticalSubsampling(0),
      mFrameWidth(0),
      mFrameHeight(0) {
  mEssenceType = JPEGXS_CDCI;
}

JPEGXSMXFDescriptorHelper::~JPEGXSMXFDescriptorHelper() {}

void JPEGXSMXFDescriptorHelper::Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                           mxfUL alternative_ec_label) {
  KIV_ASSERT(IsSupported(file_descriptor, alternative_ec_label));
  mEssenceType = IsSupported(file_descriptor, alternative_ec_label);
  PictureMXFDescriptorHelper::Initialize(file_descriptor, mxf_version, alternative_ec_label);

  mJXSSubDescriptor = find_sub_descriptor<klvobj::JPEGXSSubDescriptor>(file_descriptor);
}

void JPEGXSMXFDescriptorHelper::SetEssenceType(EssenceType essence_type) {
  KIV_ASSERT(!mFileDescriptor);
  KIV_CHECK(essence_type == JPEGXS_CDCI || essence_type == JPEGXS_RGBA);
  PictureMXFDescriptorHelper::SetEssenceType(essence_type);
}

klvobj::FileDescriptor *JPEGXSMXFDescriptorHelper::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  mFileDescriptor = create_cdci_or_rgba(header_metadata, mEssenceType == JPEGXS_CDCI, &mJXSSubDescriptor);
  dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(mFileDescriptor)->setFrameLayout(0);
  PictureMXFDescriptorHelper::UpdateFileDescriptor();
  return mFileDescriptor;
}

void JPEGXSMXFDescriptorHelper::UpdateFileDescriptor() {
  // before the first frame nothing is known about the codestream
  if (mFrameWidth != 0 || mFrameHeight != 0) WriteFrameValues();
  PictureMXFDescriptorHelper::UpdateFileDescriptor();
}

void JPEGXSMXFDescriptorHelper::UpdateFileDescriptor(klvobj::FileDescriptor *file_descriptor_in) {
  copy_progressive_picture_items(this, file_descriptor_in, HaveFlavour(MXFDESC_IMF_FLAVOUR));
}

void JPEGXSMXFDescriptorHelper::UpdateFileDescriptor(JXSEssenceParser *parser) {
  KIV_ASSERT(mJXSSubDescriptor);
  const ByteArray &component_table = parser->GetComponentTable();
  mJXSSubDescriptor->setJPEGXSPpih(parser->GetPpih());
  mJXSSubDescriptor->setJPEGXSPlev(parser->GetPlev());
  mJXSSubDescriptor->setJPEGXSWf(parser->GetWf());
  mJXSSubDescriptor->setJPEGXSHf(parser->GetHf());
  mJXSSubDescriptor->setJPEGXSNc(parser->GetNc());
  mJXSSubDescriptor->setJPEGXSHsl(parser->GetHsl());
  mJXSSubDescriptor->setJPEGXSComponentTable({component_table.GetBytes(), (uint16_t)component_table.GetSize()});
  mJXSSubDescriptor->setJPEGXSCw(parser->GetCw());
  if (parser->GetMaximumBitRate() != 0) mJXSSubDescriptor->setJPEGXSMaximumBitRate(parser->GetMaximumBitRate());

  mProfile = parser->GetPpih();
  mComponentTable.assign(component_table.GetBytes(), component_table.GetBytes() + component_table.GetSize());
  mFrameWidth = parser->GetWf();
  mFrameHeight = parser->GetHf();
  if (!HaveAspectRatio() && mFrameWidth != 0 && mFrameHeight != 0)
    mAspectRatio.value = reduce_rational({(int32_t)mFrameWidth, (int32_t)mFrameHeight});

  UpdateFileDescriptor();
}

void JPEGXSMXFDescriptorHelper::WriteFrameValues() {
  klvobj::GenericPictureEssenceDescriptor *picture_descriptor =
      dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(picture_descriptor);
  picture_descriptor->setFrameLayout(0);
  mPictureCodingLabel = GetPictureCodingLabel(mProfile);
  picture_descriptor->setPictureEssenceCoding(mPictureCodingLabel);
  picture_descriptor->setDisplayWidth(mFrameWidth);
  picture_descriptor->setSampledWidth(mFrameWidth);
  picture_descriptor->setStoredWidth(mFrameWidth);
  picture_descriptor->setDisplayHeight(mFrameHeight);
  picture_descriptor->setSampledHeight(mFrameHeight);
  picture_descriptor->setStoredHeight(mFrameHeight);
  picture_descriptor->setSampledXOffset(0);
  picture_descriptor->setSampledYOffset(0);

  // bit depth and sampling factors of the first three components
  size_t num_components = 0;
  if (mComponentTable.size() > CDT_COMPONENTS_OFFSET)
    num_components = (mComponentTable.size() - CDT_COMPONENTS_OFFSET) / 2;
  auto depth = [this](size_t index) { return mComponentTable[CDT_COMPONENTS_OFFSET + 2 * index]; };

  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mFileDescriptor);
  if (cdci_descriptor) {
    cdci_descriptor->setPaddingBits(0);
    if (num_components > 0) cdci_descriptor->setComponentDepth(depth(0));
    // the colour difference components' sampling factors
    if (num_components > 1) {
      uint8_t factors = mComponentTable[CDT_COMPONENTS_OFFSET + 3];
      mHorizontalSubsampling = factors >> 4;
      mVerticalSubsampling = factors & 0x0F;
    }
    if (mHorizontalSubsampling != 0 && mVerticalSubsampling != 0) {
      cdci_descriptor->setHorizontalSubsampling((uint32_t)mHorizontalSubsampling);
      cdci_descriptor->setVerticalSubsampling((uint32_t)mVerticalSubsampling);
    }
  } else if (num_components >= 3) {
    klvobj::RGBAEssenceDescriptor *rgba_descriptor = dynamic_cast<klvobj::RGBAEssenceDescriptor *>(mFileDescriptor);
    mxfRGBALayout layout = {};
    layout.components[0] = {'R', depth(0)};
    layout.components[1] = {'G', depth(1)};
    layout.components[2] = {'B', depth(2)};
    rgba_descriptor->setPixelLayout(layout);
  }
}

mxfUL JPEGXSMXFDescriptorHelper::ChooseEssenceContainerUL() const { return JPEGXS_EC_LABEL; }

void JPEGXSMXFDescriptorHelper::SetJPEGXSComponentTable(const std::vector<uint8_t> &component_table) {
  KIV_ASSERT(mJXSSubDescriptor);
  KIV_CHECK(component_table.size() <= UINT16_MAX);
  mComponentTable = component_table;
  mJXSSubDescriptor->setJPEGXSComponentTable({mComponentTable.data(), (uint16_t)mComponentTable.size()});
}

}  // namespace kiv
