#ifndef KIV_AVID_MXF_AVID_VC3_TRACK_H_
#define KIV_AVID_MXF_AVID_VC3_TRACK_H_

#include "src/avid_mxf/AvidPictureTrack.h"

namespace kiv {

// VC-3 (DNxHD, DNxHR) frames of constant size.
class AvidVC3Track : public AvidPictureTrack {
 public:
  AvidVC3Track(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type);
  ~AvidVC3Track() override;
};

}  // namespace kiv

#endif
