/*
 * Declares the ANC variant of the RDD 9 data track, which adds only a constructor to its base
 * class.
 */
#ifndef KIV_RDD9_MXF_RDD9_ANC_DATA_TRACK_H_
#define KIV_RDD9_MXF_RDD9_ANC_DATA_TRACK_H_

#include "src/rdd9_mxf/RDD9DataTrack.h"

namespace kiv {

class RDD9ANCDataTrack : public RDD9DataTrack {
 public:
  RDD9ANCDataTrack(RDD9File *file, uint32_t track_index, uint32_t track_id, uint8_t element_number,
                   mxfRational frame_rate, EssenceType essence_type);
};

}  // namespace kiv

#endif
