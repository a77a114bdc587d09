/*
 * Puts the partitions of an OP-1A file on disk: header metadata first, then XML, wave chunk and
 * timed text partitions, then index and essence, and last the footer and random index pack.
 * PrepareWrite has to come before samples or user timecodes; each of those calls then drains the
 * finished content packages through WriteContentPackages, and CompleteWrite drains the rest.
 * Partition packs are mostly built in a memory file that is flushed before essence is written, so
 * footer offsets can still be set in them. Without the single pass flavour the end of the write
 * goes back to the start and rewrites the header, for which the header metadata end position and
 * the CBE index partition number are remembered along the way.
 */
#include <algorithm>

#include "src/common/KIVException.h"
#include "src/common/KIVMXFIO.h"
#include "src/common/Logging.h"
#include "src/mxf_helper/HeaderMetadataHelper.h"
#include "src/mxf_op1a/OP1AContentPackage.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/mxf_op1a/OP1AIndexTable.h"
#include "src/mxf_op1a/OP1ATimedTextTrack.h"
#include "src/mxf_op1a/OP1ATrack.h"
#include "src/mxf_op1a/OP1AXMLTrack.h"
#include "src/writer_helper/GenericStreamPartition.h"
#include "src/writer_helper/WriterConstants.h"
#include "mxf/mxf_labels_and_keys.h"
#include "objects/File.h"
#include "objects/FillerWriter.h"
#include "objects/HeaderMetadata.h"
#include "objects/Partition.h"

namespace kiv {

namespace {

// Bounds the memory used while packages queue up behind an index table that still needs updates.
const size_t MAX_BUFFERED_CONTENT_PACKAGES = 200;

// Returns the total size of a KLV length field: one prefix byte plus llen - 1 value bytes, at
// least 4 in all. 0xFFFFFF still fits in 4, while 0x1000000 leaves 1 after the 24 bit shift and
// needs 5. Stopping at 9 keeps the shift at 56 bits or less, since shifting a 64-bit value by 64
// is undefined.
uint8_t fixed_llen(uint64_t len) {
  uint8_t llen = 4;
  while (llen < 9 && len >> (8 * (llen - 1)) != 0) llen++;
  return llen;
}

}  // namespace

void OP1AFile::PrepareWrite() {
  // Added to the reserve already asked for, not put in its place, and done before CreateFile,
  // which turns the sum into filler behind the header metadata.
  mReserveMinBytes += DEFAULT_RESERVE_MIN_BYTES;
  PrepareHeaderMetadata();
  CreateFile();
}

// Leaves the header in the memory file unless a generic stream or timed text partition follows;
// otherwise the first content package, or the end of the write, flushes it.
void OP1AFile::CreateFile() {
  KIV_ASSERT(mHavePreparedHeaderMetadata);
  CheckMCALabels();

  mMXFFile->setMinLLen(4);
  OpenMemoryFile();

  klvobj::Partition *header = mMXFFile->createPartition();
  // A complete single pass header is never revisited, so it has to claim to be closed and complete
  // from the start. Other headers stay open and incomplete until RewriteHeaderPartition, which the
  // single pass flavour leaves out.
  header->setKey(mSupportCompleteSinglePass ? &g_ClosedComplete_Header_pp_key : &g_OpenIncomplete_Header_pp_key);
  header->setVersion(1, (mFlavour & OP1A_SMPTE_377_2004_FLAVOUR) ? 2 : 3);
  // True when the constant edit unit size index shares the header partition. The pack has to
  // announce the index stream here, although WriteContentPackages writes the segments only once
  // the first package sizes are known.
  bool cbe_in_header = mIndexTable &&
                       (mFlavour & (OP1A_MINIMAL_PARTITIONS_FLAVOUR | OP1A_INDEX_IN_ESSENCE_PARTITIONS_FLAVOUR)) &&
                       mIndexTable->IsCBE() && !mIndexFollowsEssence;
  header->setIndexSID(cbe_in_header ? mStreamIdHelper.GetId("IndexStream") : 0);
  header->setBodySID((mIndexTable && (mFlavour & OP1A_MINIMAL_PARTITIONS_FLAVOUR)) ? mStreamIdHelper.GetId("BodyStream")
                                                                                   : 0);
  header->setKagSize(mKAGSize);
  header->setOperationalPattern(&mOPLabel);
  for (const mxfUL &label : mEssenceContainerULs) header->addEssenceContainer(&label);
  header->write(mMXFFile);

  klvobj::KAGFillerWriter reserve_filler(header, mReserveMinBytes);
  mHeaderMetadata->write(mMXFFile, header, &reserve_filler);
  // Includes the reserve filler. The rewrite pads up to this same position, so that whatever
  // follows the header metadata stays where it is.
  mHeaderMetadataEndPos = mMXFFile->tell();

  WriteXMLTracks();
  WriteWaveChunks();
  WriteTimedTextTracks();
}

void OP1AFile::CheckPartitionsAllowed(const char *what) {
  // the essence follows the header metadata directly, and single pass cannot place the footer
  klvobj::Partition *header = mMXFFile->getPartitions().front();
  // A non-zero id means that index segments or essence are going into the header partition itself,
  // so no other partition may come between. WriteContentPackages relies on this when it takes the
  // last partition to be the header.
  if (header->getIndexSID() || header->getBodySID())
    KIV_THROW("%s currently incompatible with minimal partitions flavour", what);
  if (mSupportCompleteSinglePass) KIV_THROW("%s currently incompatible with single pass flavour", what);
}

// The flush comes first so that earlier packs leave the memory file before the new partition
// starts.
klvobj::Partition *OP1AFile::StartGenericStreamPartition(const char *what, uint32_t stream_id) {
  if (what) CheckPartitionsAllowed(what);
  FlushMemoryFile();
  return start_generic_stream_partition(mMXFFile, stream_id);
}

void OP1AFile::WriteXMLTracks() {
  for (OP1AXMLTrack *track : mXMLTracks) {
    if (!track->IsGenericStream()) continue;
    CheckPartitionsAllowed("XML track's Generic Stream partition is");
    FlushMemoryFile();
    track->WriteGenericStreamPartition(mMXFFile);
  }
}

void OP1AFile::WriteWaveChunks() {
  // The map is keyed by stream id, so the partitions come out in ascending id order, whatever
  // order the chunks were added in.
  for (const std::map<uint32_t, WaveChunk *>::value_type &entry : mWaveChunks) {
    klvobj::Partition *partition = StartGenericStreamPartition("Wave chunk's Generic Stream partition is", entry.first);

    WaveChunk *chunk = entry.second;
    uint64_t size = (uint64_t)chunk->Size();
    // The length goes out ahead of the data, so it rests on what Size() reports. The check after
    // the copy catches a chunk that delivers more or less, which would leave a reader looking for
    // the next key in the wrong place.
    mMXFFile->writeFixedKL(&g_WaveChunk_esselement_key, fixed_llen(size), size);
    int64_t start = mMXFFile->tell();
    KIVMXFIO out(mMXFFile);
    chunk->Read(&out);
    if ((uint64_t)(mMXFFile->tell() - start) != size)
      KIV_THROW("Wave chunk of %llu bytes gave a different number of bytes", (unsigned long long)size);

    partition->fillToKag(mMXFFile);
  }
}

void OP1AFile::WriteTimedTextTracks() {
  for (OP1ATimedTextTrack *track : GetTimedTextTracks()) {
    CheckPartitionsAllowed("Timed Text track's partitions are");
    FlushMemoryFile();

    // The index partition goes on one side of the essence or the other, never both; the second
    // test below is the counterpart of this one.
    if (!mIndexFollowsEssence) WriteTimedTextIndexTable(track);

    klvobj::Partition *essence_partition = mMXFFile->createPartition();
    essence_partition->setKey(&g_OpenComplete_Body_pp_key);
    essence_partition->setIndexSID(0);
    essence_partition->setBodySID(track->GetBodySID());
    essence_partition->setKagSize(mEssencePartitionKAGSize);
    essence_partition->setBodyOffset(0);
    essence_partition->write(mMXFFile);
    track->WriteEssenceContainer(mMXFFile, essence_partition);

    if (mIndexFollowsEssence) WriteTimedTextIndexTable(track);

    for (size_t i = 0; i < track->GetNumAncillaryResources(); i++) {
      // Null skips the check, which this track has already passed above.
      klvobj::Partition *partition = StartGenericStreamPartition(nullptr, track->GetAncillaryResourceStreamId(i));
      track->WriteAncillaryResource(mMXFFile, partition, i);
    }
  }
}

void OP1AFile::WriteTimedTextIndexTable(OP1ATimedTextTrack *track) {
  klvobj::Partition *index_partition = mMXFFile->createPartition();
  index_partition->setKey(mSupportCompleteSinglePass ? &g_ClosedComplete_Body_pp_key : &g_OpenComplete_Body_pp_key);
  index_partition->setIndexSID(track->GetIndexSID());
  index_partition->setBodySID(0);
  index_partition->setKagSize(mKAGSize);
  index_partition->write(mMXFFile);
  track->WriteIndexTable(mMXFFile, index_partition);
}

void OP1AFile::OpenMemoryFile() {
  mMXFFile->openMemoryFile(MEMORY_WRITE_CHUNK_SIZE);
  mMemoryFileInUse = true;
}

// Does nothing when no memory file is open, so callers need not test for it. Packs are updated
// while they are still in memory, before the close.
void OP1AFile::FlushMemoryFile() {
  if (!mMemoryFileInUse) return;
  mMXFFile->updatePartitions();
  mMXFFile->closeMemoryFile();
  mMemoryFileInUse = false;
}

void OP1AFile::WriteUserTimecode(Timecode user_timecode) {
  // A file with timed text only has neither index table nor content packages, so the timecode is
  // dropped.
  if (!mIndexTable) return;
  mCPManager->WriteUserTimecode(user_timecode);
  WriteContentPackages(false);
}

void OP1AFile::WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples) {
  if (!HaveSamplesToWrite(data, size, num_samples)) return;
  GetTrack(track_index)->WriteSamplesInt(data, size, num_samples);
  WriteContentPackages(false);
}

// Writes pending variable size index segments first, then opens the partition for the essence that
// follows. With a constant edit unit size only the body pack is written. May leave the memory file
// open; WriteContentPackages flushes it before the next package.
void OP1AFile::StartPartition(int64_t body_offset) {
  if (!mIndexTable->IsCBE() && mIndexTable->HaveSegments()) {
    KIV_ASSERT(!mSupportCompleteSinglePass);
    OpenMemoryFile();

    klvobj::Partition *index_partition = mMXFFile->createPartition();
    index_partition->setKey(&g_OpenComplete_Body_pp_key);
    index_partition->setIndexSID(mStreamIdHelper.GetId("IndexStream"));
    // Index and essence share one partition here, so it carries both stream ids and the real body
    // offset, and the function returns without opening a separate body partition.
    if (mFlavour & OP1A_INDEX_IN_ESSENCE_PARTITIONS_FLAVOUR) {
      index_partition->setBodySID(mStreamIdHelper.GetId("BodyStream"));
      index_partition->setKagSize(mEssencePartitionKAGSize);
      index_partition->setBodyOffset(body_offset);
    } else {
      index_partition->setBodySID(0);
      index_partition->setKagSize(mKAGSize);
      index_partition->setBodyOffset(0);
    }
    index_partition->write(mMXFFile);
    mIndexTable->WriteSegments(mMXFFile, index_partition, true);
    if (mFlavour & OP1A_INDEX_IN_ESSENCE_PARTITIONS_FLAVOUR) return;
  }

  klvobj::Partition *body = mMXFFile->createPartition();
  body->setKey(mSupportCompleteSinglePass ? &g_ClosedComplete_Body_pp_key : &g_OpenComplete_Body_pp_key);
  body->setIndexSID(0);
  body->setBodySID(mStreamIdHelper.GetId("BodyStream"));
  body->setKagSize(mEssencePartitionKAGSize);
  body->setBodyOffset(body_offset);
  body->write(mMXFFile);
}

void OP1AFile::WriteContentPackages(bool final_write) {
  if (!mIndexTable) return;
  // The first AVC-Intra edit unit can differ in size from the rest, so the index needs two
  // packages to learn both sizes. Only the final write goes on with a single one.
  if (!final_write && mIndexTable->IsCBE() && mIndexTable->HaveAVCI() && mFirstWrite &&
      !mCPManager->HaveContentPackages(2)) {
    return;
  }

  while (mCPManager->HaveContentPackage()) {
    bool new_partition = false;
    if (mFirstWrite) {
      if (mIndexTable->IsCBE() && !mIndexFollowsEssence) {
        mCPManager->UpdateIndexTable(mCPManager->HaveContentPackages(2) ? 2 : 1);
        klvobj::Partition *index_partition;
        if (mFlavour & (OP1A_MINIMAL_PARTITIONS_FLAVOUR | OP1A_INDEX_IN_ESSENCE_PARTITIONS_FLAVOUR)) {
          // No partition can have been added since the header in these flavours, so this is the
          // header partition and the index number stored below becomes 0.
          index_partition = mMXFFile->getPartitions().back();
        } else {
          index_partition = mMXFFile->createPartition();
          index_partition->setKey(mSupportCompleteSinglePass ? &g_ClosedComplete_Body_pp_key
                                                             : &g_OpenComplete_Body_pp_key);
          index_partition->setIndexSID(mStreamIdHelper.GetId("IndexStream"));
          index_partition->setBodySID(0);
          index_partition->setKagSize(mKAGSize);
          index_partition->write(mMXFFile);
        }
        mIndexTable->WriteSegments(mMXFFile, index_partition, false);
        mCBEIndexPartitionIndex = mMXFFile->getPartitions().size() - 1;
      }
      new_partition = !(mFlavour & OP1A_MINIMAL_PARTITIONS_FLAVOUR);
      mFirstWrite = false;
    } else if (mWaitForIndexComplete) {
      // A partition is due, but the index entry before the current position is still incomplete.
      // Packages stay queued until it is filled in, so that the segments written ahead of the new
      // partition are whole.
      if (!mIndexTable->RequireUpdatesAtPos(mCPManager->GetPosition() - 1)) {
        mWaitForIndexComplete = false;
        new_partition = true;
      } else if (!final_write) {
        // Exactly 200 queued packages still wait; the 201st throws.
        if (mCPManager->HaveContentPackages(MAX_BUFFERED_CONTENT_PACKAGES + 1)) {
          KIV_THROW("Memory buffered content packages > %d whilst waiting for index updates",
                    (int)MAX_BUFFERED_CONTENT_PACKAGES);
        }
        return;
      } else {
        // On the final write nothing more will arrive, so the remaining packages go into the
        // current partition.
        mWaitForIndexComplete = false;
      }
    } else if (mPartitionInterval > 0 && mPartitionFrameCount >= mPartitionInterval &&
               mIndexTable->CanStartPartition()) {
      KIV_ASSERT(!mSupportCompleteSinglePass);
      // With an interval of 250, the 251st package is the first that can open a new partition. If
      // the index table does not allow one there, the count keeps growing and the next package
      // tries again. Resetting before the wait is harmless to the count, because queued packages
      // are not counted until written.
      mPartitionFrameCount = 0;
      if (mIndexTable->RequireUpdatesAtPos(mCPManager->GetPosition() - 1)) {
        mWaitForIndexComplete = true;
        if (!final_write) return;
      } else {
        new_partition = true;
      }
    }

    if (new_partition) StartPartition(mEssenceBytesWritten);

    if (mMemoryFileInUse) {
      // Has to happen before the flush, while the packs can still be changed and the file position
      // is the start of the essence.
      if (mSupportCompleteSinglePass) SetPartitionsFooterOffset();
      FlushMemoryFile();
    }
    // the index table's stream offset can run ahead of the essence: a CBE index takes the first
    // packages' sizes before they are written
    int64_t package_start = mMXFFile->tell();
    mCPManager->WriteNextContentPackage();
    mEssenceBytesWritten += mMXFFile->tell() - package_start;
    if (mPartitionInterval > 0) mPartitionFrameCount++;
  }

  if (final_write) {
    mCPManager->CompleteWrite();
    if (mMemoryFileInUse && mSupportCompleteSinglePass) SetPartitionsFooterOffset();
    FlushMemoryFile();
  }
}

// Works out where the footer will land before any essence is written. With a first unit of 1000
// bytes, others of 900 and an input duration of 10, it lies 1000 + 9 * 900 = 9100 bytes past the
// current position. An input duration of 0 puts it at the current position.
void OP1AFile::SetPartitionsFooterOffset() {
  KIV_ASSERT(mSupportCompleteSinglePass && mIndexTable);
  uint32_t first_size = 0;
  uint32_t other_size = 0;
  mIndexTable->GetCBEEditUnitSize(&first_size, &other_size);
  int64_t position = mMXFFile->tell();
  mFooterPartitionOffset = position;
  if (mInputDuration > 0) mFooterPartitionOffset += first_size + (mInputDuration - 1) * (int64_t)other_size;
  // the offsets of the packs count from the start of the header partition
  for (klvobj::Partition *partition : mMXFFile->getPartitions())
    partition->setFooterPartition((uint64_t)mFooterPartitionOffset);
}

int64_t OP1AFile::GetContainerDuration() const {
  // Holds the final value once CompleteWrite has stored it; before that the duration grows with
  // the index table, or is the set input duration when there is none.
  if (mDuration >= 0) return mDuration;
  return mIndexTable ? mIndexTable->GetDuration() : mInputDuration;
}

int64_t OP1AFile::GetDuration() const { return GetOutputDuration(GetContainerDuration()); }

// Can run only once, since the file object is deleted at the end and the assertion then fails.
void OP1AFile::CompleteWrite() {
  KIV_ASSERT(mMXFFile);

  // Tracks finish before the last drain, so that packages completed by this step are still
  // written.
  for (OP1ATrack *track : mTracks) track->CompleteWrite();

  if (mIndexTable) {
    if (mIndexTable->RequireUpdatesAtEnd(mOutputEndOffset)) {
      log_warn("Ignoring incomplete index table information\n");
      mIndexTable->IgnoreRequiredUpdates();
    }
    WriteContentPackages(true);
  }

  int64_t container_duration = mIndexTable ? mIndexTable->GetDuration() : mInputDuration;
  // The end offset is added, so trimming the end takes a negative value: 100 frames with start 10
  // and end -95 give -5 and throw.
  if (mIndexTable && container_duration - mOutputStartOffset + mOutputEndOffset < 0) {
    KIV_THROW("Invalid output start %lld / end %lld offsets. Output duration %lld is negative",
              (long long)mOutputStartOffset, (long long)mOutputEndOffset,
              (long long)(container_duration - mOutputStartOffset + mOutputEndOffset));
  }
  if (mSupportCompleteSinglePass) {
    // The footer offset in the packs already on disk was computed from the input duration, so a
    // different length cannot be put right any more.
    if (container_duration != mInputDuration) {
      KIV_THROW("Single pass write failed because OP-1A container duration %lld does not equal set input duration %lld",
                (long long)container_duration, (long long)mInputDuration);
    }
  } else {
    UpdatePackageMetadata();
  }

  OpenMemoryFile();

  bool write_final_index = mIndexTable && !(mFlavour & OP1A_MINIMAL_PARTITIONS_FLAVOUR);
  // Index segments already sit beside the essence in this flavour, so a further index partition is
  // written only as a repeat of them, except under the XDF profile.
  if (write_final_index && (mFlavour & OP1A_INDEX_IN_ESSENCE_PARTITIONS_FLAVOUR) &&
      !(mFlavour & OP1A_ARD_ZDF_XDF_PROFILE_FLAVOUR)) {
    write_final_index = mIndexTable->IsRepeatIndexTable() && mIndexTable->HaveWrittenSegments();
  }
  if (write_final_index) {
    // A constant edit unit size index is written here only if it has not been written before and
    // there is content; a variable size one only if segments are left over.
    write_final_index = mIndexTable->IsCBE() ? (!mIndexTable->HaveWrittenSegments() && mIndexTable->GetDuration() > 0)
                                             : mIndexTable->HaveSegments();
  }
  if (write_final_index) {
    klvobj::Partition *index_partition = mMXFFile->createPartition();
    index_partition->setKey(&g_ClosedComplete_Body_pp_key);
    index_partition->setIndexSID(mStreamIdHelper.GetId("IndexStream"));
    index_partition->setBodySID(0);
    index_partition->setKagSize(mKAGSize);
    index_partition->write(mMXFFile);
    if (mIndexTable->IsCBE()) mCBEIndexPartitionIndex = mMXFFile->getPartitions().size() - 1;
    mIndexTable->WriteSegments(mMXFFile, index_partition, true);
  }

  // The footer starts right here, so any difference means that the essence did not have the
  // predicted size and the packs point to the wrong place.
  if (mSupportCompleteSinglePass &&
      mMXFFile->tell() != (int64_t)mMXFFile->getPartitions().front()->getFooterPartition()) {
    KIV_THROW("Single pass write failed because footer partition offset %lld is not at expected offset %lld",
              (long long)mMXFFile->tell(), (long long)mMXFFile->getPartitions().front()->getFooterPartition());
  }

  bool cbe_written_before = mIndexTable && mIndexTable->IsCBE() && mIndexTable->HaveWrittenSegments();
  bool footer_segments = mIndexTable && mIndexTable->HaveFooterSegments();
  klvobj::Partition *footer = mMXFFile->createPartition();
  footer->setKey(&g_ClosedComplete_Footer_pp_key);
  footer->setIndexSID(footer_segments ? mStreamIdHelper.GetId("IndexStream") : 0);
  footer->setBodySID(0);
  footer->setKagSize(mKAGSize);
  footer->write(mMXFFile);
  // The header cannot be reached again in a single pass, so the footer carries the metadata with
  // the final durations.
  if ((mFlavour & OP1A_SINGLE_PASS_WRITE_FLAVOUR) && !mSupportCompleteSinglePass) {
    klvobj::KAGFillerWriter reserve_filler(footer, mReserveMinBytes);
    mHeaderMetadata->write(mMXFFile, footer, &reserve_filler);
  }
  if (footer_segments) {
    // Recorded only if this is the first copy of the index; a repeat in the footer must not
    // replace the earlier partition that RewriteHeaderPartition has to update.
    if (mIndexTable->IsCBE() && !cbe_written_before) mCBEIndexPartitionIndex = mMXFFile->getPartitions().size() - 1;
    mIndexTable->WriteSegments(mMXFFile, footer, true);
  }

  mMXFFile->writeRIP();
  FlushMemoryFile();

  if (!(mFlavour & OP1A_SINGLE_PASS_WRITE_FLAVOUR)) RewriteHeaderPartition();

  // Comes after the last write, header rewrite included, and before the file object goes away.
  CompleteMD5Digest();

  mDuration = container_duration;
  delete mMXFFile;
  mMXFFile = nullptr;
}

void OP1AFile::RewriteHeaderPartition() {
  const std::vector<klvobj::Partition *> &partitions = mMXFFile->getPartitions();
  klvobj::Partition *header = partitions.front();
  klvobj::Partition *footer = partitions.back();

  mMXFFile->seek(0, SEEK_SET);
  OpenMemoryFile();
  // Limits the memory file to partition 0, the only one written through it here.
  mMXFFile->setMemoryPartitionIndexes(0, 0);
  header->setKey(&g_ClosedComplete_Header_pp_key);
  header->setFooterPartition(footer->getThisPartition());
  header->write(mMXFFile);
  // Pads the metadata to the end position of the first write. Metadata that has grown since then
  // uses up part of the reserve instead of moving what follows.
  ReservedSpaceFillerWriter position_filler(mHeaderMetadataEndPos);
  mHeaderMetadata->write(mMXFFile, header, &position_filler);
  bool have_content = mIndexTable && mIndexTable->GetDuration() > 0;
  if (have_content && mCBEIndexPartitionIndex == 0 && mIndexTable->IsCBE() && mIndexTable->HaveWrittenSegments())
    mIndexTable->WriteSegments(mMXFFile, header, true);
  FlushMemoryFile();

  mMXFFile->updateGenericStreamPartitions();

  // Number 0 is the header, handled above, and the last partition is the footer, which was written
  // in its final state. With 5 partitions, an index in number 1 is rewritten, while number 4 fails
  // the test because 4 + 1 is not below 5.
  if (mCBEIndexPartitionIndex > 0 && mCBEIndexPartitionIndex + 1 < partitions.size() && have_content) {
    klvobj::Partition *index_partition = partitions[mCBEIndexPartitionIndex];
    mMXFFile->seek((int64_t)index_partition->getThisPartition(), SEEK_SET);
    index_partition->setKey(&g_ClosedComplete_Body_pp_key);
    index_partition->setFooterPartition(footer->getThisPartition());
    index_partition->write(mMXFFile);
    // Overwrites the segments in place, now that the index table knows the full duration.
    mIndexTable->WriteSegments(mMXFFile, index_partition, true);
  }

  if (!(mFlavour & OP1A_SKIP_BODY_PARTITION_REWRITE_FLAVOUR))
    mMXFFile->updateBodyPartitions(&g_ClosedComplete_Body_pp_key);
}

}  // namespace kiv
