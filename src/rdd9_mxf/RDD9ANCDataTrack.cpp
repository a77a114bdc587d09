/*
 * Sets up an RDD 9 data track for ANC essence: the base class does the work, and the constructor
 * only supplies the element key and track number.
 */
#include "src/rdd9_mxf/RDD9ANCDataTrack.h"

namespace kiv {

namespace {

const mxfKey ANC_ELEMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                0x0d, 0x01, 0x03, 0x01, 0x17, 0x01, 0x02, 0x01};

}  // namespace

RDD9ANCDataTrack::RDD9ANCDataTrack(RDD9File *file, uint32_t track_index, uint32_t track_id, uint8_t element_number,
                                   mxfRational frame_rate, EssenceType essence_type)
    : RDD9DataTrack(file, track_index, track_id, element_number, frame_rate, essence_type) {
  mEssenceElementKey = ANC_ELEMENT_KEY;
  // Repeats the last four bytes of ANC_ELEMENT_KEY, so the two must change together.
  mTrackNumber = 0x17010201;
}

}  // namespace kiv
