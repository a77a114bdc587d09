#ifndef KIV_PICTURE_MXF_DESCRIPTOR_HELPER_H_
#define KIV_PICTURE_MXF_DESCRIPTOR_HELPER_H_

#include <vector>

#include "src/common/MXFCoding.h"
#include "src/mxf_helper/MXFDescriptorHelper.h"

namespace klvobj {
class GenericPictureEssenceDescriptor;
}

namespace kiv {

// Coding equations labels
constexpr mxfUL ITU601_CODING_EQ = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                    0x04, 0x01, 0x01, 0x01, 0x02, 0x01, 0x00, 0x00};
constexpr mxfUL ITU709_CODING_EQ = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                    0x04, 0x01, 0x01, 0x01, 0x02, 0x02, 0x00, 0x00};

// The base of the picture codec helpers and, alone, the helper of a picture descriptor that no
// codec helper recognises (it cannot create one). It holds the properties that every picture
// descriptor may carry, written only when set (AspectRatio always, 16/9 when never set), the
// Avid picture items and the image geometry that track writers lay frames out by. Property
// setters may be called at any time and take effect at the next UpdateFileDescriptor().
// A codec helper that derives an aspect ratio "when none was set" asks HaveAspectRatio(), the
// set flag, and never whether the descriptor has the item: one rule for every helper.
class PictureMXFDescriptorHelper : public MXFDescriptorHelper {
 public:
  // The picture kind's factory: the codec helpers asked in one fixed order.
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  static PictureMXFDescriptorHelper *Create(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                            mxfUL alternative_ec_label);
  static bool IsSupported(EssenceType essence_type);
  static PictureMXFDescriptorHelper *Create(EssenceType essence_type);

 public:
  PictureMXFDescriptorHelper();
  ~PictureMXFDescriptorHelper() override;

  bool IsPicture() const override { return true; }

  void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label) override;
  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) override;
  void UpdateFileDescriptor() override;
  using MXFDescriptorHelper::UpdateFileDescriptor;
  uint32_t GetSampleSize() const override { return 0; }
  mxfUL ChooseEssenceContainerUL() const override;

  // Image geometry: the values read from a descriptor, else 1, 0 and 0.
  virtual uint32_t GetImageAlignmentOffset() const { return mImageAlignmentOffset.value; }
  virtual uint32_t GetImageStartOffset() const { return mImageStartOffset.value; }
  virtual uint32_t GetImageEndOffset() const { return mImageEndOffset.value; }
  // Start offset, sample size and end offset, each as the subclass gives it.
  virtual uint32_t GetEditUnitSize() const;

#define KIV_PICTURE_PROPERTY(kind, name, type, initial, item) \
  void Set##name(const type &value) { m##name.Set(value); }   \
  bool Have##name() const { return m##name.is_set; }          \
  type Get##name() const { return m##name.value; }
#include "src/mxf_helper/picture_properties.def"
  void SetVideoLineMap(int32_t first, int32_t second) { mVideoLineMap.Set(mxfVideoLineMap{first, second}); }

  // Write the item into the descriptor at once: coding equations in AUID form with the Avid
  // flavour; colour siting above the highest value of the flavour (4 with the 377-2004
  // flavour, else 6) as 0xFF.
  void SetCodingEquationsMod(mxfUL label);
  void SetColorSitingMod(uint8_t color_siting);

  // The Avid picture items; each needs the descriptor.
  bool HaveAvidResolutionID() const;
  int32_t GetAvidResolutionID() const;
  void SetAvidResolutionID(int32_t resolution_id);
  bool HaveAvidFrameSampleSize() const;
  int32_t GetAvidFrameSampleSize() const;
  void SetAvidFrameSampleSize(int32_t size);
  bool HaveAvidImageSize() const;
  int32_t GetAvidImageSize() const;
  void SetAvidImageSize(int32_t size);
  bool HaveAvidFirstFrameOffset() const;
  int32_t GetAvidFirstFrameOffset() const;
  void SetFirstFrameOffset(int32_t offset);

 protected:
  int32_t mAvidResolutionId;
  OptionalValue<uint32_t> mImageAlignmentOffset;
  OptionalValue<uint32_t> mImageStartOffset;
  OptionalValue<uint32_t> mImageEndOffset;

#define KIV_PICTURE_PROPERTY(kind, name, type, initial, item) OptionalValue<type> m##name = {initial, false};
#include "src/mxf_helper/picture_properties.def"

 private:
  bool HaveAvidItem(const mxfKey *item_key) const;
  int32_t GetAvidItem(const mxfKey *item_key) const;
  void SetAvidItem(const mxfKey *item_key, int32_t value);

  void ReadAspectRatio(klvobj::GenericPictureEssenceDescriptor *picture_descriptor, uint16_t mxf_version);
  void ReadAFD(klvobj::GenericPictureEssenceDescriptor *picture_descriptor, uint16_t mxf_version);
  void ReadVideoLineMap(klvobj::GenericPictureEssenceDescriptor *picture_descriptor, uint16_t mxf_version);
  void ReadCodingEquations(klvobj::GenericPictureEssenceDescriptor *picture_descriptor, uint16_t mxf_version);
  void ReadDisplayF2Offset(klvobj::GenericPictureEssenceDescriptor *picture_descriptor, uint16_t mxf_version);
  void ReadColorSiting(klvobj::GenericPictureEssenceDescriptor *picture_descriptor, uint16_t mxf_version);
  void WriteAspectRatio(klvobj::GenericPictureEssenceDescriptor *picture_descriptor);
  void WriteAFD(klvobj::GenericPictureEssenceDescriptor *picture_descriptor);
  void WriteVideoLineMap(klvobj::GenericPictureEssenceDescriptor *picture_descriptor);
  void WriteCodingEquations(klvobj::GenericPictureEssenceDescriptor *picture_descriptor);
  void WriteDisplayF2Offset(klvobj::GenericPictureEssenceDescriptor *picture_descriptor);
  void WriteColorSiting(klvobj::GenericPictureEssenceDescriptor *picture_descriptor);
};

}  // namespace kiv

#endif
