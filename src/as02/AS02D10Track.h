#ifndef KIV_AS02_AS02_D10_TRACK_H_
#define KIV_AS02_AS02_D10_TRACK_H_

#include "src/as02/AS02PictureTrack.h"
#include "src/writer_helper/D10WriterHelper.h"

namespace kiv {

class D10MXFDescriptorHelper;

// D-10 30/40/50: every frame is padded with zeros to the type's maximum size.
class AS02D10Track : public AS02PictureTrack {
 public:
  static const mxfKey VIDEO_ELEMENT_KEY;

 public:
  AS02D10Track(AS02Clip *clip, uint32_t track_index, EssenceType essence_type, klvobj::File *file,
               const std::string &rel_uri);
  ~AS02D10Track() override;

  void PrepareHeaderMetadata() override;
  // size divided evenly into num_samples frames.
  void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) override;

 private:
  D10MXFDescriptorHelper *mD10DescriptorHelper;
  D10WriterHelper mWriterHelper;
};

}  // namespace kiv

#endif
