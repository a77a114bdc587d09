#include "mxf_helper/UncPictureDimensions.h"

#include "common/Logging.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

UncPictureDimensions::UncPictureDimensions() : mStored(), mDisplay(), mSampled() {}

void UncPictureDimensions::SetStored(uint32_t width, uint32_t height) { mStored = {width, height, 0, 0, true}; }

void UncPictureDimensions::SetDisplay(uint32_t width, uint32_t height, int32_t x_offset, int32_t y_offset) {
  mDisplay = {width, height, x_offset, y_offset, true};
}

void UncPictureDimensions::SetSampled(uint32_t width, uint32_t height, int32_t x_offset, int32_t y_offset) {
  mSampled = {width, height, x_offset, y_offset, true};
}

void UncPictureDimensions::SetDefaults(uint32_t stored_width, uint32_t display_width, uint32_t display_height,
                                       uint32_t avid_vbi_lines, bool avid) {
  uint32_t vbi_lines = avid ? avid_vbi_lines : 0;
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
}

void UncPictureDimensions::Read(klvobj::GenericPictureEssenceDescriptor *picture_descriptor) {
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
}

void UncPictureDimensions::Write(klvobj::GenericPictureEssenceDescriptor *picture_descriptor, bool avid) const {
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

mxfVideoLineMap get_avid_video_line_map(mxfVideoLineMap line_map, uint8_t frame_layout, uint32_t vbi_lines) {
  if (frame_layout == 3) {
    line_map.first -= (int32_t)(vbi_lines / 2);
    line_map.second -= (int32_t)(vbi_lines / 2);
  } else {
    line_map.first -= (int32_t)vbi_lines;
  }
  return line_map;
}

}  // namespace kiv
