/*
 * Writes AVC frames of varying size, one per call, and builds an index table beside them. The
 * writer helper parses each frame and gives index entries, some of which are complete only after
 * later frames have been seen. WriteSamples therefore adds provisional entries and updates them as
 * the helper completes them, and PostSampleWriting settles the rest. WriteVBEIndexTable writes out
 * the finished table.
 */
#include "src/avid_mxf/AvidAVCTrack.h"

#include "objects/File.h"
#include "src/avid_mxf/AvidClip.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"

namespace kiv {

namespace {

const mxfKey AVC_ELEMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                0x0d, 0x01, 0x03, 0x01, 0x15, 0x01, 0x06, 0x01};

}  // namespace

AvidAVCTrack::AvidAVCTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type)
    : AvidPictureTrack(clip, file, track_index, essence_type),
      mAVCDescriptorHelper(dynamic_cast<AVCMXFDescriptorHelper *>(GetMXFDescriptorHelper())),
      mIndexTable(mIndexSID, mBodySID, clip->GetFrameRate()) {
  log_warn("AVC support is work-in-progress\n");
  KIV_ASSERT(mAVCDescriptorHelper);
  mWriterHelper.SetDescriptorHelper(mAVCDescriptorHelper);
  SetEssenceElementKey(AVC_ELEMENT_KEY);
}

AvidAVCTrack::~AvidAVCTrack() {}

void AvidAVCTrack::SetHeader(const uint8_t *data, uint32_t size) { mWriterHelper.SetHeader(data, size); }

void AvidAVCTrack::SetSPS(const uint8_t *data, uint32_t size) { mWriterHelper.SetSPS(data, size); }

void AvidAVCTrack::SetPPS(const uint8_t *data, uint32_t size) { mWriterHelper.SetPPS(data, size); }

void AvidAVCTrack::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_ASSERT(GetMXFFile());
  // One frame per call, since frames differ in size and the data could not be split evenly.
  KIV_CHECK(num_samples == 1);
  KIV_CHECK(data && size);

  mWriterHelper.ProcessFrame(data, size);
  mNumFrames++;

  // Positions count from 0, and mNumFrames already includes this frame.
  int64_t this_position = mNumFrames - 1;
  int64_t position;
  int8_t temporal_offset, key_frame_offset;
  uint8_t flags;
  MPEGFrameType frame_type;
  bool have_entry = false;
  while (mWriterHelper.TakeCompleteIndexEntry(&position, &temporal_offset, &key_frame_offset, &flags, &frame_type)) {
    // This frame is not in the table yet, so its entry is kept for AddIndexEntry below; entries
    // for earlier positions update what is there.
    if (position == this_position) {
      have_entry = true;
      break;
    }
    mIndexTable.UpdateIndexEntry(position, temporal_offset, key_frame_offset, flags);
  }
  if (!have_entry)
    mWriterHelper.GetIncompleteIndexEntry(&position, &temporal_offset, &key_frame_offset, &flags, &frame_type);

  KIV_CHECK(GetMXFFile()->write(data, size) == size);
  // The container size is read before AddWritten counts this frame, so the entry holds the offset
  // where the frame starts. The last argument marks an entry that still awaits its update.
  mIndexTable.AddIndexEntry(this_position, temporal_offset, key_frame_offset, flags, GetContainerSize(),
                            frame_type == I_FRAME, !have_entry);
  AddWritten(1, size);
}

void AvidAVCTrack::PostSampleWriting(klvobj::Partition *partition) {
  // Ends the helper's processing, so that entries still waiting for later frames can be taken and
  // updated below.
  mWriterHelper.CompleteProcess();
  int64_t position;
  int8_t temporal_offset, key_frame_offset;
  uint8_t flags;
  MPEGFrameType frame_type;
  while (mWriterHelper.TakeCompleteIndexEntry(&position, &temporal_offset, &key_frame_offset, &flags, &frame_type))
    mIndexTable.UpdateIndexEntry(position, temporal_offset, key_frame_offset, flags);
  // One entry past the last frame records where the essence ends: after 10 frames at positions 0
  // to 9 it stands at 10, which lets the last frame's size be derived.
  mIndexTable.AddIndexEntry(mNumFrames, 0, 0, 0x80, GetContainerSize(), true, false);

  AvidPictureTrack::PostSampleWriting(partition);
}

void AvidAVCTrack::WriteVBEIndexTable(klvobj::Partition *partition) {
  mIndexTable.WriteVBEIndexTable(GetMXFFile(), partition);
}

}  // namespace kiv
