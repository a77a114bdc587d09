#include "src/mxf_op1a/OP1ADataTrack.h"

#include "src/common/KIVException.h"
#include "src/mxf_op1a/OP1AContentPackage.h"
#include "src/mxf_op1a/OP1AIndexTable.h"

namespace kiv {

OP1ADataTrack::OP1ADataTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                             mxfRational frame_rate, EssenceType essence_type)
    : OP1ATrack(file, track_index, track_id, track_type_number, frame_rate, essence_type),
      mConstantDataSize(0),
      mMaxDataSize(0),
      mPosition(0) {
  mDataDescriptorHelper = dynamic_cast<DataMXFDescriptorHelper *>(mDescriptorHelper);
  KIV_ASSERT(mDataDescriptorHelper);
}

OP1ADataTrack::~OP1ADataTrack() {}

void OP1ADataTrack::PrepareWrite(uint8_t track_count) {
  // the key and track number stay as the kind set them
  KIV_ASSERT(track_count == 1);
  mCPManager->RegisterDataTrackElement(mTrackIndex, mEssenceElementKey, mConstantDataSize, mMaxDataSize);
  mIndexTable->RegisterDataTrackElement(mTrackIndex, mConstantDataSize > 0 || mMaxDataSize > 0);
}

void OP1ADataTrack::WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_CHECK(num_samples == 1);
  KIV_CHECK(data && size);
  mCPManager->WriteSamples(mTrackIndex, data, size, num_samples);
  if (mConstantDataSize == 0 && mMaxDataSize == 0)
    mIndexTable->AddIndexEntry(mTrackIndex, mPosition, 0, 0, 0x80, true, false);
  mPosition++;
}

}  // namespace kiv
