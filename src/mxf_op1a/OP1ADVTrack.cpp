/*
 * Adds to the picture track just the DV element key and a component depth, which is kept in the
 * descriptor helper and not in the track.
 */
#include "src/mxf_op1a/OP1ADVTrack.h"

#include "src/common/KIVException.h"

namespace kiv {

OP1ADVTrack::OP1ADVTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                         mxfRational frame_rate, EssenceType essence_type)
    : OP1APictureTrack(file, track_index, track_id, track_type_number, frame_rate, essence_type) {
  mDVDescriptorHelper = dynamic_cast<DVMXFDescriptorHelper *>(mDescriptorHelper);
  KIV_ASSERT(mDVDescriptorHelper);
  // Only a starting value: a later SetComponentDepth call replaces it.
  mDVDescriptorHelper->SetComponentDepth(8);

  SetElementKeyAndTrackNumber(0x18, 0x01, 0x01, 0x00);
}

OP1ADVTrack::~OP1ADVTrack() {}

void OP1ADVTrack::SetComponentDepth(uint32_t depth) { mDVDescriptorHelper->SetComponentDepth(depth); }

}  // namespace kiv
