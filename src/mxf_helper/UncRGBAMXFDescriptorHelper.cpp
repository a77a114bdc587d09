#include "src/mxf_helper/UncRGBAMXFDescriptorHelper.h"

#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Utils.h"
#include "mxf/mxf_utils.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

struct SupportedEssence {
  EssenceType essence_type;
  mxfRational sample_rate;
  uint32_t display_width;
  uint32_t display_height;
  uint32_t avid_vbi_lines;
  mxfVideoLineMap video_line_map;
  uint8_t frame_layout;
};

#define KIV_UNC_RGBA_ESSENCE(type, rate_num, rate_den, width, height, vbi_lines, line1, line2, frame_layout) \
  {type, {rate_num, rate_den}, width, height, vbi_lines, {line1, line2}, frame_layout},
const SupportedEssence SUPPORTED_ESSENCE[] = {
#include "src/mxf_helper/unc_rgba_descriptor_rows.def"
};

static_assert(KIV_ARRAY_SIZE(SUPPORTED_ESSENCE) == 17, "uncompressed RGBA support table rows");

const mxfUL UNC_RGBA_EC_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                 0x0e, 0x04, 0x03, 0x01, 0x02, 0x08, 0x01, 0x00};
// one 8-bit alpha component
const mxfRGBALayout UNC_RGBA_PIXEL_LAYOUT = {{{'A', 8}}};

const size_t NO_ESSENCE_INDEX = (size_t)(-1);

size_t get_essence_index(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  klvobj::RGBAEssenceDescriptor *rgba_descriptor = dynamic_cast<klvobj::RGBAEssenceDescriptor *>(file_descriptor);
  if (!rgba_descriptor || !rgba_descriptor->havePixelLayout()) return NO_ESSENCE_INDEX;

  mxfRational sample_rate = normalize_rate(get_descriptor_sample_rate(file_descriptor));
  uint32_t width = 0;
  if (rgba_descriptor->haveDisplayWidth())
    width = rgba_descriptor->getDisplayWidth();
  else if (rgba_descriptor->haveStoredWidth())
    width = rgba_descriptor->getStoredWidth();
  uint8_t frame_layout = rgba_descriptor->haveFrameLayout() ? rgba_descriptor->getFrameLayout() : 0xFF;
  mxfRGBALayout pixel_layout = rgba_descriptor->getPixelLayout();
  mxfUL ec_label = get_essence_container_label(file_descriptor);
  if (!MXFDescriptorHelper::CompareECULs(ec_label, alternative_ec_label, UNC_RGBA_EC_LABEL) ||
      !mxf_equals_rgba_layout(&pixel_layout, &UNC_RGBA_PIXEL_LAYOUT)) {
    return NO_ESSENCE_INDEX;
  }

  // the height is left out: Avid files differ in whether they count the VBI lines
  for (size_t i = 0; i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE); i++) {
    const SupportedEssence &row = SUPPORTED_ESSENCE[i];
    if (row.sample_rate.numerator == sample_rate.numerator && row.sample_rate.denominator == sample_rate.denominator &&
        row.display_width == width && row.frame_layout == frame_layout) {
      return i;
    }
  }
  return NO_ESSENCE_INDEX;
}

}  // namespace

EssenceType UncRGBAMXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor,
                                                    mxfUL alternative_ec_label) {
  size_t essence_index = get_essence_index(file_descriptor, alternative_ec_label);
  return essence_index == NO_ESSENCE_INDEX ? Unknown : SUPPORTED_ESSENCE[essence_index].essence_type;
}

bool UncRGBAMXFDescriptorHelper::IsSupported(EssenceType essence_type) {
  return essence_type >= Avid_Unc_Alpha_SD && essence_type <= Avid_Unc_Alpha_HD_720p;
}

UncRGBAMXFDescriptorHelper::UncRGBAMXFDescriptorHelper() {
  mEssenceType = Avid_Unc_Alpha_SD;
  SetDefaultDimensions();
}

UncRGBAMXFDescriptorHelper::~UncRGBAMXFDescriptorHelper() {}

void UncRGBAMXFDescriptorHelper::Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                            mxfUL alternative_ec_label) {
  UncPictureMXFDescriptorHelper::Initialize(file_descriptor, mxf_version, alternative_ec_label);

  mEssenceIndex = get_essence_index(file_descriptor, alternative_ec_label);
  KIV_ASSERT(mEssenceIndex != (size_t)(-1));
  mEssenceType = SUPPORTED_ESSENCE[mEssenceIndex].essence_type;
  mFrameWrapped = false;

  klvobj::RGBAEssenceDescriptor *rgba_descriptor = dynamic_cast<klvobj::RGBAEssenceDescriptor *>(file_descriptor);
  KIV_ASSERT(rgba_descriptor);
  ReadDimensions(rgba_descriptor);
}

klvobj::FileDescriptor *UncRGBAMXFDescriptorHelper::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  KIV_CHECK(UpdateEssenceIndex());
  mFileDescriptor = new klvobj::RGBAEssenceDescriptor(header_metadata);
  UpdateFileDescriptor();
  return mFileDescriptor;
}

void UncRGBAMXFDescriptorHelper::UpdateFileDescriptor() {
  UncPictureMXFDescriptorHelper::UpdateFileDescriptor();

  klvobj::RGBAEssenceDescriptor *rgba_descriptor = dynamic_cast<klvobj::RGBAEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(rgba_descriptor);
  rgba_descriptor->setFrameLayout(SUPPORTED_ESSENCE[mEssenceIndex].frame_layout);
  WriteDimensions(rgba_descriptor);
  rgba_descriptor->setVideoLineMap(mVideoLineMap.value);
  rgba_descriptor->setPixelLayout(UNC_RGBA_PIXEL_LAYOUT);
}

uint64_t UncRGBAMXFDescriptorHelper::GetFrameSize(uint32_t height) const {
  uint32_t pixel_bits_size = 0;
  for (const mxfRGBALayoutComponent &component : UNC_RGBA_PIXEL_LAYOUT.components) {
    if (component.code == 0) break;
    pixel_bits_size += component.depth;
  }
  KIV_CHECK(pixel_bits_size % 8 == 0);

  const UncPictureRectangle &stored = GetStoredDimensions();
  if (height == 0) height = stored.height;
  return (uint64_t)height * (pixel_bits_size / 8) * stored.width;
}

mxfUL UncRGBAMXFDescriptorHelper::ChooseEssenceContainerUL() const { return UNC_RGBA_EC_LABEL; }

uint32_t UncRGBAMXFDescriptorHelper::GetImageEndOffset() const {
  // the padding goes after the image
  return mImageEndOffset.is_set ? mImageEndOffset.value : GetAvidImagePadding();
}

bool UncRGBAMXFDescriptorHelper::UpdateEssenceIndex() {
  for (size_t i = 0; i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE); i++) {
    const SupportedEssence &row = SUPPORTED_ESSENCE[i];
    if (row.essence_type == mEssenceType && row.sample_rate == mSampleRate) {
      mEssenceIndex = i;
      SetDefaultDimensions();
      return true;
    }
  }
  return false;
}

void UncRGBAMXFDescriptorHelper::SetDefaultDimensions() {
  const SupportedEssence &row = SUPPORTED_ESSENCE[mEssenceIndex];
  SetRasterDefaults(row.display_width, row.display_width, row.display_height, row.avid_vbi_lines, row.frame_layout,
                    row.video_line_map);
}

}  // namespace kiv
