/*
 * Implements the settings that PCM sound tracks share, mostly by passing them to the descriptor
 * helper that keeps them. A subclass first calls UseWaveHelper or UseSoundHelper, because the
 * setters and getters work through the pointers set there. Changing the sampling rate or sequence
 * offset also calls the subclass's SetSampleSequence. MCA labels are added one at a time through
 * mMCALabels and checked together by CheckMCALabels.
 */
#include "src/writer_helper/PCMTrackBase.h"

#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/WaveMXFDescriptorHelper.h"

namespace kiv {

namespace {

// Takes the adding method as a member pointer, so the four label kinds share one test for a track
// without header metadata.
template <class Label>
Label *add_label(TrackMCALabels &labels, klvobj::HeaderMetadata *header_metadata,
                 Label *(TrackMCALabels::*add)(klvobj::HeaderMetadata *, Label *), Label *copy_from) {
  return header_metadata ? (labels.*add)(header_metadata, copy_from) : nullptr;
}

}  // namespace

PCMTrackBase::PCMTrackBase()
    : mSoundDescriptorHelper(nullptr), mWaveDescriptorHelper(nullptr), mOneEditUnitPerSample(false) {}

PCMTrackBase::~PCMTrackBase() {}

// Sets both pointers to the same helper. After UseSoundHelper alone the WAVE pointer stays null,
// and the base sequence offset methods and CheckMCALabels cannot be used.
void PCMTrackBase::UseWaveHelper(MXFDescriptorHelper *descriptor_helper) {
  mWaveDescriptorHelper = dynamic_cast<WaveMXFDescriptorHelper *>(descriptor_helper);
  KIV_ASSERT(mWaveDescriptorHelper);
  UseSoundHelper(mWaveDescriptorHelper);
}

void PCMTrackBase::UseSoundHelper(MXFDescriptorHelper *descriptor_helper) {
  mSoundDescriptorHelper = dynamic_cast<SoundMXFDescriptorHelper *>(descriptor_helper);
  KIV_ASSERT(mSoundDescriptorHelper);
  // The defaults go straight to the helper rather than through the virtual setters, so no sample
  // sequence is derived here.
  mSoundDescriptorHelper->SetSamplingRate(SAMPLING_RATE_48K);
  mSoundDescriptorHelper->SetQuantizationBits(16);
  mSoundDescriptorHelper->SetChannelCount(1);
}

void PCMTrackBase::SetOneEditUnitPerSample() {
  // Remembered so that a later SetSamplingRate also moves the descriptor's sample rate; otherwise
  // the two would drift apart.
  mOneEditUnitPerSample = true;
  mSoundDescriptorHelper->SetFrameWrapped(false);
  mSoundDescriptorHelper->SetSampleRate(mSoundDescriptorHelper->GetSamplingRate());
}

void PCMTrackBase::SetSamplingRate(mxfRational sampling_rate) {
  // Checked before anything is stored, so a refused rate leaves the track as it was.
  KIV_CHECK(sampling_rate == SAMPLING_RATE_48K);
  mSoundDescriptorHelper->SetSamplingRate(sampling_rate);
  if (mOneEditUnitPerSample) mSoundDescriptorHelper->SetSampleRate(sampling_rate);
  SetSampleSequence();
}

void PCMTrackBase::SetQuantizationBits(uint32_t bits) {
  KIV_CHECK(bits > 0 && bits <= 32);
  mSoundDescriptorHelper->SetQuantizationBits(bits);
}

void PCMTrackBase::SetChannelCount(uint32_t count) { mSoundDescriptorHelper->SetChannelCount(count); }

void PCMTrackBase::SetLocked(bool locked) { mSoundDescriptorHelper->SetLocked(locked); }

void PCMTrackBase::SetAudioRefLevel(int8_t level) { mSoundDescriptorHelper->SetAudioRefLevel(level); }

void PCMTrackBase::SetDialNorm(int8_t dial_norm) { mSoundDescriptorHelper->SetDialNorm(dial_norm); }

void PCMTrackBase::SetSequenceOffset(uint8_t offset) {
  // Stored first, so that SetSampleSequence finds the new offset if it reads it.
  mWaveDescriptorHelper->SetSequenceOffset(offset);
  SetSampleSequence();
}

klvobj::AudioChannelLabelSubDescriptor *PCMTrackBase::AddAudioChannelLabel(
    klvobj::AudioChannelLabelSubDescriptor *copy_from) {
  return add_label(mMCALabels, GetMCALabelHeaderMetadata(), &TrackMCALabels::AddAudioChannelLabel, copy_from);
}

klvobj::SoundfieldGroupLabelSubDescriptor *PCMTrackBase::AddSoundfieldGroupLabel(
    klvobj::SoundfieldGroupLabelSubDescriptor *copy_from) {
  return add_label(mMCALabels, GetMCALabelHeaderMetadata(), &TrackMCALabels::AddSoundfieldGroupLabel, copy_from);
}

klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *PCMTrackBase::AddGroupOfSoundfieldGroupLabel(
    klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *copy_from) {
  return add_label(mMCALabels, GetMCALabelHeaderMetadata(), &TrackMCALabels::AddGroupOfSoundfieldGroupLabel, copy_from);
}

klvobj::ADMSoundfieldGroupLabelSubDescriptor *PCMTrackBase::AddADMSoundfieldGroupLabel(
    klvobj::ADMSoundfieldGroupLabelSubDescriptor *copy_from) {
  return add_label(mMCALabels, GetMCALabelHeaderMetadata(), &TrackMCALabels::AddADMSoundfieldGroupLabel, copy_from);
}

void PCMTrackBase::CheckMCALabels() const {
  for (klvobj::MCALabelSubDescriptor *desc : mMCALabels.GetLabels()) {
    KIV_CHECK(desc->validate(true));
    klvobj::AudioChannelLabelSubDescriptor *c_desc = dynamic_cast<klvobj::AudioChannelLabelSubDescriptor *>(desc);
    // Soundfield group labels and the other kinds that are not channel labels need only pass
    // validate.
    if (!c_desc) continue;
    if (c_desc->haveMCAChannelID()) {
      // Channel IDs count from 1: a track with two channels accepts 1 and 2 but refuses 0 and 3.
      KIV_CHECK(c_desc->getMCAChannelID() > 0);
      KIV_CHECK(c_desc->getMCAChannelID() <= mWaveDescriptorHelper->GetChannelCount());
    } else {
      // Without an ID the label can only be matched to a channel when there is just one.
      KIV_CHECK(mWaveDescriptorHelper->GetChannelCount() == 1);
    }
  }
}

// A subclass without a WAVE helper must override this before using GetShiftedSampleSequence, which
// calls it.
uint8_t PCMTrackBase::GetSequenceOffset() const { return mWaveDescriptorHelper->GetSequenceOffset(); }

std::vector<uint32_t> PCMTrackBase::GetShiftedSampleSequence() const {
  // Shifts a copy, so mSampleSequence keeps its order and repeated calls do not add up their
  // shifts.
  std::vector<uint32_t> sequence = mSampleSequence;
  offset_sample_sequence(sequence, GetSequenceOffset());
  return sequence;
}

uint32_t PCMTrackBase::GetChannelCount() const { return mSoundDescriptorHelper->GetChannelCount(); }

mxfRational PCMTrackBase::GetSamplingRate() const { return mSoundDescriptorHelper->GetSamplingRate(); }

}  // namespace kiv
