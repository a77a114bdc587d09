/*
 * Writes Avid MJPEG frames one per call and collects a coded index entry for each. A closing entry
 * is added after the last frame, and the index is then written as one segment.
 */
#include "src/avid_mxf/AvidMJPEGTrack.h"

#include "mxf/mxf_labels_and_keys.h"
#include "objects/File.h"
#include "src/common/KIVException.h"

namespace kiv {

namespace {

const uint8_t KEY_FRAME_FLAG = 0x80;

}  // namespace

AvidMJPEGTrack::AvidMJPEGTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type)
    : AvidPictureTrack(clip, file, track_index, essence_type) {
  mMJPEGDescriptorHelper = dynamic_cast<MJPEGMXFDescriptorHelper *>(GetMXFDescriptorHelper());
  KIV_ASSERT(mMJPEGDescriptorHelper);
  SetEssenceElementKey(g_AvidMJPEGClipWrapped_esselement_key);
}

AvidMJPEGTrack::~AvidMJPEGTrack() {}

void AvidMJPEGTrack::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_ASSERT(GetMXFFile());
  KIV_CHECK(num_samples == 1);
  KIV_CHECK(size > 0);

  KIV_CHECK(GetMXFFile()->write(data, size) == size);
  // The offset is read before AddWritten() counts this frame, so it marks the frame's start. Both
  // entry offsets are 0 because each MJPEG frame decodes on its own.
  mIndexSegment.Append(0, 0, KEY_FRAME_FLAG, 0xff, GetContainerSize());
  AddWritten(1, size);
}

void AvidMJPEGTrack::PostSampleWriting(klvobj::Partition *partition) {
  // This entry holds the end of the essence, from which the last frame's size follows.
  mIndexSegment.Append(0, 0, KEY_FRAME_FLAG, 0xff, GetContainerSize());
  AvidPictureTrack::PostSampleWriting(partition);
}

void AvidMJPEGTrack::WriteVBEIndexTable(klvobj::Partition *partition) {
  // The closing entry is no edit unit: 3 frames give 4 entries and a duration of 3.
  mIndexSegment.WriteSegment(GetMXFFile(), partition, GetSampleRate(), mIndexSID, mBodySID,
                             (int64_t)mIndexSegment.GetNumEntries() - 1);
}

}  // namespace kiv
