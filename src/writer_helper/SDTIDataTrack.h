#ifndef KIV_WRITER_HELPER_SDTI_DATA_TRACK_H_
#define KIV_WRITER_HELPER_SDTI_DATA_TRACK_H_

#include <cstdint>

#include "src/common/KIVException.h"
#include "src/mxf_helper/DataMXFDescriptorHelper.h"
#include "src/writer_helper/TrackCapabilities.h"

namespace kiv {

// SMPTE ST 436 data of a content package writer, on that writer's track base: one element per
// content package, passed on as it comes. The element is sized constant, to a maximum or by the
// data; only the last gives index entries. A file holds one track of each kind, with its fixed
// key and track number. TrackBase gives the content package manager and index table the data
// element registers with.
template <class TrackBase>
class SDTIDataTrack : public TrackBase, public DataTrackCapability {
 public:
  void SetConstantDataSize(uint32_t size) override { mConstantDataSize = size; }
  void SetMaxDataSize(uint32_t size) override { mMaxDataSize = size; }

  void PrepareWrite(uint8_t track_count) override;
  void WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) override;

 protected:
  // The track base's own arguments.
  template <class... Args>
  explicit SDTIDataTrack(Args... args) : TrackBase(args...), mConstantDataSize(0), mMaxDataSize(0), mPosition(0) {
    KIV_ASSERT(dynamic_cast<DataMXFDescriptorHelper *>(this->mDescriptorHelper));
  }

  uint32_t mConstantDataSize;
  uint32_t mMaxDataSize;
  int64_t mPosition;
};

// Each writer makes these once (an explicit instantiation), where its content package manager and
// index table are complete types.
template <class TrackBase>
void SDTIDataTrack<TrackBase>::PrepareWrite(uint8_t track_count) {
  // the key and track number stay as the kind set them
  KIV_ASSERT(track_count == 1);
  this->mCPManager->RegisterDataTrackElement(this->mTrackIndex, this->mEssenceElementKey, mConstantDataSize,
                                             mMaxDataSize);
  this->mIndexTable->RegisterDataTrackElement(this->mTrackIndex, mConstantDataSize > 0 || mMaxDataSize > 0);
}

template <class TrackBase>
void SDTIDataTrack<TrackBase>::WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_CHECK(num_samples == 1);
  KIV_CHECK(data && size);
  this->mCPManager->WriteSamples(this->mTrackIndex, data, size, num_samples);
  if (mConstantDataSize == 0 && mMaxDataSize == 0)
    this->mIndexTable->AddIndexEntry(this->mTrackIndex, mPosition, 0, 0, 0x80, true);
  mPosition++;
}

}  // namespace kiv

#endif
