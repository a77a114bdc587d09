#ifndef KIV_AS02_AS02_PICTURE_TRACK_H_
#define KIV_AS02_AS02_PICTURE_TRACK_H_

#include <cstdint>

#include "src/as02/AS02Track.h"
#include "src/common/CDataBuffer.h"
#include "src/writer_helper/TrackCapabilities.h"

namespace kiv {

class PictureMXFDescriptorHelper;

// The base of the picture kinds: one frame-wrapped element per frame, at the clip's frame rate,
// with new body partitions every so many frames when asked for.
class AS02PictureTrack : public AS02Track, public PictureTrackCapability {
 public:
  ~AS02PictureTrack() override;

  void SetAspectRatio(mxfRational aspect_ratio) override;
  void SetAFD(uint8_t afd) override;
  // Frames per body partition; 0 keeps one body partition.
  void SetPartitionInterval(int64_t frame_count);

  // Frames of the sample size each; bytes after them are ignored.
  void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) override;

 protected:
  AS02PictureTrack(AS02Clip *clip, uint32_t track_index, EssenceType essence_type, klvobj::File *file,
                   const std::string &rel_uri);

  // One frame given as pieces, in one element.
  virtual void WriteSample(const CDataBuffer *data_array, uint32_t array_size);
  // Before each frame: starts a new body partition when the current one holds the interval's
  // frames and may_start allows it; without a CBE index the entries so far go first.
  void HandlePartitionInterval(bool may_start);

  PictureMXFDescriptorHelper *mPictureDescriptorHelper;
  int64_t mPartitionInterval;
  int64_t mPartitionFrameCount;
};

}  // namespace kiv

#endif
