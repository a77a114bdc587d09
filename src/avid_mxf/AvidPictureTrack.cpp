/*
 * Gives Avid picture tracks their shared descriptor settings: the constructor applies the
 * defaults, and PostSampleWriting adds the size once the samples are written.
 */
#include "src/avid_mxf/AvidPictureTrack.h"

#include "src/avid_mxf/AvidClip.h"
#include "src/common/KIVException.h"

namespace kiv {

AvidPictureTrack::AvidPictureTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type)
    : AvidTrack(clip, file, track_index, essence_type) {
  mPictureDescriptorHelper = dynamic_cast<PictureMXFDescriptorHelper *>(GetMXFDescriptorHelper());
  KIV_ASSERT(mPictureDescriptorHelper);
  mPictureDescriptorHelper->SetFrameWrapped(false);
  mPictureDescriptorHelper->SetSampleRate(clip->GetFrameRate());
  mPictureDescriptorHelper->SetAspectRatio({16, 9});
}

AvidPictureTrack::~AvidPictureTrack() {}

void AvidPictureTrack::SetAspectRatio(mxfRational aspect_ratio) {
  mPictureDescriptorHelper->SetAspectRatio(aspect_ratio);
}

// The container size is final by now. An override has to call this version too, or the descriptor
// goes without its image size.
void AvidPictureTrack::PostSampleWriting(klvobj::Partition *) {
  mPictureDescriptorHelper->SetAvidImageSize(static_cast<int32_t>(GetContainerSize()));
}

}  // namespace kiv
