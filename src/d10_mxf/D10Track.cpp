/*
 * Holds what picture and sound tracks have in common: creation by essence type, the descriptor
 * helper, and the route of samples. A caller's samples go from WriteSamples to the file, while the
 * WriteSamplesInt and WriteSampleInt methods deliver to the content package manager under the
 * track's index.
 */
#include "src/d10_mxf/D10Track.h"

#include "objects/ValueOperators.h"
#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "src/d10_mxf/D10ContentPackage.h"
#include "src/d10_mxf/D10File.h"
#include "src/d10_mxf/D10MPEGTrack.h"
#include "src/d10_mxf/D10PCMTrack.h"

using namespace kiv;

bool D10Track::IsSupported(EssenceType essence_type, mxfRational rate) {
  switch (essence_type) {
    case D10_30:
    case D10_40:
    case D10_50:
      // For pictures the rate is the frame rate, while for WAVE_PCM below it is the audio sampling
      // rate.
      return rate == FRAME_RATE_25 || rate == FRAME_RATE_2997;
    case WAVE_PCM:
      return rate == SAMPLING_RATE_48K;
    default:
      return false;
  }
}

D10Track *D10Track::Create(D10File *file, uint32_t track_index, mxfRational frame_rate, EssenceType essence_type) {
  switch (essence_type) {
    case D10_30:
    case D10_40:
    case D10_50:
      return new D10MPEGTrack(file, track_index, frame_rate, essence_type);
    case WAVE_PCM:
      return new D10PCMTrack(file, track_index, frame_rate, essence_type);
    default:
      break;
  }
  // Types that IsSupported refuses end here, so callers should ask it before creating a track.
  KIV_ASSERT(false);
  return nullptr;
}

D10Track::D10Track(D10File *file, uint32_t track_index, mxfRational frame_rate, EssenceType essence_type)
    : mFile(file),
      mTrackIndex(track_index),
      mOutputTrackNumber(0),
      mOutputTrackNumberSet(false),
      mFrameRate(frame_rate),
      mCPManager(file->GetContentPackageManager()),
      mIsPicture(essence_type != WAVE_PCM),
      mEssenceType(essence_type) {
  // The helper's concrete class follows from the essence type, and the derived constructors rely
  // on this when they cast it or take it as a sound helper.
  mDescriptorHelper = MXFDescriptorHelper::Create(essence_type);
  mDescriptorHelper->SetFlavour(MXFDescriptorHelper::MXFDESC_SMPTE_377_2004_FLAVOUR);
  // Frame wrapping goes with the sample rate set below being the frame rate, also for sound.
  mDescriptorHelper->SetFrameWrapped(true);
  mDescriptorHelper->SetSampleRate(frame_rate);
}

D10Track::~D10Track() { delete mDescriptorHelper; }

void D10Track::SetOutputTrackNumber(uint32_t track_number) {
  mOutputTrackNumber = track_number;
  mOutputTrackNumberSet = true;
}

void D10Track::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  mFile->WriteSamples(mTrackIndex, data, size, num_samples);
}

int64_t D10Track::GetDuration() const { return mCPManager->GetDuration(); }

void D10Track::WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  // Empty data is a caller error at this point. D10MPEGTrack overrides the method to cut the data
  // into frames and uses WriteSampleInt instead.
  KIV_ASSERT(data && size && num_samples);
  mCPManager->WriteSamples(mTrackIndex, data, size, num_samples);
}

void D10Track::WriteSampleInt(const CDataBuffer *data_array, uint32_t array_size) {
  KIV_CHECK(data_array && array_size);
  mCPManager->WriteSample(mTrackIndex, data_array, array_size);
}
