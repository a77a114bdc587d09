#ifndef KIV_UNC_PICTURE_DIMENSIONS_H_
#define KIV_UNC_PICTURE_DIMENSIONS_H_

#include <cstdint>

#include "mxf/mxf_types.h"

namespace klvobj {
class GenericPictureEssenceDescriptor;
}

namespace kiv {

struct UncPictureRectangle {
  uint32_t width;
  uint32_t height;
  int32_t x_offset;
  int32_t y_offset;
  bool is_set;  // set explicitly (or read), so never derived
};

// The stored, displayed and sampled rectangles of an uncompressed picture. Those not set
// explicitly derive from the raster of the helper's support table row; Avid files store the
// raster's VBI lines above the picture.
class UncPictureDimensions {
 public:
  UncPictureDimensions();

  void SetStored(uint32_t width, uint32_t height);
  void SetDisplay(uint32_t width, uint32_t height, int32_t x_offset, int32_t y_offset);
  void SetSampled(uint32_t width, uint32_t height, int32_t x_offset, int32_t y_offset);

  void SetDefaults(uint32_t stored_width, uint32_t display_width, uint32_t display_height, uint32_t avid_vbi_lines,
                   bool avid);

  // All three from a descriptor, marked as set: absent sizes are the stored ones (absent stored
  // sizes 0, with a warning each), absent offsets 0.
  void Read(klvobj::GenericPictureEssenceDescriptor *picture_descriptor);
  // Offsets only when not 0, or always for Avid files.
  void Write(klvobj::GenericPictureEssenceDescriptor *picture_descriptor, bool avid) const;

  const UncPictureRectangle &GetStored() const { return mStored; }
  const UncPictureRectangle &GetDisplay() const { return mDisplay; }
  const UncPictureRectangle &GetSampled() const { return mSampled; }

 private:
  UncPictureRectangle mStored;
  UncPictureRectangle mDisplay;
  UncPictureRectangle mSampled;
};

// The video line map of a raster whose VBI lines are stored above the picture (0 outside Avid
// files): with mixed fields both lines move up by half of them, otherwise the first line by all.
mxfVideoLineMap get_avid_video_line_map(mxfVideoLineMap line_map, uint8_t frame_layout, uint32_t vbi_lines);

}  // namespace kiv

#endif
