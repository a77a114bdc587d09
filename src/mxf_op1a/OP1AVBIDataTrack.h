/*
 * Declares the data track class for VBI, which adds only its constructor to the shared data track
 * behaviour.
 */
#ifndef KIV_OP1A_VBI_DATA_TRACK_H_
#define KIV_OP1A_VBI_DATA_TRACK_H_

#include "src/mxf_op1a/OP1ADataTrack.h"

namespace kiv {

class OP1AVBIDataTrack : public OP1ADataTrack {
 public:
  OP1AVBIDataTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                   mxfRational frame_rate, EssenceType essence_type);
};

}  // namespace kiv

#endif
