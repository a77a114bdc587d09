/*
 * Holds the struct getter and the setters of the video line map. The vector and two-number setters
 * both build an mxfVideoLineMap and hand it to the struct setter, the only one of the three that
 * touches the item.
 */
#include "mxf/mxf_header_metadata.h"
#include "objects/MXFException.h"
#include "objects/metadata/SetClasses.h"

using namespace klvobj;

// The video line map is always written as two Int32 elements: the first line of each field.

mxfVideoLineMap GenericPictureEssenceDescriptorBase::getVideoLineMapStruct() const {
  mxfVideoLineMap result;
  KLVOBJ_CHECK(
      mxf_get_video_line_map_item(_cMetadataSet, &MXF_ITEM_K(GenericPictureEssenceDescriptor, VideoLineMap), &result));
  return result;
}

void GenericPictureEssenceDescriptorBase::setVideoLineMap(const std::vector<int32_t> &value) {
  mxfVideoLineMap lineMap = {0, 0};
  // Missing entries stay 0 and those past the second are not used: {23} becomes 23, 0 and {23,
  // 336, 5} becomes 23, 336.
  if (value.size() > 0) lineMap.first = value[0];
  if (value.size() > 1) lineMap.second = value[1];
  setVideoLineMap(lineMap);
}

void GenericPictureEssenceDescriptorBase::setVideoLineMap(mxfVideoLineMap value) {
  KLVOBJ_CHECK(
      mxf_set_video_line_map_item(_cMetadataSet, &MXF_ITEM_K(GenericPictureEssenceDescriptor, VideoLineMap), &value));
}

void GenericPictureEssenceDescriptorBase::setVideoLineMap(int32_t first, int32_t second) {
  mxfVideoLineMap lineMap = {first, second};
  setVideoLineMap(lineMap);
}
