#include "src/rdd9_mxf/RDD9DataTrack.h"

#include "src/common/KIVException.h"
#include "src/mxf_helper/DataMXFDescriptorHelper.h"
#include "src/rdd9_mxf/RDD9ContentPackage.h"
#include "src/rdd9_mxf/RDD9IndexTable.h"

namespace kiv {

RDD9DataTrack::RDD9DataTrack(RDD9File *file, uint32_t track_index, uint32_t track_id, uint8_t element_number,
                             mxfRational frame_rate, EssenceType essence_type)
    : RDD9Track(file, track_index, track_id, element_number, frame_rate, essence_type),
      mConstantDataSize(0),
      mMaxDataSize(0),
      mPosition(0) {
  mDataDescriptorHelper = dynamic_cast<DataMXFDescriptorHelper *>(mDescriptorHelper);
  KIV_ASSERT(mDataDescriptorHelper);
}

RDD9DataTrack::~RDD9DataTrack() {}

void RDD9DataTrack::PrepareWrite(uint8_t track_count) {
  // one data track per file, so the key and track number stay as the kind set them
  KIV_ASSERT(track_count == 1);
  mCPManager->RegisterDataTrackElement(mTrackIndex, mEssenceElementKey, mConstantDataSize, mMaxDataSize);
  mIndexTable->RegisterDataTrackElement(mTrackIndex, mConstantDataSize > 0 || mMaxDataSize > 0);
}

void RDD9DataTrack::WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_CHECK(num_samples == 1);
  KIV_CHECK(data && size);
  mCPManager->WriteSamples(mTrackIndex, data, size, num_samples);
  if (mConstantDataSize == 0 && mMaxDataSize == 0) mIndexTable->AddIndexEntry(mTrackIndex, mPosition, 0, 0, 0x80, true);
  mPosition++;
}

}  // namespace kiv
