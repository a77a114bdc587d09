/*
 * Declares a data track kind that adds only a constructor, so its methods are those inherited from
 * RDD9DataTrack.
 */
#ifndef KIV_RDD9_MXF_RDD9_VBI_DATA_TRACK_H_
#define KIV_RDD9_MXF_RDD9_VBI_DATA_TRACK_H_

#include "src/rdd9_mxf/RDD9DataTrack.h"

namespace kiv {

class RDD9VBIDataTrack : public RDD9DataTrack {
 public:
  RDD9VBIDataTrack(RDD9File *file, uint32_t track_index, uint32_t track_id, uint8_t element_number,
                   mxfRational frame_rate, EssenceType essence_type);
};

}  // namespace kiv

#endif
