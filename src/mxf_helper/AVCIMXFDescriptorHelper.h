#ifndef KIV_AVCI_MXF_DESCRIPTOR_HELPER_H_
#define KIV_AVCI_MXF_DESCRIPTOR_HELPER_H_

#include <cstdint>

#include "common/EssenceType.h"
#include "common/RateAndPosition.h"
#include "mxf/mxf_types.h"

// One row per AVC-Intra essence type and frame rate: X(essence type, sample rate, picture
// coding label bytes 8, 15 and 16, frame size with the 512-byte header, Avid resolution id,
// AVC coded content kind, bit rate, profile, level). The first row of a type and rate is the
// one used; every AVC-Intra frame of a type and rate has exactly the frame size given, or that
// size less the header.
#define KIV_AVCI_ESSENCE_TABLE(X)                                                           \
  X(AVCI_100_1080i, FRAME_RATE_25, 0x0a, 0x31, 0x02, 568832, 3416, 3, 111820800, 122, 41)   \
  X(AVCI_100_1080i, FRAME_RATE_2997, 0x0a, 0x31, 0x01, 472576, 3415, 3, 110972544, 122, 41) \
  X(AVCI_100_1080p, FRAME_RATE_50, 0x0a, 0x31, 0x04, 568832, 0, 1, 223641600, 122, 42)      \
  X(AVCI_100_1080p, FRAME_RATE_25, 0x0a, 0x31, 0x04, 568832, 3417, 1, 111820800, 122, 41)   \
  X(AVCI_100_1080p, FRAME_RATE_5994, 0x0a, 0x31, 0x03, 472576, 0, 1, 221945088, 122, 42)    \
  X(AVCI_100_1080p, FRAME_RATE_2997, 0x0a, 0x31, 0x03, 472576, 3418, 1, 110972544, 122, 41) \
  X(AVCI_100_1080p, FRAME_RATE_23976, 0x0a, 0x31, 0x03, 472576, 3419, 1, 88777984, 122, 41) \
  X(AVCI_100_720p, FRAME_RATE_50, 0x0a, 0x31, 0x09, 284672, 3410, 1, 111616000, 122, 41)    \
  X(AVCI_100_720p, FRAME_RATE_25, 0x0a, 0x31, 0x09, 284672, 3412, 1, 55808000, 122, 41)     \
  X(AVCI_100_720p, FRAME_RATE_5994, 0x0a, 0x31, 0x08, 236544, 3414, 1, 110726976, 122, 41)  \
  X(AVCI_100_720p, FRAME_RATE_2997, 0x0a, 0x31, 0x08, 236544, 3411, 1, 55363456, 122, 41)   \
  X(AVCI_100_720p, FRAME_RATE_23976, 0x0a, 0x31, 0x08, 236544, 3413, 1, 44290752, 122, 41)  \
  X(AVCI_50_1080i, FRAME_RATE_25, 0x0a, 0x21, 0x02, 281088, 3406, 3, 54272000, 110, 40)     \
  X(AVCI_50_1080i, FRAME_RATE_2997, 0x0a, 0x21, 0x01, 232960, 3405, 3, 53522112, 110, 40)   \
  X(AVCI_50_1080p, FRAME_RATE_50, 0x0a, 0x21, 0x04, 281088, 0, 1, 108544000, 110, 42)       \
  X(AVCI_50_1080p, FRAME_RATE_25, 0x0a, 0x21, 0x04, 281088, 3407, 1, 54272000, 110, 40)     \
  X(AVCI_50_1080p, FRAME_RATE_5994, 0x0a, 0x21, 0x03, 232960, 0, 1, 107044288, 110, 42)     \
  X(AVCI_50_1080p, FRAME_RATE_2997, 0x0a, 0x21, 0x03, 232960, 3408, 1, 53522112, 110, 40)   \
  X(AVCI_50_1080p, FRAME_RATE_23976, 0x0a, 0x21, 0x03, 232960, 3409, 1, 42817664, 110, 40)  \
  X(AVCI_50_720p, FRAME_RATE_50, 0x0a, 0x21, 0x09, 140800, 3400, 1, 54067200, 110, 32)      \
  X(AVCI_50_720p, FRAME_RATE_25, 0x0a, 0x21, 0x09, 140800, 3402, 1, 27033600, 110, 32)      \
  X(AVCI_50_720p, FRAME_RATE_5994, 0x0a, 0x21, 0x08, 116736, 3404, 1, 53276608, 110, 32)    \
  X(AVCI_50_720p, FRAME_RATE_2997, 0x0a, 0x21, 0x08, 116736, 3401, 1, 26638272, 110, 32)    \
  X(AVCI_50_720p, FRAME_RATE_23976, 0x0a, 0x21, 0x08, 116736, 3403, 1, 21310656, 110, 32)   \
  X(AVCI_200_1080i, FRAME_RATE_25, 0x0d, 0x32, 0x02, 1144320, 0, 3, 226918400, 122, 41)     \
  X(AVCI_200_1080i, FRAME_RATE_2997, 0x0d, 0x32, 0x01, 952832, 0, 3, 226118784, 122, 41)    \
  X(AVCI_200_1080p, FRAME_RATE_50, 0x0d, 0x32, 0x04, 1144320, 0, 1, 453836800, 122, 50)     \
  X(AVCI_200_1080p, FRAME_RATE_25, 0x0d, 0x32, 0x04, 1144320, 0, 1, 226918400, 122, 41)     \
  X(AVCI_200_1080p, FRAME_RATE_5994, 0x0d, 0x32, 0x03, 952832, 0, 1, 452237632, 122, 50)    \
  X(AVCI_200_1080p, FRAME_RATE_2997, 0x0d, 0x32, 0x03, 952832, 0, 1, 226118784, 122, 41)    \
  X(AVCI_200_1080p, FRAME_RATE_23976, 0x0d, 0x32, 0x03, 952832, 0, 1, 180895040, 122, 41)   \
  X(AVCI_200_720p, FRAME_RATE_50, 0x0d, 0x32, 0x09, 572416, 0, 1, 226713600, 122, 41)       \
  X(AVCI_200_720p, FRAME_RATE_25, 0x0d, 0x32, 0x09, 572416, 0, 1, 113356800, 122, 41)       \
  X(AVCI_200_720p, FRAME_RATE_5994, 0x0d, 0x32, 0x08, 476672, 0, 1, 225873280, 122, 41)     \
  X(AVCI_200_720p, FRAME_RATE_2997, 0x0d, 0x32, 0x08, 476672, 0, 1, 112936640, 122, 41)     \
  X(AVCI_200_720p, FRAME_RATE_23976, 0x0d, 0x32, 0x08, 476672, 0, 1, 90349312, 122, 41)

namespace kiv {

// The access unit delimiter, SPS, PPS and filler that an AVC-Intra frame may begin with.
const uint32_t AVCI_HEADER_SIZE = 512;

// Describes the AVC-Intra essence types in MXF; its table of frame sizes by type and rate
// serves the whole system.
class AVCIMXFDescriptorHelper {
 public:
  static bool IsSupported(EssenceType essence_type);
  // The frame size with the header of the first row with that type and rate; 0 when none.
  static uint32_t GetSampleSize(EssenceType essence_type, mxfRational sample_rate);
};

}  // namespace kiv

#endif
