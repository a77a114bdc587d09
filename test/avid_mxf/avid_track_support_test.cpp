/*
 * Runs pairs of essence type and rate through AvidTrack::IsSupported, with accepted and refused
 * rates for several of the types.
 */
#include <gtest/gtest.h>

#include "src/avid_mxf/AvidTrack.h"

using kiv::AvidTrack;
using kiv::EssenceType;

namespace {

TEST(AvidTrackSupportTest, IsSupported) {
  struct Case {
    EssenceType type;
    mxfRational rate;
    bool supported;
  };
  // The rule differs by type: 12345/7 has to pass for AVC_CAVLC_444_Intra, whereas WAVE_PCM is
  // refused at 44100. 100/2 has the same value as 50/1, so DV_100_720p must accept both spellings,
  // while DV_100_1080i takes 25 but not 50.
  const Case cases[] = {
      {kiv::AVC_High, {25, 1}, true},
      {kiv::AVC_CAVLC_444_Intra, {12345, 7}, true},
      {kiv::VC3_DNXHR_HQ, {120, 1}, true},
      {kiv::VC3_1080p_1235, {24000, 1001}, true},
      {kiv::WAVE_PCM, {48000, 1}, true},
      {kiv::WAVE_PCM, {44100, 1}, false},
      {kiv::WAVE_PCM, {25, 1}, false},
      {kiv::DV_100_1080i, {25, 1}, true},
      {kiv::DV_100_1080i, {50, 1}, false},
      {kiv::DV_100_720p, {50, 1}, true},
      {kiv::DV_100_720p, {100, 2}, true},
      {kiv::JPEG2000_CDCI, {25, 1}, false},
      {kiv::MPEG_2_Long_GOP_422P_HL_1080p, {24, 1}, true},
      {kiv::MPEG_2_Long_GOP_422P_ML_576i, {25, 1}, false},
      {kiv::Avid_Unc_Alpha_HD_720p, {60000, 1001}, true},
      {kiv::Avid_10b_Unc_HD_1080p, {50, 1}, false},
      {kiv::Unc_HD_1080p, {60, 1}, true},
      {kiv::Unc_UHD_3840, {25, 1}, false},
      {kiv::MJPEG_20_1, {30000, 1001}, true},
      {kiv::D10_50, {30000, 1001}, true},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.supported, AvidTrack::IsSupported(c.type, c.rate))
        << kiv::essence_type_to_string(c.type) << " at " << c.rate.numerator << "/" << c.rate.denominator;
  }
}

}  // namespace
