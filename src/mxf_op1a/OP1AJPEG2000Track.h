#ifndef KIV_OP1A_JPEG2000_TRACK_H_
#define KIV_OP1A_JPEG2000_TRACK_H_

#include "src/writer_helper/JPEG2000WriterHelper.h"
#include "src/mxf_op1a/OP1APictureTrack.h"

namespace kiv {

// JPEG 2000 codestreams, one per call, of variable size; the writer helper reads each codestream's
// headers into the descriptor.
class OP1AJPEG2000Track : public OP1APictureTrack {
 public:
  OP1AJPEG2000Track(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                    mxfRational frame_rate, EssenceType essence_type);
  ~OP1AJPEG2000Track() override;

  void PrepareWrite(uint8_t track_count) override;
  void WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) override;
  void CompleteWrite() override;

 private:
  JPEG2000WriterHelper mWriterHelper;
};

}  // namespace kiv

#endif
