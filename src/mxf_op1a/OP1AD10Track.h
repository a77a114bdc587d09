#ifndef KIV_OP1A_D10_TRACK_H_
#define KIV_OP1A_D10_TRACK_H_

#include "src/mxf_helper/D10MXFDescriptorHelper.h"
#include "src/writer_helper/D10WriterHelper.h"
#include "src/mxf_op1a/OP1APictureTrack.h"

namespace kiv {

// D-10 30/40/50: frames lose a KL prefix and are padded with zeros to the maximum size of the
// type, so that every content package has the same size.
class OP1AD10Track : public OP1APictureTrack {
 public:
  OP1AD10Track(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
               mxfRational frame_rate, EssenceType essence_type);
  ~OP1AD10Track() override;

  void PrepareWrite(uint8_t track_count) override;
  void WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) override;

 private:
  D10MXFDescriptorHelper *mD10DescriptorHelper;
  D10WriterHelper mWriterHelper;
};

}  // namespace kiv

#endif
