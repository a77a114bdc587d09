/*
 * Passes each VC-2 frame through the writer helper, writes the resulting pieces as one sample and
 * adds an index entry for it. The helper keeps state across frames, so mode flags belong before
 * the first frame and CompleteWrite after the last.
 */
#include "src/mxf_op1a/OP1AVC2Track.h"

#include "src/common/KIVException.h"

namespace kiv {

OP1AVC2Track::OP1AVC2Track(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                           mxfRational frame_rate)
    : OP1APictureTrack(file, track_index, track_id, track_type_number, frame_rate, VC2), mFrameCount(0) {
  mVC2DescriptorHelper = dynamic_cast<VC2MXFDescriptorHelper *>(mDescriptorHelper);
  KIV_ASSERT(mVC2DescriptorHelper);
  mWriterHelper.SetDescriptorHelper(mVC2DescriptorHelper);
  mWriterHelper.SetModeFlags(VC2WriterHelper::VC2_REMOVE_AUX_PADDING_FLAG |
                             VC2WriterHelper::VC2_COMPLETE_SEQUENCE_FLAG);

  SetElementKeyAndTrackNumber(0x15, 0x01, 0x10, 0x00);
}

// Delegates first and checks the type afterwards; the delegated constructor uses VC2 whatever was
// passed.
OP1AVC2Track::OP1AVC2Track(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                           mxfRational frame_rate, EssenceType essence_type)
    : OP1AVC2Track(file, track_index, track_id, track_type_number, frame_rate) {
  KIV_ASSERT(essence_type == VC2);
}

OP1AVC2Track::~OP1AVC2Track() {}

void OP1AVC2Track::SetModeFlags(int flags) { mWriterHelper.SetModeFlags(flags); }

void OP1AVC2Track::SetSequenceHeader(const uint8_t *data, uint32_t size) {
  mWriterHelper.SetSequenceHeader(data, size);
}

void OP1AVC2Track::PrepareWrite(uint8_t track_count) { RegisterPictureElement(track_count, false, false); }

void OP1AVC2Track::WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  // Frame sizes vary, so a single size could not show where one frame ends and the next begins.
  KIV_CHECK(num_samples == 1);
  KIV_CHECK(data && size);

  const CDataBuffer *pieces;
  uint32_t num_pieces;
  mWriterHelper.ProcessFrame(data, size, &pieces, &num_pieces);
  WriteSampleInt(pieces, num_pieces);
  // The count is still the zero-based position of the frame just written: 0 for the first, 1 for
  // the second. Incrementing earlier would shift the index by one.
  AddIntraFrameIndexEntry(mFrameCount);
  mFrameCount++;
}

void OP1AVC2Track::CompleteWrite() { mWriterHelper.CompleteProcess(); }

}  // namespace kiv
