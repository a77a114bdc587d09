/*
 * Writes a D-10 MXF file with one picture element and one combined sound element per frame.
 * Callers create tracks, call PrepareWrite, feed samples and user timecodes, then call
 * CompleteWrite. Samples are handed to a track, and after each call the content packages that
 * mCPManager reports ready are written. Two modes run through the code: with mInputDuration >= 0
 * the header is final from the start, while with -1 it is written open and incomplete, then
 * rewritten in place once the duration is known. The second mode therefore needs a file that can
 * seek.
 */
#include "src/d10_mxf/D10File.h"

#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "objects/DataModel.h"
#include "objects/File.h"
#include "objects/FillerWriter.h"
#include "objects/HeaderMetadata.h"
#include "objects/IndexTable.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/common/MXFCoding.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Version.h"
#include "src/d10_mxf/D10ContentPackage.h"
#include "src/d10_mxf/D10MPEGTrack.h"
#include "src/d10_mxf/D10PCMTrack.h"
#include "src/d10_mxf/D10Track.h"
#include "src/d10_mxf/D10XMLTrack.h"
#include "src/mxf_helper/HeaderMetadataHelper.h"
#include "src/writer_helper/WriterConstants.h"

using namespace kiv;

namespace {

// Both packages use these same IDs, so a source clip in the material package names its counterpart
// in the file source package by its own track ID.
const uint32_t TIMECODE_TRACK_ID = 1;
const uint32_t PICTURE_TRACK_ID = 2;
const uint32_t SOUND_TRACK_ID = 3;
// The type is only the key of the file's own generic stream counter and never reaches the file:
// any value apart from the helper's other types serves (OP-1A happens to use 1027).
const int GENERIC_STREAM_ID_TYPE = 1026;

// the last four bytes of the picture and sound element keys
const uint32_t PICTURE_TRACK_NUMBER = 0x05010100;
const uint32_t SOUND_TRACK_NUMBER = 0x06011000;

}  // namespace

// The flavour and frame rate checks run while mMXFFile is still null, so a failed check leaves the
// passed file undeleted. Once mMXFFile is set, this object owns the file.
D10File::D10File(int flavour, klvobj::File *file, mxfRational frame_rate)
    : ClipProperties(frame_rate, (flavour & D10_AS11_FLAVOUR) ? AS11_RESERVE_MIN_BYTES : DEFAULT_RESERVE_MIN_BYTES),
      mFlavour(flavour),
      mMXFFile(nullptr),
      mFrameRate(frame_rate),
      mInputDuration(-1),
      mPictureTrack(nullptr),
      mFirstSoundTrack(nullptr),
      mEssenceContainerUL(g_Null_UL),
      mDataModel(nullptr),
      mHeaderMetadata(nullptr),
      mHeaderMetadataEndPos(0),
      mMaterialPackage(nullptr),
      mFileSourcePackage(nullptr),
      mCPManager(nullptr),
      mIndexSegment(nullptr),
      mFirstBodyPartitionPending(true),
      mRequireBodyPartition(false),
      mForceWriteCBEDuration0(false) {
  GenerateDateAndPackageIdentifiers();
  KIV_CHECK(frame_rate == FRAME_RATE_25 || frame_rate == FRAME_RATE_2997);
  // the checksum layer only accepts writes at its end, so the header rewrite at completion would
  // fail after all the essence was written
  if ((flavour & D10_MD5_WRITE_FLAVOUR) && !(flavour & D10_SINGLE_PASS_WRITE_FLAVOUR))
    KIV_THROW("The D-10 MD5 flavour requires the single pass flavour");

  mMXFFile = file;
  // The fixed IDs and the start IDs have to be in the helpers before CreateXMLTrack asks for its
  // next track and stream IDs.
  mTrackIdHelper.SetId("TimecodeTrack", TIMECODE_TRACK_ID);
  mTrackIdHelper.SetId("PictureTrack", PICTURE_TRACK_ID);
  mTrackIdHelper.SetId("SoundTrack", SOUND_TRACK_ID);
  mTrackIdHelper.SetStartId(XML_TRACK_ID_TYPE, XML_TRACK_START_ID);
  mStreamIdHelper.SetId("IndexStream", INDEX_SID);
  mStreamIdHelper.SetId("BodyStream", BODY_SID);
  mStreamIdHelper.SetStartId(GENERIC_STREAM_ID_TYPE, GENERIC_STREAM_START_ID);

  // The destructor doesn't run when a constructor throws, so the file has to be deleted by hand
  // here. The manager is created last, which leaves no other raw pointer to free.
  try {
    if (flavour & (D10_SINGLE_PASS_WRITE_FLAVOUR | D10_MD5_WRITE_FLAVOUR)) {
      OpenMD5Layer(file);
    }
    mCPManager = new D10ContentPackageManager(frame_rate);
  } catch (...) {
    delete mMXFFile;
    throw;
  }
}

// After CompleteWrite mMXFFile is null and its delete does nothing. The header metadata goes
// before the data model it was built on.
D10File::~D10File() {
  for (D10Track *track : mTracks) delete track;
  delete mMXFFile;
  delete mHeaderMetadata;
  delete mDataModel;
  delete mCPManager;
  delete mIndexSegment;
}

// The duration is silently ignored without the single pass flavour. This lets the rest of the
// class read mInputDuration >= 0 as "single pass, duration known".
void D10File::SetInputDuration(int64_t duration) {
  if (mFlavour & D10_SINGLE_PASS_WRITE_FLAVOUR) mInputDuration = duration;
}

void D10File::SetHaveInputUserTimecode(bool enable) { mCPManager->SetHaveInputUserTimecode(enable); }

void D10File::SetSoundSequenceOffset(uint8_t offset) { mCPManager->SetSoundSequenceOffset(offset); }

void D10File::SetMuteSoundFlags(uint8_t flags) { mCPManager->SetMuteSoundFlags(flags); }

void D10File::SetInvalidSoundFlags(uint8_t flags) { mCPManager->SetInvalidSoundFlags(flags); }

// Any type other than WAVE_PCM counts as picture, and a second picture track is refused. PCM
// tracks may be repeated, but only the first is remembered, to describe the sound in the header.
D10Track *D10File::CreateTrack(EssenceType essence_type) {
  bool is_picture = essence_type != WAVE_PCM;
  if (is_picture) KIV_CHECK(!mPictureTrack);
  // The index passed is the track's future position in mTracks, and GetTrack relies on that match.
  // Removing or reordering entries would send samples to the wrong track.
  D10Track *track = D10Track::Create(this, (uint32_t)mTracks.size(), mFrameRate, essence_type);
  mTracks.push_back(track);
  mTrackMap[track->GetTrackIndex()] = track;
  if (is_picture)
    mPictureTrack = dynamic_cast<D10MPEGTrack *>(track);
  else if (!mFirstSoundTrack)
    mFirstSoundTrack = dynamic_cast<D10PCMTrack *>(track);
  return track;
}

D10XMLTrack *D10File::CreateXMLTrack() {
  // XML tracks are kept apart from mTracks, so GetTrack and the loops that number and prepare the
  // essence tracks don't see them.
  return mXMLTracks.Add(new D10XMLTrack(this, (uint32_t)mTracks.size(), mTrackIdHelper.GetNextId(XML_TRACK_ID_TYPE),
                                        mStreamIdHelper.GetNextId(GENERIC_STREAM_ID_TYPE)));
}

D10Track *D10File::GetTrack(uint32_t track_index) {
  KIV_ASSERT(track_index < mTracks.size());
  return mTracks[track_index];
}

int64_t D10File::GetDuration() const { return mCPManager->GetDuration(); }

// Runs once; later calls return at once, so tracks and settings have to be complete before the
// first call. The steps depend on order: tracks are numbered before they are prepared, and
// CreateHeaderMetadata comes last because it reads the essence container label and the manager's
// sound channel count.
void D10File::PrepareHeaderMetadata() {
  if (mHeaderMetadata) return;

  KIV_CHECK(mPictureTrack);
  // Single pass never goes back to the header, so its duration has to be known now. Zero is
  // accepted.
  KIV_CHECK(!(mFlavour & D10_SINGLE_PASS_WRITE_FLAVOUR) || mInputDuration >= 0);

  // Bit rate and frame rate together select byte 15 of the label: D10_40 gives 0x03 at 25 Hz and
  // 0x04 at 29.97 Hz.
  uint8_t ec_byte = 0;
  bool is_25hz = mFrameRate == FRAME_RATE_25;
  switch (mPictureTrack->GetEssenceType()) {
    case D10_30:
      ec_byte = is_25hz ? 0x05 : 0x06;
      break;
    case D10_40:
      ec_byte = is_25hz ? 0x03 : 0x04;
      break;
    case D10_50:
      ec_byte = is_25hz ? 0x01 : 0x02;
      break;
    default:
      KIV_ASSERT(false);
  }
  mEssenceContainerUL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01,    0x01,
                         0x0d, 0x01, 0x03, 0x01, 0x02, 0x01, ec_byte, 0x01};

  // unset sound track numbers follow the previous sound track's number
  uint32_t last_number = 0;
  // For three sound tracks that are unset, set to 5 and unset, the numbers become 1, 5 and 6.
  // Picture tracks neither take a number nor advance the count.
  for (D10Track *track : mTracks) {
    if (track->IsPicture()) continue;
    if (!track->IsOutputTrackNumberSet()) track->SetOutputTrackNumber(last_number + 1);
    last_number = track->GetOutputTrackNumber();
  }

  for (D10Track *track : mTracks) track->PrepareWrite();

  mCPManager->SetEssenceContainerUL(mEssenceContainerUL);
  mCPManager->SetStartTimecode(mStartTimecode);
  mCPManager->PrepareWrite();

  CreateHeaderMetadata();
}

// Builds the metadata from the preface down to the two packages and the descriptors.
// mMaterialPackage and mFileSourcePackage are kept so that CompleteWrite can fill in durations
// that are unknown here.
void D10File::CreateHeaderMetadata() {
  mDataModel = new klvobj::DataModel();
  mHeaderMetadata = new klvobj::HeaderMetadata(mDataModel);

  // The value -1 marks an unknown duration. UpdateTrackMetadata looks for a negative value to
  // decide what to fill in.
  int64_t duration = mInputDuration >= 0 ? mInputDuration : -1;
  mxfUL picture_ddef, sound_ddef;
  KIV_CHECK(mxf_get_ddef_label(MXF_PICTURE_DDEF, &picture_ddef));
  KIV_CHECK(mxf_get_ddef_label(MXF_SOUND_DDEF, &sound_ddef));

  klvobj::Preface *preface = new klvobj::Preface(mHeaderMetadata);
  preface->setLastModifiedDate(mCreationDate);
  preface->setVersion(258);
  preface->setOperationalPattern(g_MultiTrack_Stream_Internal_op_1a_label);
  preface->appendEssenceContainers(mEssenceContainerUL);
  // The schemes are read here and the XML tracks' metadata is added at the end of this method, so
  // XML tracks must exist before the header is prepared.
  preface->setDMSchemes(mXMLTracks.GetDMSchemes());

  add_identification(mHeaderMetadata, preface, mCompanyName, mProductName, mVersionString, mProductUID, mProductVersion,
                     mCreationDate, mGenerationUID);

  klvobj::ContentStorage *content_storage =
      add_content_storage(mHeaderMetadata, preface, mFileSourcePackageUID, INDEX_SID, BODY_SID);
  auto add_tc_track = [&](klvobj::GenericPackage *package) {
    add_timecode_track(mHeaderMetadata, package, get_track_name(MXF_TIMECODE_DDEF, 1), TIMECODE_TRACK_ID, mFrameRate, 0,
                       duration, mStartTimecode);
  };
  // Gives the track one sequence holding a single source clip, both with the same duration.
  // UpdateTrackMetadata checks for exactly one component, so adding a second here would make
  // completion fail when the duration was unknown.
  auto add_essence_track = [&](klvobj::GenericPackage *package, MXFDataDefEnum data_def, const mxfUL &ddef,
                               uint32_t track_id, uint32_t track_number, const mxfUMID &source_package_uid,
                               uint32_t source_track_id) {
    klvobj::Track *track = new klvobj::Track(mHeaderMetadata);
    package->appendTracks(track);
    track->setTrackName(get_track_name(data_def, 1));
    track->setTrackID(track_id);
    track->setTrackNumber(track_number);
    track->setEditRate(mFrameRate);
    track->setOrigin(0);
    klvobj::Sequence *sequence = new klvobj::Sequence(mHeaderMetadata);
    track->setSequence(sequence);
    sequence->setDataDefinition(ddef);
    sequence->setDuration(duration);
    klvobj::SourceClip *source_clip = new klvobj::SourceClip(mHeaderMetadata);
    sequence->appendStructuralComponents(source_clip);
    source_clip->setDataDefinition(ddef);
    source_clip->setDuration(duration);
    source_clip->setStartPosition(0);
    source_clip->setSourcePackageID(source_package_uid);
    source_clip->setSourceTrackID(source_track_id);
  };

  mMaterialPackage = new klvobj::MaterialPackage(mHeaderMetadata);
  content_storage->appendPackages(mMaterialPackage);
  mMaterialPackage->setPackageUID(mMaterialPackageUID);
  mMaterialPackage->setPackageCreationDate(mCreationDate);
  mMaterialPackage->setPackageModifiedDate(mCreationDate);
  if (!mClipName.empty()) mMaterialPackage->setName(mClipName);
  add_tc_track(mMaterialPackage);
  add_essence_track(mMaterialPackage, MXF_PICTURE_DDEF, picture_ddef, PICTURE_TRACK_ID, 0, mFileSourcePackageUID,
                    PICTURE_TRACK_ID);
  // The sound track is added even if no PCM track was created, in step with the default sound
  // descriptor values below.
  add_essence_track(mMaterialPackage, MXF_SOUND_DDEF, sound_ddef, SOUND_TRACK_ID, 0, mFileSourcePackageUID,
                    SOUND_TRACK_ID);

  mFileSourcePackage = new klvobj::SourcePackage(mHeaderMetadata);
  content_storage->appendPackages(mFileSourcePackage);
  mFileSourcePackage->setPackageUID(mFileSourcePackageUID);
  mFileSourcePackage->setPackageCreationDate(mCreationDate);
  mFileSourcePackage->setPackageModifiedDate(mCreationDate);
  add_tc_track(mFileSourcePackage);
  // The null package UID and track ID 0 end the source reference chain: this package describes the
  // essence itself and derives from no other.
  add_essence_track(mFileSourcePackage, MXF_PICTURE_DDEF, picture_ddef, PICTURE_TRACK_ID, PICTURE_TRACK_NUMBER,
                    g_Null_UMID, 0);
  add_essence_track(mFileSourcePackage, MXF_SOUND_DDEF, sound_ddef, SOUND_TRACK_ID, SOUND_TRACK_NUMBER, g_Null_UMID, 0);

  klvobj::MultipleDescriptor *mult_descriptor = new klvobj::MultipleDescriptor(mHeaderMetadata);
  mFileSourcePackage->setDescriptor(mult_descriptor);
  mult_descriptor->setSampleRate(mFrameRate);
  mult_descriptor->setEssenceContainer(mEssenceContainerUL);
  // An unknown container duration is left out rather than written as -1; UpdatePackageMetadata
  // supplies it later.
  if (mInputDuration >= 0) mult_descriptor->setContainerDuration(mInputDuration);

  klvobj::FileDescriptor *picture_descriptor = mPictureTrack->CreateFileDescriptor(mHeaderMetadata);
  mult_descriptor->appendSubDescriptorUIDs(picture_descriptor);
  picture_descriptor->setLinkedTrackID(PICTURE_TRACK_ID);
  picture_descriptor->setEssenceContainer(mEssenceContainerUL);
  if (mInputDuration >= 0) picture_descriptor->setContainerDuration(mInputDuration);

  klvobj::GenericSoundEssenceDescriptor *sound_descriptor = new klvobj::GenericSoundEssenceDescriptor(mHeaderMetadata);
  mult_descriptor->appendSubDescriptorUIDs(sound_descriptor);
  sound_descriptor->setLinkedTrackID(SOUND_TRACK_ID);
  // The sample rate is the frame rate because the container holds one sound element per frame; the
  // audio rate is set separately below.
  sound_descriptor->setSampleRate(mFrameRate);
  sound_descriptor->setEssenceContainer(mEssenceContainerUL);
  if (mInputDuration >= 0) sound_descriptor->setContainerDuration(mInputDuration);
  sound_descriptor->setChannelCount(mCPManager->GetSoundChannelCount());
  // One descriptor covers all sound channels, so the first PCM track speaks for the others on
  // sampling rate, bit depth and the optional properties.
  if (mFirstSoundTrack) {
    SoundMXFDescriptorHelper *helper = mFirstSoundTrack->GetSoundDescriptorHelper();
    sound_descriptor->setAudioSamplingRate(helper->GetSamplingRate());
    sound_descriptor->setQuantizationBits(helper->GetQuantizationBits());
    if (helper->HaveLocked()) sound_descriptor->setLocked(helper->GetLocked());
    if (helper->HaveAudioRefLevel()) sound_descriptor->setAudioRefLevel(helper->GetAudioRefLevel());
  } else {
    sound_descriptor->setAudioSamplingRate(SAMPLING_RATE_48K);
    sound_descriptor->setQuantizationBits(16);
  }

  mXMLTracks.AddHeaderMetadata(mHeaderMetadata, mMaterialPackage);
}

// The larger reserve must be set before CreateFile uses it for the filler. Each call adds to it
// again and writes a new header, so call this once.
void D10File::PrepareWrite() {
  mReserveMinBytes += DEFAULT_RESERVE_MIN_BYTES;
  if (!mHeaderMetadata) PrepareHeaderMetadata();
  CreateFile();
}

// Writes the header partition, the metadata with its reserve, the index segment and then the
// generic streams. Essence follows later from WriteContentPackages.
void D10File::CreateFile() {
  KIV_ASSERT(mHeaderMetadata);

  if (mXMLTracks.HaveGenericStreams()) {
    // single pass places the footer from the package count alone
    if (mInputDuration >= 0)
      KIV_THROW("XML track's Generic Stream partition is currently incompatible with single pass flavours");
    // Generic streams come between header and essence, so the essence needs its own body
    // partition. The header then carries BodySID 0, and WriteContentPackages writes the new
    // partition pack.
    mRequireBodyPartition = true;
  }

  mMXFFile->setMinLLen(4);
  // The header is gathered in memory so that the footer offset, known only after the index
  // segment, can still be set in the partition pack. updatePartitions therefore has to run before
  // closeMemoryFile.
  mMXFFile->openMemoryFile(MEMORY_WRITE_CHUNK_SIZE);

  klvobj::Partition *header = mMXFFile->createPartition();
  header->setKey(mInputDuration >= 0 ? &g_ClosedComplete_Header_pp_key : &g_OpenIncomplete_Header_pp_key);
  header->setVersion(1, 2);
  header->setIndexSID(INDEX_SID);
  header->setBodySID(mRequireBodyPartition ? 0 : BODY_SID);
  header->setKagSize(KAG_SIZE);
  header->setOperationalPattern(&g_MultiTrack_Stream_Internal_op_1a_label);
  header->addEssenceContainer(&mEssenceContainerUL);
  header->write(mMXFFile);

  klvobj::KAGFillerWriter reserve_filler(header, mReserveMinBytes);
  mHeaderMetadata->write(mMXFFile, header, &reserve_filler);
  // CompleteWrite pads the rewritten metadata to this position, which puts the index segment back
  // at its old offset.
  mHeaderMetadataEndPos = mMXFFile->tell();

  mIndexSegment = new klvobj::IndexTableSegment();
  mIndexSegment->setInstanceUID(generate_uuid());
  mIndexSegment->setIndexEditRate(mFrameRate);
  // An unknown duration and a duration of zero both give 0 here; the unknown one is replaced at
  // completion.
  mIndexSegment->setIndexDuration(mInputDuration >= 1 ? mInputDuration : 0);
  mIndexSegment->setIndexSID(INDEX_SID);
  mIndexSegment->setBodySID(BODY_SID);
  // Content packages have a constant size, so the index needs no entry per frame: frame n starts
  // at n times the edit unit byte count, and the delta entries give the element offsets within it.
  for (uint32_t offset : mCPManager->GetElementOffsets()) mIndexSegment->appendDeltaEntry(0, 0, offset);
  mIndexSegment->setEditUnitByteCount(mCPManager->GetContentPackageSize());
  mIndexSegment->write(mMXFFile, header, nullptr);

  // The current position is where the essence starts. With a start at 20,000, packages of 250,000
  // bytes and 100 frames, the footer offset is 25,020,000. Writing anything else between header
  // and footer would break this.
  if (mInputDuration >= 0)
    header->setFooterPartition(mMXFFile->tell() + (int64_t)mCPManager->GetContentPackageSize() * mInputDuration);

  mMXFFile->updatePartitions();
  mMXFFile->closeMemoryFile();

  WriteGenericStreamPartitions();
}

void D10File::WriteGenericStreamPartitions() { mXMLTracks.WriteGenericStreamPartitions(mMXFFile); }

// A timecode may be the last item a package was waiting for, so ready packages are written here as
// well as after samples.
void D10File::WriteUserTimecode(Timecode user_timecode) {
  mCPManager->WriteUserTimecode(user_timecode);
  WriteContentPackages(false);
}

void D10File::WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples) {
  if (!HaveSamplesToWrite(data, size, num_samples)) return;
  GetTrack(track_index)->WriteSamplesInt(data, size, num_samples);
  WriteContentPackages(false);
}

// One call may write no package or several, since the loop runs until none is ready. On the final
// call an open sound sequence offset is settled first, because that can decide whether the
// remaining packages are ready.
void D10File::WriteContentPackages(bool final_write) {
  if (final_write) mCPManager->SettleSoundSequenceOffset();
  while (mCPManager->HaveContentPackage()) {
    // The body partition is written once, just before the first package. If no package becomes
    // ready, none is written.
    if (mFirstBodyPartitionPending && mRequireBodyPartition) {
      klvobj::Partition *body = mMXFFile->createPartition();
      // The partition is marked open because the footer position is still unknown; CompleteWrite
      // changes the key to the closed one.
      body->setKey(&g_OpenComplete_Body_pp_key);
      body->setIndexSID(0);
      body->setBodySID(BODY_SID);
      body->write(mMXFFile);
      mFirstBodyPartitionPending = false;
    }
    mCPManager->WriteNextContentPackage(mMXFFile);
  }
}

// Writes the remaining packages, the footer and the random index pack, then revises the header if
// its duration was unknown. The file is deleted and the pointer cleared at the end, so a second
// call fails the assertion.
void D10File::CompleteWrite() {
  KIV_ASSERT(mMXFFile);

  WriteContentPackages(true);
  int64_t duration = mCPManager->GetDuration();

  if (mInputDuration >= 0) {
    // The header already states the duration and footer offset and can't be corrected in this
    // mode, so a mismatch has to fail. The position check below also catches a package whose byte
    // count differs from the size used in CreateFile.
    if (duration != mInputDuration) {
      KIV_THROW("Single pass write failed because D10 output duration %lld does not equal set input duration %lld",
                (long long)duration, (long long)mInputDuration);
    }
    int64_t expected = (int64_t)mMXFFile->getPartitions().front()->getFooterPartition();
    if (mMXFFile->tell() != expected) {
      KIV_THROW("Single pass write failed because footer partition offset %lld is not at expected offset %lld",
                (long long)mMXFFile->tell(), (long long)expected);
    }
  }

  klvobj::Partition *footer = mMXFFile->createPartition();
  footer->setKey(&g_ClosedComplete_Footer_pp_key);
  footer->setIndexSID(0);
  footer->setBodySID(0);
  footer->write(mMXFFile);
  // The random index pack lists the partitions and ends the file, so it has to follow the footer.
  mMXFFile->writeRIP();

  if (mInputDuration < 0) {
    // The durations must be in the metadata objects before the header is serialised again below.
    UpdatePackageMetadata(duration);

    klvobj::Partition *header = mMXFFile->getPartitions().front();
    mMXFFile->seek(0, SEEK_SET);
    mMXFFile->openMemoryFile(MEMORY_WRITE_CHUNK_SIZE);
    // Only partition 0 is in this memory buffer, so the partition update that follows is limited
    // to the header.
    mMXFFile->setMemoryPartitionIndexes(0, 0);
    header->setKey(&g_ClosedComplete_Header_pp_key);
    header->setFooterPartition(footer->getThisPartition());
    header->write(mMXFFile);
    klvobj::PositionFillerWriter position_filler(mHeaderMetadataEndPos);
    mHeaderMetadata->write(mMXFFile, header, &position_filler);
    // The segment keeps its size because only the duration value changes, so it overwrites the
    // first copy exactly. With mForceWriteCBEDuration0 the index keeps duration 0 although the
    // real value is known.
    mIndexSegment->setIndexDuration(mForceWriteCBEDuration0 ? 0 : duration);
    mIndexSegment->write(mMXFFile, header, nullptr);
    mMXFFile->updatePartitions();
    mMXFFile->closeMemoryFile();
    // These partitions lie outside the header buffer, so they are updated in the file itself after
    // the buffer has been closed.
    mMXFFile->updateGenericStreamPartitions();
    if (mRequireBodyPartition) mMXFFile->updateBodyPartitions(&g_ClosedComplete_Body_pp_key);
  }

  // The digest is completed after the last write and before the file object is deleted.
  CompleteMD5Digest();

  delete mMXFFile;
  mMXFFile = nullptr;
}

void D10File::UpdatePackageMetadata(int64_t duration) {
  UpdateTrackMetadata(mMaterialPackage, duration);
  UpdateTrackMetadata(mFileSourcePackage, duration);

  KIV_ASSERT(mFileSourcePackage->haveDescriptor());
  set_container_duration(mFileSourcePackage->getDescriptor(), duration);
}

// Fills in only durations that are still negative. With 100 frames written, a sequence at -1 and
// its single clip both become 100, while a sequence that already has a duration is left alone.
// Tracks of other kinds than klvobj::Track are skipped.
void D10File::UpdateTrackMetadata(klvobj::GenericPackage *package, int64_t duration) {
  for (klvobj::GenericTrack *generic_track : package->getTracks()) {
    klvobj::Track *track = dynamic_cast<klvobj::Track *>(generic_track);
    if (!track) continue;
    klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(track->getSequence());
    KIV_ASSERT(sequence);
    if (sequence->getDuration() >= 0) continue;
    sequence->setDuration(duration);
    std::vector<klvobj::StructuralComponent *> components = sequence->getStructuralComponents();
    KIV_CHECK(components.size() == 1);
    components[0]->setDuration(duration);
  }
}
