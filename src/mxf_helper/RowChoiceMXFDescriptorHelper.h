#ifndef KIV_ROW_CHOICE_MXF_DESCRIPTOR_HELPER_H_
#define KIV_ROW_CHOICE_MXF_DESCRIPTOR_HELPER_H_

#include <cstddef>

#include "src/mxf_helper/PictureMXFDescriptorHelper.h"
#include "mxf/mxf_utils.h"
#include "objects/ValueOperators.h"

namespace klvobj {
class GenericPictureEssenceDescriptor;
}

namespace kiv {

// What the codec helpers whose support table row follows the type, rate and wrapping share:
// each of those setters chooses the row again (a failed check when no row fits).
class RowChoiceMXFDescriptorHelper : public PictureMXFDescriptorHelper {
 public:
  ~RowChoiceMXFDescriptorHelper() override {}

  void SetEssenceType(EssenceType essence_type) override {
    PictureMXFDescriptorHelper::SetEssenceType(essence_type);
    UpdateEssenceIndex();
  }
  void SetSampleRate(mxfRational sample_rate) override {
    PictureMXFDescriptorHelper::SetSampleRate(sample_rate);
    UpdateEssenceIndex();
  }
  void SetFrameWrapped(bool frame_wrapped) override {
    PictureMXFDescriptorHelper::SetFrameWrapped(frame_wrapped);
    UpdateEssenceIndex();
  }

  virtual void UpdateEssenceIndex() = 0;
};

// The picture essence coding label, container label and normalised sample rate of a picture
// descriptor, and whether the container label is the generic Avid one; false for another
// descriptor or one without a coding label.
bool get_coded_picture_labels(klvobj::FileDescriptor *file_descriptor, mxfUL *pc_label, mxfUL *ec_label,
                              mxfRational *sample_rate, bool *avid_ec);

// The first row (with pc_label, ec_label, sample_rate and frame_wrapped) of the descriptor's
// coding label (any registry version), rate and container, or -1. Avid files are clip wrapped:
// the generic Avid container label stands for the clip-wrapped rows only, whatever the track's
// label says.
template <class Row, size_t N>
size_t find_coded_row(const Row (&rows)[N], klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  mxfUL pc_label, ec_label;
  mxfRational sample_rate;
  bool avid_ec;
  if (!get_coded_picture_labels(file_descriptor, &pc_label, &ec_label, &sample_rate, &avid_ec)) return (size_t)(-1);
  for (size_t i = 0; i < N; i++) {
    if (!mxf_equals_ul_mod_regver(&pc_label, &rows[i].pc_label) || rows[i].sample_rate != sample_rate) continue;
    if (avid_ec ? !rows[i].frame_wrapped
                : MXFDescriptorHelper::CompareECULs(ec_label, alternative_ec_label, rows[i].ec_label)) {
      return i;
    }
  }
  return (size_t)(-1);
}

// Sampled and display X and Y offsets 0, as Avid files state them.
void set_zero_picture_offsets(klvobj::GenericPictureEssenceDescriptor *picture_descriptor);

}  // namespace kiv

#endif
