#ifndef KIV_AVID_MXF_AVID_DV_TRACK_H_
#define KIV_AVID_MXF_AVID_DV_TRACK_H_

#include "src/avid_mxf/AvidPictureTrack.h"
#include "src/mxf_helper/DVMXFDescriptorHelper.h"

namespace kiv {

// DV frames of constant size, component depth 8 until set.
class AvidDVTrack : public AvidPictureTrack {
 public:
  AvidDVTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type);
  ~AvidDVTrack() override;

  void SetComponentDepth(uint32_t depth) override;

 private:
  DVMXFDescriptorHelper *mDVDescriptorHelper;
};

}  // namespace kiv

#endif
