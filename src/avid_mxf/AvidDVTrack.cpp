/*
 * Sets up an Avid picture track for DV, keeping the descriptor helper under its DV type so that
 * later depth changes reach it.
 */
#include "src/avid_mxf/AvidDVTrack.h"

#include "src/common/KIVException.h"

namespace kiv {

namespace {

const mxfKey DV_ELEMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                               0x0d, 0x01, 0x03, 0x01, 0x18, 0x01, 0x02, 0x01};

}  // namespace

AvidDVTrack::AvidDVTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type)
    : AvidPictureTrack(clip, file, track_index, essence_type) {
  // The cast yields null for a helper of another type, which the assertion then catches.
  mDVDescriptorHelper = dynamic_cast<DVMXFDescriptorHelper *>(GetMXFDescriptorHelper());
  KIV_ASSERT(mDVDescriptorHelper);
  mDVDescriptorHelper->SetComponentDepth(8);
  SetEssenceElementKey(DV_ELEMENT_KEY);
}

AvidDVTrack::~AvidDVTrack() {}

void AvidDVTrack::SetComponentDepth(uint32_t depth) { mDVDescriptorHelper->SetComponentDepth(depth); }

}  // namespace kiv
