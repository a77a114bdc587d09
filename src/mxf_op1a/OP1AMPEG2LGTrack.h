#ifndef KIV_OP1A_MPEG2LG_TRACK_H_
#define KIV_OP1A_MPEG2LG_TRACK_H_

#include "src/mxf_op1a/OP1APictureTrack.h"
#include "src/writer_helper/MPEG2LGWriterHelper.h"

namespace kiv {

// MPEG-2 long GOP frames of variable size in coding order, one per call. A frame's temporal
// offset is known once the frames displayed before it have arrived; the GOP summary goes into
// the MPEG video descriptor at completion.
class OP1AMPEG2LGTrack : public OP1APictureTrack {
 public:
  OP1AMPEG2LGTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                   mxfRational frame_rate, EssenceType essence_type);
  ~OP1AMPEG2LGTrack() override;

  void PrepareWrite(uint8_t track_count) override;
  void WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) override;
  void CompleteWrite() override;

 private:
  MPEG2LGWriterHelper mWriterHelper;
};

}  // namespace kiv

#endif
