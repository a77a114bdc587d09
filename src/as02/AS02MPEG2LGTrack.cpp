/*
 * Writes MPEG-2 long GOP frames and collects an index entry for each one in memory. Frames arrive
 * in coding order, so a frame's temporal offset may only become known with a later frame and is
 * then patched into the entry collected earlier. The collected entries are written out as index
 * table segments and dropped, after which they can no longer be patched. Once the samples are
 * written, the descriptor is updated from what the writer helper gathered.
 */
#include "src/as02/AS02MPEG2LGTrack.h"

#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_item_values.h"
#include "objects/File.h"
#include "objects/IndexTable.h"
#include "objects/Partition.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/mxf_helper/MPEG2LGMXFDescriptorHelper.h"

namespace kiv {

namespace {

// One byte each for temporal offset, key frame offset and flags, then eight for the stream offset.
const uint32_t INDEX_ENTRY_SIZE = 11;
// a segment ends past this many entry bytes, or past the second at a GOP start, to stay below
// the 64 KiB that a local set length allows
const uint32_t MAX_SEGMENT_ENTRY_BYTES = 64999;
const uint32_t GOP_SEGMENT_ENTRY_BYTES = 64970;

}  // namespace

const mxfKey AS02MPEG2LGTrack::VIDEO_ELEMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                                    0x0d, 0x01, 0x03, 0x01, 0x15, 0x01, 0x05, 0x00};

AS02MPEG2LGTrack::AS02MPEG2LGTrack(AS02Clip *clip, uint32_t track_index, EssenceType essence_type, klvobj::File *file,
                                   const std::string &rel_uri)
    : AS02PictureTrack(clip, track_index, essence_type, file, rel_uri), mIndexStartPosition(0) {
  mWriterHelper.SetDescriptorHelper(dynamic_cast<MPEG2LGMXFDescriptorHelper *>(mDescriptorHelper));
  SetEssenceElementKey(VIDEO_ELEMENT_KEY);
}

AS02MPEG2LGTrack::~AS02MPEG2LGTrack() {}

void AS02MPEG2LGTrack::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_ASSERT(mMXFFile);
  KIV_CHECK(num_samples == 1);
  KIV_CHECK(data && size);

  mWriterHelper.ProcessFrame(data, size);
  // The patch comes before the partition handling, which may write out and clear the entries it
  // has to reach.
  if (mWriterHelper.HavePrevTemporalOffset()) SetPrevTemporalOffset(mWriterHelper.GetPrevTemporalOffset());

  bool gop_start = mWriterHelper.HaveGOPHeader();
  HandlePartitionInterval(gop_start);

  // The offset counts the container bytes before this frame's key. A frame of 1000 bytes with a
  // 16-byte key and a 4-byte length moves the next offset on by 1020.
  int64_t stream_offset = mContainerSize;
  mMXFFile->writeFixedKL(&mEssenceElementKey, mEssenceElementLLen, size);
  KIV_CHECK(mMXFFile->write(data, size) == size);
  UpdateEssenceOnlyChecksum(data, size);

  // Away from a GOP start a segment closes once it holds 5910 entries (65010 bytes); at a GOP
  // start 5907 entries (64977 bytes) are enough, so that segments tend to begin with a GOP.
  if (mIndexSegments.empty() || mIndexSegments.back()->GetSize() > MAX_SEGMENT_ENTRY_BYTES ||
      (gop_start && mIndexSegments.back()->GetSize() >= GOP_SEGMENT_ENTRY_BYTES)) {
    mIndexSegments.emplace_back(new ByteArray());
    mIndexSegments.back()->SetAllocBlockSize(INDEX_ENTRY_SIZE * 256);
  }
  uint8_t entry[INDEX_ENTRY_SIZE];
  // An offset that is not known yet is stored as 0 until SetPrevTemporalOffset replaces it.
  mxf_set_int8(mWriterHelper.HaveTemporalOffset() ? mWriterHelper.GetTemporalOffset() : 0, &entry[0]);
  mxf_set_int8(mWriterHelper.GetKeyFrameOffset(), &entry[1]);
  mxf_set_uint8(mWriterHelper.GetFlags(), &entry[2]);
  mxf_set_int64(stream_offset, &entry[3]);
  mIndexSegments.back()->Append(entry, INDEX_ENTRY_SIZE);

  mContainerDuration++;
  mContainerSize += size + mEssenceElementLLen + mxfKey_extlen;
}

void AS02MPEG2LGTrack::SetPrevTemporalOffset(int8_t temporal_offset) {
  KIV_ASSERT(!mIndexSegments.empty());

  // an entry of the current frame or later is not collected yet
  if (temporal_offset > 0) {
    // The distance runs back from the end of the newest segment and carries over into older ones.
    // With offset 2 and a single entry in the newest segment, 22 bytes become 11 after that
    // segment, which selects the last entry of the one before. The offset is the first byte of an
    // entry, so it is written right there.
    uint64_t distance = (uint64_t)temporal_offset * INDEX_ENTRY_SIZE;
    for (size_t i = mIndexSegments.size(); i > 0; i--) {
      ByteArray *entries = mIndexSegments[i - 1].get();
      if (entries->GetSize() >= distance) {
        mxf_set_int8(temporal_offset, &entries->GetBytes()[entries->GetSize() - distance]);
        return;
      }
      distance -= entries->GetSize();
    }
  }

  log_warn("Invalid MPEG temporal reference - failed to set MXF temporal offset in index entry before start\n");
}

void AS02MPEG2LGTrack::WriteVBEIndexTable(klvobj::Partition *partition) {
  // Returning before the index start is marked keeps a partition without entries free of an index
  // size.
  if (mIndexSegments.empty()) return;

  partition->markIndexStart(mMXFFile);

  for (const std::unique_ptr<ByteArray> &entries : mIndexSegments) {
    uint32_t duration = entries->GetSize() / INDEX_ENTRY_SIZE;
    mxfUUID instance_uid;
    mxf_generate_uuid(&instance_uid);
    klvobj::IndexTableSegment segment;
    segment.setInstanceUID(instance_uid);
    segment.setIndexEditRate(GetSampleRate());
    // The start position carries on across segments and partitions: after segments of 25 and 30
    // entries the next one starts at 55.
    segment.setIndexStartPosition(mIndexStartPosition);
    segment.setIndexDuration(duration);
    segment.setIndexSID(mIndexSID);
    segment.setBodySID(mBodySID);
    // A byte count of 0 says that the frames vary in size and must be found through the entries.
    segment.setEditUnitByteCount(0);

    segment.writeHeader(mMXFFile, 1, duration);
    segment.writeDeltaEntryArrayHeader(mMXFFile, 1);
    // The position table index of -1 tells readers to apply the temporal offsets of the entries.
    segment.writeDeltaEntry(mMXFFile, -1, 0, 0);
    segment.writeIndexEntryArrayHeader(mMXFFile, 0, 0, duration);
    KIV_CHECK(mMXFFile->write(entries->GetBytes(), entries->GetSize()) == entries->GetSize());

    mIndexStartPosition += duration;
  }
  // Clearing keeps the entries from being written again in a later partition; HaveVBEIndexEntries
  // then returns false until the next frame.
  mIndexSegments.clear();

  partition->fillToKag(mMXFFile);
  partition->markIndexEnd(mMXFFile);
}

void AS02MPEG2LGTrack::PostSampleWriting(klvobj::Partition *) {
  // Missing offsets only cause a warning; the affected entries keep the 0 they were given.
  if (!mWriterHelper.CheckTemporalOffsetsComplete(mOutputEndOffset))
    log_warn("Incomplete MPEG-2 temporal offset data in index table\n");

  klvobj::MPEGVideoDescriptor *mpeg_descriptor =
      dynamic_cast<klvobj::MPEGVideoDescriptor *>(mDescriptorHelper->GetFileDescriptor());
  KIV_ASSERT(mpeg_descriptor);
  mWriterHelper.UpdateDescriptor(mpeg_descriptor);
}

}  // namespace kiv
