#include "src/mxf_helper/VC2MXFDescriptorHelper.h"

#include <cinttypes>

#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Utils.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

struct StandardFormat {
  uint32_t frame_width;
  uint32_t frame_height;
  uint8_t color_diff_format_index;
  uint8_t source_sampling;
  uint32_t pixel_aspect_ratio_numer;
  uint32_t pixel_aspect_ratio_denom;
  uint8_t color_primaries;
  uint8_t color_matrix;
  uint8_t transfer_function;
  uint8_t signal_standard;
  mxfRational aspect_ratio;
  mxfVideoLineMap video_line_map;
};

#define KIV_VC2_FORMAT(width, height, color_diff, sampling, par_num, par_den, primaries, matrix, transfer, \
                       signal_standard, ar_num, ar_den, line1, line2)                                      \
  {width,     height, color_diff, sampling,        par_num,          par_den,                              \
   primaries, matrix, transfer,   signal_standard, {ar_num, ar_den}, {line1, line2}},
const StandardFormat DEFAULT_PARAM_MATCHES[] = {
#include "src/mxf_helper/vc2_format_rows.def"
};

static_assert(KIV_ARRAY_SIZE(DEFAULT_PARAM_MATCHES) == 8, "VC-2 standard format rows");

// Labels by the sequence header's index; the last entry stands for every higher index.
const mxfUL CAPTURE_GAMMA_BY_TRANSFER_FUNCTION[] = {
    {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x04, 0x01, 0x01, 0x01, 0x01, 0x02, 0x00, 0x00},
    {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x06, 0x04, 0x01, 0x01, 0x01, 0x01, 0x05, 0x00, 0x00},
    {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x06, 0x04, 0x01, 0x01, 0x01, 0x01, 0x06, 0x00, 0x00},
    {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x08, 0x04, 0x01, 0x01, 0x01, 0x01, 0x07, 0x00, 0x00},
};
const mxfUL CODING_EQUATIONS_BY_COLOR_MATRIX[] = {
    ITU709_CODING_EQ,
    ITU601_CODING_EQ,
    {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d, 0x04, 0x01, 0x01, 0x01, 0x02, 0x04, 0x00, 0x00},
    {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d, 0x04, 0x01, 0x01, 0x01, 0x02, 0x05, 0x00, 0x00},
};
const mxfUL COLOR_PRIMARIES_BY_INDEX[] = {
    {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x06, 0x04, 0x01, 0x01, 0x01, 0x03, 0x03, 0x00, 0x00},
    {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x06, 0x04, 0x01, 0x01, 0x01, 0x03, 0x01, 0x00, 0x00},
    {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x06, 0x04, 0x01, 0x01, 0x01, 0x03, 0x02, 0x00, 0x00},
    {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d, 0x04, 0x01, 0x01, 0x01, 0x03, 0x05, 0x00, 0x00},
};

template <size_t N>
mxfUL label_by_index(const mxfUL (&labels)[N], uint8_t index) {
  return labels[index < N ? index : N - 1];
}

// A sequence header value for a 32-bit descriptor item; refused rather than truncated.
uint32_t item_value(const char *name, uint64_t value) {
  if (value > UINT32_MAX)
    KIV_THROW("VC-2 sequence header %s %" PRIu64 " does not fit a 32-bit descriptor item", name, value);
  return (uint32_t)value;
}

uint64_t gcd64(uint64_t a, uint64_t b) {
  while (b != 0) {
    uint64_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// The clean area's shape times the pixel shape, in lowest terms; 0/0 when a term is 0.
mxfRational clean_area_aspect_ratio(const VC2EssenceParser::SequenceHeader &header) {
  if (header.clean_width > UINT32_MAX || header.clean_height > UINT32_MAX ||
      header.pixel_aspect_ratio_numer > UINT32_MAX || header.pixel_aspect_ratio_denom > UINT32_MAX) {
    KIV_THROW("VC-2 sequence header clean area %" PRIu64 "x%" PRIu64 " with pixel aspect ratio %" PRIu64 "/%" PRIu64
              " does not fit a 32-bit descriptor item",
              header.clean_width, header.clean_height, header.pixel_aspect_ratio_numer,
              header.pixel_aspect_ratio_denom);
  }
  uint64_t numerator = header.clean_width * header.pixel_aspect_ratio_numer;
  uint64_t denominator = header.clean_height * header.pixel_aspect_ratio_denom;
  if (numerator == 0 || denominator == 0) return {0, 0};
  uint64_t divisor = gcd64(numerator, denominator);
  numerator /= divisor;
  denominator /= divisor;
  if (numerator > INT32_MAX || denominator > INT32_MAX)
    KIV_THROW("VC-2 aspect ratio %" PRIu64 "/%" PRIu64 " does not fit a 32-bit descriptor item", numerator,
              denominator);
  return {(int32_t)numerator, (int32_t)denominator};
}

bool is_vc2_container(mxfUL label) {
  return mxf_equals_ul_mod_regver(&label, &g_VC2FrameWrapped_esscont_label) ||
         mxf_equals_ul_mod_regver(&label, &g_VC2ClipWrapped_esscont_label);
}

}  // namespace

EssenceType VC2MXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(file_descriptor);
  if (!cdci_descriptor) return Unknown;
  if (!is_vc2_container(get_essence_container_label(file_descriptor)) && !is_vc2_container(alternative_ec_label))
    return Unknown;
  if (!cdci_descriptor->havePictureEssenceCoding()) return Unknown;
  mxfUL coding_label = cdci_descriptor->getPictureEssenceCoding();
  if (!mxf_equals_ul_mod_regver(&coding_label, &g_VC2_compdef_label)) return Unknown;
  if (!file_descriptor->haveSubDescriptors()) return Unknown;
  for (klvobj::SubDescriptor *sub_descriptor : file_descriptor->getSubDescriptors()) {
    if (dynamic_cast<klvobj::VC2SubDescriptor *>(sub_descriptor)) return VC2;
  }
  return Unknown;
}

bool VC2MXFDescriptorHelper::IsSupported(EssenceType essence_type) { return essence_type == VC2; }

VC2MXFDescriptorHelper::VC2MXFDescriptorHelper()
    : mVC2SubDescriptor(nullptr), mGuessProps(true), mMajorVersion(1), mMinorVersion(0), mProfile(1), mLevel(1) {
  mEssenceType = VC2;
}

VC2MXFDescriptorHelper::~VC2MXFDescriptorHelper() {}

void VC2MXFDescriptorHelper::Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                        mxfUL alternative_ec_label) {
  KIV_ASSERT(IsSupported(file_descriptor, alternative_ec_label));
  PictureMXFDescriptorHelper::Initialize(file_descriptor, mxf_version, alternative_ec_label);
  mxfUL ec_label = get_essence_container_label(file_descriptor);
  mFrameWrapped = mxf_equals_ul_mod_regver(&ec_label, &g_VC2FrameWrapped_esscont_label);
}

klvobj::FileDescriptor *VC2MXFDescriptorHelper::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  mFileDescriptor = new klvobj::CDCIEssenceDescriptor(header_metadata);
  mVC2SubDescriptor = new klvobj::VC2SubDescriptor(header_metadata);
  mFileDescriptor->appendSubDescriptors(mVC2SubDescriptor);
  UpdateFileDescriptor();
  return mFileDescriptor;
}

void VC2MXFDescriptorHelper::UpdateFileDescriptor() {
  PictureMXFDescriptorHelper::UpdateFileDescriptor();

  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(cdci_descriptor);
  cdci_descriptor->setPictureEssenceCoding(g_VC2_compdef_label);
  KIV_ASSERT(mVC2SubDescriptor);
  mVC2SubDescriptor->setVC2MajorVersion(mMajorVersion);
  mVC2SubDescriptor->setVC2MinorVersion(mMinorVersion);
  mVC2SubDescriptor->setVC2Profile(mProfile);
  mVC2SubDescriptor->setVC2Level(mLevel);
}

void VC2MXFDescriptorHelper::UpdateFileDescriptor(klvobj::FileDescriptor *file_descriptor_in) {
  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(cdci_descriptor);
  klvobj::CDCIEssenceDescriptor *source = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(file_descriptor_in);
  if (!source) return;

  if (source->haveSignalStandard() && !cdci_descriptor->haveSignalStandard())
    cdci_descriptor->setSignalStandard(source->getSignalStandard());
  // the aspect ratio item is always written: the helper's set flag says whether it is known
  if (source->haveAspectRatio() && !HaveAspectRatio()) {
    SetAspectRatio(source->getAspectRatio());
    cdci_descriptor->setAspectRatio(source->getAspectRatio());
  }
  if (source->haveActiveFormatDescriptor() && !cdci_descriptor->haveActiveFormatDescriptor())
    cdci_descriptor->setActiveFormatDescriptor(source->getActiveFormatDescriptor());
  if (source->haveVideoLineMap() && !cdci_descriptor->haveVideoLineMap())
    cdci_descriptor->setVideoLineMap(source->getVideoLineMapStruct());
  if (source->haveColorSiting() && !cdci_descriptor->haveColorSiting()) SetColorSitingMod(source->getColorSiting());
}

mxfUL VC2MXFDescriptorHelper::ChooseEssenceContainerUL() const {
  return mFrameWrapped ? g_VC2FrameWrapped_esscont_label : g_VC2ClipWrapped_esscont_label;
}

void VC2MXFDescriptorHelper::SetSequenceHeader(const VC2EssenceParser::SequenceHeader *sequence_header) {
  KIV_ASSERT(mVC2SubDescriptor);
  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(cdci_descriptor);
  const VC2EssenceParser::SequenceHeader &header = *sequence_header;

  // every value checked before anything is written
  bool interlaced = header.source_sampling == 1;
  bool field_coding = header.picture_coding_mode == 1;
  uint32_t frame_width = item_value("frame width", header.frame_width);
  uint32_t frame_height = item_value("frame height", header.frame_height);
  uint32_t luma_offset = item_value("luma offset", header.luma_offset);
  uint32_t luma_excursion = item_value("luma excursion", header.luma_excursion);
  uint32_t white_ref_level = item_value("luma offset + excursion", (uint64_t)luma_offset + luma_excursion);
  uint32_t color_diff_excursion = item_value("colour difference excursion", header.color_diff_excursion);
  uint32_t color_range = item_value("colour difference excursion + 1", (uint64_t)color_diff_excursion + 1);

  const StandardFormat *match = nullptr;
  if (mGuessProps) {
    for (const StandardFormat &format : DEFAULT_PARAM_MATCHES) {
      if (format.frame_width == header.frame_width && format.frame_height == header.frame_height &&
          format.color_diff_format_index == header.color_diff_format_index &&
          format.source_sampling == header.source_sampling &&
          format.pixel_aspect_ratio_numer == header.pixel_aspect_ratio_numer &&
          format.pixel_aspect_ratio_denom == header.pixel_aspect_ratio_denom &&
          format.color_primaries == header.color_primaries && format.color_matrix == header.color_matrix &&
          format.transfer_function == header.transfer_function) {
        match = &format;
        break;
      }
    }
  }
  mxfRational derived_aspect_ratio = {0, 0};
  if (!match && !HaveAspectRatio()) derived_aspect_ratio = clean_area_aspect_ratio(header);

  mMajorVersion = header.major_version;
  mMinorVersion = header.minor_version;
  mProfile = header.profile;
  mLevel = header.level;

  if (interlaced)
    mFrameLayout.Set(field_coding ? 1 : 3);
  else
    mFrameLayout.Set(field_coding ? 4 : 0);

  uint32_t stored_height = field_coding ? frame_height / 2 : frame_height;
  cdci_descriptor->setStoredWidth(frame_width);
  cdci_descriptor->setStoredHeight(stored_height);
  cdci_descriptor->setDisplayWidth(frame_width);
  cdci_descriptor->setDisplayHeight(stored_height);

  mTransferCharacteristic.Set(label_by_index(CAPTURE_GAMMA_BY_TRANSFER_FUNCTION, header.transfer_function));
  if (interlaced) mFieldDominance.Set(header.top_field_first ? 1 : 2);
  mCodingEquations.Set(label_by_index(CODING_EQUATIONS_BY_COLOR_MATRIX, header.color_matrix));
  mColorPrimaries.Set(label_by_index(COLOR_PRIMARIES_BY_INDEX, header.color_primaries));

  cdci_descriptor->setComponentDepth(header.luma_depth);
  cdci_descriptor->setHorizontalSubsampling(
      header.color_diff_format_index == 1 || header.color_diff_format_index == 2 ? 2 : 1);
  cdci_descriptor->setVerticalSubsampling(header.color_diff_format_index == 2 ? 2 : 1);
  mBlackRefLevel.Set(luma_offset);
  mWhiteRefLevel.Set(white_ref_level);
  mColorRange.Set(color_range);

  if (match) {
    mSignalStandard.Set(match->signal_standard);
    mAspectRatio.Set(match->aspect_ratio);
    mVideoLineMap.Set(match->video_line_map);
    mColorSiting.Set(0);
  } else if (!HaveAspectRatio() && derived_aspect_ratio.denominator != 0) {
    mAspectRatio.value = derived_aspect_ratio;
  }
  if (!HaveVideoLineMap()) mVideoLineMap.value = {1, interlaced || field_coding ? (int32_t)(frame_height / 2 + 1) : 0};

  UpdateFileDescriptor();
  // a derived line map is written although it counts as unset
  if (!HaveVideoLineMap()) cdci_descriptor->setVideoLineMap(mVideoLineMap.value);
}

void VC2MXFDescriptorHelper::SetWaveletFilters(const std::vector<uint8_t> &wavelet_filters) {
  KIV_ASSERT(mVC2SubDescriptor);
  mVC2SubDescriptor->setVC2WaveletFilters(wavelet_filters);
}

void VC2MXFDescriptorHelper::SetIdenticalSequence(bool identical) {
  KIV_ASSERT(mVC2SubDescriptor);
  mVC2SubDescriptor->setVC2SequenceHeadersIdentical(identical);
}

void VC2MXFDescriptorHelper::SetCompleteSequence(bool complete) {
  KIV_ASSERT(mVC2SubDescriptor);
  mVC2SubDescriptor->setVC2EditUnitsAreCompleteSequences(complete);
}

}  // namespace kiv
