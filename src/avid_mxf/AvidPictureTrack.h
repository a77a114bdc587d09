#ifndef KIV_AVID_MXF_AVID_PICTURE_TRACK_H_
#define KIV_AVID_MXF_AVID_PICTURE_TRACK_H_

#include "src/avid_mxf/AvidTrack.h"
#include "src/mxf_helper/PictureMXFDescriptorHelper.h"
#include "src/writer_helper/TrackCapabilities.h"

namespace kiv {

// The base of the Avid picture tracks: a clip-wrapped picture helper at the clip frame rate with
// aspect ratio 16/9 until set; the descriptor takes the essence bytes written as its image size.
class AvidPictureTrack : public AvidTrack, public PictureTrackCapability {
 public:
  ~AvidPictureTrack() override;

  void SetAspectRatio(mxfRational aspect_ratio) override;

  bool IsPicture() const override { return true; }

 protected:
  AvidPictureTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type);

  void PostSampleWriting(klvobj::Partition *partition) override;

  PictureMXFDescriptorHelper *mPictureDescriptorHelper;
};

}  // namespace kiv

#endif
