#ifndef KIV_OP1A_DATA_TRACK_H_
#define KIV_OP1A_DATA_TRACK_H_

#include "src/mxf_op1a/OP1ATrack.h"
#include "src/writer_helper/SDTIDataTrack.h"

namespace kiv {

// The ST 436 data of an OP-1A file: the shared content package data track on the OP-1A track.
class OP1ADataTrack : public SDTIDataTrack<OP1ATrack> {
 protected:
  OP1ADataTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                mxfRational frame_rate, EssenceType essence_type)
      : SDTIDataTrack(file, track_index, track_id, track_type_number, frame_rate, essence_type) {}
};

// made once, where the content package manager and index table are known
extern template class SDTIDataTrack<OP1ATrack>;

}  // namespace kiv

#endif
