#include "src/mxf_helper/JPEG2000MXFDescriptorHelper.h"

#include <cinttypes>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/RateAndPosition.h"
#include "mxf/mxf_label_helper.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

// One container label whatever the wrapping: registry version 0D, JPEG 2000 mapping, byte 15
// 06 (frame wrapped, full frame).
const mxfUL JPEG2000_EC_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d,
                                 0x0d, 0x01, 0x03, 0x01, 0x02, 0x0c, 0x06, 0x00};

bool is_jpeg2000_container(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  mxfUL ec_label = get_essence_container_label(file_descriptor);
  return mxf_is_jpeg2000_ec(&ec_label) || mxf_is_jpeg2000_ec(&alternative_ec_label);
}

// The stored size along one axis: from the tile grid origin to the image end, rounded up to
// whole tiles. Checked in 64 bits: a hostile codestream must not wrap it.
uint32_t stored_size(const char *axis, uint32_t size, uint32_t offset, uint32_t tile_size, uint32_t tile_offset) {
  if (tile_size == 0) KIV_THROW("Invalid JPEG2000 tile %s 0", axis);
  if (offset >= size || tile_offset > offset)
    KIV_THROW("Invalid JPEG2000 image %s %u with offset %u and tile offset %u", axis, size, offset, tile_offset);
  uint64_t extent = (uint64_t)size + tile_size - tile_offset - 1;
  uint64_t stored = extent - extent % tile_size;
  if (stored > UINT32_MAX) KIV_THROW("JPEG2000 stored %s %" PRIu64 " exceeds 32 bits", axis, stored);
  return (uint32_t)stored;
}

}  // namespace

EssenceType JPEG2000MXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor,
                                                     mxfUL alternative_ec_label) {
  if (!file_descriptor || !is_jpeg2000_container(file_descriptor, alternative_ec_label)) return Unknown;
  return cdci_or_rgba_type(file_descriptor, JPEG2000_CDCI, JPEG2000_RGBA);
}

bool JPEG2000MXFDescriptorHelper::IsSupported(EssenceType essence_type) {
  return essence_type == JPEG2000_CDCI || essence_type == JPEG2000_RGBA;
}

JPEG2000MXFDescriptorHelper::JPEG2000MXFDescriptorHelper() : mJ2CSubDescriptor(nullptr) {
  mEssenceType = JPEG2000_CDCI;
}

JPEG2000MXFDescriptorHelper::~JPEG2000MXFDescriptorHelper() {}

void JPEG2000MXFDescriptorHelper::Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                             mxfUL alternative_ec_label) {
  KIV_ASSERT(IsSupported(file_descriptor, alternative_ec_label));
  mEssenceType = IsSupported(file_descriptor, alternative_ec_label);
  PictureMXFDescriptorHelper::Initialize(file_descriptor, mxf_version, alternative_ec_label);

  mJ2CSubDescriptor = find_sub_descriptor<klvobj::JPEG2000SubDescriptor>(file_descriptor);
}

void JPEG2000MXFDescriptorHelper::SetEssenceType(EssenceType essence_type) {
  KIV_ASSERT(!mFileDescriptor);
  KIV_CHECK(essence_type == JPEG2000_CDCI || essence_type == JPEG2000_RGBA);
  PictureMXFDescriptorHelper::SetEssenceType(essence_type);
}

klvobj::FileDescriptor *JPEG2000MXFDescriptorHelper::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  mFileDescriptor = create_cdci_or_rgba(header_metadata, mEssenceType == JPEG2000_CDCI, &mJ2CSubDescriptor);
  UpdateFileDescriptor();
  return mFileDescriptor;
}

void JPEG2000MXFDescriptorHelper::UpdateFileDescriptor() {
  PictureMXFDescriptorHelper::UpdateFileDescriptor();

  klvobj::GenericPictureEssenceDescriptor *picture_descriptor =
      dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(mFileDescriptor);
  picture_descriptor->setFrameLayout(0);
  if (HaveFlavour(MXFDESC_IMF_FLAVOUR)) picture_descriptor->setDisplayF2Offset(0);
}

void JPEG2000MXFDescriptorHelper::UpdateFileDescriptor(klvobj::FileDescriptor *file_descriptor_in) {
  copy_progressive_picture_items(this, file_descriptor_in, HaveFlavour(MXFDESC_IMF_FLAVOUR));
}

void JPEG2000MXFDescriptorHelper::UpdateFileDescriptor(J2CEssenceParser *parser) {
  UpdateFileDescriptor();
  KIV_ASSERT(mJ2CSubDescriptor);

  mxfRGBALayout layout;
  if (!parser->GuessRGBALayout(mEssenceType == JPEG2000_CDCI, mEssenceType == JPEG2000_RGBA, false, &layout))
    KIV_THROW("Unsupported JPEG2000 component layout");

  // refused before anything is written
  uint32_t stored_width =
      stored_size("width", parser->GetXsiz(), parser->GetXOsiz(), parser->GetXTsiz(), parser->GetXTOsiz());
  uint32_t stored_height =
      stored_size("height", parser->GetYsiz(), parser->GetYOsiz(), parser->GetYTsiz(), parser->GetYTOsiz());

  mJ2CSubDescriptor->setRsiz(parser->GetRsiz());
  mJ2CSubDescriptor->setXsiz(parser->GetXsiz());
  mJ2CSubDescriptor->setYsiz(parser->GetYsiz());
  mJ2CSubDescriptor->setXOsiz(parser->GetXOsiz());
  mJ2CSubDescriptor->setYOsiz(parser->GetYOsiz());
  mJ2CSubDescriptor->setXTsiz(parser->GetXTsiz());
  mJ2CSubDescriptor->setYTsiz(parser->GetYTsiz());
  mJ2CSubDescriptor->setXTOsiz(parser->GetXTOsiz());
  mJ2CSubDescriptor->setYTOsiz(parser->GetYTOsiz());
  mJ2CSubDescriptor->setCsiz(parser->GetCsiz());
  mJ2CSubDescriptor->setPictureComponentSizing(parser->GetComponentSizings());
  mJ2CSubDescriptor->setJ2CLayout(layout);

  klvobj::GenericPictureEssenceDescriptor *picture_descriptor =
      dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(mFileDescriptor);
  mxfUL coding_label;
  mxf_get_jpeg2000_coding_label(parser->GetProfile(), parser->GetMainLevel(), parser->GetSubLevel(), &coding_label);
  picture_descriptor->setPictureEssenceCoding(coding_label);

  picture_descriptor->setStoredWidth(stored_width);
  picture_descriptor->setStoredHeight(stored_height);
  picture_descriptor->setSampledWidth(stored_width);
  picture_descriptor->setSampledHeight(stored_height);
  picture_descriptor->setSampledXOffset(0);
  picture_descriptor->setSampledYOffset(0);

  uint32_t display_width = parser->GetXsiz() - parser->GetXOsiz();
  uint32_t display_height = parser->GetYsiz() - parser->GetYOsiz();
  picture_descriptor->setDisplayWidth(display_width);
  picture_descriptor->setDisplayHeight(display_height);
  picture_descriptor->setDisplayXOffset((int32_t)(parser->GetXOsiz() - parser->GetXTOsiz()));
  picture_descriptor->setDisplayYOffset((int32_t)(parser->GetYOsiz() - parser->GetYTOsiz()));

  if (!HaveAspectRatio()) {
    mAspectRatio.value = reduce_rational({(int32_t)display_width, (int32_t)display_height});
    picture_descriptor->setAspectRatio(mAspectRatio.value);
  }
  if (!HaveVideoLineMap()) {
    if (picture_descriptor->getFrameLayout() == 0)
      picture_descriptor->setVideoLineMap(1, 0);
    else
      picture_descriptor->setVideoLineMap(1, (int32_t)(display_height / 2 + 1));
  }

  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mFileDescriptor);
  if (cdci_descriptor) {
    const std::vector<mxfJ2KComponentSizing> &sizings = parser->GetComponentSizings();
    cdci_descriptor->setPaddingBits(0);
    cdci_descriptor->setComponentDepth(parser->GetCompBitDepth(0));
    cdci_descriptor->setHorizontalSubsampling(sizings[1].XRsiz);
    cdci_descriptor->setVerticalSubsampling(sizings[1].YRsiz);
  } else {
    klvobj::RGBAEssenceDescriptor *rgba_descriptor = dynamic_cast<klvobj::RGBAEssenceDescriptor *>(mFileDescriptor);
    mxfRGBALayout pixel_layout;
    if (!parser->GuessRGBALayout(false, true, true, &pixel_layout)) KIV_THROW("Unsupported JPEG2000 component layout");
    rgba_descriptor->setPixelLayout(pixel_layout);
  }
}

mxfUL JPEG2000MXFDescriptorHelper::ChooseEssenceContainerUL() const { return JPEG2000_EC_LABEL; }

EssenceType cdci_or_rgba_type(klvobj::FileDescriptor *file_descriptor, EssenceType cdci_type, EssenceType rgba_type) {
  if (dynamic_cast<klvobj::CDCIEssenceDescriptor *>(file_descriptor)) return cdci_type;
  if (dynamic_cast<klvobj::RGBAEssenceDescriptor *>(file_descriptor)) return rgba_type;
  return Unknown;
}

void copy_progressive_picture_items(PictureMXFDescriptorHelper *helper, klvobj::FileDescriptor *source,
                                    bool imf_flavour) {
  klvobj::GenericPictureEssenceDescriptor *target =
      dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(helper->GetFileDescriptor());
  klvobj::GenericPictureEssenceDescriptor *source_picture =
      dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(source);
  KIV_ASSERT(target);
  if (!source_picture) return;
  if (source_picture->haveFrameLayout() && source_picture->getFrameLayout() != 0)
    KIV_THROW("Only progressive video frame layout is currently supported");

#define KIV_COPY_ITEM(from, to, item) \
  if (from->have##item() && !to->have##item()) to->set##item(from->get##item());
  KIV_COPY_ITEM(source_picture, target, FrameLayout)
  KIV_COPY_ITEM(source_picture, target, SignalStandard)
  // the aspect ratio item is always written: the helper's set flag says whether it is known
  if (source_picture->haveAspectRatio() && !helper->HaveAspectRatio()) {
    helper->SetAspectRatio(source_picture->getAspectRatio());
    target->setAspectRatio(source_picture->getAspectRatio());
  }
  KIV_COPY_ITEM(source_picture, target, ActiveFormatDescriptor)
  KIV_COPY_ITEM(source_picture, target, VideoLineMap)
  if (imf_flavour) {
    target->setDisplayF2Offset(0);
  } else {
    KIV_COPY_ITEM(source_picture, target, FieldDominance)
    KIV_COPY_ITEM(source_picture, target, DisplayF2Offset)
  }
  KIV_COPY_ITEM(source_picture, target, CaptureGamma)
  KIV_COPY_ITEM(source_picture, target, CodingEquations)
  KIV_COPY_ITEM(source_picture, target, ColorPrimaries)
  KIV_COPY_ITEM(source_picture, target, MasteringDisplayPrimaries)
  KIV_COPY_ITEM(source_picture, target, MasteringDisplayWhitePointChromaticity)
  KIV_COPY_ITEM(source_picture, target, MasteringDisplayMaximumLuminance)
  KIV_COPY_ITEM(source_picture, target, MasteringDisplayMinimumLuminance)
  KIV_COPY_ITEM(source_picture, target, ActiveWidth)
  KIV_COPY_ITEM(source_picture, target, ActiveHeight)
  KIV_COPY_ITEM(source_picture, target, ActiveXOffset)
  KIV_COPY_ITEM(source_picture, target, ActiveYOffset)
  KIV_COPY_ITEM(source_picture, target, AlternativeCenterCuts)

  klvobj::CDCIEssenceDescriptor *source_cdci = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(source);
  klvobj::CDCIEssenceDescriptor *target_cdci = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(target);
  if (source_cdci && target_cdci) {
    if (source_cdci->haveColorSiting() && !target_cdci->haveColorSiting())
      helper->SetColorSitingMod(source_cdci->getColorSiting());
    KIV_COPY_ITEM(source_cdci, target_cdci, BlackRefLevel)
    KIV_COPY_ITEM(source_cdci, target_cdci, WhiteReflevel)
    KIV_COPY_ITEM(source_cdci, target_cdci, ColorRange)
  }
  klvobj::RGBAEssenceDescriptor *source_rgba = dynamic_cast<klvobj::RGBAEssenceDescriptor *>(source);
  klvobj::RGBAEssenceDescriptor *target_rgba = dynamic_cast<klvobj::RGBAEssenceDescriptor *>(target);
  if (source_rgba && target_rgba) {
    KIV_COPY_ITEM(source_rgba, target_rgba, ComponentMaxRef)
    KIV_COPY_ITEM(source_rgba, target_rgba, ComponentMinRef)
    KIV_COPY_ITEM(source_rgba, target_rgba, ScanningDirection)
  }
#undef KIV_COPY_ITEM
}

}  // namespace kiv
