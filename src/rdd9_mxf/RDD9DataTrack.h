#ifndef KIV_RDD9_MXF_RDD9_DATA_TRACK_H_
#define KIV_RDD9_MXF_RDD9_DATA_TRACK_H_

#include "src/rdd9_mxf/RDD9Track.h"
#include "src/writer_helper/SDTIDataTrack.h"

namespace kiv {

// ST 436 ANC or VBI data of an RDD 9 file, one frame per edit unit: the shared content package
// data track on the RDD 9 track.
class RDD9DataTrack : public SDTIDataTrack<RDD9Track> {
 protected:
  RDD9DataTrack(RDD9File *file, uint32_t track_index, uint32_t track_id, uint8_t element_number, mxfRational frame_rate,
                EssenceType essence_type)
      : SDTIDataTrack(file, track_index, track_id, element_number, frame_rate, essence_type) {}
};

// made once, where the content package manager and index table are known
extern template class SDTIDataTrack<RDD9Track>;

}  // namespace kiv

#endif
