/*
 * Sets up a DV picture track: it chooses the essence element key and passes the component depth to
 * the DV descriptor helper, while sample writing is left to AS02PictureTrack.
 */
#include "src/as02/AS02DVTrack.h"

#include "src/common/KIVException.h"
#include "src/mxf_helper/DVMXFDescriptorHelper.h"

namespace kiv {

const mxfKey AS02DVTrack::VIDEO_ELEMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                               0x0d, 0x01, 0x03, 0x01, 0x18, 0x01, 0x01, 0x00};

AS02DVTrack::AS02DVTrack(AS02Clip *clip, uint32_t track_index, EssenceType essence_type, klvobj::File *file,
                         const std::string &rel_uri)
    : AS02PictureTrack(clip, track_index, essence_type, file, rel_uri) {
  // The cast is null for a descriptor helper of another kind, which the assertion stops before the
  // pointer is used.
  mDVDescriptorHelper = dynamic_cast<DVMXFDescriptorHelper *>(mDescriptorHelper);
  KIV_ASSERT(mDVDescriptorHelper);
  mDVDescriptorHelper->SetComponentDepth(8);
  SetEssenceElementKey(VIDEO_ELEMENT_KEY);
}

AS02DVTrack::~AS02DVTrack() {}

void AS02DVTrack::SetComponentDepth(uint32_t depth) { mDVDescriptorHelper->SetComponentDepth(depth); }

}  // namespace kiv
