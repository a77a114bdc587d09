/*
 * Writes one Avid track as a file with a header partition, an essence partition and a footer that
 * holds the index. PrepareHeaderMetadata builds the metadata sets from the clip, PrepareWrite lays
 * out the file up to the essence value, WriteSamples appends essence, and CompleteWrite patches
 * the essence length, adds the footer and rewrites the header in place. They have to run in that
 * order, though PrepareWrite builds the metadata itself if that has not been done. Subclasses join
 * in through the sample, index and pre/post writing hooks, and share the duration and size
 * counters kept by AddWritten.
 */
#include "src/avid_mxf/AvidTrack.h"

#include <cstddef>
#include <vector>

#include "mxf/mxf_avid_data_model.h"
#include "mxf/mxf_avid_umid.h"
#include "mxf/mxf_header_metadata.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_item_values.h"
#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_memory_file.h"
#include "mxf/mxf_partition.h"
#include "objects/AvidHeaderMetadata.h"
#include "objects/DataModel.h"
#include "objects/File.h"
#include "objects/FillerWriter.h"
#include "objects/IndexTable.h"
#include "objects/Partition.h"
#include "objects/ValueOperators.h"
#include "objects/extensions/TaggedValue.h"
#include "objects/metadata/SetClasses.h"
#include "src/avid_mxf/AvidAVCITrack.h"
#include "src/avid_mxf/AvidAVCTrack.h"
#include "src/avid_mxf/AvidAlphaTrack.h"
#include "src/avid_mxf/AvidClip.h"
#include "src/avid_mxf/AvidD10Track.h"
#include "src/avid_mxf/AvidDVTrack.h"
#include "src/avid_mxf/AvidMJPEGTrack.h"
#include "src/avid_mxf/AvidMPEG2LGTrack.h"
#include "src/avid_mxf/AvidPCMTrack.h"
#include "src/avid_mxf/AvidUncTrack.h"
#include "src/avid_mxf/AvidVC3Track.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/RateAndPosition.h"
#include "src/common/SampleRateSupport.h"
#include "src/mxf_helper/MXFDescriptorHelper.h"
#include "src/writer_helper/ConstantSizeSamples.h"

namespace kiv {

namespace {

// Turns a use of this macro in the .def file into one table row: the essence type followed by its
// edit rates. IsSupported searches the resulting table, so a new row there needs no change here.
#define KIV_AVID_SAMPLE_RATES(essence_type, ...) {essence_type, {__VA_ARGS__}},
constexpr SampleRateSupport AVID_SAMPLE_RATE_SUPPORT[] = {
#include "src/avid_mxf/avid_sample_rate_support.def"
};

const mxfUL AVID_DM_SCHEME = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                              0x0d, 0x01, 0x04, 0x01, 0x01, 0x01, 0x01, 0x00};

const uint32_t HEADER_KAG = 256;
const uint32_t FOOTER_KAG = 256;
const uint32_t PICTURE_ESSENCE_KAG = 0x20000;
const uint32_t SOUND_ESSENCE_KAG = 0x1000;
const uint32_t MEMORY_FILE_CHUNK = 8192;
// a 16-byte key and a 9-byte length
const int64_t ESSENCE_KL_SIZE = 25;
// the essence value, the footer's index, start this far past their partition pack's KAG grid
// minus the 57 bytes of a fill or element key and length
const int64_t KL_BEFORE_KAG = 57;

const int AVID_TRACK_FLAVOUR =
    MXFDescriptorHelper::MXFDESC_AVID_FLAVOUR | MXFDescriptorHelper::MXFDESC_SMPTE_377_2004_FLAVOUR;

}  // namespace

bool AvidTrack::IsSupported(EssenceType essence_type, mxfRational edit_rate) {
  return is_sample_rate_supported(AVID_SAMPLE_RATE_SUPPORT,
                                  sizeof(AVID_SAMPLE_RATE_SUPPORT) / sizeof(AVID_SAMPLE_RATE_SUPPORT[0]), essence_type,
                                  edit_rate);
}

// Picks the class by the range of essence types it covers, so the ranges in the .def file depend
// on the order of the EssenceType values, and the first matching range wins.
AvidTrack *AvidTrack::OpenNew(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type) {
  // the track owns the file from here on, also when it is refused
  std::unique_ptr<klvobj::File> owned_file(file);
  bool growing = (clip->mFlavour & AvidClip::AVID_GROWING_FILE_FLAVOUR) != 0;
// The release happens as the constructor's argument is made, so a refused growing file is still
// held by owned_file and is deleted when the exception leaves the function.
#define KIV_AVID_TRACK_KIND(first, last, track_class, growing_supported)                                     \
  if (essence_type >= first && essence_type <= last) {                                                       \
    if (growing && !growing_supported)                                                                       \
      KIV_THROW("Avid growing file is not supported for format '%s'", essence_type_to_string(essence_type)); \
    return new track_class(clip, owned_file.release(), track_index, essence_type);                           \
  }
#include "src/avid_mxf/avid_track_kinds.def"

  KIV_ASSERT(false);
}

// The descriptor helper is created here because subclass constructors fetch it and cast it to
// their own kind. The generated package UID is a default that SetFileSourcePackageUID can replace,
// which has to happen before PrepareHeaderMetadata copies it into the sets.
AvidTrack::AvidTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type)
    : mClip(clip), mTrackIndex(track_index), mEssenceType(essence_type), mMXFFile(file) {
  mxf_generate_aafsdk_umid(&mFileSourcePackageUID);
  mDescriptorHelper.reset(MXFDescriptorHelper::Create(essence_type));
  mDescriptorHelper->SetFlavour(AVID_TRACK_FLAVOUR);
}

// An uncompleted file stays as far as it was written.
AvidTrack::~AvidTrack() {}

// Needed before the header metadata is prepared, which stores the track number, and before
// PrepareWrite, which writes the key in front of the essence. The two must agree, so both are set
// from the same key.
void AvidTrack::SetEssenceElementKey(const mxfKey &key) {
  mEssenceElementKey = key;
  mxf_get_uint32(&key.octet12, &mTrackNumber);
}

void AvidTrack::SetSourceRef(mxfUMID package_uid, uint32_t track_id) {
  mSourceRefPackageUID = package_uid;
  mSourceRefTrackId = track_id;
}

void AvidTrack::SetOutputTrackNumber(uint32_t number) {
  mOutputTrackNumber = number;
  mOutputTrackNumberSet = true;
}

// Zero is accepted by any track, so a caller can reset the offset without asking first; another
// value needs a subclass that supports it.
void AvidTrack::SetOutputStartOffset(int64_t offset) {
  KIV_CHECK(offset == 0 || SupportOutputStartOffset());
  KIV_CHECK(offset >= 0);
  mOutputStartOffset = offset;
}

void AvidTrack::GetSourceReference(mxfUMID *package_uid, uint32_t *track_id) const {
  *package_uid = mFileSourcePackageUID;
  *track_id = 1;
}

// With 100 samples written and an offset of 12 the result is 88; with just 5 written it is 0, not
// -7.
int64_t AvidTrack::GetOutputDuration(bool clip_frame_rate) const {
  KIV_ASSERT(!clip_frame_rate || mClip->mClipFrameRate == GetSampleRate());
  int64_t duration = mContainerDuration - mOutputStartOffset;
  return duration < 0 ? 0 : duration;
}

mxfRational AvidTrack::GetSampleRate() const { return mDescriptorHelper->GetSampleRate(); }

// Works while the file is open; CompleteWrite lets the file go, and the assertion then fails.
int64_t AvidTrack::GetFilePosition() const {
  KIV_ASSERT(mMXFFile);
  return mMXFFile->tell();
}

uint32_t AvidTrack::GetSampleSize() { return mDescriptorHelper->GetSampleSize(); }

// Builds the whole set tree for this file, once: a second call fails the assertion unless
// ReleaseHeaderMetadata came between. Settings that the sets or the sample size depend on, such as
// the source reference, element key and descriptor values, must be in place before the call, as
// they are copied here.
void AvidTrack::PrepareHeaderMetadata() {
  mSampleSize = GetSampleSize();

  KIV_ASSERT(!mHeaderMetadata);
  bool growing = (mClip->mFlavour & AvidClip::AVID_GROWING_FILE_FLAVOUR) != 0;
  mxfRational sample_rate = GetSampleRate();
  // -1 stands for a length not yet known. A growing duration given by the clip is in clip frames
  // and is converted to this track's edit rate: 10 frames at 25 fps become 19200 units of a 48 kHz
  // track.
  int64_t duration = -1;
  if (mClip->mGrowingDuration >= 0)
    duration = convert_duration(mClip->mClipFrameRate, mClip->mGrowingDuration, sample_rate, ROUNDING_AUTO);
  mxfUL data_def = IsPicture() ? g_Picture_datadef_label : g_Sound_datadef_label;

  // the codec's own label: the descriptor, made below, carries the fixed Avid one
  mEssenceContainerUL = mDescriptorHelper->GetEssenceContainerUL();

  // the clip's data model, extended already: a model per file would take more memory than the
  // file's own sets
  mHeaderMetadata.reset(
      new klvobj::AvidHeaderMetadata(mClip->GetDataModel(), klvobj::AvidHeaderMetadata::ExtendedDataModel()));
  klvobj::AvidHeaderMetadata *hm = mHeaderMetadata.get();
  hm->createDefaultMetaDictionary();

  klvobj::Preface *preface = new klvobj::Preface(hm);
  preface->setInt16Item(&MXF_ITEM_K(Preface, ByteOrder), 0x4949);
  preface->setUInt32Item(&MXF_ITEM_K(Preface, ObjectModelVersion), 1);
  preface->setVersion(0x0101);
  preface->setLastModifiedDate(mClip->mCreationDate);
  preface->setOperationalPattern(g_NTracks_NSourceClips_op_atom_label);
  preface->appendEssenceContainers(mEssenceContainerUL);
  if (!mClip->mProjectName.empty()) preface->setStringItem(&MXF_ITEM_K(Preface, ProjectName), mClip->mProjectName);
  preface->setRationalItem(&MXF_ITEM_K(Preface, ProjectEditRate), mClip->mClipFrameRate);
  preface->setUMIDItem(&MXF_ITEM_K(Preface, MasterMobID), mClip->mMaterialPackageUID);
  preface->setUMIDItem(&MXF_ITEM_K(Preface, EssenceFileMobID), mFileSourcePackageUID);
  preface->appendDMSchemes(AVID_DM_SCHEME);
  hm->createDefaultDictionary(preface);

  klvobj::ContentStorage *storage = new klvobj::ContentStorage(hm);
  preface->setContentStorage(storage);

  // Each file carries its own clone of the clip's material package, so changes made to the clip's
  // package after this point do not reach this file.
  if (mClip->mMaterialPackage) {
    klvobj::MaterialPackage *material_package =
        dynamic_cast<klvobj::MaterialPackage *>(mClip->mMaterialPackage->clone(hm));
    KIV_ASSERT(material_package);
    storage->appendPackages(material_package);
    // The two attributes mark the file as still being written: this one starts at 0 and
    // _EWC_FILE_MOB at 1. CompleteWrite swaps both values, which is why their pointers are kept.
    if (growing) {
      klvobj::TaggedValue *bundle = new klvobj::TaggedValue(hm, "_OMM_BUNDLE", "__AttributeList");
      mMobCompleteAttribute = bundle->appendAvidAttribute("_OMM_MOB_COMPLETE", 0);
      material_package->appendAvidAttribute(bundle);
    }
  }

  klvobj::SourcePackage *file_package = new klvobj::SourcePackage(hm);
  mFileSourcePackage = file_package;
  storage->appendPackages(file_package);
  file_package->setPackageUID(mFileSourcePackageUID);
  file_package->setPackageCreationDate(mClip->mCreationDate);
  file_package->setPackageModifiedDate(mClip->mCreationDate);
  if (!mClip->mProjectName.empty()) file_package->appendAvidAttribute("_PJ", mClip->mProjectName);
  if (growing) mFileMobAttribute = file_package->appendAvidAttribute("_EWC_FILE_MOB", 1);

  klvobj::Track *track = new klvobj::Track(hm);
  file_package->appendTracks(track);
  track->setTrackID(1);
  track->setTrackName(IsPicture() ? "V1" : "A1");
  track->setTrackNumber(mTrackNumber);
  track->setEditRate(sample_rate);
  track->setOrigin(0);
  klvobj::Sequence *sequence = new klvobj::Sequence(hm);
  track->setSequence(sequence);
  sequence->setDataDefinition(data_def);
  sequence->setDuration(duration);
  klvobj::SourceClip *source_clip = new klvobj::SourceClip(hm);
  sequence->appendStructuralComponents(source_clip);
  source_clip->setDataDefinition(data_def);
  source_clip->setDuration(duration);
  source_clip->setStartPosition(0);
  source_clip->setSourceTrackID(mSourceRefTrackId);
  source_clip->setSourcePackageID(mSourceRefPackageUID);

  // The header metadata owns the descriptor; the pointer is kept so that CompleteWrite can store
  // the final duration in it.
  mDescriptor = mDescriptorHelper->CreateFileDescriptor(hm);
  file_package->setDescriptor(mDescriptor);
  if (duration >= 0) mDescriptor->setContainerDuration(duration);
  mDescriptor->setLinkedTrackID(1);

  klvobj::EssenceContainerData *ess_data = new klvobj::EssenceContainerData(hm);
  storage->appendEssenceContainerData(ess_data);
  ess_data->setLinkedPackageUID(mFileSourcePackageUID);
  ess_data->setIndexSID(mIndexSID);
  ess_data->setBodySID(mBodySID);

  // The physical package goes into this file just when the track's source reference names it. It
  // is cloned because the start timecode step changes its drop frame flag, and that step comes
  // last since it also needs the file package and its source clip built above.
  if (mClip->mPhysicalSourcePackage && mClip->mPhysicalSourcePackage->getPackageUID() == mSourceRefPackageUID) {
    mPhysicalSourcePackage = dynamic_cast<klvobj::SourcePackage *>(mClip->mPhysicalSourcePackage->clone(hm));
    KIV_ASSERT(mPhysicalSourcePackage);
    storage->appendPackages(mPhysicalSourcePackage);
    SetPhysicalSourceStartTimecode();
  }

  klvobj::Identification *identification = new klvobj::Identification(hm);
  preface->appendIdentifications(identification);
  identification->initialise(mClip->mCompanyName, mClip->mProductName, mClip->mVersionString, mClip->mProductUID);
  const mxfProductVersion &version = mClip->mProductVersion;
  if (version.major || version.minor || version.patch || version.build || version.release)
    identification->setProductVersion(version);
  identification->setModificationDate(mClip->mCreationDate);
  identification->setThisGenerationUID(mClip->mGenerationUID);
  identification->setAvidProductVersion(&MXF_ITEM_K(Identification, ToolkitVersion),
                                        klvobj::HeaderMetadata::getToolkitVersion());
}

// Finds how far the clip start lies into the tape and stores that as the start position of the
// file package's source clip. For a tape starting at 10:00:00:00 and a clip at 10:00:10:00, at 25
// fps, the counts are 900000 and 900250, so the position is 250. An output start offset of 2 makes
// it 248, as the file begins that many frames before the clip start.
void AvidTrack::SetPhysicalSourceStartTimecode() {
  if (!mPhysicalSourcePackage) return;
  klvobj::GenericDescriptor *descriptor = mPhysicalSourcePackage->getDescriptorLight();
  // A source package whose descriptor is not a physical one, or that has none, is left as it is.
  if (!descriptor || !mClip->GetDataModel()->isSubclassOf(descriptor, &MXF_SET_K(PhysicalDescriptor))) return;

  // the first timecode component: the tape's main timecode track comes before its auxiliary ones
  klvobj::TimecodeComponent *tc_component = nullptr;
  for (klvobj::GenericTrack *generic_track : mPhysicalSourcePackage->getTracks()) {
    klvobj::Track *track = dynamic_cast<klvobj::Track *>(generic_track);
    if (!track) continue;
    klvobj::StructuralComponent *component = track->getSequence();
    mxfUL data_def = component->getDataDefinition();
    if (!mxf_is_timecode(&data_def)) continue;
    tc_component = dynamic_cast<klvobj::TimecodeComponent *>(component);
    klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(component);
    // A track may hold the timecode component directly or inside a sequence, so both forms are
    // tried.
    if (!tc_component && sequence) {
      for (klvobj::StructuralComponent *seq_component : sequence->getStructuralComponents()) {
        tc_component = dynamic_cast<klvobj::TimecodeComponent *>(seq_component);
        if (tc_component) break;
      }
    }
    if (tc_component) break;
  }
  if (!tc_component) return;

  // Timecode counts run in whole frames per second, 30 for a rate of 30000/1001. Both starts are
  // brought to the clip's base first, since the tape's timecode may count in another one.
  uint16_t clip_base = get_rounded_tc_base(mClip->mClipFrameRate);
  const Timecode &start = mClip->mStartTimecode;
  int64_t tape_start = convert_position(tc_component->getStartTimecode(), clip_base,
                                        tc_component->getRoundedTimecodeBase(), ROUNDING_AUTO);
  int64_t clip_start = convert_position(start.GetOffset(), clip_base, start.GetRoundedTCBase(), ROUNDING_AUTO);
  int64_t position = clip_start - tape_start - mOutputStartOffset;
  // A clip that starts before the tape's first timecode has no valid position on it. Returning
  // here leaves both the source clip's start and the tape's drop frame flag untouched.
  if (position < 0) {
    log_warn("Not setting start timecode in file source package because start position was negative\n");
    return;
  }

  // The position is in clip frames, but the start position counts in the track's own edit units,
  // hence the conversion: 250 frames at 25 fps become 480000 on a 48 kHz track. The loop stops at
  // the first picture or sound track.
  for (klvobj::GenericTrack *generic_track : mFileSourcePackage->getTracks()) {
    klvobj::Track *track = dynamic_cast<klvobj::Track *>(generic_track);
    if (!track) continue;
    klvobj::StructuralComponent *component = track->getSequence();
    mxfUL data_def = component->getDataDefinition();
    if (!mxf_is_picture(&data_def) && !mxf_is_sound(&data_def)) continue;

    klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(component);
    KIV_ASSERT(sequence);
    std::vector<klvobj::StructuralComponent *> components = sequence->getStructuralComponents();
    KIV_ASSERT(components.size() == 1);
    klvobj::SourceClip *source_clip = dynamic_cast<klvobj::SourceClip *>(components[0]);
    KIV_ASSERT(source_clip);
    source_clip->setStartPosition(
        convert_position(mClip->mClipFrameRate, position, track->getEditRate(), ROUNDING_AUTO));
    break;
  }
  tc_component->setDropFrame(start.IsDropFrame());
}

namespace {

// Writes nothing: the header metadata is measured where it ends.
class NoFillerWriter : public klvobj::FillerWriter {
 public:
  void write(klvobj::File *) override {}
};

// Room for what completion adds to a file's header metadata: the container duration, the Avid
// image and frame sample sizes of the descriptor with their primer entries, and the fill KLV
// that must still fit before the essence partition.
const int64_t COMPLETION_ITEMS_ROOM = 256;

}  // namespace

// Writes the header to a memory file to learn its length, leaving the real file alone. The 9-byte
// lengths match those PrepareWrite uses; shorter ones would give too small a result. If header and
// metadata end at byte 200000, the result is 200256, below AVID_ESSENCE_PARTITION_POS (262176), so
// the completed header still fits.
int64_t AvidTrack::MeasureCompletedHeader() {
  KIV_ASSERT(mHeaderMetadata);
  MXFMemoryFile *c_mem_file;
  KIV_CHECK(mxf_mem_file_open_new(MEMORY_FILE_CHUNK, 0, &c_mem_file));
  klvobj::File mem_file(mxf_mem_file_get_file(c_mem_file));
  mem_file.setMinLLen(9);

  klvobj::Partition *header_partition = mem_file.createPartition();
  header_partition->setKey(&g_ClosedComplete_Header_pp_key);
  header_partition->setKagSize(HEADER_KAG);
  header_partition->setOperationalPattern(&g_NTracks_NSourceClips_op_atom_label);
  header_partition->addEssenceContainer(&mEssenceContainerUL);
  header_partition->write(&mem_file);
  NoFillerWriter no_filler;
  mHeaderMetadata->write(&mem_file, header_partition, &no_filler);
  return mem_file.tell() + COMPLETION_ITEMS_ROOM;
}

// Writes everything that stands before the essence value and leaves the file positioned at that
// value, ready for WriteSamples. The header and essence partitions are created in this order, and
// later code finds them as partitions 0 and 1.
void AvidTrack::PrepareWrite() {
  if (!mHeaderMetadata) PrepareHeaderMetadata();
  KIV_ASSERT(mHeaderMetadata);
  bool growing = (mClip->mFlavour & AvidClip::AVID_GROWING_FILE_FLAVOUR) != 0;

  mMXFFile->setMinLLen(9);
  mMXFFile->openMemoryFile(MEMORY_FILE_CHUNK);

  klvobj::Partition *header_partition = mMXFFile->createPartition();
  // A growing file has the closed complete key from the start, another file an open incomplete one
  // until CompleteWrite rewrites the pack.
  header_partition->setKey(growing ? &g_ClosedComplete_Header_pp_key : &g_OpenIncomplete_Header_pp_key);
  header_partition->setIndexSID(0);
  header_partition->setBodySID(0);
  header_partition->setKagSize(HEADER_KAG);
  header_partition->setOperationalPattern(&g_NTracks_NSourceClips_op_atom_label);
  header_partition->addEssenceContainer(&mEssenceContainerUL);
  header_partition->write(mMXFFile.get());

  // Fills the space after the metadata up to the fixed position. That reserve is what lets
  // CompleteWrite write a somewhat longer header without moving the essence.
  klvobj::PositionFillerWriter filler(AVID_ESSENCE_PARTITION_POS);
  mHeaderMetadata->write(mMXFFile.get(), header_partition, &filler);

  klvobj::Partition &ess_partition = *mMXFFile->createPartition();
  ess_partition.setKey(growing ? &g_ClosedIncomplete_Footer_pp_key : &g_OpenComplete_Body_pp_key);
  ess_partition.setKagSize(IsPicture() ? PICTURE_ESSENCE_KAG : SOUND_ESSENCE_KAG);
  ess_partition.setIndexSID(0);
  ess_partition.setBodySID(mBodySID);
  KIV_ASSERT(mMXFFile->getMinLLen() == 9);
  KIV_CHECK(mxf_write_partition(mMXFFile->getCFile(), ess_partition.getCPartition()));

  // For pictures the element key lands at 0x40020 + 0x20000 - 57 = 0x5ffe7, and its 25 bytes of
  // key and length put the value at 0x60000. For sound the value starts at 0x41000.
  mMXFFile->fillToPosition(AVID_ESSENCE_PARTITION_POS + ess_partition.getKagSize() - KL_BEFORE_KAG);
  mEssenceElementPos = mMXFFile->tell();
  // The length is 0 for now, as the essence size is unknown. Its fixed 9 bytes let CompleteWrite
  // put the real length in the same place.
  mMXFFile->writeFixedKL(&mEssenceElementKey, 9, 0);

  // The partition packs are updated before the memory file is closed, so that they are corrected
  // while still in memory.
  mMXFFile->updatePartitions();
  mMXFFile->closeMemoryFile();
  // nothing looks into the header metadata until completion, while the clip's other files are
  // set up and written
  mxf_release_set_index(mHeaderMetadata->getCHeaderMetadata());

  PreSampleWriting();
}

// Serves tracks whose samples share one size, taken from mSampleSize as PrepareHeaderMetadata set
// it. Tracks with frames of varying size override this and report what they wrote through
// AddWritten.
void AvidTrack::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_ASSERT(mMXFFile);
  uint32_t write_size = write_constant_size_samples(mMXFFile.get(), data, size, num_samples, mSampleSize);
  AddWritten(num_samples, write_size);
}

// A subclass that writes to the file itself must call this for its samples: the duration goes into
// the descriptor and the constant-size index, and the size gives the image size and the offsets of
// index entries.
void AvidTrack::AddWritten(int64_t num_samples, int64_t num_bytes) {
  mContainerDuration += num_samples;
  mContainerSize += num_bytes;
  // the file is read while it grows: what was written goes to the disk now, not when the
  // stream's buffer fills
  if (mClip->mFlavour & AvidClip::AVID_GROWING_FILE_FLAVOUR) mMXFFile->flush();
}

klvobj::Partition *AvidTrack::EssencePartition() const { return mMXFFile->getPartitions().at(1); }

// Finishes the file from the essence end forwards, then goes back to the header. The footer has to
// come first because the header pack stores its position. The file is closed at the end, so this
// can run just once.
void AvidTrack::CompleteWrite() {
  KIV_ASSERT(mMXFFile);
  bool growing = (mClip->mFlavour & AvidClip::AVID_GROWING_FILE_FLAVOUR) != 0;
  klvobj::Partition *ess_partition = EssencePartition();

  // Runs before the end position is taken, so bytes a subclass adds here count as essence, and
  // before the index is written, so entries added here are included.
  PostSampleWriting(ess_partition);

  // The length leaves out the element's own 25 bytes of key and length. With the element at
  // 0x5ffe7 and 1000 bytes of essence, the end is 0x60000 + 1000 and the length 1000. Seeking back
  // to the end matters, as the footer is written from the current position.
  int64_t end_pos = mMXFFile->tell();
  mMXFFile->seek(mEssenceElementPos + mxfKey_extlen, SEEK_SET);
  mMXFFile->writeFixedL(9, static_cast<uint64_t>(end_pos - mEssenceElementPos - ESSENCE_KL_SIZE));
  mMXFFile->seek(end_pos, SEEK_SET);

  ess_partition->fillToKag(mMXFFile.get());

  mMXFFile->openMemoryFile(MEMORY_FILE_CHUNK);
  klvobj::Partition &footer_partition = *mMXFFile->createPartition();
  footer_partition.setKey(&g_ClosedComplete_Footer_pp_key);
  footer_partition.setKagSize(FOOTER_KAG);
  footer_partition.setIndexSID(mIndexSID);
  footer_partition.setBodySID(0);
  KIV_ASSERT(mMXFFile->getMinLLen() == 9);
  KIV_CHECK(mxf_write_partition(mMXFFile->getCFile(), footer_partition.getCPartition()));
  mMXFFile->fillToPosition(footer_partition.getThisPartition() + FOOTER_KAG - KL_BEFORE_KAG);

  // Constant-size samples need just their byte count; other tracks write the entries they
  // gathered.
  if (HaveCBEIndexTable())
    WriteCBEIndexTable(&footer_partition);
  else
    WriteVBEIndexTable(&footer_partition);

  mMXFFile->writeRIP();
  mMXFFile->updatePartitions();
  mMXFFile->closeMemoryFile();

  // These values have to change before the header metadata is written again below, or the file
  // would keep its unfinished state.
  mDescriptor->setContainerDuration(mContainerDuration);
  if (mMobCompleteAttribute) mMobCompleteAttribute->setValue(1);
  if (mFileMobAttribute) mFileMobAttribute->setValue(0);

  mMXFFile->seek(0, SEEK_SET);
  mMXFFile->openMemoryFile(MEMORY_FILE_CHUNK);
  // The memory file now holds the header partition alone, so the update that follows is limited to
  // partition 0.
  mMXFFile->setMemoryPartitionIndexes(0, 0);
  klvobj::Partition *header_partition = mMXFFile->getPartition(0);
  header_partition->setKey(&g_ClosedComplete_Header_pp_key);
  header_partition->setFooterPartition(footer_partition.getThisPartition());
  header_partition->write(mMXFFile.get());
  // The filler ends at the same position as in PrepareWrite, so the rewritten header stops exactly
  // where the essence partition begins.
  klvobj::PositionFillerWriter filler(AVID_ESSENCE_PARTITION_POS);
  mHeaderMetadata->write(mMXFFile.get(), header_partition, &filler);
  mMXFFile->updatePartitions();
  mMXFFile->closeMemoryFile();

  // A growing file's essence partition was written with a footer key. It gets a body key first, so
  // that the update of body partitions on the next line applies to it as well.
  if (growing) ess_partition->setKey(&g_OpenComplete_Body_pp_key);
  mMXFFile->updateBodyPartitions(&g_ClosedComplete_Body_pp_key);

  mMXFFile.reset();
}

// The raw pointers refer to objects inside the header metadata, so they are cleared together with
// it and cannot be used after it is gone.
void AvidTrack::ReleaseHeaderMetadata() {
  mDescriptor = nullptr;
  mFileSourcePackage = nullptr;
  mPhysicalSourcePackage = nullptr;
  mMobCompleteAttribute = nullptr;
  mFileMobAttribute = nullptr;
  mHeaderMetadata.reset();
}

// One segment covers the whole track without entries, because a sample's place follows from its
// number: with an edit unit of 2 bytes, sample 100 starts at byte 200 of the essence. It needs the
// final duration, so it is written at completion, and once per track.
void AvidTrack::WriteCBEIndexTable(klvobj::Partition *partition) {
  KIV_ASSERT(!mCBEIndexSegment);

  mxfUUID uuid;
  mxf_generate_uuid(&uuid);
  mCBEIndexSegment.reset(new klvobj::IndexTableSegment());
  mCBEIndexSegment->setInstanceUID(uuid);
  mCBEIndexSegment->setIndexEditRate(GetSampleRate());
  mCBEIndexSegment->setIndexSID(mIndexSID);
  mCBEIndexSegment->setBodySID(mBodySID);
  mCBEIndexSegment->setEditUnitByteCount(GetEditUnitSize());
  mCBEIndexSegment->setIndexStartPosition(0);
  mCBEIndexSegment->setIndexDuration(mContainerDuration);
  mCBEIndexSegment->write(mMXFFile.get(), partition, nullptr);
}

}  // namespace kiv
