#include "src/mxf_helper/MPEG2LGMXFDescriptorHelper.h"

#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Utils.h"
#include "src/essence_parser/MPEG2EssenceParser.h"
#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_utils.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

struct SupportedEssence {
  mxfUL pc_label;
  EssenceType essence_type;
  mxfRational sample_rate;
  uint32_t stored_width;
  int32_t avid_resolution_id;
  uint8_t frame_layout;
};

struct TypeProperties {
  EssenceType essence_type;
  bool sampling_422;
  bool sd;
  uint8_t profile_and_level;
  uint32_t display_width;
  uint32_t display_height;
  uint32_t stored_width;
  uint32_t stored_height;
  mxfVideoLineMap video_line_map;
  uint8_t signal_standard;
  uint16_t rdd9_max_gop;
};

#define KIV_MPEG2LG_ESSENCE(type, regver, pc13, pc14, rate_num, rate_den, stored_width, resolution_id, frame_layout) \
  {{0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, regver, 0x04, 0x01, 0x02, 0x02, 0x01, pc13, pc14, 0x00},               \
   type,                                                                                                             \
   {rate_num, rate_den},                                                                                             \
   stored_width,                                                                                                     \
   resolution_id,                                                                                                    \
   frame_layout},
const SupportedEssence SUPPORTED_ESSENCE[] = {
#include "src/mxf_helper/mpeg2lg_descriptor_rows.def"
};

#define KIV_MPEG2LG_TYPE(type, sampling_422, sd, profile_and_level, display_width, display_height, stored_width, \
                         stored_height, line1, line2, signal_standard, rdd9_max_gop)                             \
  {type,           sampling_422,    sd,           profile_and_level,                                             \
   display_width,  display_height,  stored_width, stored_height,                                                 \
   {line1, line2}, signal_standard, rdd9_max_gop},
const TypeProperties TYPE_PROPERTIES[] = {
#include "src/mxf_helper/mpeg2lg_descriptor_rows.def"
};

static_assert(KIV_ARRAY_SIZE(SUPPORTED_ESSENCE) == 38, "MPEG-2 long GOP support table rows");
static_assert(KIV_ARRAY_SIZE(TYPE_PROPERTIES) == MPEG_2_Long_GOP_MP_H14_1080p - MPEG_2_Long_GOP_422P_ML_576i + 1,
              "one row per MPEG-2 long GOP essence type");

const mxfUL MPEG_ES_FRAME_WRAPPED_EC_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x02,
                                              0x0d, 0x01, 0x03, 0x01, 0x02, 0x04, 0x60, 0x01};
const mxfUL MPEG_ES_CLIP_WRAPPED_EC_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x02,
                                             0x0d, 0x01, 0x03, 0x01, 0x02, 0x04, 0x60, 0x02};
const mxfUL AVID_MPEG2LG_EC_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                     0x0e, 0x04, 0x03, 0x01, 0x02, 0x03, 0x00, 0x00};
const mxfUL HD_CAPTURE_GAMMA = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                0x04, 0x01, 0x01, 0x01, 0x01, 0x02, 0x00, 0x00};

const size_t NO_ESSENCE_INDEX = (size_t)(-1);

bool is_mpeg_video_label(const mxfUL &ec_label, const mxfUL &alternative_ec_label, bool frame_wrapped) {
  return mxf_is_mpeg_video_ec(&ec_label, frame_wrapped) || mxf_is_mpeg_video_ec(&alternative_ec_label, frame_wrapped);
}

const TypeProperties &get_type_properties(EssenceType essence_type) {
  KIV_ASSERT(MPEG2LGMXFDescriptorHelper::IsSupported(essence_type));
  return TYPE_PROPERTIES[essence_type - MPEG_2_Long_GOP_422P_ML_576i];
}

}  // namespace

bool MPEG2LGMXFDescriptorHelper::IsSupported(EssenceType essence_type) {
  return essence_type >= MPEG_2_Long_GOP_422P_ML_576i && essence_type <= MPEG_2_Long_GOP_MP_H14_1080p;
}

size_t MPEG2LGMXFDescriptorHelper::GetEssenceIndex(klvobj::FileDescriptor *file_descriptor,
                                                   mxfUL alternative_ec_label) {
  mxfUL ec_label = get_essence_container_label(file_descriptor);
  if (!is_mpeg_video_label(ec_label, alternative_ec_label, true) &&
      !is_mpeg_video_label(ec_label, alternative_ec_label, false) &&
      !CompareECULs(ec_label, alternative_ec_label, AVID_MPEG2LG_EC_LABEL) &&
      !IsNullAvidECUL(ec_label, alternative_ec_label)) {
    return NO_ESSENCE_INDEX;
  }

  klvobj::GenericPictureEssenceDescriptor *picture_descriptor =
      dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(file_descriptor);
  if (!picture_descriptor || !picture_descriptor->havePictureEssenceCoding()) return NO_ESSENCE_INDEX;

  mxfUL pc_label = picture_descriptor->getPictureEssenceCoding();
  mxfRational sample_rate = normalize_rate(get_descriptor_sample_rate(file_descriptor));
  uint32_t stored_width = picture_descriptor->haveStoredWidth() ? picture_descriptor->getStoredWidth() : 0;
  uint8_t frame_layout = picture_descriptor->haveFrameLayout() ? picture_descriptor->getFrameLayout() : 1;
  for (size_t i = 0; i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE); i++) {
    const SupportedEssence &row = SUPPORTED_ESSENCE[i];
    if (mxf_equals_ul_mod_regver(&pc_label, &row.pc_label) && row.sample_rate == sample_rate &&
        row.stored_width == stored_width && row.frame_layout == frame_layout) {
      return i;
    }
  }
  return NO_ESSENCE_INDEX;
}

EssenceType MPEG2LGMXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor,
                                                    mxfUL alternative_ec_label) {
  size_t essence_index = GetEssenceIndex(file_descriptor, alternative_ec_label);
  return essence_index == NO_ESSENCE_INDEX ? Unknown : SUPPORTED_ESSENCE[essence_index].essence_type;
}

MPEG2LGMXFDescriptorHelper::MPEG2LGMXFDescriptorHelper() : mEssenceIndex(0) {
  mEssenceType = MPEG_2_Long_GOP_422P_ML_576i;
}

MPEG2LGMXFDescriptorHelper::~MPEG2LGMXFDescriptorHelper() {}

void MPEG2LGMXFDescriptorHelper::Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                            mxfUL alternative_ec_label) {
  RowChoiceMXFDescriptorHelper::Initialize(file_descriptor, mxf_version, alternative_ec_label);

  mFrameWrapped = is_mpeg_video_label(get_essence_container_label(file_descriptor), alternative_ec_label, true);
  mEssenceIndex = GetEssenceIndex(file_descriptor, alternative_ec_label);
  KIV_ASSERT(mEssenceIndex != (size_t)(-1));
  mEssenceType = SUPPORTED_ESSENCE[mEssenceIndex].essence_type;
  mAvidResolutionId = SUPPORTED_ESSENCE[mEssenceIndex].avid_resolution_id;
}

klvobj::FileDescriptor *MPEG2LGMXFDescriptorHelper::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  UpdateEssenceIndex();
  if (HaveFlavour(MXFDESC_AVID_FLAVOUR))
    mFileDescriptor = new klvobj::CDCIEssenceDescriptor(header_metadata);
  else
    mFileDescriptor = new klvobj::MPEGVideoDescriptor(header_metadata);
  UpdateFileDescriptor();
  return mFileDescriptor;
}

void MPEG2LGMXFDescriptorHelper::UpdateFileDescriptor() {
  RowChoiceMXFDescriptorHelper::UpdateFileDescriptor();

  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(cdci_descriptor);
  klvobj::MPEGVideoDescriptor *mpeg_descriptor = dynamic_cast<klvobj::MPEGVideoDescriptor *>(mFileDescriptor);
  KIV_ASSERT((mFlavour & MXFDESC_AVID_FLAVOUR) || mpeg_descriptor);

  if (!IsSupported(mEssenceType)) KIV_ASSERT(false);
  const SupportedEssence &row = SUPPORTED_ESSENCE[mEssenceIndex];
  const TypeProperties &type = get_type_properties(mEssenceType);
  bool avid = HaveFlavour(MXFDESC_AVID_FLAVOUR);

  cdci_descriptor->setPictureEssenceCoding(row.pc_label);
  SetCodingEquationsMod(type.sd ? ITU601_CODING_EQ : ITU709_CODING_EQ);
  if (!type.sd && !avid) cdci_descriptor->setSignalStandard(type.signal_standard);
  cdci_descriptor->setFrameLayout(row.frame_layout);
  if (type.sampling_422)
    SetColorSitingMod(avid ? 4 : 0);
  else
    SetColorSitingMod(6);
  cdci_descriptor->setSampledWidth(type.display_width);
  cdci_descriptor->setSampledHeight(type.display_height);
  cdci_descriptor->setDisplayWidth(type.display_width);
  cdci_descriptor->setDisplayHeight(type.display_height);
  cdci_descriptor->setStoredWidth(type.stored_width);
  cdci_descriptor->setStoredHeight(type.stored_height);
  cdci_descriptor->setVideoLineMap(type.video_line_map);
  if (!type.sd && !avid) cdci_descriptor->setCaptureGamma(HD_CAPTURE_GAMMA);
  cdci_descriptor->setComponentDepth(8);
  cdci_descriptor->setHorizontalSubsampling(2);
  cdci_descriptor->setVerticalSubsampling(type.sampling_422 ? 1 : 2);
  cdci_descriptor->setBlackRefLevel(16);
  cdci_descriptor->setWhiteReflevel(235);
  cdci_descriptor->setColorRange(225);

  bool rdd9 = HaveFlavour(MXFDESC_RDD9_FLAVOUR);
  if (rdd9) {
    set_zero_picture_offsets(cdci_descriptor);
    cdci_descriptor->setImageStartOffset(0);
    cdci_descriptor->setImageEndOffset(0);
    cdci_descriptor->setPaddingBits(0);
    cdci_descriptor->setImageAlignmentOffset(0);
    cdci_descriptor->setStoredF2Offset(0);
    cdci_descriptor->setDisplayF2Offset(0);
    cdci_descriptor->setReversedByteOrder(false);
    cdci_descriptor->setFieldDominance(1);
  } else if (avid) {
    set_zero_picture_offsets(cdci_descriptor);
    cdci_descriptor->setImageAlignmentOffset(1);
  }

  if (mpeg_descriptor) {
    mpeg_descriptor->setSingleSequence(true);
    mpeg_descriptor->setCodedContentType(row.frame_layout == 1 ? 2 : 1);
    mpeg_descriptor->setMaxBPictureCount(2);
    mpeg_descriptor->setProfileAndLevel(type.profile_and_level);
    if (rdd9) {
      mpeg_descriptor->setLowDelay(false);
      mpeg_descriptor->setMaxGOP(type.rdd9_max_gop);
    }
  }
}

void MPEG2LGMXFDescriptorHelper::UpdateFileDescriptor(MPEG2EssenceParser *essence_parser) {
  UpdateFileDescriptor();

  klvobj::GenericPictureEssenceDescriptor *picture_descriptor =
      dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(picture_descriptor);
  if (essence_parser->HaveKnownAspectRatio()) picture_descriptor->setAspectRatio(essence_parser->GetAspectRatio());
}

mxfUL MPEG2LGMXFDescriptorHelper::ChooseEssenceContainerUL() const {
  if (HaveFlavour(MXFDESC_AVID_FLAVOUR)) {
    KIV_ASSERT(!mFrameWrapped);
    return AVID_MPEG2LG_EC_LABEL;
  }
  return mFrameWrapped ? MPEG_ES_FRAME_WRAPPED_EC_LABEL : MPEG_ES_CLIP_WRAPPED_EC_LABEL;
}

void MPEG2LGMXFDescriptorHelper::UpdateEssenceIndex() {
  size_t i;
  for (i = 0; i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE); i++) {
    if (SUPPORTED_ESSENCE[i].essence_type == mEssenceType && SUPPORTED_ESSENCE[i].sample_rate == mSampleRate) break;
  }
  KIV_CHECK(i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE));
  mEssenceIndex = i;
  mAvidResolutionId = SUPPORTED_ESSENCE[i].avid_resolution_id;
}

uint8_t MPEG2LGMXFDescriptorHelper::GetFrameLayout() const { return SUPPORTED_ESSENCE[mEssenceIndex].frame_layout; }

}  // namespace kiv
