#ifndef KIV_MXF_OP1A_INDEX_TABLE_SEGMENT_H_
#define KIV_MXF_OP1A_INDEX_TABLE_SEGMENT_H_

#include "src/writer_helper/IndexSegment.h"

namespace kiv {

// The segments of an OP-1A index are the shared ones.
typedef IndexSegment OP1AIndexTableSegment;

}  // namespace kiv

#endif
