#include "src/mxf_helper/VC3MXFDescriptorHelper.h"

#include "src/mxf_helper/RowChoiceMXFDescriptorHelper.h"

#include <numeric>

#include "src/common/KIVException.h"
#include "src/common/Utils.h"
#include "src/essence_parser/VC3EssenceParser.h"
#include "mxf/mxf_utils.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

struct SupportedEssence {
  mxfUL pc_label;
  EssenceType essence_type;
  uint32_t compression_id;
  bool resolution_independent;
  uint32_t horiz_subsampling;
  uint32_t stored_width;
  uint32_t stored_height;
  uint32_t display_width;
  uint32_t display_height;
  mxfVideoLineMap video_line_map;
  uint8_t frame_layout;
  uint8_t signal_standard;
  mxfUL avid_pc_label;
  mxfUL avid_ec_label;
};

const mxfUL VC3_FRAME_WRAPPED_EC_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0a,
                                          0x0d, 0x01, 0x03, 0x01, 0x02, 0x11, 0x01, 0x00};
const mxfUL VC3_CLIP_WRAPPED_EC_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0a,
                                         0x0d, 0x01, 0x03, 0x01, 0x02, 0x11, 0x02, 0x00};
const mxfUL AVID_DNXHD_PC_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                   0x0e, 0x04, 0x02, 0x01, 0x02, 0x04, 0x01, 0x00};
const mxfUL VC3_TRANSFER_CHARACTERISTIC = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                           0x04, 0x01, 0x01, 0x01, 0x01, 0x02, 0x00, 0x00};
const mxfUL VC3_COLOR_PRIMARIES = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x06,
                                   0x04, 0x01, 0x01, 0x01, 0x03, 0x03, 0x00, 0x00};

#define KIV_VC3_PC_LABEL(regver, pc13) \
  { 0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, regver, 0x04, 0x01, 0x02, 0x02, 0x71, pc13, 0x00, 0x00 }
#define KIV_VC3_ESSENCE(type, id, res_independent, pc13, h_sub, stored_width, stored_height, display_width, \
                        display_height, line1, line2, frame_layout, signal_standard, ec14, ec15)            \
  {KIV_VC3_PC_LABEL(res_independent ? 0x0d : 0x0a, pc13),                                                   \
   type,                                                                                                    \
   id,                                                                                                      \
   res_independent,                                                                                         \
   h_sub,                                                                                                   \
   stored_width,                                                                                            \
   stored_height,                                                                                           \
   display_width,                                                                                           \
   display_height,                                                                                          \
   {line1, line2},                                                                                          \
   frame_layout,                                                                                            \
   signal_standard,                                                                                         \
   res_independent ? mxfUL KIV_VC3_PC_LABEL(0x0d, pc13) : AVID_DNXHD_PC_LABEL,                              \
   res_independent                                                                                          \
       ? VC3_CLIP_WRAPPED_EC_LABEL                                                                          \
       : mxfUL{0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0e, 0x04, 0x03, 0x01, 0x02, 0x06, ec14, ec15}},
const SupportedEssence SUPPORTED_ESSENCE[] = {
#include "src/mxf_helper/vc3_descriptor_rows.def"
};
#undef KIV_VC3_PC_LABEL

static_assert(KIV_ARRAY_SIZE(SUPPORTED_ESSENCE) == 19, "VC-3 support table rows");

// The largest frame size that the frame size coding of resolution-independent ids holds.
const uint64_t MAX_HR_FRAME_SIZE = 0x3FFF000;

const size_t NO_ESSENCE_INDEX = (size_t)(-1);

size_t find_coding_label(const mxfUL &pc_label) {
  for (size_t i = 0; i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE); i++) {
    if (SUPPORTED_ESSENCE[i].pc_label == pc_label) return i;
  }
  return NO_ESSENCE_INDEX;
}

const CompressionParameters &get_parameters(const SupportedEssence &row) {
  const CompressionParameters *parameters = get_vc3_compression_parameters(row.compression_id);
  KIV_ASSERT(parameters);
  return *parameters;
}

}  // namespace

bool VC3MXFDescriptorHelper::IsAvidDNxHD(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label,
                                         size_t *index) {
  size_t i;
  for (i = 0; i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE); i++) {
    if (mxf_equals_ul_mod_regver(&alternative_ec_label, &SUPPORTED_ESSENCE[i].avid_ec_label)) break;
  }
  if (i >= KIV_ARRAY_SIZE(SUPPORTED_ESSENCE)) return false;

  klvobj::GenericPictureEssenceDescriptor *picture_descriptor =
      dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(file_descriptor);
  if (!picture_descriptor || !picture_descriptor->havePictureEssenceCoding() ||
      picture_descriptor->getPictureEssenceCoding() != SUPPORTED_ESSENCE[i].avid_pc_label) {
    return false;
  }
  *index = i;
  return true;
}

EssenceType VC3MXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  mxfUL ec_label = get_essence_container_label(file_descriptor);
  if (CompareECULs(ec_label, alternative_ec_label, VC3_FRAME_WRAPPED_EC_LABEL) ||
      CompareECULs(ec_label, alternative_ec_label, VC3_CLIP_WRAPPED_EC_LABEL)) {
    klvobj::GenericPictureEssenceDescriptor *picture_descriptor =
        dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(file_descriptor);
    if (!picture_descriptor || !picture_descriptor->havePictureEssenceCoding()) return Unknown;
    size_t i = find_coding_label(picture_descriptor->getPictureEssenceCoding());
    return i == NO_ESSENCE_INDEX ? Unknown : SUPPORTED_ESSENCE[i].essence_type;
  }
  size_t index;
  if (IsAvidDNxHD(file_descriptor, alternative_ec_label, &index)) return SUPPORTED_ESSENCE[index].essence_type;
  return Unknown;
}

bool VC3MXFDescriptorHelper::IsSupported(EssenceType essence_type) {
  return essence_type >= VC3_1080p_1235 && essence_type <= VC3_DNXHR_LB;
}

VC3MXFDescriptorHelper::VC3MXFDescriptorHelper() : mEssenceIndex(0), mFrameWidth{0, false}, mFrameHeight{0, false} {
  mEssenceType = VC3_1080p_1235;
}

VC3MXFDescriptorHelper::~VC3MXFDescriptorHelper() {}

void VC3MXFDescriptorHelper::Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                        mxfUL alternative_ec_label) {
  KIV_ASSERT(IsSupported(file_descriptor, alternative_ec_label));

  PictureMXFDescriptorHelper::Initialize(file_descriptor, mxf_version, alternative_ec_label);

  size_t index;
  if (IsAvidDNxHD(file_descriptor, alternative_ec_label, &index)) {
    mFrameWrapped = false;
  } else {
    mxfUL ec_label = get_essence_container_label(file_descriptor);
    mFrameWrapped = CompareECULs(ec_label, alternative_ec_label, VC3_FRAME_WRAPPED_EC_LABEL);
    index = find_coding_label(
        dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(file_descriptor)->getPictureEssenceCoding());
  }
  mEssenceIndex = index;
  const SupportedEssence &row = SUPPORTED_ESSENCE[mEssenceIndex];
  mEssenceType = row.essence_type;
  mAvidResolutionId = (int32_t)row.compression_id;

  if (row.resolution_independent) {
    klvobj::GenericPictureEssenceDescriptor *picture_descriptor =
        dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(file_descriptor);
    KIV_ASSERT(picture_descriptor);
    KIV_ASSERT(picture_descriptor->haveDisplayWidth() && picture_descriptor->haveDisplayHeight());
    mFrameWidth.Set(picture_descriptor->getDisplayWidth());
    mFrameHeight.Set(picture_descriptor->getDisplayHeight());
  }
}

void VC3MXFDescriptorHelper::SetEssenceType(EssenceType essence_type) {
  KIV_ASSERT(!mFileDescriptor);

  size_t i;
  for (i = 0; i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE); i++) {
    if (SUPPORTED_ESSENCE[i].essence_type == essence_type) break;
  }
  KIV_CHECK(i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE));
  mEssenceIndex = i;
  mAvidResolutionId = SUPPORTED_ESSENCE[i].resolution_independent ? 0 : (int32_t)SUPPORTED_ESSENCE[i].compression_id;

  PictureMXFDescriptorHelper::SetEssenceType(essence_type);
}

klvobj::FileDescriptor *VC3MXFDescriptorHelper::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  mFileDescriptor = new klvobj::CDCIEssenceDescriptor(header_metadata);
  UpdateFileDescriptor();
  return mFileDescriptor;
}

void VC3MXFDescriptorHelper::UpdateFileDescriptor() {
  PictureMXFDescriptorHelper::UpdateFileDescriptor();

  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(cdci_descriptor);
  const SupportedEssence &row = SUPPORTED_ESSENCE[mEssenceIndex];
  uint32_t depth = get_parameters(row).bit_depth;
  bool avid = HaveFlavour(MXFDESC_AVID_FLAVOUR);

  if (avid && row.resolution_independent) cdci_descriptor->setEssenceContainer(row.avid_ec_label);
  cdci_descriptor->setPictureEssenceCoding(avid ? row.avid_pc_label : row.pc_label);
  if (!row.resolution_independent) cdci_descriptor->setSignalStandard(row.signal_standard);
  cdci_descriptor->setFrameLayout(row.frame_layout);
  SetColorSitingMod(4);
  cdci_descriptor->setComponentDepth(depth);

  // 8-bit DNxHR codes video range like the 8-bit DNxHD ids
  if (depth == 12 || (depth == 10 && !row.resolution_independent)) {
    cdci_descriptor->setBlackRefLevel(64);
    cdci_descriptor->setWhiteReflevel(940);
    cdci_descriptor->setColorRange(897);
  } else if (depth == 8) {
    cdci_descriptor->setBlackRefLevel(16);
    cdci_descriptor->setWhiteReflevel(235);
    cdci_descriptor->setColorRange(225);
  }

  SetCodingEquationsMod(ITU709_CODING_EQ);
  if (row.resolution_independent) {
    cdci_descriptor->setCaptureGamma(VC3_TRANSFER_CHARACTERISTIC);
    cdci_descriptor->setColorPrimaries(VC3_COLOR_PRIMARIES);
  }

  uint32_t stored_width = row.stored_width, stored_height = row.stored_height;
  uint32_t display_width = row.display_width, display_height = row.display_height;
  if (row.resolution_independent) {
    CheckFrameSize();
    stored_width = display_width = mFrameWidth.value;
    stored_height = display_height = mFrameHeight.value;
  }
  cdci_descriptor->setStoredWidth(stored_width);
  cdci_descriptor->setStoredHeight(stored_height);
  cdci_descriptor->setDisplayWidth(display_width);
  cdci_descriptor->setDisplayHeight(display_height);
  cdci_descriptor->setSampledWidth(display_width);
  cdci_descriptor->setSampledHeight(display_height);
  if (avid) {
    set_zero_picture_offsets(cdci_descriptor);
  }

  cdci_descriptor->setVideoLineMap(row.video_line_map);
  cdci_descriptor->setHorizontalSubsampling(row.horiz_subsampling);
  cdci_descriptor->setVerticalSubsampling(1);

  if (avid) {
    if (row.resolution_independent) {
      cdci_descriptor->setImageAlignmentOffset(4096);
      uint32_t gcd = std::gcd(mFrameWidth.value, mFrameHeight.value);
      if (gcd)
        cdci_descriptor->setAspectRatio({(int32_t)(mFrameWidth.value / gcd), (int32_t)(mFrameHeight.value / gcd)});
    } else {
      cdci_descriptor->setImageAlignmentOffset(8192);
    }
  }
}

uint32_t VC3MXFDescriptorHelper::GetSampleSize() const {
  const SupportedEssence &row = SUPPORTED_ESSENCE[mEssenceIndex];
  const CompressionParameters &parameters = get_parameters(row);
  if (!row.resolution_independent) return parameters.frame_size;

  CheckFrameSize();
  // the frame header holds 16-bit sizes; the size itself is computed in 64 bits
  KIV_CHECK(mFrameWidth.value <= UINT16_MAX && mFrameHeight.value <= UINT16_MAX);
  uint64_t size = get_hr_frame_size(parameters, mFrameWidth.value, mFrameHeight.value);
  // beyond the 26 bits of the frame size coding, which would keep only the low bits
  KIV_CHECK(size <= MAX_HR_FRAME_SIZE);
  return (uint32_t)size;
}

mxfUL VC3MXFDescriptorHelper::ChooseEssenceContainerUL() const {
  if (!HaveFlavour(MXFDESC_AVID_FLAVOUR)) return mFrameWrapped ? VC3_FRAME_WRAPPED_EC_LABEL : VC3_CLIP_WRAPPED_EC_LABEL;
  KIV_ASSERT(!mFrameWrapped);
  return SUPPORTED_ESSENCE[mEssenceIndex].avid_ec_label;
}

void VC3MXFDescriptorHelper::SetFrameWidth(uint32_t width) { mFrameWidth.Set(width); }

void VC3MXFDescriptorHelper::SetFrameHeight(uint32_t height) { mFrameHeight.Set(height); }

void VC3MXFDescriptorHelper::CheckFrameSize() const { KIV_CHECK(mFrameWidth.is_set && mFrameHeight.is_set); }

}  // namespace kiv
