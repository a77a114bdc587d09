#ifndef KIV_OP1A_JPEGXS_TRACK_H_
#define KIV_OP1A_JPEGXS_TRACK_H_

#include "src/writer_helper/JPEGXSWriterHelper.h"
#include "src/mxf_op1a/OP1APictureTrack.h"

namespace kiv {

// JPEG XS codestreams, one per call, of variable size; the writer helper reads the first one's
// headers into the descriptor.
class OP1AJPEGXSTrack : public OP1APictureTrack {
 public:
  OP1AJPEGXSTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                  mxfRational frame_rate, EssenceType essence_type);
  ~OP1AJPEGXSTrack() override;

  void PrepareWrite(uint8_t track_count) override;
  void WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) override;

 private:
  JPEGXSWriterHelper mWriterHelper;
};

}  // namespace kiv

#endif
