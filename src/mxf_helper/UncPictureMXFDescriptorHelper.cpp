#include "src/mxf_helper/UncPictureMXFDescriptorHelper.h"

#include <cinttypes>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

UncPictureMXFDescriptorHelper::UncPictureMXFDescriptorHelper() : mEssenceIndex(0), mStored(), mDisplay(), mSampled() {
  // the line map of the first rows, not set until a row or the caller sets it
  mVideoLineMap.value = {23, 336};
}

UncPictureMXFDescriptorHelper::~UncPictureMXFDescriptorHelper() {}

void UncPictureMXFDescriptorHelper::SetEssenceType(EssenceType essence_type) {
  PictureMXFDescriptorHelper::SetEssenceType(essence_type);
  UpdateEssenceIndex();
}

void UncPictureMXFDescriptorHelper::SetSampleRate(mxfRational sample_rate) {
  PictureMXFDescriptorHelper::SetSampleRate(sample_rate);
  UpdateEssenceIndex();
}

void UncPictureMXFDescriptorHelper::SetStoredDimensions(uint32_t width, uint32_t height) {
  mStored = {width, height, 0, 0, true};
  SetDefaultDimensions();
}

void UncPictureMXFDescriptorHelper::SetDisplayDimensions(uint32_t width, uint32_t height, int32_t x_offset,
                                                         int32_t y_offset) {
  mDisplay = {width, height, x_offset, y_offset, true};
  SetDefaultDimensions();
}

void UncPictureMXFDescriptorHelper::SetSampledDimensions(uint32_t width, uint32_t height, int32_t x_offset,
                                                         int32_t y_offset) {
  mSampled = {width, height, x_offset, y_offset, true};
  SetDefaultDimensions();
}

uint32_t UncPictureMXFDescriptorHelper::GetImageAlignmentOffset() const {
  if (mImageAlignmentOffset.is_set) return mImageAlignmentOffset.value;
  return HaveFlavour(MXFDESC_AVID_FLAVOUR) ? 8192 : 1;
}

uint32_t UncPictureMXFDescriptorHelper::GetAvidImagePadding() const {
  uint32_t alignment = GetImageAlignmentOffset();
  if (!HaveFlavour(MXFDESC_AVID_FLAVOUR) || alignment <= 1) return 0;
  return (alignment - GetSampleSize() % alignment) % alignment;
}

void UncPictureMXFDescriptorHelper::SetRasterDefaults(uint32_t stored_width, uint32_t display_width,
                                                      uint32_t display_height, uint32_t avid_vbi_lines,
                                                      uint8_t frame_layout, mxfVideoLineMap video_line_map) {
  uint32_t vbi_lines = HaveFlavour(MXFDESC_AVID_FLAVOUR) ? avid_vbi_lines : 0;
  if (!mStored.is_set) {
    mStored.width = stored_width;
    mStored.height = display_height + vbi_lines;
  }
  if (!mDisplay.is_set) {
    if (mStored.is_set)
      mDisplay = {mStored.width, mStored.height, 0, 0, false};
    else
      mDisplay = {display_width, display_height, 0, (int32_t)vbi_lines, false};
  }
  if (!mSampled.is_set) {
    if (mStored.is_set)
      mSampled = {mStored.width, mStored.height, 0, 0, false};
    else
      mSampled = {display_width, display_height + vbi_lines, 0, 0, false};
  }
  if (!mVideoLineMap.is_set) {
    // the stored VBI lines move the picture's first line up: by half of them in each field
    if (frame_layout == 3) {
      video_line_map.first -= (int32_t)(vbi_lines / 2);
      video_line_map.second -= (int32_t)(vbi_lines / 2);
    } else {
      video_line_map.first -= (int32_t)vbi_lines;
    }
    mVideoLineMap.value = video_line_map;
  }
}

void UncPictureMXFDescriptorHelper::ReadDimensions(klvobj::GenericPictureEssenceDescriptor *picture_descriptor) {
  mStored = {0, 0, 0, 0, true};
  if (picture_descriptor->haveStoredWidth())
    mStored.width = picture_descriptor->getStoredWidth();
  else
    log_warn("Uncompressed picture descriptor is missing StoredWidth\n");
  if (picture_descriptor->haveStoredHeight())
    mStored.height = picture_descriptor->getStoredHeight();
  else
    log_warn("Uncompressed picture descriptor is missing StoredHeight\n");

  mDisplay = {picture_descriptor->haveDisplayWidth() ? picture_descriptor->getDisplayWidth() : mStored.width,
              picture_descriptor->haveDisplayHeight() ? picture_descriptor->getDisplayHeight() : mStored.height,
              picture_descriptor->haveDisplayXOffset() ? picture_descriptor->getDisplayXOffset() : 0,
              picture_descriptor->haveDisplayYOffset() ? picture_descriptor->getDisplayYOffset() : 0, true};
  mSampled = {picture_descriptor->haveSampledWidth() ? picture_descriptor->getSampledWidth() : mStored.width,
              picture_descriptor->haveSampledHeight() ? picture_descriptor->getSampledHeight() : mStored.height,
              picture_descriptor->haveSampledXOffset() ? picture_descriptor->getSampledXOffset() : 0,
              picture_descriptor->haveSampledYOffset() ? picture_descriptor->getSampledYOffset() : 0, true};

  // frame sizes are 32-bit values for the readers and index tables
  uint64_t frame_size = GetFrameSize(0);
  if (frame_size > UINT32_MAX)
    KIV_THROW("Uncompressed picture frame size %" PRIu64 " from the descriptor exceeds 32 bits", frame_size);
}

void UncPictureMXFDescriptorHelper::WriteDimensions(klvobj::GenericPictureEssenceDescriptor *picture_descriptor) {
  bool avid = HaveFlavour(MXFDESC_AVID_FLAVOUR);
  picture_descriptor->setStoredWidth(mStored.width);
  picture_descriptor->setStoredHeight(mStored.height);
  picture_descriptor->setDisplayWidth(mDisplay.width);
  picture_descriptor->setDisplayHeight(mDisplay.height);
  if (mDisplay.x_offset != 0 || avid) picture_descriptor->setDisplayXOffset(mDisplay.x_offset);
  if (mDisplay.y_offset != 0 || avid) picture_descriptor->setDisplayYOffset(mDisplay.y_offset);
  picture_descriptor->setSampledWidth(mSampled.width);
  picture_descriptor->setSampledHeight(mSampled.height);
  if (mSampled.x_offset != 0 || avid) picture_descriptor->setSampledXOffset(mSampled.x_offset);
  if (mSampled.y_offset != 0 || avid) picture_descriptor->setSampledYOffset(mSampled.y_offset);
}

uint32_t UncPictureMXFDescriptorHelper::GetInputSampleSize(uint32_t input_height) const {
  uint32_t sample_size = GetSampleSize();
  if (input_height == 0) return sample_size;
  uint32_t input_sample_size = GetSampleSize(input_height);
  if (input_sample_size < sample_size) KIV_THROW("Insufficient input height %u for uncompressed track", input_height);
  return input_sample_size;
}

}  // namespace kiv
