/*
 * Gives D-10 frames one constant size: PrepareWrite sets it in both helpers, and the writer helper
 * then turns incoming samples into pieces for the base track to write.
 */
#include "src/mxf_op1a/OP1AD10Track.h"

#include "src/common/KIVException.h"

namespace kiv {

OP1AD10Track::OP1AD10Track(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                           mxfRational frame_rate, EssenceType essence_type)
    : OP1APictureTrack(file, track_index, track_id, track_type_number, frame_rate, essence_type) {
  // The same object as mDescriptorHelper under its D-10 type; the cast gives null for any other
  // helper, which the assertion catches.
  mD10DescriptorHelper = dynamic_cast<D10MXFDescriptorHelper *>(mDescriptorHelper);
  KIV_ASSERT(mD10DescriptorHelper);
  mWriterHelper.SetOutputMaxSampleSize(true);

  SetElementKeyAndTrackNumber(0x05, 0x01, 0x01, 0x00);
}

OP1AD10Track::~OP1AD10Track() {}

void OP1AD10Track::PrepareWrite(uint8_t track_count) {
  uint32_t max_sample_size = mD10DescriptorHelper->GetMaxSampleSize();
  mWriterHelper.SetMaxSampleSize(max_sample_size);
  // The descriptor gets the same number as the writer helper, so it states the padded size, not
  // the input's.
  mD10DescriptorHelper->SetSampleSize(max_sample_size);

  OP1APictureTrack::PrepareWrite(track_count);
}

void OP1AD10Track::WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  mWriterHelper.ProcessFrames(data, size, num_samples, [this](const CDataBuffer *pieces, uint32_t num_pieces) {
    WriteSampleInt(pieces, num_pieces);
  });
}

}  // namespace kiv
