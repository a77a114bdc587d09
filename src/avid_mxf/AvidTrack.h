#ifndef KIV_AVID_MXF_AVID_TRACK_H_
#define KIV_AVID_MXF_AVID_TRACK_H_

#include "mxf/mxf_types.h"
#include "src/common/EssenceType.h"

namespace kiv {

// One track of an Avid clip, written as its own OP-Atom file.
class AvidTrack {
 public:
  // Whether Avid files carry the essence type at the edit rate.
  static bool IsSupported(EssenceType essence_type, mxfRational edit_rate);
};

}  // namespace kiv

#endif
