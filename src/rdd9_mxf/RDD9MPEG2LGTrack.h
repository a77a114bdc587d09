#ifndef KIV_RDD9_MXF_RDD9_MPEG2LG_TRACK_H_
#define KIV_RDD9_MXF_RDD9_MPEG2LG_TRACK_H_

#include "src/rdd9_mxf/RDD9Track.h"
#include "src/writer_helper/MPEG2LGWriterHelper.h"
#include "src/writer_helper/TrackCapabilities.h"

namespace kiv {

class EssenceValidator;
class MPEG2LGMXFDescriptorHelper;
class MPEG2Validator;
class PictureMXFDescriptorHelper;

// MPEG-2 long GOP HD picture in coding order: the writer helper gives each frame's index entry
// and the statistics of the MPEG video descriptor; an optional validator sees every frame.
class RDD9MPEG2LGTrack : public RDD9Track, public PictureTrackCapability {
 public:
  RDD9MPEG2LGTrack(RDD9File *file, uint32_t track_index, uint32_t track_id, uint8_t element_number,
                   mxfRational frame_rate, EssenceType essence_type);
  ~RDD9MPEG2LGTrack() override;

  // Anything but 16/9 only warns.
  void SetAspectRatio(mxfRational aspect_ratio) override;
  void SetAFD(uint8_t afd) override;
  // Takes ownership of an MPEG-2 validator, deleting the one held before.
  void SetValidator(EssenceValidator *validator);

  void PrepareWrite(uint8_t track_count) override;
  void WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) override;
  void CompleteWrite() override;

  MPEG2LGWriterHelper *GetWriterHelper() { return &mWriterHelper; }

 private:
  PictureMXFDescriptorHelper *mPictureDescriptorHelper;
  MPEG2LGWriterHelper mWriterHelper;
  MPEG2Validator *mValidator;
};

}  // namespace kiv

#endif
