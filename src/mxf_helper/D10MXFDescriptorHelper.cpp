/*
 * Maps D-10 essence to picture descriptors and back through a table whose rows join coding and
 * container labels with type, rate, wrapping and picture geometry. Reading and writing meet in
 * mEssenceIndex: Initialize finds the row from an existing descriptor, while UpdateEssenceIndex
 * finds it from the type, rate and wrapping held by the helper. Sizes, the container label and the
 * row-dependent descriptor properties are then read from that row, so the index has to be current
 * before a descriptor is filled. A frame size set by the caller takes the place of the row's size.
 */
#include "src/mxf_helper/D10MXFDescriptorHelper.h"

#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Utils.h"
#include "mxf/mxf_utils.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

// One supported combination. The labels, type, rate and wrapping identify a row; the remaining
// fields follow from that choice. An avid_resolution_id of 0 marks a row that the search passes
// over under the Avid flavour.
struct SupportedEssence {
  mxfUL pc_label;
  mxfUL ec_label;
  EssenceType essence_type;
  mxfRational sample_rate;
  bool frame_wrapped;
  int32_t avid_resolution_id;
  uint32_t sample_size;
  uint32_t stored_height;
  int32_t display_y_offset;
  mxfVideoLineMap video_line_map;
};

// xx goes into both labels, as the last byte of the coding label and the 15th byte of the
// container label, so the two cannot disagree within a row. vv is the 8th byte of the container
// label, the registry version, and yy its last byte.
#define KIV_D10_ESSENCE(type, xx, vv, yy, rate_num, rate_den, frame_wrapped, resolution_id, sample_size, \
                        stored_height, display_y_offset, line1, line2)                                   \
  {{0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x04, 0x01, 0x02, 0x02, 0x01, 0x02, 0x01, xx},       \
   {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, vv, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x01, xx, yy},           \
   type,                                                                                                 \
   {rate_num, rate_den},                                                                                 \
   frame_wrapped,                                                                                        \
   resolution_id,                                                                                        \
   sample_size,                                                                                          \
   stored_height,                                                                                        \
   display_y_offset,                                                                                     \
   {line1, line2}},
const SupportedEssence SUPPORTED_ESSENCE[] = {
#include "src/mxf_helper/d10_descriptor_rows.def"
};

// A row added to or removed from the .def has to be matched here, or the build stops.
static_assert(KIV_ARRAY_SIZE(SUPPORTED_ESSENCE) == 18, "D-10 support table rows");

const mxfUL D10_CAPTURE_GAMMA = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                 0x04, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00};

// The search result for no match. It must be tested before use as an index: as the largest size_t
// it lies far beyond the table.
const size_t NO_ESSENCE_INDEX = (size_t)(-1);

}  // namespace

EssenceType D10MXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  size_t essence_index = find_coded_row(SUPPORTED_ESSENCE, file_descriptor, alternative_ec_label);
  return essence_index == NO_ESSENCE_INDEX ? Unknown : SUPPORTED_ESSENCE[essence_index].essence_type;
}

bool D10MXFDescriptorHelper::IsSupported(EssenceType essence_type) {
  return essence_type == D10_30 || essence_type == D10_40 || essence_type == D10_50;
}

// Index 0 is only a start value; it need not fit the rate and wrapping until Initialize or
// UpdateEssenceIndex has run.
D10MXFDescriptorHelper::D10MXFDescriptorHelper() : mEssenceIndex(0), mSampleSize(0) { mEssenceType = D10_30; }

D10MXFDescriptorHelper::~D10MXFDescriptorHelper() {}

void D10MXFDescriptorHelper::Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                        mxfUL alternative_ec_label) {
  // Without a matching row the search below would give NO_ESSENCE_INDEX, and the row reference
  // would point outside the table.
  KIV_ASSERT(IsSupported(file_descriptor, alternative_ec_label));

  RowChoiceMXFDescriptorHelper::Initialize(file_descriptor, mxf_version, alternative_ec_label);

  mEssenceIndex = find_coded_row(SUPPORTED_ESSENCE, file_descriptor, alternative_ec_label);
  const SupportedEssence &row = SUPPORTED_ESSENCE[mEssenceIndex];
  mEssenceType = row.essence_type;
  mFrameWrapped = row.frame_wrapped;
  mAvidResolutionId = row.avid_resolution_id;
  // Drops a size set earlier, so that GetSampleSize reports the size of the row just found.
  mSampleSize = 0;
}

void D10MXFDescriptorHelper::SetFlavour(int flavour) {
  // The base class has to take the flavour first because the row search asks HaveFlavour. The
  // search fails its check when type, rate and wrapping match no row, so these need to be right by
  // now.
  RowChoiceMXFDescriptorHelper::SetFlavour(flavour);
  UpdateEssenceIndex();
}

klvobj::FileDescriptor *D10MXFDescriptorHelper::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  // Type, rate or wrapping may have changed since the last search, and UpdateFileDescriptor uses
  // the index without searching.
  UpdateEssenceIndex();
  mFileDescriptor = new klvobj::CDCIEssenceDescriptor(header_metadata);
  UpdateFileDescriptor();
  return mFileDescriptor;
}

void D10MXFDescriptorHelper::UpdateFileDescriptor() {
  // the field offsets of D-10 are fixed
  mDisplayF2Offset.is_set = false;
  RowChoiceMXFDescriptorHelper::UpdateFileDescriptor();

  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(cdci_descriptor);
  const SupportedEssence &row = SUPPORTED_ESSENCE[mEssenceIndex];

  cdci_descriptor->setSignalStandard(1);
  cdci_descriptor->setFrameLayout(1);
  cdci_descriptor->setStoredWidth(720);
  cdci_descriptor->setStoredHeight(row.stored_height);
  cdci_descriptor->setSampledWidth(720);
  cdci_descriptor->setSampledHeight(row.stored_height);
  cdci_descriptor->setDisplayWidth(720);
  // The offset lines come off the stored height: 608 stored lines with an offset of 32 leave 576
  // for display.
  cdci_descriptor->setDisplayHeight(row.stored_height - row.display_y_offset);
  cdci_descriptor->setDisplayXOffset(0);
  cdci_descriptor->setDisplayYOffset(row.display_y_offset);
  cdci_descriptor->setVideoLineMap(row.video_line_map);
  cdci_descriptor->setStoredF2Offset(0);
  cdci_descriptor->setSampledXOffset(0);
  cdci_descriptor->setSampledYOffset(0);
  cdci_descriptor->setDisplayF2Offset(0);
  cdci_descriptor->setAlphaTransparency(false);
  cdci_descriptor->setCaptureGamma(D10_CAPTURE_GAMMA);
  cdci_descriptor->setImageAlignmentOffset(0);
  cdci_descriptor->setImageStartOffset(0);
  cdci_descriptor->setImageEndOffset(0);
  cdci_descriptor->setFieldDominance(1);
  cdci_descriptor->setComponentDepth(8);
  cdci_descriptor->setHorizontalSubsampling(2);
  cdci_descriptor->setVerticalSubsampling(1);
  SetColorSitingMod(4);
  cdci_descriptor->setReversedByteOrder(false);
  cdci_descriptor->setPaddingBits(0);
  cdci_descriptor->setBlackRefLevel(16);
  cdci_descriptor->setWhiteReflevel(235);
  cdci_descriptor->setColorRange(225);
  cdci_descriptor->setPictureEssenceCoding(row.pc_label);
}

uint32_t D10MXFDescriptorHelper::GetSampleSize() const {
  // 0 means that no size was set, so SetSampleSize(0) brings back the row's size.
  return mSampleSize ? mSampleSize : SUPPORTED_ESSENCE[mEssenceIndex].sample_size;
}

mxfUL D10MXFDescriptorHelper::ChooseEssenceContainerUL() const { return SUPPORTED_ESSENCE[mEssenceIndex].ec_label; }

void D10MXFDescriptorHelper::SetSampleSize(uint32_t size) {
  KIV_ASSERT(!mFileDescriptor);
  mSampleSize = size;
}

uint32_t D10MXFDescriptorHelper::GetMaxSampleSize() const { return SUPPORTED_ESSENCE[mEssenceIndex].sample_size; }

void D10MXFDescriptorHelper::UpdateEssenceIndex() {
  size_t i;
  for (i = 0; i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE); i++) {
    const SupportedEssence &row = SUPPORTED_ESSENCE[i];
    // The first match wins, so table order matters. Under the Avid flavour rows with resolution id
    // 0 are skipped; without it the id plays no part.
    if (row.essence_type == mEssenceType && row.sample_rate == mSampleRate && row.frame_wrapped == mFrameWrapped &&
        (row.avid_resolution_id != 0 || !HaveFlavour(MXFDESC_AVID_FLAVOUR))) {
      break;
    }
  }
  // i equals the table size when nothing matched, so it is checked before it becomes the index.
  KIV_CHECK(i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE));
  mEssenceIndex = i;
  mAvidResolutionId = SUPPORTED_ESSENCE[i].avid_resolution_id;
}

}  // namespace kiv
