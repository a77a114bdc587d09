#ifndef KIV_OP1A_DATA_TRACK_H_
#define KIV_OP1A_DATA_TRACK_H_

#include "src/mxf_helper/DataMXFDescriptorHelper.h"
#include "src/mxf_op1a/OP1ATrack.h"
#include "src/writer_helper/TrackCapabilities.h"

namespace kiv {

// SMPTE ST 436 data, one element per content package, passed on as it comes. The element is
// sized constant, to a maximum or by the data; only the last gives index entries. A file holds
// one track of each kind, with its fixed key and track number.
class OP1ADataTrack : public OP1ATrack, public DataTrackCapability {
 public:
  ~OP1ADataTrack() override;

  void SetConstantDataSize(uint32_t size) override { mConstantDataSize = size; }
  void SetMaxDataSize(uint32_t size) override { mMaxDataSize = size; }

  void PrepareWrite(uint8_t track_count) override;
  void WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) override;

 protected:
  OP1ADataTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                mxfRational frame_rate, EssenceType essence_type);

  DataMXFDescriptorHelper *mDataDescriptorHelper;
  uint32_t mConstantDataSize;
  uint32_t mMaxDataSize;
  int64_t mPosition;
};

}  // namespace kiv

#endif
