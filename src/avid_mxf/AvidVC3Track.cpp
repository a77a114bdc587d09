/*
 * Sets up an Avid track for VC-3: the constructor asserts a matching descriptor helper and chooses
 * the essence element key, leaving the rest to AvidPictureTrack.
 */
#include "src/avid_mxf/AvidVC3Track.h"

#include "mxf/mxf_labels_and_keys.h"
#include "src/common/KIVException.h"
#include "src/mxf_helper/VC3MXFDescriptorHelper.h"

namespace kiv {

AvidVC3Track::AvidVC3Track(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type)
    : AvidPictureTrack(clip, file, track_index, essence_type) {
  KIV_ASSERT(dynamic_cast<VC3MXFDescriptorHelper *>(GetMXFDescriptorHelper()));
  SetEssenceElementKey(g_DNxHD_esselement_key);
}

AvidVC3Track::~AvidVC3Track() {}

}  // namespace kiv
