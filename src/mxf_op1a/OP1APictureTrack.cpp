/*
 * Gives picture tracks their common descriptor settings, element registration and intra-frame
 * indexing. Construction applies a default aspect ratio that a setter may replace. Registration
 * tells both the content package and the index table about the element, so the two agree on
 * whether its size is constant.
 */
#include "src/mxf_op1a/OP1APictureTrack.h"

#include "src/common/KIVException.h"
#include "src/common/MXFCoding.h"
#include "src/mxf_op1a/OP1AContentPackage.h"
#include "src/mxf_op1a/OP1AIndexTable.h"

namespace kiv {

OP1APictureTrack::OP1APictureTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                                   mxfRational frame_rate, EssenceType essence_type)
    : OP1ATrack(file, track_index, track_id, track_type_number, frame_rate, essence_type) {
  mPictureDescriptorHelper = dynamic_cast<PictureMXFDescriptorHelper *>(mDescriptorHelper);
  // The setters use this pointer unchecked, so an essence type without a picture helper stops
  // here.
  KIV_ASSERT(mPictureDescriptorHelper);
  mPictureDescriptorHelper->SetAspectRatio(ASPECT_RATIO_16_9);
}

OP1APictureTrack::~OP1APictureTrack() {}

void OP1APictureTrack::SetAspectRatio(mxfRational aspect_ratio) {
  mPictureDescriptorHelper->SetAspectRatio(aspect_ratio);
}

void OP1APictureTrack::SetAFD(uint8_t afd) { mPictureDescriptorHelper->SetAFD(afd); }

void OP1APictureTrack::PrepareWrite(uint8_t track_count) { RegisterPictureElement(track_count, true, false); }

void OP1APictureTrack::RegisterPictureElement(uint8_t track_count, bool is_cbe, bool apply_temporal_reordering,
                                              uint8_t essence_llen) {
  // The key is passed on to the content package below, so it has to be complete first.
  CompleteEssenceKeyAndTrackNum(track_count);
  if (essence_llen == 0)
    mCPManager->RegisterPictureTrackElement(mTrackIndex, mEssenceElementKey, is_cbe);
  else
    mCPManager->RegisterPictureTrackElement(mTrackIndex, mEssenceElementKey, is_cbe, essence_llen);
  mIndexTable->RegisterPictureTrackElement(mTrackIndex, is_cbe, apply_temporal_reordering);
}

void OP1APictureTrack::AddIntraFrameIndexEntry(int64_t position) {
  // The final false says that no later update is awaited, unlike an entry whose temporal offset is
  // still unknown.
  mIndexTable->AddIndexEntry(mTrackIndex, position, 0, 0, 0x80, true, false);
}

}  // namespace kiv
