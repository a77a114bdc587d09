/*
 * Writes long GOP frames and fills in their index entries, some of them late. Each frame goes
 * through the writer helper first, because its position, offsets and flags are all read from
 * there. A frame whose temporal offset is still unknown gets a provisional entry, which a later
 * call corrects once the helper reports the offset.
 */
#include "src/mxf_op1a/OP1AMPEG2LGTrack.h"

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/mxf_helper/MPEG2LGMXFDescriptorHelper.h"
#include "src/mxf_op1a/OP1AContentPackage.h"
#include "src/mxf_op1a/OP1AIndexTable.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

OP1AMPEG2LGTrack::OP1AMPEG2LGTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                                   mxfRational frame_rate, EssenceType essence_type)
    : OP1APictureTrack(file, track_index, track_id, track_type_number, frame_rate, essence_type) {
  mWriterHelper.SetDescriptorHelper(dynamic_cast<MPEG2LGMXFDescriptorHelper *>(mDescriptorHelper));

  SetElementKeyAndTrackNumber(0x15, 0x01, 0x05, 0x00);
}

OP1AMPEG2LGTrack::~OP1AMPEG2LGTrack() {}

void OP1AMPEG2LGTrack::PrepareWrite(uint8_t track_count) { RegisterPictureElement(track_count, false, true); }

void OP1AMPEG2LGTrack::WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_CHECK(num_samples == 1);
  KIV_CHECK(data && size);

  mWriterHelper.ProcessFrame(data, size);
  int64_t position = mWriterHelper.GetPosition() - 1;

  if (mWriterHelper.HavePrevTemporalOffset()) {
    int8_t prev_offset = mWriterHelper.GetPrevTemporalOffset();
    // The offset belongs to an earlier entry: at position 4, a previous offset of 1 is stored in
    // entry 3. A result below 0 has no entry, so it is only logged.
    if (position - prev_offset >= 0)
      mIndexTable->UpdateIndexEntry(mTrackIndex, position - prev_offset, prev_offset);
    else
      log_warn("Invalid MPEG temporal reference - failed to set MXF temporal offset in index entry before start\n");
  }

  // This runs before the new frame is indexed, so only updates left from earlier frames are
  // dropped and not the one this frame may request.
  if (mWriterHelper.HaveGOPHeader() && mIndexTable->RequireUpdatesAtEnd(mTrackIndex, 0)) {
    log_warn("Ignoring incomplete index table information in previous GOP\n");
    mIndexTable->IgnoreRequiredUpdates(mTrackIndex);
  }

  mCPManager->WriteSamples(mTrackIndex, data, size, num_samples);
  bool have_offset = mWriterHelper.HaveTemporalOffset();
  // Without an offset the entry holds 0 for now and is marked as requiring an update.
  mIndexTable->AddIndexEntry(mTrackIndex, position, have_offset ? mWriterHelper.GetTemporalOffset() : 0,
                             mWriterHelper.GetKeyFrameOffset(), mWriterHelper.GetFlags(), mWriterHelper.HaveGOPHeader(),
                             !have_offset);
}

void OP1AMPEG2LGTrack::CompleteWrite() {
  klvobj::MPEGVideoDescriptor *mpeg_descriptor =
      dynamic_cast<klvobj::MPEGVideoDescriptor *>(mDescriptorHelper->GetFileDescriptor());
  KIV_ASSERT(mpeg_descriptor);

  mWriterHelper.UpdateDescriptor(mpeg_descriptor);
}

}  // namespace kiv
