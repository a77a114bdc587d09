#include "src/mxf_helper/MJPEGMXFDescriptorHelper.h"

#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Utils.h"
#include "mxf/mxf_data_model.h"
#include "mxf/mxf_utils.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

struct SupportedEssence {
  mxfUL pc_label;
  EssenceType essence_type;
  mxfRational sample_rate;
  int32_t avid_resolution_id;
  int32_t video_line_map[2];  // second 0: a single-field resolution
  uint32_t stored_width;
  uint32_t stored_height;
  int32_t display_y_offset;
  uint8_t frame_layout;
};

#define KIV_MJPEG_ESSENCE(type, rate_num, rate_den, pc14, pc15, resolution_id, line1, line2, stored_width, \
                          stored_height, display_y_offset, frame_layout)                                   \
  {{0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0e, 0x04, 0x02, 0x01, 0x02, 0x01, pc14, pc15},       \
   type,                                                                                                   \
   {rate_num, rate_den},                                                                                   \
   resolution_id,                                                                                          \
   {line1, line2},                                                                                         \
   stored_width,                                                                                           \
   stored_height,                                                                                          \
   display_y_offset,                                                                                       \
   frame_layout},
const SupportedEssence SUPPORTED_ESSENCE[] = {
#include "src/mxf_helper/mjpeg_descriptor_rows.def"
};

static_assert(KIV_ARRAY_SIZE(SUPPORTED_ESSENCE) == 14, "MJPEG support table rows");

const mxfUL MJPEG_EC_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                              0x0e, 0x04, 0x03, 0x01, 0x02, 0x01, 0x00, 0x00};

const size_t NO_ESSENCE_INDEX = (size_t)(-1);

size_t find_coding_label(const mxfUL &pc_label) {
  for (size_t i = 0; i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE); i++) {
    if (SUPPORTED_ESSENCE[i].pc_label == pc_label) return i;
  }
  return NO_ESSENCE_INDEX;
}

}  // namespace

EssenceType MJPEGMXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  mxfUL ec_label = get_essence_container_label(file_descriptor);
  if (!CompareECULs(ec_label, alternative_ec_label, MJPEG_EC_LABEL) && !IsNullAvidECUL(ec_label, alternative_ec_label))
    return Unknown;

  klvobj::GenericPictureEssenceDescriptor *picture_descriptor =
      dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(file_descriptor);
  if (!picture_descriptor || !picture_descriptor->havePictureEssenceCoding()) return Unknown;

  mxfRational sample_rate = normalize_rate(get_descriptor_sample_rate(file_descriptor));
  size_t i = find_coding_label(picture_descriptor->getPictureEssenceCoding());
  if (i == NO_ESSENCE_INDEX) return Unknown;
  // a coding label names its field rate: a descriptor of another rate is broken, not foreign
  KIV_CHECK(SUPPORTED_ESSENCE[i].sample_rate == sample_rate);
  return SUPPORTED_ESSENCE[i].essence_type;
}

bool MJPEGMXFDescriptorHelper::IsSupported(EssenceType essence_type) {
  return essence_type >= MJPEG_2_1 && essence_type <= MJPEG_15_1_S;
}

MJPEGMXFDescriptorHelper::MJPEGMXFDescriptorHelper() : mEssenceIndex(0) { mEssenceType = MJPEG_2_1; }

MJPEGMXFDescriptorHelper::~MJPEGMXFDescriptorHelper() {}

void MJPEGMXFDescriptorHelper::Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                          mxfUL alternative_ec_label) {
  KIV_ASSERT(IsSupported(file_descriptor, alternative_ec_label));

  RowChoiceMXFDescriptorHelper::Initialize(file_descriptor, mxf_version, alternative_ec_label);

  mFrameWrapped = false;
  klvobj::GenericPictureEssenceDescriptor *picture_descriptor =
      dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(file_descriptor);
  mEssenceIndex = find_coding_label(picture_descriptor->getPictureEssenceCoding());
  mEssenceType = SUPPORTED_ESSENCE[mEssenceIndex].essence_type;
  mAvidResolutionId = SUPPORTED_ESSENCE[mEssenceIndex].avid_resolution_id;
}

klvobj::FileDescriptor *MJPEGMXFDescriptorHelper::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  UpdateEssenceIndex();
  mFileDescriptor = new klvobj::CDCIEssenceDescriptor(header_metadata);
  UpdateFileDescriptor();
  return mFileDescriptor;
}

void MJPEGMXFDescriptorHelper::UpdateFileDescriptor() {
  RowChoiceMXFDescriptorHelper::UpdateFileDescriptor();

  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(cdci_descriptor);
  const SupportedEssence &row = SUPPORTED_ESSENCE[mEssenceIndex];

  cdci_descriptor->setPictureEssenceCoding(row.pc_label);
  cdci_descriptor->setSignalStandard(1);
  cdci_descriptor->setFrameLayout(row.frame_layout);
  SetColorSitingMod(4);
  cdci_descriptor->setComponentDepth(8);
  cdci_descriptor->setBlackRefLevel(16);
  cdci_descriptor->setWhiteReflevel(235);
  cdci_descriptor->setColorRange(225);
  SetCodingEquationsMod(ITU601_CODING_EQ);
  cdci_descriptor->setStoredWidth(row.stored_width);
  cdci_descriptor->setStoredHeight(row.stored_height);
  cdci_descriptor->setDisplayWidth(row.stored_width);
  cdci_descriptor->setDisplayHeight(row.stored_height - row.display_y_offset);
  cdci_descriptor->setSampledWidth(row.stored_width);
  cdci_descriptor->setSampledHeight(row.stored_height);
  cdci_descriptor->setDisplayYOffset(row.display_y_offset);
  cdci_descriptor->setDisplayXOffset(0);
  cdci_descriptor->setSampledXOffset(0);
  cdci_descriptor->setSampledYOffset(0);
  // single-field resolutions have one line: the item is built by appending
  if (cdci_descriptor->haveVideoLineMap())
    cdci_descriptor->removeItem(&MXF_ITEM_K(GenericPictureEssenceDescriptor, VideoLineMap));
  cdci_descriptor->appendVideoLineMap(row.video_line_map[0]);
  if (!IsSingleField()) cdci_descriptor->appendVideoLineMap(row.video_line_map[1]);
  cdci_descriptor->setHorizontalSubsampling(2);
  cdci_descriptor->setVerticalSubsampling(1);
}

mxfUL MJPEGMXFDescriptorHelper::ChooseEssenceContainerUL() const {
  KIV_ASSERT(!mFrameWrapped);
  return MJPEG_EC_LABEL;
}

bool MJPEGMXFDescriptorHelper::IsSingleField() const { return SUPPORTED_ESSENCE[mEssenceIndex].frame_layout == 2; }

void MJPEGMXFDescriptorHelper::UpdateEssenceIndex() {
  size_t i;
  for (i = 0; i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE); i++) {
    if (SUPPORTED_ESSENCE[i].essence_type == mEssenceType && SUPPORTED_ESSENCE[i].sample_rate == mSampleRate) break;
  }
  KIV_CHECK(i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE));
  mEssenceIndex = i;
  mAvidResolutionId = SUPPORTED_ESSENCE[i].avid_resolution_id;
}

}  // namespace kiv
