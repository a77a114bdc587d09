/*
 * Adds up the channels of the file's PCM tracks, testing each track's sampling rate and bit depth
 * on the way, then tests the total against the shim. Every failed test logs its details before it
 * calls Violation, so a strict run stops there while a loose run goes on through the remaining
 * tests.
 */
#include "src/as10/AS10RDD9Validator.h"

#include "objects/ValueOperators.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/RateAndPosition.h"
#include "src/rdd9_mxf/RDD9File.h"
#include "src/rdd9_mxf/RDD9PCMTrack.h"

namespace kiv {

namespace {

// Zero means that no single count is set for the shim; the caller then accepts 2, 4 or 8.
uint32_t required_channel_count(AS10Shim shim) {
  switch (shim) {
    case AS10_JVC_HD_35_VBR_2012:
    case AS10_JVC_HD_25_CBR_2012:
      return 2;
    case AS10_CNN_HD_2012:
      return 4;
    case AS10_HIGH_HD_2014:
    case AS10_NRK_HD_2012:
      return 8;
    default:
      return 0;
  }
}

}  // namespace

// Returns normally under loose checks, so the code after each call must be able to carry on.
void AS10RDD9Validator::Violation() {
  if (!mLooseChecks) KIV_THROW("shim spec violation(s), incorrect essence");
}

void AS10RDD9Validator::PrepareHeaderMetadata() {
  KIV_ASSERT(mRDD9File);
  std::string shim_name = get_as10_shim_name(mShim);
  uint32_t required_bits = mShim == AS10_HIGH_HD_2014 ? 24 : 16;

  uint32_t channel_count = 0;
  for (uint32_t i = 0; i < mRDD9File->GetNumTracks(); i++) {
    RDD9PCMTrack *pcm_track = dynamic_cast<RDD9PCMTrack *>(mRDD9File->GetTrack(i));
    if (!pcm_track) continue;
    mxfRational sampling_rate = pcm_track->GetSamplingRate();
    uint32_t bits = pcm_track->GetQuantizationBits();
    if (sampling_rate != SAMPLING_RATE_48K || bits != required_bits) {
      log_error("sampling rate %d/%d, bits per sample %u, is not supported by AS-10 shim '%s'\n",
                sampling_rate.numerator, sampling_rate.denominator, bits, shim_name.c_str());
      Violation();
    }
    // Under loose checks a track that failed above still counts. Eight mono tracks and one track
    // of eight channels both give 8.
    channel_count += pcm_track->GetChannelCount();
  }

  // A file without PCM tracks totals 0 and fails in either branch.
  uint32_t required = required_channel_count(mShim);
  if (required) {
    if (channel_count != required) {
      log_error("%u PCM channels are required for AS-10 shim '%s', found %u channels\n", required, shim_name.c_str(),
                channel_count);
      Violation();
    }
  } else if (channel_count != 2 && channel_count != 4 && channel_count != 8) {
    log_error("incorrect PCM channel count for AS-10, found %u channels\n", channel_count);
    Violation();
  }
}

}  // namespace kiv
