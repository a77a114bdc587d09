#ifndef KIV_OP1A_PICTURE_TRACK_H_
#define KIV_OP1A_PICTURE_TRACK_H_

#include "src/mxf_helper/PictureMXFDescriptorHelper.h"
#include "src/mxf_op1a/OP1ATrack.h"
#include "src/writer_helper/TrackCapabilities.h"

namespace kiv {

// The base of the picture kinds: a picture helper with aspect ratio 16/9 by default and, unless a
// kind registers otherwise, a CBE picture element without temporal reordering.
class OP1APictureTrack : public OP1ATrack, public PictureTrackCapability {
 public:
  ~OP1APictureTrack() override;

  void SetAspectRatio(mxfRational aspect_ratio) override;
  void SetAFD(uint8_t afd) override;

  void PrepareWrite(uint8_t track_count) override;

 protected:
  OP1APictureTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                   mxfRational frame_rate, EssenceType essence_type);

  // Completes the element key and track number and registers the picture element with the content
  // package manager and the index table; essence_llen 0 for the manager's minimum length field.
  void RegisterPictureElement(uint8_t track_count, bool is_cbe, bool apply_temporal_reordering,
                              uint8_t essence_llen = 0);
  // The entry of a frame that depends on no other: offsets 0, a key frame where a partition may start.
  void AddIntraFrameIndexEntry(int64_t position);

  PictureMXFDescriptorHelper *mPictureDescriptorHelper;
};

}  // namespace kiv

#endif
