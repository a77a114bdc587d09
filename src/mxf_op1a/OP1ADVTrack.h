#ifndef KIV_OP1A_DV_TRACK_H_
#define KIV_OP1A_DV_TRACK_H_

#include "src/mxf_helper/DVMXFDescriptorHelper.h"
#include "src/mxf_op1a/OP1APictureTrack.h"

namespace kiv {

// DV (IEC and DV-based 25, 50, 100), 8-bit by default; frames of a constant size.
class OP1ADVTrack : public OP1APictureTrack {
 public:
  OP1ADVTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
              mxfRational frame_rate, EssenceType essence_type);
  ~OP1ADVTrack() override;

  void SetComponentDepth(uint32_t depth) override;

 private:
  DVMXFDescriptorHelper *mDVDescriptorHelper;
};

}  // namespace kiv

#endif
