/*
 * Builds a clip's packages in a private header metadata, then takes the tracks, which copy them
 * into their own files, through preparation, sample writing and completion. A physical source and
 * the tracks are created first; PrepareHeaderMetadata then fixes track order and numbers and
 * creates the material package. PrepareWrite tries out the completed header of each file before
 * any track prepares to write. CompleteWrite adds comments and locators for real, sets the final
 * durations and finishes the files one after another. Names, dates and timecodes are read when a
 * package is built, so they have to be set before that step.
 */
#include "src/avid_mxf/AvidClip.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <unordered_map>

#include "mxf/mxf_avid_data_model.h"
#include "mxf/mxf_avid_umid.h"
#include "mxf/mxf_header_metadata.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_list.h"
#include "objects/AvidHeaderMetadata.h"
#include "objects/DataModel.h"
#include "objects/File.h"
#include "objects/ValueOperators.h"
#include "objects/extensions/TaggedValue.h"
#include "objects/metadata/SetClasses.h"
#include "src/avid_mxf/AvidTrack.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/MXFCoding.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Version.h"
#include "src/mxf_helper/MXFFileFactory.h"

namespace kiv {

namespace {

struct RGBColor {
  uint16_t red, green, blue;
};

// Indexed by the numeric value of a locator's Color, so the rows must stay in the order of that
// enumeration and cover the values 0 to 7 that AddCommentsAndLocators accepts.
const RGBColor AVID_RGB_COLORS[] = {
#define KIV_AVID_RGB_COLOR(color, red, green, blue) {red, green, blue},
#include "src/avid_mxf/avid_rgb_colors.def"
};

// 120 hours of frames at the rounded timecode base
const int64_t PHYSICAL_SOURCE_LENGTH_FACTOR = 432000;
// 12 hours, the expected duration of a growing file whose duration is not known
const int64_t GROWING_EXPECTED_DURATION_FACTOR = 43200;
// Registered by name in the constructor, so that the event track gets the same ID in each file's
// copy of the material package.
const uint32_t LOCATOR_TRACK_ID = 1000;

// As the source package ID of a source clip this ends the reference chain: UpdateTrackDurations
// looks up no further package when it meets it.
const mxfUMID NULL_UMID = {};

// Any kind other than picture, sound and timecode gets the descriptive metadata label.
const mxfUL &data_def_label(MXFDataDefEnum data_def) {
  switch (data_def) {
    case MXF_PICTURE_DDEF:
      return g_Picture_datadef_label;
    case MXF_SOUND_DDEF:
      return g_Sound_datadef_label;
    case MXF_TIMECODE_DDEF:
      return g_Timecode_datadef_label;
    default:
      return g_DescriptiveMetadata_datadef_label;
  }
}

klvobj::Track *new_track(klvobj::HeaderMetadata *hm, klvobj::GenericPackage *package, uint32_t track_id,
                         const std::string &name, uint32_t number, mxfRational edit_rate) {
  klvobj::Track *track = new klvobj::Track(hm);
  package->appendTracks(track);
  track->setTrackID(track_id);
  track->setTrackName(name);
  track->setTrackNumber(number);
  track->setEditRate(edit_rate);
  track->setOrigin(0);
  return track;
}

// A negative duration means not known yet. On a referenced track, UpdateTrackDurations fills in a
// negative value but keeps one of zero or more.
klvobj::Sequence *new_sequence(klvobj::HeaderMetadata *hm, klvobj::Track *track, MXFDataDefEnum data_def,
                               int64_t duration) {
  klvobj::Sequence *sequence = new klvobj::Sequence(hm);
  track->setSequence(sequence);
  sequence->setDataDefinition(data_def_label(data_def));
  sequence->setDuration(duration);
  return sequence;
}

void add_source_clip(klvobj::HeaderMetadata *hm, klvobj::Sequence *sequence, MXFDataDefEnum data_def, int64_t duration,
                     int64_t start_position, mxfUMID package_uid, uint32_t track_id) {
  klvobj::SourceClip *source_clip = new klvobj::SourceClip(hm);
  sequence->appendStructuralComponents(source_clip);
  source_clip->setDataDefinition(data_def_label(data_def));
  source_clip->setDuration(duration);
  source_clip->setStartPosition(start_position);
  source_clip->setSourcePackageID(package_uid);
  source_clip->setSourceTrackID(track_id);
}

void add_timecode_component(klvobj::HeaderMetadata *hm, klvobj::Sequence *sequence, int64_t duration,
                            const Timecode &timecode) {
  klvobj::TimecodeComponent *component = new klvobj::TimecodeComponent(hm);
  sequence->appendStructuralComponents(component);
  component->setDataDefinition(g_Timecode_datadef_label);
  component->setDuration(duration);
  component->setRoundedTimecodeBase(timecode.GetRoundedTCBase());
  component->setDropFrame(timecode.IsDropFrame());
  component->setStartTimecode(timecode.GetOffset());
}

// Reads the kind from the sequence, so the track must already have one.
MXFDataDefEnum track_data_def(klvobj::Track *track) {
  mxfUL label = track->getSequence()->getDataDefinition();
  return mxf_get_ddef_enum(&label);
}

// What a measurement adds to a material package and must take away again: the sets created
// after it started and the two arrays it appends to. The measurement only appends sets, so the
// new ones are those after the last set it started with.
class HeaderMetadataUndo {
 public:
  // Takes a snapshot of the listed items and remembers the last set in the list, so it has to be
  // constructed before the trial additions. An absent item is recorded as absent, because
  // restoring it means removing it again and not writing an empty value.
  HeaderMetadataUndo(klvobj::HeaderMetadata *header_metadata, klvobj::MetadataSet *set,
                     std::vector<const mxfKey *> item_keys)
      : mHeaderMetadata(header_metadata),
        mSet(set),
        mItemKeys(item_keys),
        mLastBefore(header_metadata->getCHeaderMetadata()->sets.lastElement) {
    for (const mxfKey *key : mItemKeys) {
      std::vector<uint8_t> bytes;
      bool have = mSet->haveItem(key);
      if (have) {
        klvobj::ByteArray value = mSet->getRawBytesItem(key);
        bytes.assign(value.data, value.data + value.length);
      }
      mItems.push_back({have, bytes});
    }
  }

  ~HeaderMetadataUndo() {
    // The arrays are put back first, so that they no longer refer to the new sets when those are
    // removed and freed below.
    for (size_t i = 0; i < mItemKeys.size(); i++) {
      if (mItems[i].first)
        mSet->setRawBytesItem(mItemKeys[i], {mItems[i].second.data(), (uint16_t)mItems[i].second.size()});
      else if (mSet->haveItem(mItemKeys[i]))
        mSet->removeItem(mItemKeys[i]);
    }
    // NewCSets returns a separate vector because removing a set changes the list it walks. For
    // each set the C++ wrapper goes first, then the list entry, and the C set is freed last
    // because both earlier steps still need it.
    for (MXFMetadataSet *c_set : NewCSets()) {
      delete mHeaderMetadata->wrap(c_set);
      mxf_remove_set(mHeaderMetadata->getCHeaderMetadata(), c_set);
      mxf_free_set(&c_set);
    }
  }

 private:
  std::vector<MXFMetadataSet *> NewCSets() const {
    std::vector<MXFMetadataSet *> sets;
    const MXFList &all = mHeaderMetadata->getCHeaderMetadata()->sets;
    // If the list was empty at the start there is no last element to continue from, so the walk
    // begins at the head and each set found counts as new.
    for (MXFListElement *element = mLastBefore ? mLastBefore->next : all.elements; element; element = element->next)
      sets.push_back((MXFMetadataSet *)element->data);
    return sets;
  }

  klvobj::HeaderMetadata *mHeaderMetadata;
  klvobj::MetadataSet *mSet;
  std::vector<const mxfKey *> mItemKeys;
  std::vector<std::pair<bool, std::vector<uint8_t>>> mItems;
  MXFListElement *mLastBefore;
};

}  // namespace

AvidClip::AvidClip(int flavour, mxfRational frame_rate, MXFFileFactory *file_factory, bool take_factory_ownership,
                   std::string filename_prefix)
    : ClipProperties(frame_rate, 0),
      mFlavour(flavour),
      mClipFrameRate(frame_rate),
      mFileFactory(file_factory),
      mOwnFileFactory(take_factory_ownership),
      mFilenamePrefix(filename_prefix) {
  mxf_get_timestamp_now(&mCreationDate);
  mxf_generate_uuid(&mGenerationUID);
  mxf_generate_aafsdk_umid(&mMaterialPackageUID);
  mMaterialPackageCreationDate = mCreationDate;

  // The header metadata is built on the data model, so the model comes first. Its member is also
  // declared first, which means it is destroyed after the header metadata; keep that order.
  mDataModel.reset(new klvobj::DataModel());
  mHeaderMetadata.reset(new klvobj::AvidHeaderMetadata(mDataModel.get()));
  klvobj::Preface *preface = new klvobj::Preface(mHeaderMetadata.get());
  mContentStorage = new klvobj::ContentStorage(mHeaderMetadata.get());
  preface->setContentStorage(mContentStorage);

  mTrackIdHelper.SetId("LocatorTrack", LOCATOR_TRACK_ID);
}

AvidClip::~AvidClip() {
  // Tracks are deleted here, before any member is destroyed, because the header metadata of their
  // files shares mDataModel. The factory that opened their files goes after them, and only if the
  // clip was given ownership.
  for (AvidTrack *track : mTracks) delete track;
  if (mOwnFileFactory) delete mFileFactory;
}

void AvidClip::SetStartTimecode(Timecode start_timecode) {
  mStartTimecode = start_timecode;
  mStartTimecodeSet = true;
}

// Packages take the date when they are created, so a call after CreateDefaultTapeSource or
// CreateDefaultImportSource leaves that source's dates as they were. A material package date that
// was set explicitly wins, whichever setter is called first.
void AvidClip::SetCreationDate(mxfTimestamp creation_date) {
  mCreationDate = creation_date;
  if (!mMaterialPackageCreationDateSet) mMaterialPackageCreationDate = creation_date;
}

void AvidClip::SetGrowingDuration(int64_t duration) {
  if (mFlavour & AVID_GROWING_FILE_FLAVOUR) mGrowingDuration = duration;
}

void AvidClip::SetMaterialPackageCreationDate(mxfTimestamp creation_date) {
  mMaterialPackageCreationDate = creation_date;
  mMaterialPackageCreationDateSet = true;
}

void AvidClip::AddLocator(AvidLocator locator) {
  if (mLocators.size() >= MAX_LOCATORS) {
    if (!mLocatorsExceeded) {
      log_warn("Maximum locators, %u, exceeded.\n", MAX_LOCATORS);
      mLocatorsExceeded = true;
    }
    return;
  }
  mLocators.push_back(locator);
}

klvobj::SourcePackage *AvidClip::CreateDefaultTapeSource(std::string name, uint32_t num_video_tracks,
                                                         uint32_t num_audio_tracks) {
  return CreateDefaultPhysicalSource(true, "", name, num_video_tracks, num_audio_tracks);
}

klvobj::SourcePackage *AvidClip::CreateDefaultImportSource(std::string uri, std::string name, uint32_t num_video_tracks,
                                                           uint32_t num_audio_tracks) {
  return CreateDefaultPhysicalSource(false, uri, name, num_video_tracks, num_audio_tracks);
}

// Lays out picture tracks, then sound tracks, then timecode tracks, with IDs running on from 1.
// With two video and four audio tracks the essence tracks get IDs 1 to 6, TC1 gets 7 and auxiliary
// timecodes continue from 8. The project name, start timecode and auxiliary timecodes are used as
// they stand at this call; setting them later does not change the package.
klvobj::SourcePackage *AvidClip::CreateDefaultPhysicalSource(bool tape, std::string uri, std::string name,
                                                             uint32_t num_video_tracks, uint32_t num_audio_tracks) {
  klvobj::HeaderMetadata *hm = mHeaderMetadata.get();
  mxfUMID package_uid;
  mxf_generate_aafsdk_umid(&package_uid);
  uint16_t rounded_base = get_rounded_tc_base(mClipFrameRate);
  // The rounded base makes this a whole number of frames: 25 fps gives 25 * 432000 = 10800000, and
  // 30000/1001 counts as 30 and gives 12960000.
  int64_t length = (int64_t)rounded_base * PHYSICAL_SOURCE_LENGTH_FACTOR;

  klvobj::SourcePackage *package = new klvobj::SourcePackage(hm);
  mContentStorage->appendPackages(package);
  package->setPackageUID(package_uid);
  package->setPackageCreationDate(mCreationDate);
  package->setPackageModifiedDate(mCreationDate);
  if (!name.empty()) package->setName(name);
  if (!mProjectName.empty()) package->appendAvidAttribute("_PJ", mProjectName);

  uint32_t track_id = 1;
  for (uint32_t i = 0; i < num_video_tracks + num_audio_tracks; i++) {
    bool picture = i < num_video_tracks;
    MXFDataDefEnum data_def = picture ? MXF_PICTURE_DDEF : MXF_SOUND_DDEF;
    // Numbers restart at 1 for sound while the IDs keep counting: with two video tracks, i = 2
    // gives 2 - 2 + 1 = 1.
    uint32_t number = picture ? i + 1 : i - num_video_tracks + 1;
    klvobj::Track *track = new_track(hm, package, track_id++, get_track_name(data_def, number), number, mClipFrameRate);
    klvobj::Sequence *sequence = new_sequence(hm, track, data_def, length);
    add_source_clip(hm, sequence, data_def, length, 0, NULL_UMID, 0);
  }

  uint32_t tc_track_id = track_id;
  klvobj::Track *tc_track = new_track(hm, package, tc_track_id, "TC1", 1, mClipFrameRate);
  klvobj::Sequence *tc_sequence = new_sequence(hm, tc_track, MXF_TIMECODE_DDEF, length);
  // This timecode starts at zero, so a timecode offset is also a position on the source. That is
  // why the offset of the clip's start timecode can serve as a filler length below.
  add_timecode_component(hm, tc_sequence, length, Timecode(rounded_base, false, 0));

  // each auxiliary timecode starts at the tape position of the clip start
  int64_t start_offset = mStartTimecode.GetOffset();
  for (uint32_t i = 1; i <= mAuxTimecodes.size(); i++) {
    char aux_name[32];
    snprintf(aux_name, sizeof(aux_name), "AUXTC%u", i);
    klvobj::Track *aux_track = new_track(hm, package, tc_track_id + i, aux_name, i + 2, mClipFrameRate);
    klvobj::Sequence *aux_sequence = new_sequence(hm, aux_track, MXF_TIMECODE_DDEF, length);
    klvobj::StructuralComponent *filler =
        dynamic_cast<klvobj::StructuralComponent *>(hm->createAndWrap(&MXF_SET_K(Filler)));
    KIV_ASSERT(filler);
    aux_sequence->appendStructuralComponents(filler);
    filler->setDataDefinition(g_Timecode_datadef_label);
    // Filler and timecode together fill the track: a start of 01:00:00:00 at 25 fps has offset
    // 90000, which leaves 10800000 - 90000 = 10710000 for the timecode component.
    filler->setDuration(start_offset);
    add_timecode_component(hm, aux_sequence, length - start_offset, mAuxTimecodes[i - 1]);
  }

  if (tape) {
    klvobj::GenericDescriptor *descriptor =
        dynamic_cast<klvobj::GenericDescriptor *>(hm->createAndWrap(&MXF_SET_K(TapeDescriptor)));
    KIV_ASSERT(descriptor);
    descriptor->setInt32Item(&MXF_ITEM_K(TapeDescriptor, ColorFrame), 0);
    package->setDescriptor(descriptor);
  } else {
    klvobj::GenericDescriptor *descriptor =
        dynamic_cast<klvobj::GenericDescriptor *>(hm->createAndWrap(&MXF_SET_K(ImportDescriptor)));
    KIV_ASSERT(descriptor);
    if (!uri.empty()) {
      klvobj::NetworkLocator *locator = new klvobj::NetworkLocator(hm);
      locator->setURLString(uri);
      descriptor->appendLocators(locator);
    }
    package->setDescriptor(descriptor);
  }

  return RegisterPhysicalSource(package);
}

// The timecode flag is worked out once, here. It decides whether the material package may get a
// timecode track of its own and whether CompleteWrite sets the start timecode on the source
// copies. Tracks added to the package afterwards are not looked at, so register a package only
// when its tracks are complete. A second registration replaces the clip's physical source but
// leaves the earlier package in the content storage.
klvobj::SourcePackage *AvidClip::RegisterPhysicalSource(klvobj::SourcePackage *package) {
  mPhysicalSourceHasTimecodeTrack = false;
  for (klvobj::GenericTrack *generic_track : package->getTracks()) {
    klvobj::Track *track = dynamic_cast<klvobj::Track *>(generic_track);
    // The sequence item is tested first because track_data_def reads the sequence without checking
    // that it exists.
    if (track && track->haveItem(&MXF_ITEM_K(GenericTrack, Sequence)) && track_data_def(track) == MXF_TIMECODE_DDEF) {
      mPhysicalSourceHasTimecodeTrack = true;
      break;
    }
  }
  mPhysicalSourcePackage = package;
  return package;
}

std::vector<std::pair<mxfUMID, uint32_t>> AvidClip::GetSourceReferences(klvobj::SourcePackage *package,
                                                                        MXFDataDefEnum data_def) {
  std::vector<std::pair<mxfUMID, uint32_t>> references;
  for (klvobj::GenericTrack *generic_track : package->getTracks()) {
    klvobj::Track *track = dynamic_cast<klvobj::Track *>(generic_track);
    if (!track || !track->haveTrackID() || track_data_def(track) != data_def) continue;
    references.push_back(std::make_pair(package->getPackageUID(), track->getTrackID()));
  }
  return references;
}

// Numbers the file within its kind, counting tracks that were created with an explicit filename
// too. With the prefix "clip" and two picture tracks present, the next picture file is
// "clip_v3.mxf" and the first sound file "clip_a1.mxf". An empty prefix fails the check, so such a
// clip has to use the other form.
AvidTrack *AvidClip::CreateTrack(EssenceType essence_type) {
  KIV_CHECK(!mFilenamePrefix.empty());
  bool sound = essence_type == WAVE_PCM;
  uint32_t count = 1;
  for (AvidTrack *track : mTracks)
    if (track->IsPicture() != sound) count++;
  char suffix[16];
  snprintf(suffix, sizeof(suffix), "_%s%u.mxf", sound ? "a" : "v", count);
  return CreateTrack(essence_type, mFilenamePrefix + suffix);
}

AvidTrack *AvidClip::CreateTrack(EssenceType essence_type, std::string filename) {
  klvobj::File *file = mFileFactory->OpenNew(filename);
  AvidTrack *track = AvidTrack::OpenNew(this, file, (uint32_t)mTracks.size(), essence_type);
  mTracks.push_back(track);
  return track;
}

// Takes effect once; the flag is set only at the end, after each step has succeeded. At least one
// track must exist. The material package has to be created before the tracks prepare their
// metadata, because they copy it and get their material track IDs from that step.
void AvidClip::PrepareHeaderMetadata() {
  if (mHeaderMetadataPrepared) return;
  KIV_CHECK(!mTracks.empty());

  // pictures first, each kind in creation order
  std::stable_sort(mTracks.begin(), mTracks.end(),
                   [](const AvidTrack *a, const AvidTrack *b) { return a->IsPicture() && !b->IsPicture(); });

  uint32_t picture_number = 0, other_number = 0;
  for (AvidTrack *track : mTracks) {
    uint32_t &number = track->IsPicture() ? picture_number : other_number;
    // An unset number follows on from the previous track of the same kind, even if that one was
    // numbered by the caller: unset, 5, unset becomes 1, 5, 6.
    if (!track->IsOutputTrackNumberSet()) track->SetOutputTrackNumber(number + 1);
    number = track->GetOutputTrackNumber();
  }

  CreateMaterialPackage();

  for (AvidTrack *track : mTracks) track->PrepareHeaderMetadata();
  mHeaderMetadataPrepared = true;
}

void AvidClip::CreateMaterialPackage() {
  klvobj::HeaderMetadata *hm = mHeaderMetadata.get();
  klvobj::MaterialPackage *package = new klvobj::MaterialPackage(hm);
  mMaterialPackage = package;
  mContentStorage->appendPackages(package);
  package->setPackageUID(mMaterialPackageUID);
  package->setPackageCreationDate(mMaterialPackageCreationDate);
  package->setPackageModifiedDate(mMaterialPackageCreationDate);
  if (!mClipName.empty()) package->setName(mClipName);
  package->setBooleanItem(&MXF_ITEM_K(GenericPackage, ConvertFrameRate), false);
  package->setInt32Item(&MXF_ITEM_K(GenericPackage, ZurCode), 7);
  if (!mProjectName.empty()) package->appendAvidAttribute("_PJ", mProjectName);

  mLocatorReferenceId = 0;
  for (AvidTrack *track : mTracks) {
    uint32_t track_id = mTrackIdHelper.GetNextId();
    // pictures come first, so this is the first picture track when there is one
    if (mLocatorReferenceId == 0) mLocatorReferenceId = track_id;
    MXFDataDefEnum data_def = track->IsPicture() ? MXF_PICTURE_DDEF : MXF_SOUND_DDEF;
    mxfRational sample_rate = track->GetSampleRate();
    // Stays -1, for unknown, unless a growing duration was given. CompleteWrite replaces either
    // value with the track's real duration.
    int64_t duration = -1;
    if (mGrowingDuration >= 0)
      duration = convert_duration(mClipFrameRate, mGrowingDuration, sample_rate, ROUNDING_AUTO);

    klvobj::Track *mp_track = new_track(hm, package, track_id, get_track_name(data_def, track->GetOutputTrackNumber()),
                                        track->GetOutputTrackNumber(), sample_rate);
    // CompleteWrite uses this ID to find the track again in each file's copy of the material
    // package.
    track->SetMaterialTrackId(track_id);
    klvobj::Sequence *sequence = new_sequence(hm, mp_track, data_def, duration);
    mxfUMID source_package_uid;
    uint32_t source_track_id;
    track->GetSourceReference(&source_package_uid, &source_track_id);
    add_source_clip(hm, sequence, data_def, duration, track->GetOutputStartOffset(), source_package_uid,
                    source_track_id);
  }

  // The start timecode goes on the material package only if it was given and no physical source
  // has a timecode track to carry it. If the source has one, CompleteWrite sets the start there
  // instead.
  if (mStartTimecodeSet && (!mPhysicalSourcePackage || !mPhysicalSourceHasTimecodeTrack)) {
    klvobj::Track *tc_track = new_track(hm, package, mTrackIdHelper.GetNextId(), "TC1", 1, mClipFrameRate);
    klvobj::Sequence *tc_sequence = new_sequence(hm, tc_track, MXF_TIMECODE_DDEF, mGrowingDuration);
    add_timecode_component(hm, tc_sequence, mGrowingDuration, mStartTimecode);
  }

  if (mFlavour & AVID_GROWING_FILE_FLAVOUR) {
    klvobj::TaggedValue *bundle = new klvobj::TaggedValue(hm, "_EWC_BUNDLE", "__AttributeList");
    int64_t expected = mGrowingDuration;
    // At 25 fps this gives 25 * 43200 = 1080000 frames. A given duration, including zero, is used
    // as it is.
    if (expected < 0) expected = (int64_t)get_rounded_tc_base(mClipFrameRate) * GROWING_EXPECTED_DURATION_FACTOR;
    bundle->appendAvidAttribute("_EWC_EXPECTED_DUR", (int32_t)(uint32_t)(expected & 0xffffffff));
    bundle->appendAvidAttribute("_EWC_KNOWN_MEDIA_DUR", 0);
    bundle->appendAvidAttribute("_EWC_MOD_TIME", 0);
    package->appendAvidAttribute(bundle);
  }
}

void AvidClip::PrepareWrite() {
  if (!mHeaderMetadataPrepared) PrepareHeaderMetadata();
  // Kept apart from the loop below: in a single loop, an oversized header in the second file would
  // be found only after the first track had prepared its write.
  for (AvidTrack *track : mTracks) CheckCompletedHeaderMetadataFits(track);
  for (AvidTrack *track : mTracks) track->PrepareWrite();
}

void AvidClip::CheckCompletedHeaderMetadataFits(AvidTrack *track) {
  klvobj::HeaderMetadata *hm = track->GetHeaderMetadata();
  klvobj::MaterialPackage *material_package = hm->getPreface()->findMaterialPackage();
  int64_t end;
  {
    // The inner scope takes the trial additions away again before the result is tested, whether or
    // not this throws. If they stayed, CompleteWrite would add the comments and locators a second
    // time. The two items listed are the arrays that AddCommentsAndLocators appends to; if it
    // starts to change another item of the package, that item has to be listed too.
    HeaderMetadataUndo undo(hm, material_package,
                            {&MXF_ITEM_K(GenericPackage, Tracks), &MXF_ITEM_K(GenericPackage, UserComments)});
    AddCommentsAndLocators(hm, material_package);
    end = track->MeasureCompletedHeader();
  }
  // A header that ends exactly at the essence position still fits.
  if (end > AvidTrack::AVID_ESSENCE_PARTITION_POS) {
    KIV_THROW("The completed header metadata of track file %u would end at offset %" PRId64 ", beyond the %" PRId64
              " bytes it can use before the essence",
              track->GetTrackIndex(), end, AvidTrack::AVID_ESSENCE_PARTITION_POS);
  }
}

// Runs twice on each file's copy, once as a trial from PrepareWrite and once for real from
// CompleteWrite. The trial measures only what is known by then, so comments and locators should be
// set before PrepareWrite. With no locators, no event track is made.
void AvidClip::AddCommentsAndLocators(klvobj::HeaderMetadata *hm, klvobj::MaterialPackage *material_package) {
  for (const auto &comment : mUserComments) material_package->appendAvidUserComment(comment.first, comment.second);
  if (mLocators.empty()) return;

  KIV_ASSERT(mLocators.size() <= MAX_LOCATORS);
  // Sorting a copy keeps mLocators, which GetLocators exposes, in the order of the AddLocator
  // calls. The stable sort keeps that order among locators at the same position.
  std::vector<AvidLocator> locators = mLocators;
  std::stable_sort(locators.begin(), locators.end(),
                   [](const AvidLocator &a, const AvidLocator &b) { return a.position < b.position; });

  klvobj::EventTrack *event_track = new klvobj::EventTrack(hm);
  material_package->appendTracks(event_track);
  event_track->setTrackID(mTrackIdHelper.GetId("LocatorTrack"));
  event_track->setTrackNumber(1);
  event_track->setEventEditRate(mClipFrameRate);
  klvobj::Sequence *sequence = new klvobj::Sequence(hm);
  event_track->setSequence(sequence);
  sequence->setDataDefinition(g_DescriptiveMetadata_datadef_label);
  for (const AvidLocator &locator : locators) {
    klvobj::DMSegment *segment = new klvobj::DMSegment(hm);
    sequence->appendStructuralComponents(segment);
    segment->setDataDefinition(g_DescriptiveMetadata_datadef_label);
    segment->setEventStartPosition(locator.position);
    // The cast turns a negative colour into a large number, so one comparison covers both ends of
    // the range; a value outside 0 to 7 becomes white.
    const RGBColor &rgb = AVID_RGB_COLORS[(unsigned)locator.color < 8 ? locator.color : COLOR_WHITE];
    segment->setAvidRGBColor(&MXF_ITEM_K(DMSegment, CommentMarkerColor), rgb.red, rgb.green, rgb.blue);
    if (!locator.comment.empty()) segment->setEventComment(locator.comment);
    // Ties the marker to the first track of the material package, which is a picture track if the
    // clip has one. Zero means that no track ID was recorded.
    if (mLocatorReferenceId != 0) segment->appendTrackIDs(mLocatorReferenceId);
  }
}

void AvidClip::WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples) {
  GetTrack(track_index)->WriteSamples(data, size, num_samples);
}

void AvidClip::CompleteWrite() {
  for (AvidTrack *track : mTracks) {
    klvobj::HeaderMetadata *hm = track->GetHeaderMetadata();
    AddCommentsAndLocators(hm, hm->getPreface()->findMaterialPackage());
  }

  // Each file is completed, and lets its header metadata go, before the next one is touched:
  // the files' material packages hold a track per clip track, found once per file. The updates
  // within a file keep the clip's track order.
  std::vector<int64_t> durations;
  // Collected before the loop below, because each file needs the durations of all tracks,
  // including those that have already been completed and have released their header metadata by
  // then.
  for (AvidTrack *track_i : mTracks) durations.push_back(track_i->GetOutputDuration(false));
  bool physical_source_timecode = mPhysicalSourcePackage && mPhysicalSourceHasTimecodeTrack;
  for (AvidTrack *track_j : mTracks) {
    klvobj::HeaderMetadata *hm = track_j->GetHeaderMetadata();
    klvobj::MaterialPackage *material_package = hm->getPreface()->findMaterialPackage();
    std::unordered_map<uint32_t, klvobj::Track *> material_tracks;
    for (klvobj::GenericTrack *gen_track : material_package->getTracks()) {
      klvobj::Track *track = dynamic_cast<klvobj::Track *>(gen_track);
      if (track && track->haveTrackID()) material_tracks.emplace(track->getTrackID(), track);
    }
    for (size_t i = 0; i < mTracks.size(); i++) {
      AvidTrack *track_i = mTracks[i];
      auto found = material_tracks.find(track_i->GetMaterialTrackId());
      KIV_ASSERT(found != material_tracks.end());
      klvobj::Track *track = found->second;
      // The duration is counted in the track's sample rate, so with equal rates the conversion in
      // UpdateTrackDurations leaves it unchanged on the material track.
      KIV_ASSERT(track->getEditRate() == track_i->GetSampleRate());
      UpdateTrackDurations(hm, track, true, track_i->GetSampleRate(), durations[i]);
    }

    // Has to follow the updates above, since timecode tracks take their length from the picture
    // and sound tracks. The material package is forced to the new length, whereas the physical
    // source copy keeps any length it already has.
    UpdateTimecodeTrackDurations(hm, material_package, true, mClipFrameRate);
    if (track_j->GetPhysicalSourcePackageCopy())
      UpdateTimecodeTrackDurations(hm, track_j->GetPhysicalSourcePackageCopy(), false, track_j->GetSampleRate());
    if (physical_source_timecode) track_j->SetPhysicalSourceStartTimecode();

    track_j->CompleteWrite();
    track_j->ReleaseHeaderMetadata();
  }
}

// Sets the duration of a track and follows its source clip to the track it refers to within the
// same header metadata. force covers this track only: referenced tracks are visited without it, so
// a negative duration is filled in and a known one is kept. A referenced track must also cover the
// part before the clip's start, so 100 units starting at 10 give it 110. The walk ends at a null
// package ID, at a package or track that is not found, or at a track whose duration is known.
void AvidClip::UpdateTrackDurations(klvobj::HeaderMetadata *hm, klvobj::Track *track, bool force, mxfRational rate,
                                    int64_t duration) {
  int64_t track_duration = convert_duration(rate, duration, track->getEditRate(), ROUNDING_AUTO);
  klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(track->getSequence());
  KIV_ASSERT(sequence);
  if (force || sequence->getDuration() < 0) {
    sequence->setDuration(track_duration);
    std::vector<klvobj::StructuralComponent *> components = sequence->getStructuralComponents();
    // The one component takes the whole duration. The auxiliary timecode tracks of a default
    // source hold two, a filler and a timecode, but do not get here, because they have a known
    // length and are updated without force.
    KIV_CHECK(components.size() == 1);
    components[0]->setDuration(track_duration);
    klvobj::SourceClip *source_clip = dynamic_cast<klvobj::SourceClip *>(components[0]);
    if (source_clip && !(source_clip->getSourcePackageID() == NULL_UMID)) {
      klvobj::GenericPackage *ref_package = hm->getPreface()->findPackage(source_clip->getSourcePackageID());
      klvobj::GenericTrack *ref_generic_track =
          ref_package ? ref_package->findTrack(source_clip->getSourceTrackID()) : nullptr;
      if (ref_generic_track) {
        klvobj::Track *ref_track = dynamic_cast<klvobj::Track *>(ref_generic_track);
        KIV_CHECK(ref_track);
        UpdateTrackDurations(hm, ref_track, false, track->getEditRate(),
                             track_duration + source_clip->getStartPosition());
      }
    }
  } else if (sequence->getDuration() < track_duration) {
    log_warn("Existing legacy source track duration is less than the essence duration\n");
  }
}

// Works in two passes, because a timecode track may come before the picture and sound tracks whose
// longest duration it takes. Durations are converted to the given rate before they are compared:
// at 25 fps, 50 frames of picture and 96000 samples of 48 kHz sound both count as 50. Without
// picture or sound tracks the length is 0.
void AvidClip::UpdateTimecodeTrackDurations(klvobj::HeaderMetadata *hm, klvobj::GenericPackage *package, bool force,
                                            mxfRational rate) {
  int64_t max_duration = 0;
  std::vector<klvobj::Track *> timecode_tracks;
  for (klvobj::GenericTrack *generic_track : package->getTracks()) {
    klvobj::Track *track = dynamic_cast<klvobj::Track *>(generic_track);
    if (!track) continue;
    MXFDataDefEnum data_def = track_data_def(track);
    if (data_def == MXF_TIMECODE_DDEF) {
      timecode_tracks.push_back(track);
    } else if (data_def == MXF_PICTURE_DDEF || data_def == MXF_SOUND_DDEF) {
      int64_t duration =
          convert_duration(track->getEditRate(), track->getSequence()->getDuration(), rate, ROUNDING_AUTO);
      max_duration = std::max(max_duration, duration);
    }
  }
  for (klvobj::Track *track : timecode_tracks) UpdateTrackDurations(hm, track, force, rate, max_duration);
}

int64_t AvidClip::GetDuration() const {
  if (mTracks.empty()) return 0;
  int64_t duration = -1;
  for (AvidTrack *track : mTracks) {
    int64_t track_duration = track->GetOutputDuration(true);
    // A negative track duration never replaces one already found, and is itself replaced by the
    // next track's: 100, -1, 90 gives 90. If no positive value remains, the result is 0.
    if (duration < 0 || (track_duration >= 0 && track_duration < duration)) duration = track_duration;
  }
  return duration > 0 ? duration : 0;
}

int64_t AvidClip::GetFilePosition(uint32_t track_index) const { return GetTrack(track_index)->GetFilePosition(); }

AvidTrack *AvidClip::GetTrack(uint32_t track_index) const {
  // The index is a position in mTracks as it is ordered at the time of the call, and one past the
  // end fails the check.
  KIV_CHECK(track_index < mTracks.size());
  return mTracks[track_index];
}

}  // namespace kiv
