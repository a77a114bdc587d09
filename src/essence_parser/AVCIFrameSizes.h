#ifndef KIV_AVCI_FRAME_SIZES_H_
#define KIV_AVCI_FRAME_SIZES_H_

#include <cstdint>

#include "src/common/EssenceType.h"
#include "mxf/mxf_types.h"

namespace kiv {

// The access unit delimiter, SPS, PPS and filler that an AVC-Intra frame may begin with.
const uint32_t AVCI_HEADER_SIZE = 512;

// Look-ups in the AVC-Intra frame size table (avci_frame_sizes.def), which serves the parsers,
// the readers and the descriptor helpers alike.
bool is_avci_essence_type(EssenceType essence_type);
// The frame size with the header of the first row with that type and rate; 0 when none.
uint32_t get_avci_frame_size(EssenceType essence_type, mxfRational sample_rate);

}  // namespace kiv

#endif
