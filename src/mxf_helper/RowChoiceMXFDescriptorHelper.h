#ifndef KIV_ROW_CHOICE_MXF_DESCRIPTOR_HELPER_H_
#define KIV_ROW_CHOICE_MXF_DESCRIPTOR_HELPER_H_

#include "src/mxf_helper/PictureMXFDescriptorHelper.h"

namespace klvobj {
class GenericPictureEssenceDescriptor;
}

namespace kiv {

// What the codec helpers whose support table row follows the type, rate and wrapping share:
// each of those setters chooses the row again (a failed check when no row fits).
class RowChoiceMXFDescriptorHelper : public PictureMXFDescriptorHelper {
 public:
  virtual ~RowChoiceMXFDescriptorHelper() {}

  virtual void SetEssenceType(EssenceType essence_type) {
    PictureMXFDescriptorHelper::SetEssenceType(essence_type);
    UpdateEssenceIndex();
  }
  virtual void SetSampleRate(mxfRational sample_rate) {
    PictureMXFDescriptorHelper::SetSampleRate(sample_rate);
    UpdateEssenceIndex();
  }
  virtual void SetFrameWrapped(bool frame_wrapped) {
    PictureMXFDescriptorHelper::SetFrameWrapped(frame_wrapped);
    UpdateEssenceIndex();
  }

  virtual void UpdateEssenceIndex() = 0;
};

// Sampled and display X and Y offsets 0, as Avid files state them.
void set_zero_picture_offsets(klvobj::GenericPictureEssenceDescriptor *picture_descriptor);

}  // namespace kiv

#endif
