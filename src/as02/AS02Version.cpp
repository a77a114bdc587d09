/*
 * Builds the version file of an AS-02 bundle, which holds metadata about external essence files
 * and no essence of its own. An open function picks the path and file, and the constructor
 * registers it in the manifest under the UMID that later names the material package.
 * PrepareHeaderMetadata builds the metadata tree from the tracks, PrepareWrite writes it with
 * reserved room, and CompleteWrite fills in the final durations and writes the header again in
 * place. These three must run in that order, after the last track was added, because mFilePackages
 * is paired with mTracks by index.
 */
#include "src/as02/AS02Version.h"

#include <cstring>

#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "objects/DataModel.h"
#include "objects/File.h"
#include "objects/FillerWriter.h"
#include "objects/HeaderMetadata.h"
#include "objects/metadata/SetClasses.h"
#include "src/as02/AS02Bundle.h"
#include "src/as02/AS02FileLayout.h"
#include "src/as02/AS02Manifest.h"
#include "src/as02/AS02Track.h"
#include "src/common/KIVException.h"
#include "src/common/Utils.h"
#include "src/mxf_helper/HeaderMetadataHelper.h"
#include "src/mxf_helper/MXFFileFactory.h"

namespace kiv {

namespace {

const char TIMECODE_TRACK_NAME[] = "Timecode";
const char VIDEO_TRACK_NAME_PREFIX[] = "Video";
const char AUDIO_TRACK_NAME_PREFIX[] = "Audio";

const int PICTURE_TRACK_ID_TYPE = 1;
const int SOUND_TRACK_ID_TYPE = 2;

}  // namespace

AS02Version *AS02Version::OpenNewPrimary(AS02Bundle *bundle, mxfRational frame_rate) {
  std::string rel_uri;
  // The bundle fills in rel_uri here, and the constructor needs it to register the file in the
  // manifest.
  std::string filepath = bundle->CreatePrimaryVersionFilepath(&rel_uri);
  klvobj::File *file = bundle->GetFileFactory()->OpenNew(filepath);
  return new AS02Version(bundle, filepath, rel_uri, file, frame_rate);
}

AS02Version *AS02Version::OpenNew(AS02Bundle *bundle, const std::string &name, mxfRational frame_rate) {
  std::string rel_uri;
  std::string filepath = bundle->CreateVersionFilepath(name, &rel_uri);
  klvobj::File *file = bundle->GetFileFactory()->OpenNew(filepath);
  return new AS02Version(bundle, filepath, rel_uri, file, frame_rate);
}

AS02Version::AS02Version(AS02Bundle *bundle, const std::string &filepath, const std::string &rel_uri,
                         klvobj::File *file, mxfRational frame_rate)
    : AS02Clip(bundle, filepath, frame_rate),
      mMXFFile(file),
      mManifestFile(nullptr),
      mDataModel(nullptr),
      mHeaderMetadata(nullptr),
      mHeaderMetadataEndPos(0),
      mMaterialPackage(nullptr) {
  mxf_generate_umid(&mMaterialPackageUID);

  // The timecode track has one fixed ID, while picture and sound tracks count up from their own
  // start values through GetNextId.
  mTrackIdHelper.SetId(TIMECODE_TRACK_NAME, AS02Track::TIMECODE_TRACK_ID);
  mTrackIdHelper.SetStartId(PICTURE_TRACK_ID_TYPE, AS02Track::VIDEO_TRACK_ID);
  mTrackIdHelper.SetStartId(SOUND_TRACK_ID_TYPE, AS02Track::AUDIO_TRACK_ID);

  try {
    mManifestFile = bundle->GetManifest()->RegisterFile(rel_uri, VERSION_ROLE);
    mManifestFile->SetId(mMaterialPackageUID);
  } catch (...) {
    // A constructor that throws gets no destructor call, so the file it took over must be deleted
    // here.
    delete mMXFFile;
    throw;
  }

  use_compliant_fill_key();
}

AS02Version::~AS02Version() {
  delete mMXFFile;
  // the header metadata is made over the data model, which outlives it
  delete mHeaderMetadata;
  delete mDataModel;
}

void AS02Version::PrepareHeaderMetadata() {
  KIV_ASSERT(!mHeaderMetadata);
  AS02Clip::PrepareHeaderMetadata();
  CreateHeaderMetadata();
}

void AS02Version::PrepareWrite() {
  AS02Clip::PrepareWrite();
  CreateFile();
}

void AS02Version::CreateHeaderMetadata() {
  KIV_ASSERT(!mHeaderMetadata);

  // Being a set, mEssenceContainerULs lists a container once in the Preface even when several
  // tracks share it.
  for (AS02Track *track : mTracks) mEssenceContainerULs.insert(track->GetEssenceContainerUL());

  mDataModel = new klvobj::DataModel();
  mHeaderMetadata = new klvobj::HeaderMetadata(mDataModel);

  klvobj::Preface *preface = new klvobj::Preface(mHeaderMetadata);
  preface->setLastModifiedDate(mCreationDate);
  preface->setVersion(0x0103);
  preface->setOperationalPattern(g_UniTrack_NonStream_External_op_1b_label);
  preface->setEssenceContainers(std::vector<mxfUL>(mEssenceContainerULs.begin(), mEssenceContainerULs.end()));
  preface->setDMSchemes(std::vector<mxfUL>());

  add_identification(mHeaderMetadata, preface, mCompanyName, mProductName, mVersionString, mProductUID, mProductVersion,
                     mCreationDate, mGenerationUID);

  klvobj::ContentStorage *content_storage = new klvobj::ContentStorage(mHeaderMetadata);
  preface->setContentStorage(content_storage);

  mMaterialPackage =
      add_material_package(mHeaderMetadata, content_storage, mMaterialPackageUID, mCreationDate, mClipName);

  // The timecode track goes in first because UpdatePackageMetadata takes track 0 as timecode and
  // maps track i to mTracks[i - 1]. The duration of -1 stands until that method sets the real one.
  add_timecode_track(mHeaderMetadata, mMaterialPackage, TIMECODE_TRACK_NAME, mTrackIdHelper.GetId(TIMECODE_TRACK_NAME),
                     mClipFrameRate, 0, -1, mStartTimecode);

  mxfUL picture_ddef;
  mxfUL sound_ddef;
  KIV_CHECK(mxf_get_ddef_label(MXF_PICTURE_DDEF, &picture_ddef));
  KIV_CHECK(mxf_get_ddef_label(MXF_SOUND_DDEF, &sound_ddef));
  int picture_count = 0;
  int sound_count = 0;
  for (AS02Track *track : mTracks) {
    bool is_picture = track->IsPicture();
    char track_name[32];
    // Pictures and sounds are numbered apart: one video and two audio tracks become Video1, Audio1
    // and Audio2.
    kiv_snprintf(track_name, sizeof(track_name), "%s%d", is_picture ? VIDEO_TRACK_NAME_PREFIX : AUDIO_TRACK_NAME_PREFIX,
                 is_picture ? ++picture_count : ++sound_count);
    mxfUMID source_package_uid;
    uint32_t source_track_id;
    track->GetSourceReference(&source_package_uid, &source_track_id);
    add_source_clip_track(mHeaderMetadata, mMaterialPackage, track_name,
                          mTrackIdHelper.GetNextId(is_picture ? PICTURE_TRACK_ID_TYPE : SOUND_TRACK_ID_TYPE),
                          track->GetOutputTrackNumber(), track->GetSampleRate(), 0, -1,
                          is_picture ? picture_ddef : sound_ddef, source_package_uid, source_track_id);
  }

  for (AS02Track *track : mTracks) {
    // The clone is made in this file's header metadata; the locator added below goes to the copy,
    // not to the component's own package.
    klvobj::SourcePackage *package =
        dynamic_cast<klvobj::SourcePackage *>(track->GetFileSourcePackage()->clone(mHeaderMetadata));
    KIV_ASSERT(package);
    content_storage->appendPackages(package);
    mFilePackages.push_back(package);
  }
  KIV_ASSERT(mTracks.size() == mFilePackages.size());

  for (size_t i = 0; i < mFilePackages.size(); i++) {
    KIV_ASSERT(mFilePackages[i]->haveDescriptor());
    klvobj::NetworkLocator *locator = new klvobj::NetworkLocator(mHeaderMetadata);
    mFilePackages[i]->getDescriptor()->appendLocators(locator);
    locator->setURLString(mTracks[i]->GetRelativeURL());
  }
}

// The end position saved here is where the header rewritten by CompleteWrite must stop, so the
// metadata may grow in between only as far as the reserved bytes allow.
void AS02Version::CreateFile() {
  KIV_ASSERT(mHeaderMetadata);

  // the essence containers are all external, so the partition lists none
  start_header_partition(mMXFFile, g_UniTrack_NonStream_External_op_1b_label, nullptr, mHeaderMetadata,
                         mReserveMinBytes, &mHeaderMetadataEndPos);
  mMXFFile->updatePartitions();
  mMXFFile->closeMemoryFile();
}

void AS02Version::CompleteWrite() {
  KIV_ASSERT(mMXFFile);

  // The component files are completed first, since UpdatePackageMetadata needs their final
  // durations.
  AS02Clip::CompleteWrite();

  UpdatePackageMetadata();

  // Footer and random index pack are written while the file position is still at the end, before
  // the rewrite goes back to the header.
  klvobj::Partition *footer = mMXFFile->createPartition();
  footer->setKey(&g_ClosedComplete_Footer_pp_key);
  footer->setIndexSID(0);
  footer->setBodySID(0);
  footer->write(mMXFFile);

  mMXFFile->writeRIP();

  // the header metadata goes back where it was, filled to the same end
  rewrite_header_partition(mMXFFile, mHeaderMetadata, mHeaderMetadataEndPos, 0);

  mMXFFile->updatePartitions();
  mMXFFile->closeMemoryFile();

  delete mMXFFile;
  // Null keeps the destructor from deleting the file again and makes a second call stop at the
  // assert above.
  mMXFFile = nullptr;
}

void AS02Version::UpdatePackageMetadata() {
  KIV_ASSERT(mFilePackages.size() == mTracks.size());
  // Index i pairs a track with its cloned package, an order set in CreateHeaderMetadata.
  for (size_t i = 0; i < mTracks.size(); i++) mTracks[i]->UpdatePackageMetadata(mFilePackages[i]);

  std::vector<klvobj::GenericTrack *> tracks = mMaterialPackage->getTracks();
  // The material package has one track more than mTracks, the timecode track.
  KIV_ASSERT(mTracks.size() == tracks.size() - 1);
  for (size_t i = 0; i < tracks.size(); i++) {
    klvobj::Track *track = dynamic_cast<klvobj::Track *>(tracks[i]);
    KIV_ASSERT(track);
    klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(track->getSequence());
    KIV_ASSERT(sequence);

    // the timecode track lasts the clip, each essence track its own output in its own edit units
    int64_t duration = (i == 0 ? GetDuration() : mTracks[i - 1]->GetOutputDuration(false));
    sequence->setDuration(duration);
    // Each component gets the full length of its sequence, which fits sequences of a single
    // component.
    for (klvobj::StructuralComponent *component : sequence->getStructuralComponents()) component->setDuration(duration);
  }
}

}  // namespace kiv
