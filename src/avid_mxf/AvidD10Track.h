#ifndef KIV_AVID_MXF_AVID_D10_TRACK_H_
#define KIV_AVID_MXF_AVID_D10_TRACK_H_

#include "src/avid_mxf/AvidPictureTrack.h"
#include "src/mxf_helper/D10MXFDescriptorHelper.h"
#include "src/writer_helper/D10WriterHelper.h"

namespace kiv {

// D-10 frames, each written at the maximum sample size of its bit rate.
class AvidD10Track : public AvidPictureTrack {
 public:
  AvidD10Track(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type);
  ~AvidD10Track() override;

  void PrepareHeaderMetadata() override;
  // Each of the num_samples frames is size / num_samples bytes.
  void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) override;

 private:
  D10MXFDescriptorHelper *mD10DescriptorHelper;
  D10WriterHelper mWriterHelper;
};

}  // namespace kiv

#endif
