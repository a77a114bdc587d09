#ifndef KIV_OP1A_AVC_TRACK_H_
#define KIV_OP1A_AVC_TRACK_H_

#include "src/mxf_op1a/OP1APictureTrack.h"
#include "src/writer_helper/AVCWriterHelper.h"

namespace kiv {

// AVC access units of variable size in coding order, one per call; the writer helper's GOP
// analysis gives index entries whose offsets may be known only some frames later.
class OP1AAVCTrack : public OP1APictureTrack {
 public:
  OP1AAVCTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
               mxfRational frame_rate, EssenceType essence_type);
  ~OP1AAVCTrack() override;

  void SetHeader(const uint8_t *data, uint32_t size);
  void SetSPS(const uint8_t *data, uint32_t size);
  void SetPPS(const uint8_t *data, uint32_t size);

  void PrepareWrite(uint8_t track_count) override;
  void WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) override;
  void CompleteWrite() override;

 private:
  AVCWriterHelper mWriterHelper;
  int64_t mFrameCount;
};

}  // namespace kiv

#endif
