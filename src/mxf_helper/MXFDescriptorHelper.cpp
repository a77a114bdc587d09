/*
 * Matches MXF file descriptors and essence types to helper objects, and keeps the state that
 * picture, sound and data helpers share. Recognition and creation try the picture, sound and data
 * kinds in that order and stop at the first that accepts. A helper made from an essence type takes
 * its settings while mFileDescriptor is null, and UpdateFileDescriptor() then writes them out. A
 * helper made from a descriptor gets the pointer in Initialize(), so the setters here refuse from
 * then on.
 */
#include "src/mxf_helper/MXFDescriptorHelper.h"

#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "mxf/mxf_data_model_keys.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "src/mxf_helper/DataMXFDescriptorHelper.h"
#include "src/mxf_helper/PictureMXFDescriptorHelper.h"
#include "src/mxf_helper/SoundMXFDescriptorHelper.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

// The pointer is used unchecked and must not be null. The null label returned for a missing item
// matches no real container in CompareECULs().
mxfUL get_essence_container_label(klvobj::FileDescriptor *file_descriptor) {
  if (!file_descriptor->haveItem(&MXF_ITEM_K(FileDescriptor, EssenceContainer))) return g_Null_UL;
  return file_descriptor->getEssenceContainer();
}

mxfRational get_descriptor_sample_rate(klvobj::FileDescriptor *file_descriptor) {
  if (!file_descriptor->haveItem(&MXF_ITEM_K(FileDescriptor, SampleRate))) return mxfRational{0, 0};
  return file_descriptor->getSampleRate();
}

EssenceType MXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  EssenceType essence_type = PictureMXFDescriptorHelper::IsSupported(file_descriptor, alternative_ec_label);
  // The picture kind answers Picture even for a codec it does not know, so sound and data are
  // asked only about descriptors that are not picture descriptors.
  if (essence_type == Unknown)
    essence_type = SoundMXFDescriptorHelper::IsSupported(file_descriptor, alternative_ec_label);
  if (essence_type == Unknown)
    essence_type = DataMXFDescriptorHelper::IsSupported(file_descriptor, alternative_ec_label);
  return essence_type;
}

MXFDescriptorHelper *MXFDescriptorHelper::Create(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                                 mxfUL alternative_ec_label) {
  // The essence type serves as a truth value here, which holds only while Unknown is the zero
  // enumerator.
  if (PictureMXFDescriptorHelper::IsSupported(file_descriptor, alternative_ec_label))
    return PictureMXFDescriptorHelper::Create(file_descriptor, mxf_version, alternative_ec_label);
  if (SoundMXFDescriptorHelper::IsSupported(file_descriptor, alternative_ec_label))
    return SoundMXFDescriptorHelper::Create(file_descriptor, mxf_version, alternative_ec_label);
  if (DataMXFDescriptorHelper::IsSupported(file_descriptor, alternative_ec_label))
    return DataMXFDescriptorHelper::Create(file_descriptor, mxf_version, alternative_ec_label);
  // No return follows, so the function depends on KIV_ASSERT(false) throwing.
  KIV_ASSERT(false);
}

MXFDescriptorHelper *MXFDescriptorHelper::Create(EssenceType essence_type) {
  if (PictureMXFDescriptorHelper::IsSupported(essence_type)) return PictureMXFDescriptorHelper::Create(essence_type);
  if (SoundMXFDescriptorHelper::IsSupported(essence_type)) return SoundMXFDescriptorHelper::Create(essence_type);
  if (DataMXFDescriptorHelper::IsSupported(essence_type)) return DataMXFDescriptorHelper::Create(essence_type);
  KIV_ASSERT(false);
}

bool MXFDescriptorHelper::CompareECULs(mxfUL ec_label, mxfUL alternative_ec_label, mxfUL expected_ec_label) {
  return mxf_equals_ul_mod_regver(&ec_label, &expected_ec_label) ||
         mxf_equals_ul_mod_regver(&alternative_ec_label, &expected_ec_label);
}

// Under the Avid flavour UpdateFileDescriptor() writes this one label whatever the essence type,
// so alone it cannot tell codecs apart. The alternative label must equal the null label exactly.
bool MXFDescriptorHelper::IsNullAvidECUL(mxfUL ec_label, mxfUL alternative_ec_label) {
  return mxf_equals_ul_mod_regver(&ec_label, &g_AvidAAFKLVEssenceContainer_esscont_label) &&
         alternative_ec_label == g_Null_UL;
}

MXFDescriptorHelper::MXFDescriptorHelper()
    : mEssenceType(Unknown),
      mSampleRate({25, 1}),
      mFrameWrapped(true),
      mFlavour(MXFDESC_SMPTE_377_2004_FLAVOUR),
      mFileDescriptor(nullptr) {}

MXFDescriptorHelper::~MXFDescriptorHelper() {}

// Essence type, wrapping and flavour keep their constructor values here; a subclass fills in what
// it can read.
void MXFDescriptorHelper::Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                     mxfUL alternative_ec_label) {
  (void)mxf_version;
  (void)alternative_ec_label;
  mSampleRate = normalize_rate(file_descriptor->getSampleRate());
  mFileDescriptor = file_descriptor;
}

void MXFDescriptorHelper::SetEssenceType(EssenceType essence_type) {
  KIV_ASSERT(!mFileDescriptor);
  mEssenceType = essence_type;
}

void MXFDescriptorHelper::SetSampleRate(mxfRational sample_rate) {
  KIV_ASSERT(!mFileDescriptor);
  mSampleRate = sample_rate;
}

void MXFDescriptorHelper::SetFrameWrapped(bool frame_wrapped) {
  KIV_ASSERT(!mFileDescriptor);
  mFrameWrapped = frame_wrapped;
}

// Replaces the whole bit set, the default included: 0x04 alone drops the 377-2004 bit, while 0x05
// keeps it beside the Avid one. A later call without the Avid bit does not turn frame wrapping
// back on.
void MXFDescriptorHelper::SetFlavour(int flavour) {
  KIV_ASSERT(!mFileDescriptor);
  mFlavour = flavour;
  // Avid files are always clip wrapped
  if (HaveFlavour(MXFDESC_AVID_FLAVOUR)) mFrameWrapped = false;
}

// Needs a descriptor. The Avid branch never asks ChooseEssenceContainerUL(), so the codec's own
// label does not reach this item.
void MXFDescriptorHelper::UpdateFileDescriptor() {
  if (HaveFlavour(MXFDESC_AVID_FLAVOUR))
    mFileDescriptor->setEssenceContainer(g_AvidAAFKLVEssenceContainer_esscont_label);
  else
    mFileDescriptor->setEssenceContainer(ChooseEssenceContainerUL());
  mFileDescriptor->setSampleRate(mSampleRate);
}

void MXFDescriptorHelper::UpdateFileDescriptor(klvobj::FileDescriptor *file_descriptor_in) { (void)file_descriptor_in; }

// The answer can change once a descriptor is written: with the Avid flavour it is the helper's
// choice before and the generic Avid label after.
mxfUL MXFDescriptorHelper::GetEssenceContainerUL() const {
  if (mFileDescriptor && mFileDescriptor->haveItem(&MXF_ITEM_K(FileDescriptor, EssenceContainer)))
    return mFileDescriptor->getEssenceContainer();
  return ChooseEssenceContainerUL();
}

}  // namespace kiv
