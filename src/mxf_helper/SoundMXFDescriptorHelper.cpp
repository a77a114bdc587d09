/*
 * Classifies sound descriptors, picks the helper class for them and carries the properties common
 * to sound essence. Reading goes through Create with a descriptor, whose items Initialize turns
 * into properties; writing goes through the setters and then UpdateFileDescriptor. The base helper
 * has no descriptor class, sample size or container label of its own, so those methods assert and
 * a derived helper has to provide them.
 */
#include "src/mxf_helper/SoundMXFDescriptorHelper.h"

#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/MGAMXFDescriptorHelper.h"
#include "src/mxf_helper/WaveMXFDescriptorHelper.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

// The D-10 container label decides first, then the wave helper, then MGA. A sound descriptor that
// none of them claims is still reported as Sound, so Unknown means only that it is not a sound
// descriptor.
EssenceType SoundMXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  if (!dynamic_cast<klvobj::GenericSoundEssenceDescriptor *>(file_descriptor)) return Unknown;
  if (IsD10ECUL(get_essence_container_label(file_descriptor), alternative_ec_label)) return D10_AES3_PCM;
  EssenceType essence_type = WaveMXFDescriptorHelper::IsSupported(file_descriptor, alternative_ec_label);
  if (essence_type == Unknown)
    essence_type = MGAMXFDescriptorHelper::IsSupported(file_descriptor, alternative_ec_label);
  return essence_type == Unknown ? Sound : essence_type;
}

SoundMXFDescriptorHelper *SoundMXFDescriptorHelper::Create(klvobj::FileDescriptor *file_descriptor,
                                                           uint16_t mxf_version, mxfUL alternative_ec_label) {
  // MGA sound is recognised but described by the plain helper
  SoundMXFDescriptorHelper *helper;
  // Used as a truth value, so Unknown must be the zero enumerator for the plain helper to be
  // reached.
  if (WaveMXFDescriptorHelper::IsSupported(file_descriptor, alternative_ec_label))
    helper = new WaveMXFDescriptorHelper();
  else
    helper = new SoundMXFDescriptorHelper();
  return initialize_helper(helper, file_descriptor, mxf_version, alternative_ec_label);
}

bool SoundMXFDescriptorHelper::IsSupported(EssenceType essence_type) {
  return WaveMXFDescriptorHelper::IsSupported(essence_type) || essence_type == D10_AES3_PCM;
}

// The type must pass IsSupported first. D10_AES3_PCM gets the plain helper unless the wave helper
// claims it.
SoundMXFDescriptorHelper *SoundMXFDescriptorHelper::Create(EssenceType essence_type) {
  KIV_ASSERT(IsSupported(essence_type));
  SoundMXFDescriptorHelper *helper;
  if (WaveMXFDescriptorHelper::IsSupported(essence_type))
    helper = new WaveMXFDescriptorHelper();
  else
    helper = new SoundMXFDescriptorHelper();
  helper->SetEssenceType(essence_type);
  return helper;
}

bool SoundMXFDescriptorHelper::IsD10ECUL(mxfUL ec_label, mxfUL alternative_ec_label) {
  // 06.0e.2b.34.04.01.01.01.0d.01.03.01.02.01.nn.01 for the six D-10 bit rate and rate pairs
  mxfUL d10_label = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x01, 0x00, 0x01};
  for (uint8_t variant = 0x01; variant <= 0x06; variant++) {
    // Octets count from 0, so this is the fifteenth byte, the nn above. Only values 1 to 6 are
    // tried, and a match on either the descriptor's or the alternative label is enough.
    d10_label.octet14 = variant;
    if (CompareECULs(ec_label, alternative_ec_label, d10_label)) return true;
  }
  return false;
}

// Rate, bits and channel count start with usable defaults and are written in every update. The
// optional items start unset, so that an update can tell a missing value from a 0.
SoundMXFDescriptorHelper::SoundMXFDescriptorHelper()
    : mSamplingRate(SAMPLING_RATE_48K),
      mQuantizationBits(16),
      mChannelCount(1),
      mLocked{false, false},
      mAudioRefLevel{0, false},
      mDialNorm{0, false},
      mReferenceImageEditRate{{0, 0}, false},
      mReferenceAudioAlignmentLevel{0, false} {
  mEssenceType = Sound;
  // Matches the default audio sampling rate, so one unit of the descriptor's rate is one audio
  // sample.
  mSampleRate = SAMPLING_RATE_48K;
}

SoundMXFDescriptorHelper::~SoundMXFDescriptorHelper() {}

void SoundMXFDescriptorHelper::Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                          mxfUL alternative_ec_label) {
  MXFDescriptorHelper::Initialize(file_descriptor, mxf_version, alternative_ec_label);

  klvobj::GenericSoundEssenceDescriptor *sound_descriptor =
      dynamic_cast<klvobj::GenericSoundEssenceDescriptor *>(file_descriptor);
  KIV_ASSERT(sound_descriptor);

  if (IsD10ECUL(get_essence_container_label(file_descriptor), alternative_ec_label)) {
    // D-10 sound is taken as frame wrapped from its label alone. Anything else becomes plain Sound
    // here, even where IsSupported returned a more specific type.
    mEssenceType = D10_AES3_PCM;
    mFrameWrapped = true;
  } else {
    mEssenceType = Sound;
  }

  // Missing items fall back to the constructor's defaults: 48 kHz, 16 bits and 1 channel.
  mSamplingRate =
      sound_descriptor->haveAudioSamplingRate() ? sound_descriptor->getAudioSamplingRate() : SAMPLING_RATE_48K;
  mQuantizationBits = sound_descriptor->haveQuantizationBits() ? sound_descriptor->getQuantizationBits() : 16;
  mChannelCount = sound_descriptor->haveChannelCount() ? sound_descriptor->getChannelCount() : 1;
  // Value and set flag are replaced together, so a missing item also clears a setting made before
  // Initialize. The two reference items below differ: an earlier setting survives if the
  // descriptor lacks them.
  mLocked = {sound_descriptor->haveLocked() && sound_descriptor->getLocked(), sound_descriptor->haveLocked()};
  mAudioRefLevel = {sound_descriptor->haveAudioRefLevel() ? sound_descriptor->getAudioRefLevel() : (int8_t)0,
                    sound_descriptor->haveAudioRefLevel()};
  mDialNorm = {sound_descriptor->haveDialNorm() ? sound_descriptor->getDialNorm() : (int8_t)0,
               sound_descriptor->haveDialNorm()};
  if (sound_descriptor->haveReferenceImageEditRate())
    mReferenceImageEditRate.Set(sound_descriptor->getReferenceImageEditRate());
  if (sound_descriptor->haveReferenceAudioAlignmentLevel())
    mReferenceAudioAlignmentLevel.Set(sound_descriptor->getReferenceAudioAlignmentLevel());
}

klvobj::FileDescriptor *SoundMXFDescriptorHelper::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  (void)header_metadata;
  // Asserts unconditionally, because the descriptor class to construct is known only to an
  // override.
  KIV_ASSERT(false);
}

// Needs mFileDescriptor to be a sound descriptor already. Properties overwrite what it holds,
// while unset optional items are left as they are, apart from the flavour defaults.
void SoundMXFDescriptorHelper::UpdateFileDescriptor() {
  MXFDescriptorHelper::UpdateFileDescriptor();

  klvobj::GenericSoundEssenceDescriptor *sound_descriptor =
      dynamic_cast<klvobj::GenericSoundEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(sound_descriptor);

  sound_descriptor->setAudioSamplingRate(mSamplingRate);
  // An explicit setting wins over the flavour, so a caller's false is written even where the
  // flavour would default to true.
  if (mLocked.is_set)
    sound_descriptor->setLocked(mLocked.value);
  else if (HaveFlavour(MXFDESC_RDD9_FLAVOUR | MXFDESC_ARD_ZDF_HDF_PROFILE_FLAVOUR))
    sound_descriptor->setLocked(true);
  sound_descriptor->setChannelCount(mChannelCount);
  sound_descriptor->setQuantizationBits(mQuantizationBits);
  if (mAudioRefLevel.is_set)
    sound_descriptor->setAudioRefLevel(mAudioRefLevel.value);
  else if (HaveFlavour(MXFDESC_RDD9_FLAVOUR | MXFDESC_ARD_ZDF_XDF_PROFILE_FLAVOUR))
    sound_descriptor->setAudioRefLevel(0);
  if (mDialNorm.is_set) sound_descriptor->setDialNorm(mDialNorm.value);
  if (mReferenceImageEditRate.is_set) sound_descriptor->setReferenceImageEditRate(mReferenceImageEditRate.value);
  if (mReferenceAudioAlignmentLevel.is_set)
    sound_descriptor->setReferenceAudioAlignmentLevel(mReferenceAudioAlignmentLevel.value);
}

// Copies just the two reference items, and only where this descriptor lacks them. Rate, bits,
// channels and the other items are not taken from the input.
void SoundMXFDescriptorHelper::UpdateFileDescriptor(klvobj::FileDescriptor *file_descriptor_in) {
  klvobj::GenericSoundEssenceDescriptor *sound_descriptor =
      dynamic_cast<klvobj::GenericSoundEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(sound_descriptor);
  klvobj::GenericSoundEssenceDescriptor *sound_desc_in =
      dynamic_cast<klvobj::GenericSoundEssenceDescriptor *>(file_descriptor_in);
  KIV_ASSERT(sound_desc_in);

  if (sound_desc_in->haveReferenceImageEditRate() && !sound_descriptor->haveReferenceImageEditRate())
    sound_descriptor->setReferenceImageEditRate(sound_desc_in->getReferenceImageEditRate());
  if (sound_desc_in->haveReferenceAudioAlignmentLevel() && !sound_descriptor->haveReferenceAudioAlignmentLevel())
    sound_descriptor->setReferenceAudioAlignmentLevel(sound_desc_in->getReferenceAudioAlignmentLevel());
}

uint32_t SoundMXFDescriptorHelper::GetSampleSize() const { KIV_ASSERT(false); }

mxfUL SoundMXFDescriptorHelper::ChooseEssenceContainerUL() const { KIV_ASSERT(false); }

void SoundMXFDescriptorHelper::SetSamplingRate(mxfRational sampling_rate) {
  // The value reaches the descriptor only through an update, so this setter and the next five
  // insist on being called before one exists.
  KIV_ASSERT(!mFileDescriptor);
  mSamplingRate = sampling_rate;
}

void SoundMXFDescriptorHelper::SetQuantizationBits(uint32_t bits) {
  KIV_ASSERT(!mFileDescriptor);
  // 24 passes; 0 and 33 fail the check and leave the old value in place.
  KIV_CHECK(bits > 0 && bits <= 32);
  mQuantizationBits = bits;
}

void SoundMXFDescriptorHelper::SetChannelCount(uint32_t count) {
  KIV_ASSERT(!mFileDescriptor);
  mChannelCount = count;
}

void SoundMXFDescriptorHelper::SetLocked(bool locked) {
  KIV_ASSERT(!mFileDescriptor);
  mLocked.Set(locked);
}

void SoundMXFDescriptorHelper::SetAudioRefLevel(int8_t level) {
  KIV_ASSERT(!mFileDescriptor);
  mAudioRefLevel.Set(level);
}

void SoundMXFDescriptorHelper::SetDialNorm(int8_t dial_norm) {
  KIV_ASSERT(!mFileDescriptor);
  mDialNorm.Set(dial_norm);
}

// Unlike the setters above, this and the next may be called once the descriptor exists, but the
// value is written only by the next UpdateFileDescriptor().
void SoundMXFDescriptorHelper::SetReferenceImageEditRate(mxfRational edit_rate) {
  mReferenceImageEditRate.Set(edit_rate);
}

void SoundMXFDescriptorHelper::SetReferenceAudioAlignmentLevel(int8_t level) {
  mReferenceAudioAlignmentLevel.Set(level);
}

}  // namespace kiv
