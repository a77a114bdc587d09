#ifndef KIV_OP1A_VC2_TRACK_H_
#define KIV_OP1A_VC2_TRACK_H_

#include "src/mxf_helper/VC2MXFDescriptorHelper.h"
#include "src/mxf_op1a/OP1APictureTrack.h"
#include "src/writer_helper/VC2WriterHelper.h"

namespace kiv {

// VC-2 frames of variable size, one per call, each rebuilt by the writer helper into a complete
// sequence (auxiliary and padding data removed by default).
class OP1AVC2Track : public OP1APictureTrack {
 public:
  OP1AVC2Track(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
               mxfRational frame_rate);
  // The kind factory's form; the type can only be VC2.
  OP1AVC2Track(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
               mxfRational frame_rate, EssenceType essence_type);
  ~OP1AVC2Track() override;

  void SetModeFlags(int flags);
  void SetVC2ModeFlags(int flags) override { SetModeFlags(flags); }
  void SetSequenceHeader(const uint8_t *data, uint32_t size);

  void PrepareWrite(uint8_t track_count) override;
  void WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) override;
  void CompleteWrite() override;

 private:
  VC2MXFDescriptorHelper *mVC2DescriptorHelper;
  VC2WriterHelper mWriterHelper;
  int64_t mFrameCount;
};

}  // namespace kiv

#endif
