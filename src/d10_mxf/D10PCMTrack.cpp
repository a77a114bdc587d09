/*
 * Configures D-10 sound and registers it with the content package manager, which receives the
 * samples through the base class. The output track number selects the AES-3 channel, and the
 * limits on bits, channels and track number are checked as they are set.
 */
#include "src/d10_mxf/D10PCMTrack.h"

#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "src/d10_mxf/D10ContentPackage.h"
#include "src/d10_mxf/D10File.h"

using namespace kiv;

D10PCMTrack::D10PCMTrack(D10File *file, uint32_t track_index, mxfRational frame_rate, EssenceType essence_type)
    : D10Track(file, track_index, frame_rate, essence_type) {
  KIV_ASSERT(essence_type == WAVE_PCM);
  // Has to come before the calls below, since both SetLocked and SetSampleSequence go through
  // mSoundDescriptorHelper.
  UseSoundHelper(mDescriptorHelper);
  mSoundDescriptorHelper->SetLocked(true);
  // A usable default: PrepareWrite subtracts 1, so an unset number means channel index 0. It is
  // assigned directly, which leaves IsOutputTrackNumberSet false.
  mOutputTrackNumber = 1;
  SetSampleSequence();
}

void D10PCMTrack::SetOutputTrackNumber(uint32_t track_number) {
  if (track_number == 0) {
    KIV_THROW(
        "A zero D-10 AES-3 track number is not allowed. The AES-3 sound channel index is calculated as track number - "
        "1");
  }
  KIV_CHECK(track_number <= 8);
  D10Track::SetOutputTrackNumber(track_number);
}

void D10PCMTrack::SetQuantizationBits(uint32_t bits) {
  if (bits != 16 && bits != 24)
    KIV_THROW("Audio quantization bits is set to %u; D-10 requires audio quantization bits 16 or 24", bits);
  mSoundDescriptorHelper->SetQuantizationBits(bits);
}

void D10PCMTrack::SetChannelCount(uint32_t count) {
  KIV_CHECK(count <= 8);
  mSoundDescriptorHelper->SetChannelCount(count);
}

void D10PCMTrack::SetSequenceOffset(uint8_t offset) { mFile->SetSoundSequenceOffset(offset); }

bool D10PCMTrack::HaveSequenceOffset() const { return mCPManager->HaveSoundSequenceOffset(); }

uint8_t D10PCMTrack::GetSequenceOffset() const {
  KIV_CHECK(mCPManager->HaveSoundSequenceOffset());
  return mCPManager->GetSoundSequenceOffset();
}

void D10PCMTrack::PrepareWrite() {
  // Track numbers 1 to 8 become channel indexes 0 to 7. Zero is refused by the setter, so the
  // subtraction cannot wrap.
  mCPManager->RegisterPCMTrackElement(mTrackIndex, (uint8_t)(mOutputTrackNumber - 1), mSampleSequence,
                                      mSoundDescriptorHelper->GetSampleSize(),
                                      mSoundDescriptorHelper->GetChannelCount());
}

void D10PCMTrack::SetSampleSequence() {
  mSampleSequence.clear();
  // The sequence depends on both the frame rate and the sampling rate, and a pair for which none
  // can be found is an error.
  KIV_CHECK(get_sample_sequence(mFrameRate, mSoundDescriptorHelper->GetSamplingRate(), &mSampleSequence));
}
