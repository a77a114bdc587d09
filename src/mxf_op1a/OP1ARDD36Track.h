#ifndef KIV_OP1A_RDD36_TRACK_H_
#define KIV_OP1A_RDD36_TRACK_H_

#include "src/mxf_helper/RDD36MXFDescriptorHelper.h"
#include "src/mxf_op1a/OP1APictureTrack.h"

namespace kiv {

// RDD 36 (ProRes), 10-bit by default: frames of variable size with a 5-byte length field; the
// first frame's header completes the descriptor.
class OP1ARDD36Track : public OP1APictureTrack {
 public:
  OP1ARDD36Track(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                 mxfRational frame_rate, EssenceType essence_type);
  ~OP1ARDD36Track() override;

  void SetComponentDepth(uint32_t depth) override;

  void PrepareWrite(uint8_t track_count) override;
  void WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) override;

 private:
  RDD36MXFDescriptorHelper *mRDD36DescriptorHelper;
  int64_t mSampleCount;
};

}  // namespace kiv

#endif
