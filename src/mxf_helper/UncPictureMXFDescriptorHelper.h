#ifndef KIV_UNC_PICTURE_MXF_DESCRIPTOR_HELPER_H_
#define KIV_UNC_PICTURE_MXF_DESCRIPTOR_HELPER_H_

#include <cstddef>
#include <cstdint>

#include "src/mxf_helper/PictureMXFDescriptorHelper.h"

namespace kiv {

struct UncPictureRectangle {
  uint32_t width;
  uint32_t height;
  int32_t x_offset;
  int32_t y_offset;
  bool is_set;  // set explicitly (or read), so never derived
};

// What the uncompressed picture helpers (CDCI and Avid alpha) share: a support table row chosen
// again whenever the type or rate changes, the stored, displayed and sampled rectangles derived
// from the row's raster unless set explicitly, and the 8192-byte alignment of Avid frames. Avid
// files store the raster's VBI lines above the picture.
class UncPictureMXFDescriptorHelper : public PictureMXFDescriptorHelper {
 public:
  ~UncPictureMXFDescriptorHelper() override;

  // Each chooses the support table row again.
  void SetEssenceType(EssenceType essence_type) override;
  void SetSampleRate(mxfRational sample_rate) override;

  // Allowed at any time; the other rectangles that were not set follow the stored one.
  void SetStoredDimensions(uint32_t width, uint32_t height);
  void SetDisplayDimensions(uint32_t width, uint32_t height, int32_t x_offset, int32_t y_offset);
  void SetSampledDimensions(uint32_t width, uint32_t height, int32_t x_offset, int32_t y_offset);

  // True when a support table row fits the current type, rate and wrapping (chosen again), so
  // that a writer can refuse a pair before it writes anything.
  bool HaveSupportedEssence() { return UpdateEssenceIndex(); }

  uint32_t GetSampleSize() const override { return GetSampleSize(0); }
  // The frame size for a picture of height lines (0: the stored height).
  uint32_t GetSampleSize(uint32_t height) const { return (uint32_t)GetFrameSize(height); }
  // The size of an input frame of the height (0: the stored height), whose first lines are
  // dropped to make a stored frame; throws when it is smaller than the stored frame.
  uint32_t GetInputSampleSize(uint32_t input_height) const;

  // The value read from a descriptor, else 8192 in Avid files and 1 elsewhere.
  uint32_t GetImageAlignmentOffset() const override;

  const UncPictureRectangle &GetStoredDimensions() const { return mStored; }
  const UncPictureRectangle &GetDisplayDimensions() const { return mDisplay; }
  const UncPictureRectangle &GetSampledDimensions() const { return mSampled; }

 protected:
  UncPictureMXFDescriptorHelper();

  // The row search: false, with nothing changed, when no row fits.
  virtual bool UpdateEssenceIndex() = 0;
  // The rectangles and line map of the current row, for those not set explicitly.
  virtual void SetDefaultDimensions() = 0;
  // The frame size in 64 bits.
  virtual uint64_t GetFrameSize(uint32_t height) const = 0;

  // In Avid files, the padding that fills a frame up to the alignment; 0 elsewhere.
  uint32_t GetAvidImagePadding() const;

  void SetRasterDefaults(uint32_t stored_width, uint32_t display_width, uint32_t display_height,
                         uint32_t avid_vbi_lines, uint8_t frame_layout, mxfVideoLineMap video_line_map);
  // All three rectangles from a descriptor, marked as set: absent sizes are the stored ones
  // (absent stored sizes 0, with a warning each), absent offsets 0. A frame size beyond 32 bits
  // is refused.
  void ReadDimensions(klvobj::GenericPictureEssenceDescriptor *picture_descriptor);
  // Offsets only when not 0, or always in Avid files.
  void WriteDimensions(klvobj::GenericPictureEssenceDescriptor *picture_descriptor);

  size_t mEssenceIndex;

 private:
  UncPictureRectangle mStored;
  UncPictureRectangle mDisplay;
  UncPictureRectangle mSampled;
};

}  // namespace kiv

#endif
