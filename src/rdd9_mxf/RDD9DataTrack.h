#ifndef KIV_RDD9_MXF_RDD9_DATA_TRACK_H_
#define KIV_RDD9_MXF_RDD9_DATA_TRACK_H_

#include "src/rdd9_mxf/RDD9Track.h"
#include "src/writer_helper/TrackCapabilities.h"

namespace kiv {

class DataMXFDescriptorHelper;

// ST 436 ANC or VBI data, one frame per edit unit; a file has at most one data track. With a
// constant or maximum size the element has a fixed size and no index entries of its own.
class RDD9DataTrack : public RDD9Track, public DataTrackCapability {
 public:
  ~RDD9DataTrack() override;

  void SetConstantDataSize(uint32_t size) override { mConstantDataSize = size; }
  void SetMaxDataSize(uint32_t size) override { mMaxDataSize = size; }

  void PrepareWrite(uint8_t track_count) override;
  void WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) override;

 protected:
  RDD9DataTrack(RDD9File *file, uint32_t track_index, uint32_t track_id, uint8_t element_number, mxfRational frame_rate,
                EssenceType essence_type);

  DataMXFDescriptorHelper *mDataDescriptorHelper;
  uint32_t mConstantDataSize;
  uint32_t mMaxDataSize;
  int64_t mPosition;
};

}  // namespace kiv

#endif
