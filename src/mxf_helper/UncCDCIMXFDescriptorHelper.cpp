/*
 * Matches uncompressed 4:2:2 video to a row of a support table and reads or writes the CDCI
 * picture descriptor from it. mEssenceIndex, the chosen row, is the state the rest depends on:
 * Initialize finds it from an existing descriptor's raster, rate and labels, while
 * UpdateEssenceIndex finds it from the essence type, sample rate and wrapping set on the helper.
 * The container label, signal properties and default dimensions follow from that row. When
 * writing, type, rate, wrapping, flavours and depth must be set before CreateFileDescriptor, which
 * repeats the search.
 */
#include "src/mxf_helper/UncCDCIMXFDescriptorHelper.h"

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Utils.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

// One supported combination of container label, raster, rate and wrapping, with the descriptor
// values that go with it. The display size, layout, rate and label are compared when reading;
// type, rate and wrapping when writing.
struct SupportedEssence {
  mxfUL ec_label;
  EssenceType essence_type;
  // Marks the Avid 10-bit layout, which forces a depth of 10 when writing and takes 5/2 bytes a
  // pixel instead of 48-pixel groups.
  bool avid_10bit;
  mxfRational sample_rate;  // -1/-1: any rate
  bool frame_wrapped;
  uint32_t display_width;
  uint32_t display_height;
  uint32_t avid_vbi_lines;
  mxfVideoLineMap video_line_map;
  uint8_t frame_layout;
  uint8_t signal_standard;
  mxfUL coding_equations;
  int32_t avid_resolution_id;
};

// A row names its coding equations as BT601, BT709 or NONE, and token pasting turns the name into
// one of these macros.
#define KIV_UNC_CODING_EQ_BT601 ITU601_CODING_EQ
#define KIV_UNC_CODING_EQ_BT709 ITU709_CODING_EQ
#define KIV_UNC_CODING_EQ_NONE \
  mxfUL {}
#define KIV_UNC_CDCI_ESSENCE(type, avid_10bit, rate_num, rate_den, frame_wrapped, b8, b9, b10, b11, b12, b13, b14,  \
                             b15, width, height, vbi_lines, line1, line2, frame_layout, signal_standard, coding_eq, \
                             resolution_id)                                                                         \
  {{0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, b8, b9, b10, b11, b12, b13, b14, b15},                          \
   type,                                                                                                            \
   avid_10bit,                                                                                                      \
   {rate_num, rate_den},                                                                                            \
   frame_wrapped,                                                                                                   \
   width,                                                                                                           \
   height,                                                                                                          \
   vbi_lines,                                                                                                       \
   {line1, line2},                                                                                                  \
   frame_layout,                                                                                                    \
   signal_standard,                                                                                                 \
   KIV_UNC_CODING_EQ_##coding_eq,                                                                                   \
   resolution_id},
const SupportedEssence SUPPORTED_ESSENCE[] = {
#include "src/mxf_helper/unc_cdci_descriptor_rows.def"
};
#undef KIV_UNC_CODING_EQ_BT601
#undef KIV_UNC_CODING_EQ_BT709
#undef KIV_UNC_CODING_EQ_NONE

// Adding or removing a row in the included list fails to compile until this count is changed as
// well.
static_assert(KIV_ARRAY_SIZE(SUPPORTED_ESSENCE) == 46, "uncompressed CDCI support table rows");

const mxfUL UNC_8BIT_CODING_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0a,
                                     0x04, 0x01, 0x02, 0x01, 0x01, 0x02, 0x01, 0x01};
const mxfUL UNC_10BIT_CODING_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0a,
                                      0x04, 0x01, 0x02, 0x01, 0x01, 0x02, 0x02, 0x01};
const mxfUL AVID_10BIT_SD_CODING_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                          0x0e, 0x04, 0x03, 0x01, 0x01, 0x03, 0x01, 0x00};
const mxfUL AVID_10BIT_HD_CODING_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                          0x0e, 0x04, 0x03, 0x01, 0x01, 0x03, 0x02, 0x00};

const size_t NO_ESSENCE_INDEX = (size_t)(-1);

bool is_any_rate(mxfRational rate) { return rate.numerator == -1 && rate.denominator == -1; }

// The first row of the descriptor's raster, rate and container label.
size_t get_essence_index(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  klvobj::GenericPictureEssenceDescriptor *picture_descriptor =
      dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(file_descriptor);
  if (!picture_descriptor) return NO_ESSENCE_INDEX;

  uint32_t width = 0;
  if (picture_descriptor->haveDisplayWidth())
    width = picture_descriptor->getDisplayWidth();
  else if (picture_descriptor->haveStoredWidth())
    width = picture_descriptor->getStoredWidth();
  uint32_t height = 0;
  if (picture_descriptor->haveDisplayHeight())
    height = picture_descriptor->getDisplayHeight();
  else if (picture_descriptor->haveStoredHeight())
    height = picture_descriptor->getStoredHeight();
  if (width == 0 || height == 0) return NO_ESSENCE_INDEX;
  // A missing FrameLayout counts as 1, so only rows with that layout can then match.
  uint8_t frame_layout = picture_descriptor->haveFrameLayout() ? picture_descriptor->getFrameLayout() : 1;
  mxfRational sample_rate = normalize_rate(get_descriptor_sample_rate(file_descriptor));
  mxfUL ec_label = get_essence_container_label(file_descriptor);

  // The first fitting row wins, so the order of the rows matters where several share raster, rate
  // and label.
  for (size_t i = 0; i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE); i++) {
    const SupportedEssence &row = SUPPORTED_ESSENCE[i];
    if (row.display_width != width || row.display_height != height || row.frame_layout != frame_layout ||
        (!is_any_rate(row.sample_rate) && row.sample_rate != sample_rate)) {
      continue;
    }
    if (MXFDescriptorHelper::CompareECULs(ec_label, alternative_ec_label, row.ec_label)) return i;
    // Avid 720p 50 files name the 720p 60 clip-wrapped container beside the generic Avid label
    if (mxf_equals_ul_mod_regver(&ec_label, &g_AvidAAFKLVEssenceContainer_esscont_label) &&
        mxf_equals_ul_mod_regver(&alternative_ec_label, &g_HD_Unc_720_60p_422_ClipWrapped_esscont_label) &&
        row.essence_type == Unc_HD_720p && sample_rate == mxfRational{50, 1}) {
      return i;
    }
  }
  return NO_ESSENCE_INDEX;
}

}  // namespace

EssenceType UncCDCIMXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor,
                                                    mxfUL alternative_ec_label) {
  size_t essence_index = get_essence_index(file_descriptor, alternative_ec_label);
  return essence_index == NO_ESSENCE_INDEX ? Unknown : SUPPORTED_ESSENCE[essence_index].essence_type;
}

bool UncCDCIMXFDescriptorHelper::IsSupported(EssenceType essence_type) {
  // Depends on the enum keeping the uncompressed types together between these two values.
  return essence_type >= Unc_SD && essence_type <= Avid_10b_Unc_HD_720p;
}

// The depth is set before SetDefaultDimensions, which reads it to work out the stored width.
UncCDCIMXFDescriptorHelper::UncCDCIMXFDescriptorHelper() : mComponentDepth(8) {
  mEssenceType = Unc_SD;
  SetDefaultDimensions();
}

UncCDCIMXFDescriptorHelper::~UncCDCIMXFDescriptorHelper() {}

void UncCDCIMXFDescriptorHelper::Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                            mxfUL alternative_ec_label) {
  UncPictureMXFDescriptorHelper::Initialize(file_descriptor, mxf_version, alternative_ec_label);

  mEssenceIndex = get_essence_index(file_descriptor, alternative_ec_label);
  KIV_ASSERT(mEssenceIndex != (size_t)(-1));
  const SupportedEssence &row = SUPPORTED_ESSENCE[mEssenceIndex];
  mEssenceType = row.essence_type;
  mFrameWrapped = row.frame_wrapped;
  mAvidResolutionId = row.avid_resolution_id;

  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(file_descriptor);
  KIV_ASSERT(cdci_descriptor);
  if (cdci_descriptor->haveComponentDepth()) {
    mComponentDepth = cdci_descriptor->getComponentDepth();
  } else {
    // Without ComponentDepth the row decides: 10 for Avid 10-bit, otherwise 8.
    mComponentDepth = row.avid_10bit ? 10 : 8;
    log_warn("Uncompressed picture descriptor is missing ComponentDepth\n");
  }
  ReadDimensions(cdci_descriptor);
}

// The base call has to come first because the search reads mFrameWrapped. A search that finds
// nothing leaves the old row, and CreateFileDescriptor searches again with the final settings.
void UncCDCIMXFDescriptorHelper::SetFrameWrapped(bool frame_wrapped) {
  UncPictureMXFDescriptorHelper::SetFrameWrapped(frame_wrapped);
  UpdateEssenceIndex();
}

// The depth given here is not final: the search at creation sets 10 for an Avid 10-bit row and 8
// for other rows under the Avid flavour. The stored width also follows the new depth only at that
// search.
void UncCDCIMXFDescriptorHelper::SetComponentDepth(uint32_t depth) {
  KIV_ASSERT(!mFileDescriptor);
  KIV_CHECK(depth == 8 || depth == 10);
  mComponentDepth = depth;
}

klvobj::FileDescriptor *UncCDCIMXFDescriptorHelper::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  // Fails when no row has the type, rate and wrapping, before any descriptor is made.
  KIV_CHECK(UpdateEssenceIndex());
  mFileDescriptor = new klvobj::CDCIEssenceDescriptor(header_metadata);
  UpdateFileDescriptor();
  return mFileDescriptor;
}

void UncCDCIMXFDescriptorHelper::UpdateFileDescriptor() {
  UncPictureMXFDescriptorHelper::UpdateFileDescriptor();

  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(cdci_descriptor);
  const SupportedEssence &row = SUPPORTED_ESSENCE[mEssenceIndex];
  bool avid = HaveFlavour(MXFDESC_AVID_FLAVOUR);

  cdci_descriptor->setComponentDepth(mComponentDepth);
  cdci_descriptor->setHorizontalSubsampling(2);
  cdci_descriptor->setVerticalSubsampling(1);
  SetColorSitingMod(HaveFlavour(MXFDESC_SMPTE_377_2004_FLAVOUR | MXFDESC_AVID_FLAVOUR) ? 4 : 0);
  cdci_descriptor->setFrameLayout(row.frame_layout);
  if (!avid && row.frame_layout == 3) cdci_descriptor->setFieldDominance(1);
  if (mComponentDepth == 8) {
    if (!avid) cdci_descriptor->setPictureEssenceCoding(UNC_8BIT_CODING_LABEL);
    cdci_descriptor->setBlackRefLevel(16);
    cdci_descriptor->setWhiteReflevel(235);
    // The range counts both ends: 16 to 240 is 225 levels of colour difference, and at 10 bits 64
    // to 960 is 897.
    cdci_descriptor->setColorRange(225);
  } else {
    // With the Avid flavour, 8-bit video gets no coding label here, while 10-bit video gets one
    // chosen by SD or HD.
    if (!avid)
      cdci_descriptor->setPictureEssenceCoding(UNC_10BIT_CODING_LABEL);
    else if (mEssenceType == Avid_10b_Unc_SD)
      cdci_descriptor->setPictureEssenceCoding(AVID_10BIT_SD_CODING_LABEL);
    else
      cdci_descriptor->setPictureEssenceCoding(AVID_10BIT_HD_CODING_LABEL);
    cdci_descriptor->setBlackRefLevel(64);
    cdci_descriptor->setWhiteReflevel(940);
    cdci_descriptor->setColorRange(897);
  }
  if (row.coding_equations != g_Null_UL && !(avid && (mEssenceType == Unc_SD || mEssenceType == Avid_10b_Unc_SD)))
    SetCodingEquationsMod(row.coding_equations);
  if (!avid) cdci_descriptor->setSignalStandard(row.signal_standard);
  cdci_descriptor->setVideoLineMap(mVideoLineMap.value);
  WriteDimensions(cdci_descriptor);
}

// A height of 0 means the stored height. For 1920 by 1080, 8-bit takes 1920 * 2 * 1080 = 4147200
// bytes, Avid 10-bit 1920 * 1080 * 5 / 2 = 5184000, and other 10-bit 40 groups * 128 * 1080 =
// 5529600.
uint64_t UncCDCIMXFDescriptorHelper::GetFrameSize(uint32_t height) const {
  const UncPictureRectangle &stored = GetStoredDimensions();
  if (height == 0) height = stored.height;
  if (mComponentDepth == 8) return (uint64_t)height * stored.width * 2;
  // The multiplication by 5 has to come before the division, since 5 / 2 alone is 2 in integers.
  if (SUPPORTED_ESSENCE[mEssenceIndex].avid_10bit) return (uint64_t)height * stored.width * 5 / 2;
  // 128 bytes carry each group of 48 pixels of a line, and a line ends with a whole group
  return (uint64_t)((stored.width + 47) / 48) * height * 128;
}

mxfUL UncCDCIMXFDescriptorHelper::ChooseEssenceContainerUL() const { return SUPPORTED_ESSENCE[mEssenceIndex].ec_label; }

// An offset that was set wins even when it is 0, because is_set is tested and not the value.
uint32_t UncCDCIMXFDescriptorHelper::GetImageStartOffset() const {
  // the padding goes before the image
  return mImageStartOffset.is_set ? mImageStartOffset.value : GetAvidImagePadding();
}

// Picks the first row with the helper's type, rate and wrapping and reports whether there was one;
// on failure nothing is changed. On success the raster defaults are worked out again from the row.
bool UncCDCIMXFDescriptorHelper::UpdateEssenceIndex() {
  for (size_t i = 0; i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE); i++) {
    const SupportedEssence &row = SUPPORTED_ESSENCE[i];
    if (row.essence_type == mEssenceType && (is_any_rate(row.sample_rate) || row.sample_rate == mSampleRate) &&
        row.frame_wrapped == mFrameWrapped) {
      mEssenceIndex = i;
      mAvidResolutionId = row.avid_resolution_id;
      // The depth is corrected before SetDefaultDimensions because the stored width depends on it.
      if (row.avid_10bit)
        mComponentDepth = 10;
      else if (HaveFlavour(MXFDESC_AVID_FLAVOUR))
        mComponentDepth = 8;
      SetDefaultDimensions();
      return true;
    }
  }
  return false;
}

// The stored width is rounded up: 1280 becomes (1280 + 47) / 48 * 48 = 1296, while 1920 is already
// 40 groups and stays. The 8-bit and Avid 10-bit forms keep the display width.
void UncCDCIMXFDescriptorHelper::SetDefaultDimensions() {
  const SupportedEssence &row = SUPPORTED_ESSENCE[mEssenceIndex];
  uint32_t stored_width = row.display_width;
  // 10-bit lines are stored in whole groups of 48 pixels
  if (mComponentDepth != 8 && !row.avid_10bit) stored_width = (stored_width + 47) / 48 * 48;
  SetRasterDefaults(stored_width, row.display_width, row.display_height, row.avid_vbi_lines, row.frame_layout,
                    row.video_line_map);
}

}  // namespace kiv
