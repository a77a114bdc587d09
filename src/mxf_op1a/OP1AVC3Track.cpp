/*
 * Sets only the VC-3 element key; preparing and writing are inherited, and the zero element number
 * is provisional until the key is completed.
 */
#include "src/mxf_op1a/OP1AVC3Track.h"

namespace kiv {

OP1AVC3Track::OP1AVC3Track(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                           mxfRational frame_rate, EssenceType essence_type)
    : OP1APictureTrack(file, track_index, track_id, track_type_number, frame_rate, essence_type) {
  SetElementKeyAndTrackNumber(0x15, 0x01, 0x0c, 0x00);
}

OP1AVC3Track::~OP1AVC3Track() {}

}  // namespace kiv
