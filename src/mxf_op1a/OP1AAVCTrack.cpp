/*
 * Writes AVC frames one at a time and keeps the index table in step with what the writer helper
 * learns about them. Each frame is analysed first, then finished entries of earlier frames are
 * corrected, and then the frame and its own entry are added. CompleteWrite must follow the last
 * frame, because it collects the entries that are settled only at the end.
 */
#include "src/mxf_op1a/OP1AAVCTrack.h"

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/mxf_helper/AVCMXFDescriptorHelper.h"
#include "src/mxf_op1a/OP1AContentPackage.h"
#include "src/mxf_op1a/OP1AIndexTable.h"

namespace kiv {

OP1AAVCTrack::OP1AAVCTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                           mxfRational frame_rate, EssenceType essence_type)
    : OP1APictureTrack(file, track_index, track_id, track_type_number, frame_rate, essence_type), mFrameCount(0) {
  log_warn("AVC support is work-in-progress\n");
  mWriterHelper.SetDescriptorHelper(dynamic_cast<AVCMXFDescriptorHelper *>(mDescriptorHelper));

  SetElementKeyAndTrackNumber(0x15, 0x01, 0x05, 0x00);
}

OP1AAVCTrack::~OP1AAVCTrack() {}

void OP1AAVCTrack::SetHeader(const uint8_t *data, uint32_t size) { mWriterHelper.SetHeader(data, size); }

void OP1AAVCTrack::SetSPS(const uint8_t *data, uint32_t size) { mWriterHelper.SetSPS(data, size); }

void OP1AAVCTrack::SetPPS(const uint8_t *data, uint32_t size) { mWriterHelper.SetPPS(data, size); }

void OP1AAVCTrack::PrepareWrite(uint8_t track_count) { RegisterPictureElement(track_count, false, true); }

void OP1AAVCTrack::WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  // Frame sizes vary, so a buffer with several frames could not be split by dividing its size.
  KIV_CHECK(num_samples == 1);
  KIV_CHECK(data && size);

  mWriterHelper.ProcessFrame(data, size);

  // earlier entries completed by this frame are updated; the current frame's entry ends the run
  int64_t position;
  int8_t temporal_offset;
  int8_t key_frame_offset;
  uint8_t flags;
  MPEGFrameType frame_type;
  // Stays true unless the helper yields a complete entry for the current frame. With mFrameCount
  // at 5 and entries for 3, 4 and 5, the first two are updated and 5 is added as final. If the
  // helper ends after 4, entry 5 is added as provisional.
  bool require_update = true;
  while (mWriterHelper.TakeCompleteIndexEntry(&position, &temporal_offset, &key_frame_offset, &flags, &frame_type)) {
    if (position == mFrameCount) {
      require_update = false;
      break;
    }
    mIndexTable->UpdateIndexEntry(mTrackIndex, position, temporal_offset, key_frame_offset, flags);
  }
  // The variables may still hold an earlier frame's values here, so they are refilled with what is
  // known of the current frame.
  if (require_update)
    mWriterHelper.GetIncompleteIndexEntry(&position, &temporal_offset, &key_frame_offset, &flags, &frame_type);

  mCPManager->WriteSamples(mTrackIndex, data, size, num_samples);
  mIndexTable->AddIndexEntry(mTrackIndex, mFrameCount, temporal_offset, key_frame_offset, flags, frame_type == I_FRAME,
                             require_update);
  // Raised last, since the comparison and the new index entry above need the zero-based position
  // of the current frame.
  mFrameCount++;
}

void OP1AAVCTrack::CompleteWrite() {
  mWriterHelper.CompleteProcess();

  int64_t position;
  int8_t temporal_offset;
  int8_t key_frame_offset;
  uint8_t flags;
  MPEGFrameType frame_type;
  // These frames got their entries in WriteSamplesInt, so they are updated and none is added.
  while (mWriterHelper.TakeCompleteIndexEntry(&position, &temporal_offset, &key_frame_offset, &flags, &frame_type))
    mIndexTable->UpdateIndexEntry(mTrackIndex, position, temporal_offset, key_frame_offset, flags);
}

}  // namespace kiv
