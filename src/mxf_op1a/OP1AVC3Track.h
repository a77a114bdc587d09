#ifndef KIV_OP1A_VC3_TRACK_H_
#define KIV_OP1A_VC3_TRACK_H_

#include "src/mxf_op1a/OP1APictureTrack.h"

namespace kiv {

// VC-3 (DNxHD): frames of the constant size of the compression id.
class OP1AVC3Track : public OP1APictureTrack {
 public:
  OP1AVC3Track(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
               mxfRational frame_rate, EssenceType essence_type);
  ~OP1AVC3Track() override;
};

}  // namespace kiv

#endif
