/*
 * Settles what the MXF header depends on, builds the header metadata and fills in the final
 * durations later. PrepareHeaderMetadata orders, numbers and prepares the tracks, prepares the
 * content packages and index table, decides whether the header can be complete in a single pass,
 * and then calls CreateHeaderMetadata. UpdatePackageMetadata works on the packages made there, so
 * it must come after. A null mIndexTable or mFileSourcePackage means that the file holds timed
 * text only.
 */
#include <algorithm>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/mxf_helper/ADMCHNAMCAHelper.h"
#include "src/mxf_helper/HeaderMetadataHelper.h"
#include "src/mxf_op1a/OP1AContentPackage.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/mxf_op1a/OP1AIndexTable.h"
#include "src/mxf_op1a/OP1APCMTrack.h"
#include "src/mxf_op1a/OP1ARDD36Track.h"
#include "src/mxf_op1a/OP1ATimedTextTrack.h"
#include "src/mxf_op1a/OP1ATrack.h"
#include "src/mxf_op1a/OP1AXMLTrack.h"
#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "objects/HeaderMetadata.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

const uint32_t TIMECODE_TRACK_ID = 901;
const char TIMECODE_TRACK_NAME[] = "TC1";

bool compare_track(OP1ATrack *left, OP1ATrack *right) { return left->GetDataDef() < right->GetDataDef(); }

// Item complexity rises with timed text that starts later than the other tracks: one shared
// start gives 2, differing starts 3; package complexity with more than one package.
mxfUL choose_op_label(size_t track_count, const std::vector<OP1ATimedTextTrack *> &timed_text_tracks) {
  if (track_count == 1) {
    if (!timed_text_tracks.empty() && timed_text_tracks[0]->GetStart() >= 1)
      return g_UniTrack_Stream_Internal_op_2a_label;
    return g_UniTrack_Stream_Internal_op_1a_label;
  }
  if (timed_text_tracks.empty()) return g_MultiTrack_Stream_Internal_op_1a_label;
  // With two or more tracks, starts of 0 and 0 give 1b, 25 and 25 give 2b, 0 and 25 give 3b.
  // later_start is tested before same_start because starts that are all 0 are also the same.
  int64_t first_start = timed_text_tracks[0]->GetStart();
  bool same_start = true;
  bool later_start = false;
  for (OP1ATimedTextTrack *track : timed_text_tracks) {
    same_start = same_start && track->GetStart() == first_start;
    later_start = later_start || track->GetStart() > 0;
  }
  if (!later_start) return g_MultiTrack_Stream_Internal_op_1b_label;
  if (same_start) return g_MultiTrack_Stream_Internal_op_2b_label;
  return g_MultiTrack_Stream_Internal_op_3b_label;
}

}  // namespace

void OP1AFile::PrepareHeaderMetadata() {
  if (mHavePreparedHeaderMetadata) return;
  KIV_CHECK(!mTracks.empty());

  // timed text only: no content packages and no index
  if (mTimedTextTrackCount == mTracks.size()) {
    // Both pointers go together, so a non-null mIndexTable further down also vouches for
    // mCPManager.
    delete mIndexTable;
    mIndexTable = nullptr;
    delete mCPManager;
    mCPManager = nullptr;
  }

  // a stable sort keeps the creation order within a data definition; the index map is unchanged
  std::stable_sort(mTracks.begin(), mTracks.end(), compare_track);

  // unset numbers continue after the last number of the same data definition
  std::map<MXFDataDefEnum, uint32_t> last_numbers;
  std::map<MXFDataDefEnum, uint8_t> counts;
  for (OP1ATrack *track : mTracks) {
    uint32_t &last = last_numbers[track->GetDataDef()];
    // A new map entry starts at 0, so numbering starts at 1. Three sound tracks of which only the
    // second was given a number, 5, end up as 1, 5 and 6.
    if (!track->IsOutputTrackNumberSet()) track->SetOutputTrackNumber(last + 1);
    last = track->GetOutputTrackNumber();
    counts[track->GetDataDef()]++;
  }

  if ((mFlavour & OP1A_ARD_ZDF_HDF_PROFILE_FLAVOUR) && mIndexTable) {
    mxfOptBool value = (!(mFlavour & OP1A_ARD_ZDF_XDF_PROFILE_FLAVOUR) && mIndexTable->IsCBE()) ? MXF_OPT_BOOL_TRUE
                                                                                                : MXF_OPT_BOOL_FALSE;
    mIndexTable->SetExtensions(value, value, value);
  }

  // Needs a loop of its own, since each track is told how many tracks share its data definition
  // and that count is final only after the loop above.
  for (OP1ATrack *track : mTracks) track->PrepareWrite(counts[track->GetDataDef()]);

  if (mIndexTable) {
    // the first content package is at the output start offset before the start timecode
    Timecode cp_start_timecode = mStartTimecode;
    // With a start timecode of 10:00:00:00, an output start offset of 10 and 25 edit units per
    // second, the first content package gets 09:59:59:15. The copy leaves mStartTimecode unchanged
    // for the package tracks.
    cp_start_timecode.AddOffset(-mOutputStartOffset, mEditRate);
    mCPManager->SetStartTimecode(cp_start_timecode);
    mCPManager->PrepareWrite();
    // Sorts the registered elements and gives them their slices, so every element has to be
    // registered by now.
    mIndexTable->PrepareWrite();
  }

  // Timed text is not counted because it gets source packages of its own. CreateHeaderMetadata
  // uses the same test for the multiple descriptor, and the two must stay in step.
  if (mTracks.size() - mTimedTextTrackCount > 1) mEssenceContainerULs.insert(g_MultipleWrappings_esscont_label);
  for (OP1ATrack *track : mTracks) mEssenceContainerULs.insert(track->GetEssenceContainerUL());

  if (!mIndexTable) {
    // Without an index table nothing counts edit units, so the duration has to be given; a
    // negative value means that it was not. UpdatePackageMetadata falls back to the same value.
    if (mInputDuration < 0) KIV_THROW("Duration needs to be set for a file containing timed text tracks only");
    for (OP1ATimedTextTrack *track : GetTimedTextTracks()) track->SetDuration(mInputDuration);
  } else if ((mFlavour & OP1A_SINGLE_PASS_WRITE_FLAVOUR) && mInputDuration >= 0) {
    if (mTimedTextTrackCount > 0 && mIndexTable->IsCBE() && mPartitionInterval == 0 && !mIndexFollowsEssence) {
      // timed text partitions cannot be placed in a single pass: an ordinary write, silently
    } else if (mPartitionInterval == 0 && mIndexTable->IsCBE() && !mIndexFollowsEssence) {
      mSupportCompleteSinglePass = true;
      // Passed on only in this branch, where the table is CBE, because WriteVBESegments asserts
      // that no input duration is set.
      mIndexTable->SetInputDuration(mInputDuration);
    } else {
      if (!mIndexTable->IsCBE()) {
        log_warn(
            "Closing and completing the header partition in a single pass write is not supported because essence "
            "edit unit size is variable\n");
      }
      if (mPartitionInterval != 0) {
        log_warn(
            "Closing and completing the header partition in a single pass write is not supported because partition "
            "interval is non-zero\n");
      }
      if (mIndexTable->IsCBE() && mIndexFollowsEssence)
        log_warn("Index that follows essence in a single pass write is not supported\n");
    }
  }

  CreateHeaderMetadata();
  mHavePreparedHeaderMetadata = true;
}

void OP1AFile::CreateHeaderMetadata() {
  KIV_ASSERT(!mHavePreparedHeaderMetadata);

  // A duration of -1 is not known yet; UpdatePackageMetadata supplies the durations and the source
  // origin later.
  int64_t material_duration = -1;
  int64_t source_duration = -1;
  int64_t source_origin = 0;
  if (mSupportCompleteSinglePass) {
    // An input of 100 with a start offset of 10 and an end offset of -5 gives a material duration
    // of 85, a source duration of 95 and a source origin of 10. The source duration still counts
    // the units before the origin. The material duration never goes below 0.
    material_duration = std::max<int64_t>(0, mInputDuration - mOutputStartOffset + mOutputEndOffset);
    source_duration = mInputDuration + mOutputEndOffset;
    source_origin = mOutputStartOffset;
  }

  std::vector<OP1ATimedTextTrack *> timed_text_tracks = GetTimedTextTracks();
  bool have_file_source_package = timed_text_tracks.size() < mTracks.size();
  mOPLabel = choose_op_label(mTracks.size(), timed_text_tracks);

  klvobj::Preface *preface = new klvobj::Preface(mHeaderMetadata);
  preface->setLastModifiedDate(mCreationDate);
  preface->setVersion((mFlavour & OP1A_SMPTE_377_2004_FLAVOUR) ? 258 : 259);
  preface->setOperationalPattern(mOPLabel);
  for (const mxfUL &label : mEssenceContainerULs) preface->appendEssenceContainers(label);
  preface->setDMSchemes(mXMLTracks.GetDMSchemes());
  if (mFlavour & OP1A_ARD_ZDF_HDF_PROFILE_FLAVOUR) preface->setIsRIPPresent(true);

  add_identification(mHeaderMetadata, preface, mCompanyName, mProductName, mVersionString, mProductUID, mProductVersion,
                     mCreationDate, mGenerationUID);

  klvobj::ContentStorage *content_storage;
  if (have_file_source_package) {
    content_storage = add_content_storage(mHeaderMetadata, preface, mFileSourcePackageUID,
                                          mStreamIdHelper.GetId("IndexStream"), mStreamIdHelper.GetId("BodyStream"));
  } else {
    content_storage = new klvobj::ContentStorage(mHeaderMetadata);
    preface->setContentStorage(content_storage);
  }

  mMaterialPackage =
      add_material_package(mHeaderMetadata, content_storage, mMaterialPackageUID, mCreationDate, mClipName);

  // one timecode track per package: the start timecode moved back by the package's origin
  auto add_tc_track = [&](klvobj::GenericPackage *package, int64_t origin, int64_t duration) {
    Timecode start_timecode = mStartTimecode;
    // The timecode at position origin is then mStartTimecode. The material package passes an
    // origin of 0 and so begins with it.
    start_timecode.AddOffset(-origin, mEditRate);
    add_timecode_track(mHeaderMetadata, package, TIMECODE_TRACK_NAME, TIMECODE_TRACK_ID, mEditRate, origin, duration,
                       start_timecode);
  };
  if (mAddTimecodeTrack) add_tc_track(mMaterialPackage, 0, material_duration);

  mFileSourcePackage = nullptr;
  if (have_file_source_package) {
    mFileSourcePackage = add_source_package(mHeaderMetadata, content_storage, mFileSourcePackageUID, mCreationDate);
    // With timed text beside other essence no primary package is set at all: this test fails, and
    // the one in the loop below needs a file without other essence.
    if (mPrimaryPackage && timed_text_tracks.empty()) preface->setPrimaryPackage(mFileSourcePackage);
    if (mAddTimecodeTrack) add_tc_track(mFileSourcePackage, source_origin, source_duration);
    // For a single track no descriptor is made here. The track's AddHeaderMetadata has to supply
    // it, as UpdatePackageMetadata asserts that the package has one.
    if (mTracks.size() - timed_text_tracks.size() > 1) {
      klvobj::MultipleDescriptor *mult_descriptor = new klvobj::MultipleDescriptor(mHeaderMetadata);
      mFileSourcePackage->setDescriptor(mult_descriptor);
      mult_descriptor->setSampleRate(mEditRate);
      mult_descriptor->setEssenceContainer(g_MultipleWrappings_esscont_label);
      if (mSupportCompleteSinglePass) mult_descriptor->setContainerDuration(mInputDuration);
    }
  }

  bool first_timed_text_package = true;
  for (OP1ATrack *track : mTracks) {
    // This test, the dynamic_cast in GetTimedTextTracks and mTimedTextTrackCount have to agree on
    // which tracks are timed text. Otherwise a track could be handed a null mFileSourcePackage
    // here.
    if (track->GetEssenceType() != Timed_Text) {
      track->AddHeaderMetadata(mHeaderMetadata, mMaterialPackage, mFileSourcePackage);
      continue;
    }
    // Without other essence the first timed text package stands for the file and takes its
    // UID; every other package has a UID of its own, as package UIDs must not repeat.
    klvobj::SourcePackage *package = add_source_package(
        mHeaderMetadata, content_storage,
        (!have_file_source_package && first_timed_text_package) ? mFileSourcePackageUID : CreatePackageUID(),
        mCreationDate);
    if (mPrimaryPackage && !have_file_source_package && first_timed_text_package) preface->setPrimaryPackage(package);
    first_timed_text_package = false;
    track->AddHeaderMetadata(mHeaderMetadata, mMaterialPackage, package);
  }
  mXMLTracks.AddHeaderMetadata(mHeaderMetadata, mMaterialPackage);

  // Comes after the track loop because a single track's descriptor exists only from then on. A
  // file with timed text only gets no chunk subdescriptors.
  if (mFileSourcePackage && mFileSourcePackage->haveDescriptor()) {
    klvobj::GenericDescriptor *descriptor = mFileSourcePackage->getDescriptor();
    for (const std::map<uint32_t, WaveChunk *>::value_type &entry : mWaveChunks) {
      klvobj::RIFFChunkDefinitionSubDescriptor *chunk_sub =
          new klvobj::RIFFChunkDefinitionSubDescriptor(mHeaderMetadata);
      descriptor->appendSubDescriptors(chunk_sub);
      chunk_sub->setRIFFChunkStreamID(entry.first);
      chunk_sub->setRIFFChunkID(entry.second->Id());
      // The stream ID is the key in both maps and ties the ADM subdescriptor to that of the chunk.
      // A chunk without ADM information keeps the chunk subdescriptor alone.
      std::map<uint32_t, ADMWaveChunkInfo>::const_iterator adm = mADMWaveChunkInfo.find(entry.first);
      if (adm == mADMWaveChunkInfo.end()) continue;
      klvobj::ADMAudioMetadataSubDescriptor *adm_sub = new klvobj::ADMAudioMetadataSubDescriptor(mHeaderMetadata);
      descriptor->appendSubDescriptors(adm_sub);
      adm_sub->setRIFFChunkStreamID_link1(entry.first);
      if (!adm->second.profile_and_level_uls.empty())
        adm_sub->setADMProfileLevelULBatch(adm->second.profile_and_level_uls);
    }
    bool have_rdd36 = false;
    // An RDD 36 track brings in the constraints subdescriptor even when mSignalST3792 is off, and
    // several such tracks still give just one.
    for (OP1ATrack *track : mTracks) have_rdd36 = have_rdd36 || dynamic_cast<OP1ARDD36Track *>(track) != nullptr;
    if (mSignalST3792 || have_rdd36)
      descriptor->appendSubDescriptors(new klvobj::ContainerConstraintsSubDescriptor(mHeaderMetadata));
  }
}

// Labels of all PCM tracks are checked together as one list. GetMCALabels is called twice to form
// one range, so it has to return a reference to the same vector.
void OP1AFile::CheckMCALabels() {
  std::vector<klvobj::MCALabelSubDescriptor *> mca_labels;
  for (OP1ATrack *track : mTracks) {
    OP1APCMTrack *pcm_track = dynamic_cast<OP1APCMTrack *>(track);
    if (pcm_track)
      mca_labels.insert(mca_labels.end(), pcm_track->GetMCALabels().begin(), pcm_track->GetMCALabels().end());
  }
  if (!check_mca_labels(mca_labels)) KIV_THROW("Invalid MCA labels");
}

void OP1AFile::UpdatePackageMetadata() {
  int64_t container_duration = mIndexTable ? mIndexTable->GetDuration() : mInputDuration;
  int64_t output_duration = GetOutputDuration(container_duration);

  update_timeline_tracks(mMaterialPackage, 0, output_duration, mStartTimecode, mEditRate);
  if (mFileSourcePackage) {
    // The duration counts from the start of the essence: 85 output units behind a start offset of
    // 10 give origin 10 and duration 95, as in a complete single-pass header.
    update_timeline_tracks(mFileSourcePackage, mOutputStartOffset, mOutputStartOffset + output_duration, mStartTimecode,
                           mEditRate);
    KIV_ASSERT(mFileSourcePackage->haveDescriptor());
    // The container still holds the units that the output offsets trim, so its descriptor gets the
    // untrimmed duration.
    set_container_duration(mFileSourcePackage->getDescriptor(), container_duration);
  }
  for (OP1ATimedTextTrack *track : GetTimedTextTracks()) track->UpdateTrackMetadata(output_duration);
}

std::vector<OP1ATimedTextTrack *> OP1AFile::GetTimedTextTracks() const {
  std::vector<OP1ATimedTextTrack *> tracks;
  for (OP1ATrack *track : mTracks) {
    if (OP1ATimedTextTrack *timed_text_track = dynamic_cast<OP1ATimedTextTrack *>(track))
      tracks.push_back(timed_text_track);
  }
  return tracks;
}

}  // namespace kiv
