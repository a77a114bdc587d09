/*
 * Drives the writing of one file from track creation to the closed footer. Tracks are created
 * first, then PrepareWrite freezes them, builds the header metadata and writes the header
 * partition. Each WriteSamples or WriteUserTimecode call feeds the content package manager, and
 * WriteContentPackages then drains what is complete, opening body partitions on the way. The
 * manager and the partitions share the index table, which also supplies the stream offset and the
 * duration. CompleteWrite flushes the rest, puts the durations into the metadata, writes the
 * footer and, unless the flavour is single pass, goes back to rewrite the header.
 */
#include "src/rdd9_mxf/RDD9File.h"

#include <algorithm>
#include <cstring>

#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "objects/DataModel.h"
#include "objects/File.h"
#include "objects/FillerWriter.h"
#include "objects/HeaderMetadata.h"
#include "objects/Partition.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Version.h"
#include "src/mxf_helper/ADMCHNAMCAHelper.h"
#include "src/mxf_helper/HeaderMetadataHelper.h"
#include "src/rdd9_mxf/RDD9ContentPackage.h"
#include "src/rdd9_mxf/RDD9IndexTable.h"
#include "src/rdd9_mxf/RDD9PCMTrack.h"
#include "src/rdd9_mxf/RDD9Track.h"
#include "src/rdd9_mxf/RDD9Validator.h"
#include "src/rdd9_mxf/RDD9XMLTrack.h"
#include "src/writer_helper/WriterConstants.h"

namespace kiv {

namespace {

const uint32_t TIMECODE_TRACK_ID = 1;
const char TIMECODE_TRACK_NAME[] = "TC1";
// The type is only the key of the file's own generic stream counter and never reaches the file:
// any value apart from the helper's other types serves (OP-1A happens to use 1027).
const int GENERIC_STREAM_ID_TYPE = 1026;

// the rates the delivery rules list, with the default partition interval of each
struct RatePartitionInterval {
  mxfRational rate;
  int64_t interval;
};
// Intervals are in frames and come to about ten seconds: 240 at 25 Hz is 9.6 seconds, as is 480 at
// 50 Hz.
const RatePartitionInterval RDD9_PARTITION_INTERVAL[] = {
    {FRAME_RATE_23976, 240}, {FRAME_RATE_25, 240}, {FRAME_RATE_2997, 300}, {FRAME_RATE_50, 480}, {FRAME_RATE_5994, 600},
};

// Returns null for an unlisted rate, which the constructor answers with a warning and a computed
// interval rather than a failure.
const RatePartitionInterval *find_listed_rate(mxfRational frame_rate) {
  for (const RatePartitionInterval &row : RDD9_PARTITION_INTERVAL) {
    if (row.rate == frame_rate) return &row;
  }
  return nullptr;
}

// Orders by data definition alone, so tracks of the same kind compare equal and only a stable sort
// keeps them in creation order.
bool compare_track(const RDD9Track *left, const RDD9Track *right) { return left->GetDataDef() < right->GetDataDef(); }

}  // namespace

RDD9File::RDD9File(int flavour, klvobj::File *file, mxfRational frame_rate)
    : ClipProperties(frame_rate, DEFAULT_RESERVE_MIN_BYTES),
      mFlavour(flavour),
      mMXFFile(file),
      mFrameRate(frame_rate),
      mValidator(nullptr),
      mFixedPartitionInterval(false),
      mFirstPartitionPending(true),
      mPartitionFrameCount(0),
      mHaveANCTrack(false),
      mHaveVBITrack(false),
      mDataModel(nullptr),
      mHeaderMetadata(nullptr),
      mHavePreparedHeaderMetadata(false),
      mHeaderMetadataEndPos(0),
      mMaterialPackage(nullptr),
      mFileSourcePackage(nullptr),
      mIndexTable(nullptr),
      mCPManager(nullptr) {
  // The destructor does not run for an object whose constructor throws, so the handler below frees
  // what was made so far. The pointers start as null, which makes deleting the ones not yet
  // reached a no-op.
  try {
    // the rate divides the partition interval and every timecode
    KIV_CHECK(frame_rate.numerator > 0 && frame_rate.denominator > 0);
    // the checksum layer only takes writes at its end, so the header rewrite would fail after
    // all the essence was written
    if ((flavour & RDD9_MD5_WRITE_FLAVOUR) && !(flavour & RDD9_SINGLE_PASS_WRITE_FLAVOUR))
      KIV_THROW("The RDD 9 MD5 flavour requires the single pass flavour");

    const RatePartitionInterval *listed = find_listed_rate(frame_rate);
    if (!listed) {
      log_warn("Frame rate %d/%d Hz is not listed in the supported frame rates of SMPTE RDD9\n", frame_rate.numerator,
               frame_rate.denominator);
    }

    GenerateDateAndPackageIdentifiers();

    // An unlisted rate gets ten seconds of whole frames, rounded down: 24/1 gives 24 * 10 / 1 =
    // 240. A rate below one frame in ten seconds gives 0, and WriteContentPackages then opens no
    // body partition after the first.
    mPartitionInterval =
        listed ? listed->interval : (int64_t)(int32_t)(frame_rate.numerator * 10 / frame_rate.denominator);

    mTrackIdHelper.SetId("TimecodeTrack", TIMECODE_TRACK_ID);
    // CreateTrack admits two picture tracks at most, so picture IDs counted up from 2 end at 3,
    // just below the first sound ID.
    mTrackIdHelper.SetStartId(MXF_PICTURE_DDEF, 2);
    mTrackIdHelper.SetStartId(MXF_SOUND_DDEF, 4);
    mTrackIdHelper.SetStartId(MXF_DATA_DDEF, 101);
    mTrackIdHelper.SetStartId(XML_TRACK_ID_TYPE, XML_TRACK_START_ID);
    mStreamIdHelper.SetId("IndexStream", INDEX_SID);
    mStreamIdHelper.SetId("BodyStream", BODY_SID);
    mStreamIdHelper.SetStartId(GENERIC_STREAM_ID_TYPE, GENERIC_STREAM_START_ID);

    // The header metadata is built over this model, so the model has to be created first and
    // deleted last.
    mDataModel = new klvobj::DataModel();
    mHeaderMetadata = new klvobj::HeaderMetadata(mDataModel);

    if (flavour & RDD9_AS10_FLAVOUR) {
      // the material type: AS-10 files carry other (0x0D) material
      mMaterialPackageUID.octet10 = 0x0d;
      mFileSourcePackageUID.octet10 = 0x0d;
    }

    mIndexTable = new RDD9IndexTable(INDEX_SID, BODY_SID, frame_rate,
                                     (flavour & (RDD9_ARD_ZDF_HDF_PROFILE_FLAVOUR | RDD9_AS10_FLAVOUR)) != 0);
    // The manager keeps a pointer to the index table, so the table must exist before it.
    mCPManager = new RDD9ContentPackageManager(file, mIndexTable, frame_rate);

    if (flavour & (RDD9_SINGLE_PASS_WRITE_FLAVOUR | RDD9_MD5_WRITE_FLAVOUR)) {
      OpenMD5Layer(file);
    }

    if (flavour & (RDD9_ARD_ZDF_HDF_PROFILE_FLAVOUR | RDD9_AS10_FLAVOUR))
      mReserveMinBytes = PROFILE_RESERVE_MIN_BYTES;
    else if (flavour & RDD9_AS11_FLAVOUR)
      mReserveMinBytes = AS11_RESERVE_MIN_BYTES;
  } catch (...) {
    // the file was handed over, so it goes with the writer that failed
    delete mCPManager;
    delete mIndexTable;
    delete mHeaderMetadata;
    delete mDataModel;
    delete mMXFFile;
    throw;
  }

  // every fill written from now on, by any writer of the process, uses the version-2 key
  if (!(flavour & RDD9_SMPTE_377_2004_FLAVOUR)) memcpy(&g_KLVFill_key, &g_CompliantKLVFill_key, sizeof(g_KLVFill_key));
}

RDD9File::~RDD9File() {
  for (RDD9Track *track : mTracks) delete track;
  // Null after CompleteWrite, which has already deleted the file; otherwise an unfinished file is
  // released here without a footer.
  delete mMXFFile;
  // the header metadata is made over the data model, which outlives it
  delete mHeaderMetadata;
  delete mDataModel;
  delete mCPManager;
  delete mIndexTable;
  delete mValidator;
}

void RDD9File::SetRepeatIndexTable(bool enable) { mIndexTable->SetRepeatIndexTable(enable); }

// Takes effect only when set before PrepareHeaderMetadata, which calls the validator once, ahead
// of the sorting and numbering of the tracks.
void RDD9File::SetValidator(RDD9Validator *validator) {
  KIV_CHECK(validator);
  delete mValidator;
  mValidator = validator;
  mValidator->SetRDD9File(this);
}

void RDD9File::SetHaveInputUserTimecode(bool enable) { mCPManager->SetHaveInputUserTimecode(enable); }

// Tracks can be added only until the header metadata is prepared, because the sort, the track
// numbers and the per-kind counts are settled there. The track index is the creation position over
// all kinds, while the element number counts within one kind: picture, sound, sound gives indexes
// 0, 1, 2 and element numbers 0, 0, 1.
RDD9Track *RDD9File::CreateTrack(EssenceType essence_type) {
  KIV_CHECK(!mHavePreparedHeaderMetadata);
  if (essence_type == VBI_Data) {
    if (mHaveVBITrack) KIV_THROW("Only a single ST 436 VBI track is allowed");
    mHaveVBITrack = true;
  } else if (essence_type == ANC_Data) {
    if (mHaveANCTrack) KIV_THROW("Only a single ST 436 ANC track is allowed");
    mHaveANCTrack = true;
  }

  MXFDataDefEnum data_def = convert_essence_type_to_data_def(essence_type);
  if (data_def == MXF_PICTURE_DDEF && mTrackCounts[data_def] >= 2)
    KIV_THROW("A maximum of 2 MPEG-2 Long GOP picture tracks are supported");

  uint32_t track_id = mTrackIdHelper.GetNextId(data_def);
  uint8_t element_number = mTrackCounts[data_def];
  mTrackCounts[data_def]++;
  RDD9Track *track =
      RDD9Track::Create(this, (uint32_t)mTracks.size(), track_id, element_number, mFrameRate, essence_type);
  mTracks.push_back(track);
  // PrepareHeaderMetadata reorders the vector, so lookups by index go through this map and not
  // through the vector position.
  mTrackMap[track->GetTrackIndex()] = track;
  return track;
}

RDD9XMLTrack *RDD9File::CreateXMLTrack() {
  KIV_CHECK(!mHavePreparedHeaderMetadata);
  return mXMLTracks.Add(new RDD9XMLTrack(this, (uint32_t)mTracks.size(), mTrackIdHelper.GetNextId(XML_TRACK_ID_TYPE),
                                         mStreamIdHelper.GetNextId(GENERIC_STREAM_ID_TYPE)));
}

// Indexes run from 0 without gaps, so the size check is enough to know that the map has an entry
// and that the subscript does not insert a null one.
RDD9Track *RDD9File::GetTrack(uint32_t track_index) {
  KIV_ASSERT(track_index < mTracks.size());
  return mTrackMap[track_index];
}

int64_t RDD9File::GetContainerDuration() const { return mIndexTable->GetDuration(); }

int64_t RDD9File::GetDuration() const { return GetOutputDuration(GetContainerDuration()); }

// Can be called ahead of PrepareWrite to get at the metadata before it is written; the later call
// then returns at once. The flag is set only at the very end, so a call that throws leaves the
// file unprepared.
void RDD9File::PrepareHeaderMetadata() {
  if (mHavePreparedHeaderMetadata) return;

  uint32_t sound_count = mTrackCounts[MXF_SOUND_DDEF];
  // A missing picture or sound track stops the write, while an unusual number of sound tracks only
  // logs a warning.
  if (mTrackCounts[MXF_PICTURE_DDEF] == 0) KIV_THROW("Require a MPEG-2 Long GOP picture track");
  if (sound_count == 0) KIV_THROW("Require at least 1 sound track");
  if (mFlavour & RDD9_ARD_ZDF_HDF_PROFILE_FLAVOUR) {
    if (sound_count != 8 && sound_count != 16)
      log_warn("There are %u audio tracks; ARD ZDF profile requires 8 or 16 audio tracks\n", sound_count);
  } else if (sound_count != 2 && sound_count != 4 && sound_count != 8) {
    log_warn("There are %u audio tracks; RDD9 requires 2, 4, or 8 audio tracks\n", sound_count);
  }

  if (mValidator) mValidator->PrepareHeaderMetadata();

  // a stable sort keeps the creation order within a data definition; the index map is unchanged
  std::stable_sort(mTracks.begin(), mTracks.end(), compare_track);

  // unset numbers continue after the last number of the same data definition
  std::map<MXFDataDefEnum, uint32_t> last_numbers;
  for (RDD9Track *track : mTracks) {
    // A new map entry starts at 0, so the first unset track becomes 1. With the numbers unset, 5,
    // unset in one data definition, the result is 1, 5, 6.
    uint32_t &last = last_numbers[track->GetDataDef()];
    if (!track->IsOutputTrackNumberSet()) track->SetOutputTrackNumber(last + 1);
    last = track->GetOutputTrackNumber();
  }

  if (mFlavour & RDD9_ARD_ZDF_HDF_PROFILE_FLAVOUR)
    mIndexTable->SetExtensions(MXF_OPT_BOOL_FALSE, MXF_OPT_BOOL_FALSE, MXF_OPT_BOOL_FALSE);

  for (RDD9Track *track : mTracks) track->PrepareWrite(mTrackCounts[track->GetDataDef()]);

  // the first content package is at the output start offset before the start timecode
  Timecode cp_start_timecode = mStartTimecode;
  // Works on a copy, as the material package still needs the unshifted start. At 25 Hz, a start of
  // 10:00:00:00 with an output start offset of 2 gives 09:59:59:24.
  cp_start_timecode.AddOffset(-mOutputStartOffset, mFrameRate);
  mCPManager->SetStartTimecode(cp_start_timecode);
  mCPManager->PrepareWrite();
  mIndexTable->PrepareWrite();

  // The set drops duplicates, so several tracks with the same essence container contribute one
  // label. The preface and the header partition both list this set.
  for (RDD9Track *track : mTracks) mEssenceContainerULs.insert(track->GetEssenceContainerUL());
  if (!(mFlavour & RDD9_SMPTE_377_2004_FLAVOUR)) mEssenceContainerULs.insert(g_MultipleWrappings_esscont_label);

  CreateHeaderMetadata();
  mHavePreparedHeaderMetadata = true;
}

void RDD9File::CreateHeaderMetadata() {
  KIV_ASSERT(!mHavePreparedHeaderMetadata);

  klvobj::Preface *preface = new klvobj::Preface(mHeaderMetadata);
  preface->setLastModifiedDate(mCreationDate);
  // Has to agree with the minor version that CreateFile gives the header partition: 2 for the 2004
  // flavour, otherwise 3.
  preface->setVersion((mFlavour & RDD9_SMPTE_377_2004_FLAVOUR) ? 0x0102 : 0x0103);
  preface->setOperationalPattern(g_MultiTrack_Stream_Internal_op_1a_label);
  for (const mxfUL &label : mEssenceContainerULs) preface->appendEssenceContainers(label);
  preface->setDMSchemes(mXMLTracks.GetDMSchemes());
  if (mFlavour & (RDD9_ARD_ZDF_HDF_PROFILE_FLAVOUR | RDD9_AS10_FLAVOUR)) preface->setIsRIPPresent(true);

  add_identification(mHeaderMetadata, preface, mCompanyName, mProductName, mVersionString, mProductUID, mProductVersion,
                     mCreationDate, mGenerationUID);

  klvobj::ContentStorage *content_storage =
      add_content_storage(mHeaderMetadata, preface, mFileSourcePackageUID, mStreamIdHelper.GetId("IndexStream"),
                          mStreamIdHelper.GetId("BodyStream"));

  mMaterialPackage =
      add_material_package(mHeaderMetadata, content_storage, mMaterialPackageUID, mCreationDate, mClipName);
  // The length is not known yet; UpdatePackageMetadata updates the tracks of both packages once
  // all the content packages are written.
  add_timecode_track(mHeaderMetadata, mMaterialPackage, TIMECODE_TRACK_NAME, TIMECODE_TRACK_ID, mFrameRate, 0, -1,
                     mStartTimecode);

  mFileSourcePackage = add_source_package(mHeaderMetadata, content_storage, mFileSourcePackageUID, mCreationDate);
  // The same shift as for the system items, so the timecode track of the source package and the
  // timecode in the essence start at the same value.
  Timecode source_start_timecode = mStartTimecode;
  source_start_timecode.AddOffset(-mOutputStartOffset, mFrameRate);
  add_timecode_track(mHeaderMetadata, mFileSourcePackage, TIMECODE_TRACK_NAME, TIMECODE_TRACK_ID, mFrameRate, 0, -1,
                     source_start_timecode);

  klvobj::MultipleDescriptor *mult_descriptor = new klvobj::MultipleDescriptor(mHeaderMetadata);
  mFileSourcePackage->setDescriptor(mult_descriptor);
  mult_descriptor->setSampleRate(mFrameRate);
  mult_descriptor->setEssenceContainer(g_MultipleWrappings_esscont_label);

  for (RDD9Track *track : mTracks) track->AddHeaderMetadata(mHeaderMetadata, mMaterialPackage, mFileSourcePackage);
  mXMLTracks.AddHeaderMetadata(mHeaderMetadata, mMaterialPackage);
}

// Also refuses a file that CompleteWrite has finished, since the pointer is null by then.
void RDD9File::PrepareWrite() {
  // a second start would write a second header partition into the middle of the file
  if (!mMXFFile || !mMXFFile->getPartitions().empty()) KIV_THROW("The RDD 9 file has already been started");
  // Added on top of the reserve already configured, so it has to happen before CreateFile uses the
  // total for the fill.
  mReserveMinBytes += DEFAULT_RESERVE_MIN_BYTES;
  PrepareHeaderMetadata();
  CreateFile();
}

void RDD9File::CreateFile() {
  KIV_ASSERT(mHavePreparedHeaderMetadata);

  // The labels of all PCM tracks are checked as one list, and before the header is written, so
  // that invalid labels throw ahead of any output from this method.
  std::vector<klvobj::MCALabelSubDescriptor *> mca_labels;
  for (RDD9Track *track : mTracks) {
    RDD9PCMTrack *pcm_track = dynamic_cast<RDD9PCMTrack *>(track);
    if (pcm_track)
      mca_labels.insert(mca_labels.end(), pcm_track->GetMCALabels().begin(), pcm_track->GetMCALabels().end());
  }
  if (!check_mca_labels(mca_labels)) KIV_THROW("Invalid MCA labels");

  mMXFFile->setMinLLen(4);
  mMXFFile->openMemoryFile(MEMORY_WRITE_CHUNK_SIZE);

  klvobj::Partition *header = mMXFFile->createPartition();
  // Open and incomplete because neither the durations nor the footer position are known.
  // RewriteHeaderPartition replaces the key later; a single pass file keeps this one.
  header->setKey(&g_OpenIncomplete_Header_pp_key);
  header->setVersion(1, (mFlavour & RDD9_SMPTE_377_2004_FLAVOUR) ? 2 : 3);
  // The header partition carries no index and no essence. The essence starts in a body partition
  // of its own, which is why the first content package forces one.
  header->setIndexSID(0);
  header->setBodySID(0);
  header->setKagSize(KAG_SIZE);
  header->setOperationalPattern(&g_MultiTrack_Stream_Internal_op_1a_label);
  for (const mxfUL &label : mEssenceContainerULs) header->addEssenceContainer(&label);
  header->write(mMXFFile);

  klvobj::KAGFillerWriter reserve_filler(header, mReserveMinBytes);
  mHeaderMetadata->write(mMXFFile, header, &reserve_filler);
  // RewriteHeaderPartition fills up to exactly this position, so it must be taken right after the
  // metadata and its reserve are written.
  mHeaderMetadataEndPos = mMXFFile->tell();

  mMXFFile->updatePartitions();
  mMXFFile->closeMemoryFile();

  mXMLTracks.WriteGenericStreamPartitions(mMXFFile);
}

void RDD9File::WriteUserTimecode(Timecode user_timecode) {
  mCPManager->WriteUserTimecode(user_timecode);
  // The timecode may be the last piece a buffered package was waiting for, so complete packages
  // are looked for here too.
  WriteContentPackages(false);
}

void RDD9File::WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples) {
  if (!HaveSamplesToWrite(data, size, num_samples)) return;
  GetTrack(track_index)->WriteSamplesInt(data, size, num_samples);
  WriteContentPackages(false);
}

// Writes packages in order for as long as the manager offers one; the final call asks it to flush
// what is still buffered.
void RDD9File::WriteContentPackages(bool final_write) {
  while (mCPManager->HaveContentPackage(final_write)) {
    // Tested before the package is written, so the package that triggers a partition is the first
    // one in it. Past the interval, the count keeps rising until the index table allows a start:
    // with an interval of 240 and a possible start every 25 frames, the partition opens at 250. A
    // fixed interval opens it at 240 regardless.
    if (mFirstPartitionPending || (mPartitionInterval > 0 && mPartitionFrameCount >= mPartitionInterval &&
                                   (mFixedPartitionInterval || mIndexTable->CanStartPartition()))) {
      StartBodyPartition();
    }
    mCPManager->WriteNextContentPackage();
    if (mPartitionInterval > 0) mPartitionFrameCount++;
  }
}

void RDD9File::StartBodyPartition() {
  mMXFFile->openMemoryFile(MEMORY_WRITE_CHUNK_SIZE);

  // Read once, so that the index SID in the partition pack and the segments written after it
  // cannot disagree. Without segments the SID is 0.
  bool have_segments = mIndexTable->HaveSegments();
  klvobj::Partition *partition = mMXFFile->createPartition();
  partition->setKey(&g_OpenComplete_Body_pp_key);
  partition->setIndexSID(have_segments ? INDEX_SID : 0);
  partition->setBodySID(BODY_SID);
  partition->setKagSize(KAG_SIZE);
  // The position in the essence stream at which this partition continues, not a position in the
  // file.
  partition->setBodyOffset(mIndexTable->GetStreamOffset());
  partition->write(mMXFFile);
  if (have_segments) mIndexTable->WriteSegments(mMXFFile, partition);

  mMXFFile->updatePartitions();
  mMXFFile->closeMemoryFile();

  mFirstPartitionPending = false;
  // The package that opened the partition is counted right after this, so the count is the number
  // of packages in the current partition.
  mPartitionFrameCount = 0;
}

// The steps depend on each other: the flush fixes the duration, the metadata update needs that
// duration, and the footer may carry the updated metadata. The file is deleted at the end, so
// nothing can be written afterwards.
void RDD9File::CompleteWrite() {
  KIV_ASSERT(mMXFFile);
  // the completion rewrites the header partition that the start wrote
  if (mMXFFile->getPartitions().empty()) KIV_THROW("The RDD 9 file is completed before it was started");

  WriteContentPackages(true);

  for (RDD9Track *track : mTracks) track->CompleteWrite();

  UpdatePackageMetadata();

  mMXFFile->openMemoryFile(MEMORY_WRITE_CHUNK_SIZE);

  // the current segments always hold entries when earlier ones were written
  bool have_footer_segments = mIndexTable->HaveSegments();
  klvobj::Partition *footer = mMXFFile->createPartition();
  footer->setKey(&g_ClosedComplete_Footer_pp_key);
  footer->setIndexSID(have_footer_segments ? INDEX_SID : 0);
  footer->setBodySID(0);
  footer->setKagSize(KAG_SIZE);
  footer->write(mMXFFile);
  // A single pass file never returns to its header, so the final durations can only be stored in a
  // repeat of the metadata here.
  if (mFlavour & RDD9_SINGLE_PASS_WRITE_FLAVOUR) {
    klvobj::KAGFillerWriter reserve_filler(footer, mReserveMinBytes);
    mHeaderMetadata->write(mMXFFile, footer, &reserve_filler);
  }
  if (have_footer_segments) mIndexTable->WriteSegments(mMXFFile, footer);
  // Comes after the footer is created, so that the footer is among the partitions the index pack
  // can list.
  mMXFFile->writeRIP();
  mMXFFile->updatePartitions();
  mMXFFile->closeMemoryFile();

  if (!(mFlavour & RDD9_SINGLE_PASS_WRITE_FLAVOUR)) RewriteHeaderPartition();

  // The digest has to wait for the last write and be taken while the file still exists.
  CompleteMD5Digest();

  delete mMXFFile;
  mMXFFile = nullptr;
}

void RDD9File::RewriteHeaderPartition() {
  // Relies on the header having been created first and the footer last.
  const std::vector<klvobj::Partition *> &partitions = mMXFFile->getPartitions();
  klvobj::Partition *header = partitions.front();
  klvobj::Partition *footer = partitions.back();

  mMXFFile->seek(0, SEEK_SET);
  mMXFFile->openMemoryFile(MEMORY_WRITE_CHUNK_SIZE);
  mMXFFile->setMemoryPartitionIndexes(0, 0);
  header->setKey(&g_ClosedComplete_Header_pp_key);
  // The footer position is known only now, as every partition before it had to be written first.
  header->setFooterPartition(footer->getThisPartition());
  header->write(mMXFFile);
  // Fills up to the recorded end instead of by a fixed amount, so that what follows stays in
  // place. Metadata that has grown since the start takes its extra bytes out of the reserve.
  ReservedSpaceFillerWriter position_filler(mHeaderMetadataEndPos);
  mHeaderMetadata->write(mMXFFile, header, &position_filler);
  mMXFFile->updatePartitions();
  mMXFFile->closeMemoryFile();

  // These updates go to partitions elsewhere in the file, so they follow the closing of the
  // header's memory buffer.
  mMXFFile->updateGenericStreamPartitions();
  if (!(mFlavour & RDD9_NO_BODY_PARTITION_UPDATE_FLAVOUR))
    mMXFFile->updateBodyPartitions(&g_ClosedComplete_Body_pp_key);
}

void RDD9File::UpdatePackageMetadata() {
  int64_t container_duration = GetContainerDuration();
  int64_t duration = GetDuration();

  update_timeline_tracks(mMaterialPackage, 0, duration, mStartTimecode, mFrameRate);
  // The source package holds the whole essence, so its tracks start at the output start offset.
  // With an offset of 2 and an output duration of 98, the values passed are 2 and 100, against 0
  // and 98 for the material package.
  update_timeline_tracks(mFileSourcePackage, mOutputStartOffset, duration + mOutputStartOffset, mStartTimecode,
                         mFrameRate);

  KIV_ASSERT(mFileSourcePackage->haveDescriptor());
  klvobj::MultipleDescriptor *mult_descriptor =
      dynamic_cast<klvobj::MultipleDescriptor *>(mFileSourcePackage->getDescriptor());
  KIV_ASSERT(mult_descriptor);
  // The descriptor describes the stored essence, so it gets the untrimmed container duration.
  set_container_duration(mult_descriptor, container_duration);
}

}  // namespace kiv
