/*
 * Leaves the work to the base data track and adds only the element key and track number values of
 * its own kind.
 */
#include "src/mxf_op1a/OP1AANCDataTrack.h"

namespace kiv {

OP1AANCDataTrack::OP1AANCDataTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                                   mxfRational frame_rate, EssenceType essence_type)
    : OP1ADataTrack(file, track_index, track_id, track_type_number, frame_rate, essence_type) {
  SetElementKeyAndTrackNumber(0x17, 0x01, 0x02, 0x01);
}

}  // namespace kiv
