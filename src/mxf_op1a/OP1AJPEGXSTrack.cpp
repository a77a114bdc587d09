/*
 * Registers a variable-size picture element without temporal reordering, then takes each
 * codestream through the writer helper, the content package and the index in that order.
 */
#include "src/mxf_op1a/OP1AJPEGXSTrack.h"

#include "src/common/KIVException.h"
#include "src/mxf_op1a/OP1AContentPackage.h"

namespace kiv {

OP1AJPEGXSTrack::OP1AJPEGXSTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                                 mxfRational frame_rate, EssenceType essence_type)
    : OP1APictureTrack(file, track_index, track_id, track_type_number, frame_rate, essence_type) {
  mWriterHelper.SetDescriptorHelper(dynamic_cast<JPEGXSMXFDescriptorHelper *>(mDescriptorHelper));

  SetElementKeyAndTrackNumber(0x15, 0x01, 0x1a, 0x00);
}

OP1AJPEGXSTrack::~OP1AJPEGXSTrack() {}

void OP1AJPEGXSTrack::PrepareWrite(uint8_t track_count) { RegisterPictureElement(track_count, false, false); }

void OP1AJPEGXSTrack::WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_CHECK(num_samples == 1);
  KIV_CHECK(data && size);

  mWriterHelper.ProcessFrame(data, size);
  mCPManager->WriteSamples(mTrackIndex, data, size, num_samples);
  // The helper's count is read after ProcessFrame has seen this frame, so a count of 1 gives
  // position 0.
  AddIntraFrameIndexEntry(mWriterHelper.GetFrameCount() - 1);
}

}  // namespace kiv
