/*
 * Writes MPEG-2 long GOP frames to an Avid track and builds their index as it goes. For each
 * frame, WriteSamples has the writer helper parse it, patches the entries of an earlier frame if
 * its offset is now known, writes the bytes and appends the new entries. At completion
 * PostSampleWriting adds the closing entry, and WriteVBEIndexTable, which the base class calls
 * after it, counts on that entry being there.
 */
#include "src/avid_mxf/AvidMPEG2LGTrack.h"

#include "mxf/mxf_labels_and_keys.h"
#include "objects/File.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"

namespace kiv {

namespace {

// a key frame entry that ends the essence
const uint8_t END_ENTRY_FLAGS = 0xc0;

}  // namespace

AvidMPEG2LGTrack::AvidMPEG2LGTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type)
    : AvidPictureTrack(clip, file, track_index, essence_type) {
  MPEG2LGMXFDescriptorHelper *helper = dynamic_cast<MPEG2LGMXFDescriptorHelper *>(GetMXFDescriptorHelper());
  KIV_ASSERT(helper);
  mWriterHelper.SetDescriptorHelper(helper);
  mWriterHelper.SetFlavour(MPEG2LGWriterHelper::MPEG2LG_AVID_FLAVOUR);
  SetEssenceElementKey(g_AvidMPEGClipWrapped_esselement_key);
}

AvidMPEG2LGTrack::~AvidMPEG2LGTrack() {}

void AvidMPEG2LGTrack::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_ASSERT(GetMXFFile());
  KIV_CHECK(num_samples == 1);
  KIV_CHECK(data && size);

  mWriterHelper.ProcessFrame(data, size);

  // This must come before the current frame's own entries are appended, because the distance
  // counts back from the end of the array: q = 2 means the 4th and 3rd last entries.
  if (mWriterHelper.HavePrevTemporalOffset()) {
    // the earlier frame lies q frames back; its two entries are the 2q-th and (2q-1)-th from the end
    int8_t q = mWriterHelper.GetPrevTemporalOffset();
    KIV_CHECK(q > 0 && (size_t)q * 2 <= mIndexSegment.GetNumEntries());
    mIndexSegment.SetTemporalOffset((size_t)q * 2, 2, q);
  }

  KIV_CHECK(GetMXFFile()->write(data, size) == size);

  int8_t temporal_offset = mWriterHelper.HaveTemporalOffset() ? mWriterHelper.GetTemporalOffset() : 0;
  for (int i = 0; i < 2; i++) {
    mIndexSegment.Append(temporal_offset, mWriterHelper.GetKeyFrameOffset(), mWriterHelper.GetFlags(), 0xf0,
                         GetContainerSize());
  }
  // The size grows after the entries are made, so they hold the frame's start: 0 for the first
  // frame, the first frame's size for the second.
  AddWritten(1, size);
}

void AvidMPEG2LGTrack::PostSampleWriting(klvobj::Partition *partition) {
  if (!mWriterHelper.CheckTemporalOffsetsComplete(0))
    log_warn("Incomplete MPEG-2 temporal offset data in index table\n");
  mIndexSegment.Append(0, 0, END_ENTRY_FLAGS, 0xff, GetContainerSize());
  AvidPictureTrack::PostSampleWriting(partition);
}

// Three frames make seven entries, and (7 - 1) / 2 gives 3 again.
void AvidMPEG2LGTrack::WriteVBEIndexTable(klvobj::Partition *partition) {
  // the frames: two entries each and the last one
  mIndexSegment.WriteSegment(GetMXFFile(), partition, GetSampleRate(), mIndexSID, mBodySID,
                             (mIndexSegment.GetNumEntries() - 1) / 2);
}

}  // namespace kiv
