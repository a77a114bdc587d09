/*
 * Builds one MXF file per track, in a fixed order of calls. PrepareHeaderMetadata builds the
 * packages with unknown durations, PrepareWrite puts out the header, an optional constant-size
 * index and the first essence partition, subclasses append samples, and CompleteWrite fills in
 * what is known only at the end. The sample size taken from the descriptor helper decides between
 * the constant-size index, written up front and rewritten in place, and variable index entries,
 * which follow their essence. The two offsets trim the output without removing essence from the
 * file.
 */
#include "src/as02/AS02Track.h"

#include <algorithm>
#include <cstring>

#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_partition.h"
#include "objects/DataModel.h"
#include "objects/File.h"
#include "objects/FillerWriter.h"
#include "objects/HeaderMetadata.h"
#include "objects/IndexTable.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"
#include "src/as02/AS02AVCITrack.h"
#include "src/as02/AS02Bundle.h"
#include "src/as02/AS02Clip.h"
#include "src/as02/AS02D10Track.h"
#include "src/as02/AS02DVTrack.h"
#include "src/as02/AS02FileLayout.h"
#include "src/as02/AS02MPEG2LGTrack.h"
#include "src/as02/AS02Manifest.h"
#include "src/as02/AS02PCMTrack.h"
#include "src/as02/AS02UncTrack.h"
#include "src/common/KIVException.h"
#include "src/common/SampleRateSupport.h"
#include "src/common/Timecode.h"
#include "src/common/Utils.h"
#include "src/mxf_helper/HeaderMetadataHelper.h"
#include "src/mxf_helper/MXFDescriptorHelper.h"
#include "src/writer_helper/WriterConstants.h"

namespace kiv {

namespace {

#define KIV_AS02_SAMPLE_RATES(essence_type, ...) {essence_type, {__VA_ARGS__}},
// The included list expands to one table element per entry, so supported rates are changed in the
// .def file and not here.
constexpr SampleRateSupport AS02_SAMPLE_RATE_SUPPORT[] = {
#include "src/as02/as02_sample_rate_support.def"
};

const char TIMECODE_TRACK_NAME[] = "Timecode";
const char VIDEO_TRACK_NAME[] = "Video";
const char AUDIO_TRACK_NAME[] = "Audio";

// what the descriptor helpers make of the file descriptors of these files
const int AS02_DESCRIPTOR_FLAVOUR = MXFDescriptorHelper::MXFDESC_SMPTE_377_1_FLAVOUR;

}  // namespace

bool AS02Track::IsSupported(EssenceType essence_type, mxfRational sample_rate) {
  return is_sample_rate_supported(AS02_SAMPLE_RATE_SUPPORT, KIV_ARRAY_SIZE(AS02_SAMPLE_RATE_SUPPORT), essence_type,
                                  sample_rate);
}

AS02Track *AS02Track::OpenNew(AS02Clip *clip, klvobj::File *file, const std::string &rel_uri, uint32_t track_index,
                              EssenceType essence_type) {
// Each entry of the list becomes an if over an inclusive range of EssenceType values. The order of
// the enumerators therefore matters, and where ranges overlap the first match wins.
#define KIV_AS02_TRACK_KIND(first, last, track_class) \
  if (essence_type >= first && essence_type <= last)  \
    return new track_class(clip, track_index, essence_type, file, rel_uri);
#include "src/as02/as02_track_kinds.def"

  // the file was handed over; it stays on disk as it is
  delete file;
  KIV_ASSERT(false);
}

AS02Track::AS02Track(AS02Clip *clip, uint32_t track_index, EssenceType essence_type, klvobj::File *file,
                     const std::string &rel_uri)
    : mIsPicture(true),
      mTrackNumber(0),
      mIndexSID(1),
      mBodySID(2),
      mLLen(4),
      mEssenceElementLLen(4),
      mKAGSize(1),
      mEssenceElementKey(g_Null_Key),
      mEssenceType(essence_type),
      mDescriptorHelper(nullptr),
      mSampleSize(0),
      mContainerDuration(0),
      mContainerSize(0),
      mOutputStartOffset(0),
      mOutputEndOffset(0),
      mMXFFile(file),
      mManifestFile(nullptr),
      mClip(clip),
      mTrackIndex(track_index),
      mOutputTrackNumber(0),
      mOutputTrackNumberSet(false),
      mRelativeURL(rel_uri),
      mDataModel(nullptr),
      mHeaderMetadata(nullptr),
      mHeaderMetadataEndPos(0),
      mCBEIndexSegment(nullptr),
      mMaterialPackage(nullptr),
      mFileSourcePackage(nullptr),
      mHaveLowerLevelSourcePackage(false),
      mLowerLevelSourcePackage(nullptr),
      mLowerLevelSourcePackageUID(g_Null_UMID),
      mLowerLevelTrackId(0),
      mEssenceOnlyChecksum(MD5_CHECKSUM) {
  // A constructor that throws does not get its own destructor run, so the handler frees what was
  // made so far. The pointers start as null, which makes deleting those not yet reached harmless.
  try {
    mxf_generate_umid(&mMaterialPackageUID);
    mxf_generate_umid(&mFileSourcePackageUID);

    mDescriptorHelper = MXFDescriptorHelper::Create(essence_type);
    mDescriptorHelper->SetFlavour(AS02_DESCRIPTOR_FLAVOUR);

    mManifestFile = mClip->GetBundle()->GetManifest()->RegisterFile(rel_uri, ESSENCE_COMPONENT_ROLE);
    // The manifest identifies the file by its file source package UID. SetFileSourcePackageUID
    // changes both together to keep them equal.
    mManifestFile->SetId(mFileSourcePackageUID);

    mDataModel = new klvobj::DataModel();
    mHeaderMetadata = new klvobj::HeaderMetadata(mDataModel);
  } catch (...) {
    delete mHeaderMetadata;
    delete mDataModel;
    delete mDescriptorHelper;
    delete mMXFFile;
    throw;
  }

  use_compliant_fill_key();
}

// The manifest entry, the clip and the lower-level package are only referred to and are not freed
// here. After CompleteWrite the file pointer is already null.
AS02Track::~AS02Track() {
  delete mDescriptorHelper;
  delete mMXFFile;
  // the header metadata is made over the data model, which outlives it
  delete mHeaderMetadata;
  delete mDataModel;
  delete mCBEIndexSegment;
}

// The separate flag tells an explicit number 0 from one that was never set.
void AS02Track::SetOutputTrackNumber(uint32_t track_number) {
  mOutputTrackNumber = track_number;
  mOutputTrackNumberSet = true;
}

void AS02Track::SetMICType(MICType type) { mManifestFile->SetMICType(type); }

void AS02Track::SetMICScope(MICScope scope) { mManifestFile->SetMICScope(scope); }

void AS02Track::SetOutputStartOffset(int64_t offset) {
  KIV_CHECK(offset >= 0);
  mOutputStartOffset = offset;
}

// The end offset is zero or negative because it is added to the duration: -5 drops the last five
// edit units.
void AS02Track::SetOutputEndOffset(int64_t offset) {
  KIV_CHECK(offset <= 0);
  mOutputEndOffset = offset;
}

void AS02Track::SetFileSourcePackageUID(mxfUMID package_uid) {
  mFileSourcePackageUID = package_uid;
  mManifestFile->SetId(package_uid);
}

// The package is kept by pointer and cloned only when the header metadata is created, so it must
// stay alive until then. The other overload does the once-only check before anything is stored.
void AS02Track::SetLowerLevelSourcePackage(klvobj::SourcePackage *package, uint32_t track_id, const std::string &uri) {
  SetLowerLevelSourcePackage(package->getPackageUID(), track_id);
  mLowerLevelSourcePackage = package;
  mLowerLevelURI = uri;
}

void AS02Track::SetLowerLevelSourcePackage(mxfUMID package_uid, uint32_t track_id) {
  KIV_CHECK(!mHaveLowerLevelSourcePackage);
  mLowerLevelSourcePackageUID = package_uid;
  mLowerLevelTrackId = track_id;
  mHaveLowerLevelSourcePackage = true;
}

void AS02Track::PrepareHeaderMetadata() {
  // The size is fixed here, ahead of any writing, because HaveCBEIndexTable and the index's edit
  // unit size depend on it. Later changes to the descriptor helper do not reach this copy.
  mSampleSize = mDescriptorHelper->GetSampleSize();
  CreateHeaderMetadata();
}

// Needs PrepareHeaderMetadata first, since the header partition is written from the metadata built
// there.
void AS02Track::PrepareWrite() {
  KIV_ASSERT(mMXFFile);
  CreateFile();
}

void AS02Track::SetEssenceElementKey(const mxfKey &key) {
  mEssenceElementKey = key;
  // The track number is the last four bytes of the key, which ties the essence track to its
  // elements. A key ending in 16 01 02 00 gives 0x16010200.
  mTrackNumber = (uint32_t)key.octet12 << 24 | (uint32_t)key.octet13 << 16 | (uint32_t)key.octet14 << 8 | key.octet15;
}

// Builds the reference chain from the material package to the file source package and on to the
// lower-level package, if one is set. It reads the UIDs, output track number, start offset and
// element key as they stand now, so these have to be set before.
void AS02Track::CreateHeaderMetadata() {
  mxfUL timecode_ddef;
  mxfUL essence_ddef;
  KIV_CHECK(mxf_get_ddef_label(MXF_TIMECODE_DDEF, &timecode_ddef));
  KIV_CHECK(mxf_get_ddef_label(mIsPicture ? MXF_PICTURE_DDEF : MXF_SOUND_DDEF, &essence_ddef));
  const char *track_name = mIsPicture ? VIDEO_TRACK_NAME : AUDIO_TRACK_NAME;
  uint32_t track_id = mIsPicture ? VIDEO_TRACK_ID : AUDIO_TRACK_ID;
  mxfRational sample_rate = GetSampleRate();
  mxfTimestamp creation_date = mClip->GetCreationDate();

  klvobj::Preface *preface = new klvobj::Preface(mHeaderMetadata);
  preface->setLastModifiedDate(creation_date);
  preface->setVersion(0x0103);
  preface->setOperationalPattern(g_UniTrack_Stream_Internal_op_1a_label);
  preface->appendEssenceContainers(GetEssenceContainerUL());
  preface->setDMSchemes(std::vector<mxfUL>());

  add_identification(mHeaderMetadata, preface, mClip->GetCompanyName(), mClip->GetProductName(),
                     mClip->GetVersionString(), mClip->GetProductUID(), mClip->GetProductVersion(), creation_date,
                     mClip->GetGenerationUID());

  klvobj::ContentStorage *content_storage =
      add_content_storage(mHeaderMetadata, preface, mFileSourcePackageUID, mIndexSID, mBodySID);

  std::string material_package_name;
  if (!mClip->GetClipName().empty()) {
    char suffix[16];
    // A clip named "Show" with output track number 1 gives "Show__track_v1" for video and
    // "Show__track_a1" for sound. Without a clip name the package name stays empty.
    kiv_snprintf(suffix, sizeof(suffix), "__track_%s%u", mIsPicture ? "v" : "a", mOutputTrackNumber);
    material_package_name = mClip->GetClipName() + suffix;
  }
  mMaterialPackage =
      add_material_package(mHeaderMetadata, content_storage, mMaterialPackageUID, creation_date, material_package_name);

  // The duration of -1 marks it as unknown. UpdatePackageMetadata looks for negative durations at
  // completion and replaces them.
  add_timecode_track(mHeaderMetadata, mMaterialPackage, TIMECODE_TRACK_NAME, TIMECODE_TRACK_ID, sample_rate, 0, -1,
                     mClip->GetStartTimecode());

  add_source_clip_track(mHeaderMetadata, mMaterialPackage, track_name, track_id, 0, sample_rate, 0, -1, essence_ddef,
                        mFileSourcePackageUID, track_id);

  mFileSourcePackage = add_source_package(mHeaderMetadata, content_storage, mFileSourcePackageUID, creation_date);

  add_timecode_track(mHeaderMetadata, mFileSourcePackage, TIMECODE_TRACK_NAME, TIMECODE_TRACK_ID, sample_rate, 0, -1,
                     GetSourceStartTimecode());
  // Only this track carries the number taken from the element key; the material package's track
  // has 0. Without a lower-level package, the null UMID and track 0 end the reference chain.
  add_source_clip_track(mHeaderMetadata, mFileSourcePackage, track_name, track_id, mTrackNumber, sample_rate, 0, -1,
                        essence_ddef, mHaveLowerLevelSourcePackage ? mLowerLevelSourcePackageUID : g_Null_UMID,
                        mHaveLowerLevelSourcePackage ? mLowerLevelTrackId : 0);

  klvobj::FileDescriptor *descriptor = mDescriptorHelper->CreateFileDescriptor(mHeaderMetadata);
  mFileSourcePackage->setDescriptor(descriptor);
  descriptor->setLinkedTrackID(track_id);

  preface->setPrimaryPackage(mFileSourcePackage);

  if (mLowerLevelSourcePackage) {
    klvobj::SourcePackage *package =
        dynamic_cast<klvobj::SourcePackage *>(mLowerLevelSourcePackage->clone(mHeaderMetadata));
    KIV_ASSERT(package);
    content_storage->appendPackages(package);
    if (!mLowerLevelURI.empty() && package->haveDescriptor()) {
      klvobj::NetworkLocator *locator = new klvobj::NetworkLocator(mHeaderMetadata);
      package->getDescriptor()->appendLocators(locator);
      locator->setURLString(mLowerLevelURI);
    }
  }
}

// Lays out the header partition, then the index partition if there is one, then the first essence
// partition. CompleteWrite relies on this order when it takes partition 1 as the index.
void AS02Track::CreateFile() {
  mxfUL essence_container = GetEssenceContainerUL();
  start_header_partition(mMXFFile, g_UniTrack_Stream_Internal_op_1a_label, &essence_container, mHeaderMetadata,
                         mClip->GetReserveMinBytes(), &mHeaderMetadataEndPos);

  if (HaveCBEIndexTable()) WriteCBEIndexTable(StartIndexPartition());
  StartEssencePartition(0);

  mMXFFile->updatePartitions();
  mMXFFile->closeMemoryFile();

  // Runs last so that whatever a subclass writes here lands inside the essence partition. The
  // sound track notes its element's position at this point.
  PreSampleWriting();
}

klvobj::Partition *AS02Track::StartIndexPartition() {
  klvobj::Partition *partition = mMXFFile->createPartition();
  partition->setKey(&g_OpenComplete_Body_pp_key);
  partition->setIndexSID(mIndexSID);
  // A body SID of 0 says that the partition holds no essence; StartEssencePartition does the
  // reverse with the index SID.
  partition->setBodySID(0);
  partition->write(mMXFFile);
  return partition;
}

klvobj::Partition *AS02Track::StartEssencePartition(int64_t body_offset) {
  klvobj::Partition *partition = mMXFFile->createPartition();
  partition->setKey(&g_OpenComplete_Body_pp_key);
  partition->setIndexSID(0);
  partition->setBodySID(mBodySID);
  // The offset counts the stream's essence bytes in earlier partitions, hence 0 for the first one.
  partition->setBodyOffset((uint64_t)body_offset);
  partition->write(mMXFFile);
  return partition;
}

// Called twice in a file's life. The first call creates the segment with duration 0, and the
// second, from CompleteWrite, keeps the same segment and changes just the duration, so that it can
// be written over the first.
void AS02Track::WriteCBEIndexTable(klvobj::Partition *partition) {
  KIV_ASSERT(mSampleSize > 0);

  if (!mCBEIndexSegment) {
    mxfUUID instance_uid;
    mxf_generate_uuid(&instance_uid);
    mCBEIndexSegment = new klvobj::IndexTableSegment();
    mCBEIndexSegment->setInstanceUID(instance_uid);
    mCBEIndexSegment->setIndexEditRate(GetSampleRate());
    mCBEIndexSegment->setIndexDuration(0);
    mCBEIndexSegment->setIndexSID(mIndexSID);
    mCBEIndexSegment->setBodySID(mBodySID);
    // a picture edit unit is one frame-wrapped element, a sound one the samples of a clip-wrapped element
    mCBEIndexSegment->setEditUnitByteCount(mIsPicture ? mSampleSize + mEssenceElementLLen + mxfKey_extlen
                                                      : mSampleSize);
  } else {
    mCBEIndexSegment->setIndexDuration(mContainerDuration);
  }

  mCBEIndexSegment->write(mMXFFile, partition, nullptr);
}

void AS02Track::CompleteWrite() {
  KIV_ASSERT(mMXFFile);

  // This comes before any further partition is made, so the last partition in the list is still
  // the essence one that the subclass has to finish.
  PostSampleWriting(mMXFFile->getPartitions().back());

  mMXFFile->openMemoryFile(MEMORY_WRITE_CHUNK_SIZE);

  // Writes the variable index entries that no earlier index partition has taken.
  if (!HaveCBEIndexTable() && HaveVBEIndexEntries()) WriteVBEIndexTable(StartIndexPartition());

  // The packages are updated before the header is rewritten further down, or the file would keep
  // its unknown durations.
  UpdatePackageMetadata(mMaterialPackage);
  UpdatePackageMetadata(mFileSourcePackage);

  klvobj::Partition *footer = mMXFFile->createPartition();
  footer->setKey(&g_ClosedComplete_Footer_pp_key);
  footer->setIndexSID(0);
  footer->setBodySID(0);
  footer->write(mMXFFile);

  // The random index pack lists the partitions, so it has to follow the footer, the last of them.
  mMXFFile->writeRIP();

  mMXFFile->updatePartitions();
  mMXFFile->closeMemoryFile();

  // the header metadata and the CBE index go back where they were, filled to the same end
  bool have_cbe_index = HaveCBEIndexTable();
  rewrite_header_partition(mMXFFile, mHeaderMetadata, mHeaderMetadataEndPos, have_cbe_index ? 1 : 0);

  if (have_cbe_index) {
    // Partition 0 is the header and partition 1 the index, as CreateFile laid them out. The pack
    // now also gets the footer's position, which was not known when it was first written.
    klvobj::Partition *index_partition = mMXFFile->getPartitions()[1];
    index_partition->setKey(&g_ClosedComplete_Body_pp_key);
    index_partition->setFooterPartition(footer->getThisPartition());
    index_partition->write(mMXFFile);
    WriteCBEIndexTable(index_partition);
  }

  mMXFFile->updatePartitions();
  mMXFFile->closeMemoryFile();

  // Essence and index partitions were opened under the open key. Now that the durations and the
  // footer are final, they are marked closed.
  mMXFFile->updateBodyPartitions(&g_ClosedComplete_Body_pp_key);

  delete mMXFFile;
  // A null pointer makes a later write or a second completion stop at the assertions.
  mMXFFile = nullptr;

  // The same two conditions guard UpdateEssenceOnlyChecksum, so a digest is stored just when bytes
  // were being collected for it. With other settings the manifest entry is left alone here.
  if (mManifestFile->GetMICScope() == ESSENCE_ONLY_MIC_SCOPE && mManifestFile->GetMICType() == MD5_MIC_TYPE) {
    mEssenceOnlyChecksum.Final();
    mManifestFile->SetMIC(MD5_MIC_TYPE, ESSENCE_ONLY_MIC_SCOPE, mEssenceOnlyChecksum.GetDigestString());
  }
}

void AS02Track::UpdatePackageMetadata(klvobj::GenericPackage *package) {
  klvobj::SourcePackage *source_package = dynamic_cast<klvobj::SourcePackage *>(package);
  Timecode source_start_timecode = GetSourceStartTimecode();

  for (klvobj::GenericTrack *generic_track : package->getTracks()) {
    klvobj::Track *track = dynamic_cast<klvobj::Track *>(generic_track);
    KIV_ASSERT(track);
    klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(track->getSequence());
    KIV_ASSERT(sequence);

    // The origin makes the source track's zero point the first output unit, with the units before
    // it still reachable.
    if (source_package) track->setOrigin(mOutputStartOffset);

    std::vector<klvobj::StructuralComponent *> components = sequence->getStructuralComponents();
    // Durations already known are kept, so running this again on an updated package leaves them
    // unchanged.
    if (sequence->getDuration() < 0) {
      KIV_ASSERT(components.size() == 1);
      int64_t duration;
      // The source package counts the units ahead of the origin, the material package does not.
      // With 100 units in the container, a start offset of 10 and an end offset of -5, the source
      // gets 95 and the material package 85.
      if (source_package) {
        duration = mContainerDuration + mOutputEndOffset;
        if (duration < 1) duration = 0;
      } else {
        duration = GetOutputDuration(false);
      }
      sequence->setDuration(duration);
      components[0]->setDuration(duration);
    }

    // The source timecode is set again because the start offset may have changed since the header
    // was created. The material package keeps the clip's start timecode.
    if (source_package && components.size() == 1) {
      klvobj::TimecodeComponent *timecode_component = dynamic_cast<klvobj::TimecodeComponent *>(components[0]);
      if (timecode_component) {
        timecode_component->setRoundedTimecodeBase(source_start_timecode.GetRoundedTCBase());
        timecode_component->setDropFrame(source_start_timecode.IsDropFrame());
        timecode_component->setStartTimecode(source_start_timecode.GetOffset());
      }
    }
  }

  // The descriptor states everything stored in the container, without either offset: 100 in the
  // example above.
  if (source_package && source_package->haveDescriptor())
    set_container_duration(source_package->getDescriptor(), mContainerDuration);
}

// Type and scope are tested on every call, so both have to be set before the first sample; bytes
// that pass while they differ are missing from the digest.
void AS02Track::UpdateEssenceOnlyChecksum(const uint8_t *data, uint32_t size) {
  if (data && size && mManifestFile->GetMICType() == MD5_MIC_TYPE &&
      mManifestFile->GetMICScope() == ESSENCE_ONLY_MIC_SCOPE) {
    mEssenceOnlyChecksum.Update(data, size);
  }
}

mxfUL AS02Track::GetEssenceContainerUL() const { return mDescriptorHelper->GetEssenceContainerUL(); }

int64_t AS02Track::GetOutputDuration(bool clip_frame_rate) const {
  // The count is returned unconverted, which is right only if the track runs at the clip's frame
  // rate. Kinds with another rate override this method and ConvertClipDuration, as the sound track
  // does.
  KIV_ASSERT(!clip_frame_rate || mClip->mClipFrameRate == GetSampleRate());
  return std::max<int64_t>(0, mContainerDuration + mOutputEndOffset - mOutputStartOffset);
}

int64_t AS02Track::ConvertClipDuration(int64_t clip_duration) const {
  KIV_ASSERT(mClip->mClipFrameRate == GetSampleRate());
  return clip_duration;
}

Timecode AS02Track::GetSourceStartTimecode() const {
  // the file starts the output start offset before the start timecode
  Timecode start_timecode = mClip->GetStartTimecode();
  // At 25 frames per second, with a start timecode of 01:00:00:00 and a start offset of 10, the
  // file begins at 00:59:59:15. The output then starts at the clip's timecode.
  start_timecode.AddOffset(-mOutputStartOffset, GetSampleRate());
  return start_timecode;
}

// Asks the helper and not mSampleSize, which is still 0 before PrepareHeaderMetadata.
uint32_t AS02Track::GetSampleSize() const { return mDescriptorHelper->GetSampleSize(); }

// Leaves the start offset in, unlike GetOutputDuration, and so matches the duration given to the
// source package.
int64_t AS02Track::GetDuration() const { return std::max<int64_t>(0, mContainerDuration + mOutputEndOffset); }

// Tests the sum before it is clamped. With 100 units, an end offset of -60 and a start offset of
// 50 the sum is -10 and the result false, where GetOutputDuration would just give 0. An empty
// output counts as valid.
bool AS02Track::HasValidDuration() const { return mContainerDuration + mOutputEndOffset - mOutputStartOffset >= 0; }

mxfRational AS02Track::GetSampleRate() const { return mDescriptorHelper->GetSampleRate(); }

mxfRational AS02Track::GetClipFrameRate() const { return mClip->GetFrameRate(); }

// Gives the pair that another file needs to refer to this essence: the same package UID and track
// ID that CreateHeaderMetadata puts in the header.
void AS02Track::GetSourceReference(mxfUMID *package_uid, uint32_t *track_id) const {
  *package_uid = mFileSourcePackageUID;
  *track_id = mIsPicture ? VIDEO_TRACK_ID : AUDIO_TRACK_ID;
}

}  // namespace kiv
