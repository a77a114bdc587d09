/*
 * Picks the track class for an essence type and builds what the classes share: the element key
 * with its track number, the package tracks with their clips, and the descriptor's link to its
 * track. A derived constructor sets a provisional key, which is completed once the number of
 * tracks of its kind is known; samples then pass to the content package manager. The shared header
 * metadata code reads the track number from the same field, so the key must be complete before
 * that metadata is added.
 */
#include "src/mxf_op1a/OP1ATrack.h"

#include <algorithm>

#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/KIVException.h"
#include "src/common/MXFCoding.h"
#include "src/common/SampleRateSupport.h"
#include "src/common/Utils.h"
#include "src/mxf_op1a/OP1AANCDataTrack.h"
#include "src/mxf_op1a/OP1AAVCITrack.h"
#include "src/mxf_op1a/OP1AAVCTrack.h"
#include "src/mxf_op1a/OP1AContentPackage.h"
#include "src/mxf_op1a/OP1AD10Track.h"
#include "src/mxf_op1a/OP1ADVTrack.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/mxf_op1a/OP1AIndexTable.h"
#include "src/mxf_op1a/OP1AJPEG2000Track.h"
#include "src/mxf_op1a/OP1AJPEGXSTrack.h"
#include "src/mxf_op1a/OP1AMPEG2LGTrack.h"
#include "src/mxf_op1a/OP1APCMTrack.h"
#include "src/mxf_op1a/OP1ARDD36Track.h"
#include "src/mxf_op1a/OP1ATimedTextTrack.h"
#include "src/mxf_op1a/OP1AUncTrack.h"
#include "src/mxf_op1a/OP1AVBIDataTrack.h"
#include "src/mxf_op1a/OP1AVC2Track.h"
#include "src/mxf_op1a/OP1AVC3Track.h"

namespace kiv {

namespace {

// Turns each entry of the included list into one table row: an essence type followed by its rates.
#define KIV_OP1A_SAMPLE_RATES(essence_type, ...) {essence_type, {__VA_ARGS__}},
constexpr SampleRateSupport OP1A_SAMPLE_RATE_SUPPORT[] = {
#include "src/mxf_op1a/op1a_sample_rate_support.def"
};

// The last four octets are zero here and are filled for each track by SetElementKeyAndTrackNumber.
const mxfKey ELEMENT_KEY_PREFIX = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                   0x0d, 0x01, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00};

// Translates the file's flavour bits into descriptor helper bits. The XDF bit counts only together
// with the HDF bit, and the IMF bit is looked at only when the HDF bit is absent, so a file with
// both HDF and IMF gets no IMF descriptor flavour.
int descriptor_flavour(int file_flavour) {
  int flavour = (file_flavour & OP1A_SMPTE_377_2004_FLAVOUR) ? MXFDescriptorHelper::MXFDESC_SMPTE_377_2004_FLAVOUR
                                                             : MXFDescriptorHelper::MXFDESC_SMPTE_377_1_FLAVOUR;
  if (file_flavour & OP1A_ARD_ZDF_HDF_PROFILE_FLAVOUR) {
    flavour |= MXFDescriptorHelper::MXFDESC_ARD_ZDF_HDF_PROFILE_FLAVOUR;
    if (file_flavour & OP1A_ARD_ZDF_XDF_PROFILE_FLAVOUR)
      flavour |= MXFDescriptorHelper::MXFDESC_ARD_ZDF_XDF_PROFILE_FLAVOUR;
  } else if (file_flavour & OP1A_IMF_FLAVOUR) {
    flavour |= MXFDescriptorHelper::MXFDESC_IMF_FLAVOUR;
  }
  return flavour;
}

}  // namespace

bool OP1ATrack::IsSupported(EssenceType essence_type, mxfRational edit_rate) {
  return is_sample_rate_supported(OP1A_SAMPLE_RATE_SUPPORT, KIV_ARRAY_SIZE(OP1A_SAMPLE_RATE_SUPPORT), essence_type,
                                  edit_rate);
}

OP1ATrack *OP1ATrack::Create(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                             mxfRational edit_rate, EssenceType essence_type) {
// Each list entry becomes a test against an inclusive range of enum values, so the first matching
// range wins and the numeric order of the essence types matters. A type that no range covers
// reaches the assertion below.
#define KIV_OP1A_TRACK_KIND(first, last, track_class) \
  if (essence_type >= first && essence_type <= last)  \
    return new track_class(file, track_index, track_id, track_type_number, edit_rate, essence_type);
#include "src/mxf_op1a/op1a_track_kinds.def"

  KIV_ASSERT(false);
}

// Timed text gets null for the content package manager and the index table, so shared code that
// uses either pointer must not run for such a track.
OP1ATrack::OP1ATrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                     mxfRational edit_rate, EssenceType essence_type)
    : EssenceTrackBase(file, track_index, track_id, edit_rate, essence_type, descriptor_flavour(file->GetFlavour()),
                       file->IsFrameWrapped()),
      mOP1AFile(file),
      mCPManager(essence_type == Timed_Text ? nullptr : file->GetContentPackageManager()),
      mIndexTable(essence_type == Timed_Text ? nullptr : file->GetIndexTable()),
      mTrackTypeNumber(track_type_number),
      mHaveLowerLevelSourcePackage(false),
      mLowerLevelSourcePackageUID(g_Null_UMID),
      mLowerLevelTrackId(0) {}

// The URI is stored after the other overload has accepted the package, so a refused second call
// leaves the first URI in place.
void OP1ATrack::SetLowerLevelSourcePackage(klvobj::SourcePackage *package, uint32_t track_id, std::string uri) {
  SetLowerLevelSourcePackage(package->getPackageUID(), track_id);
  mLowerLevelURI = uri;
}

void OP1ATrack::SetLowerLevelSourcePackage(mxfUMID package_uid, uint32_t track_id) {
  KIV_CHECK(!mHaveLowerLevelSourcePackage);
  mLowerLevelSourcePackageUID = package_uid;
  mLowerLevelTrackId = track_id;
  mHaveLowerLevelSourcePackage = true;
}

void OP1ATrack::SetElementKeyAndTrackNumber(uint8_t item_type, uint8_t element_count, uint8_t element_type,
                                            uint8_t element_number) {
  mEssenceElementKey = ELEMENT_KEY_PREFIX;
  mEssenceElementKey.octet12 = item_type;
  mEssenceElementKey.octet13 = element_count;
  mEssenceElementKey.octet14 = element_type;
  mEssenceElementKey.octet15 = element_number;
  mTrackNumber =
      (uint32_t)item_type << 24 | (uint32_t)element_count << 16 | (uint32_t)element_type << 8 | element_number;
}

// Recovers the item and element types from the current track number, so
// SetElementKeyAndTrackNumber must have run before. From 0x15010200, a track_count of 2 and a
// track type number of 1 make 0x15020201.
void OP1ATrack::CompleteEssenceKeyAndTrackNum(uint8_t track_count) {
  uint8_t item_type = (uint8_t)(mTrackNumber >> 24);
  uint8_t element_type = (uint8_t)(mTrackNumber >> 8);
  SetElementKeyAndTrackNumber(item_type, track_count, element_type, mTrackTypeNumber);
}

void OP1ATrack::AddHeaderMetadata(klvobj::HeaderMetadata *header_metadata, klvobj::MaterialPackage *material_package,
                                  klvobj::SourcePackage *file_source_package) {
  mxfUL data_def_ul;
  KIV_CHECK(mxf_get_ddef_label(mDataDef, &data_def_ul));

  // A duration of -1 means not known yet, and it stays so unless the file is written in a single
  // pass.
  int64_t material_duration = -1;
  int64_t source_duration = -1;
  int64_t source_origin = 0;
  if (mOP1AFile->SupportCompleteSinglePass()) {
    // With an input duration of 100, a start offset of 10 and an end offset of -5, the material
    // duration is 85, the source duration 95 and the origin 10: the source track keeps the first
    // 10 units and its origin steps over them.
    int64_t input_duration = mOP1AFile->GetInputDuration();
    material_duration =
        std::max<int64_t>(0, input_duration - mOP1AFile->GetOutputStartOffset() + mOP1AFile->GetOutputEndOffset());
    source_duration = input_duration + mOP1AFile->GetOutputEndOffset();
    source_origin = mOP1AFile->GetOutputStartOffset();
  }
  klvobj::Track *track =
      AppendPackageTrack(header_metadata, material_package,
                         (mOP1AFile->GetFlavour() & OP1A_MATERIAL_TRACK_NUMBER_FLAVOUR) ? mOutputTrackNumber : 0, 0,
                         data_def_ul, material_duration);
  // The clip can name mTrackId because AppendPackageTrack gives the material track and the file
  // source track the same id.
  AppendSourceClip(header_metadata, track, data_def_ul, material_duration, file_source_package->getPackageUID(),
                   mTrackId);

  track = AppendPackageTrack(header_metadata, file_source_package, mTrackNumber, source_origin, data_def_ul,
                             source_duration);
  // Without a lower-level package the clip carries the null package id and track id 0, which ends
  // the chain of source references.
  AppendSourceClip(header_metadata, track, data_def_ul, source_duration,
                   mHaveLowerLevelSourcePackage ? mLowerLevelSourcePackageUID : g_Null_UMID,
                   mHaveLowerLevelSourcePackage ? mLowerLevelTrackId : 0);

  klvobj::FileDescriptor *descriptor = mDescriptorHelper->CreateFileDescriptor(header_metadata);
  // A descriptor already on the package has to be a MultipleDescriptor, which collects one
  // sub-descriptor per track; otherwise this descriptor becomes the package's own. The linked
  // track id then tells which track it describes.
  if (file_source_package->haveDescriptor()) {
    klvobj::MultipleDescriptor *mult_descriptor =
        dynamic_cast<klvobj::MultipleDescriptor *>(file_source_package->getDescriptor());
    KIV_ASSERT(mult_descriptor);
    mult_descriptor->appendSubDescriptorUIDs(descriptor);
  } else {
    file_source_package->setDescriptor(descriptor);
  }
  descriptor->setLinkedTrackID(mTrackId);
  if (mOP1AFile->SupportCompleteSinglePass()) descriptor->setContainerDuration(mOP1AFile->GetInputDuration());
}

klvobj::Track *OP1ATrack::AppendPackageTrack(klvobj::HeaderMetadata *header_metadata, klvobj::GenericPackage *package,
                                             uint32_t track_number, int64_t origin, const mxfUL &data_def_ul,
                                             int64_t duration) {
  klvobj::Track *track = new klvobj::Track(header_metadata);
  package->appendTracks(track);
  track->setTrackName(get_track_name(mDataDef, mOutputTrackNumber));
  track->setTrackID(mTrackId);
  track->setTrackNumber(track_number);
  track->setEditRate(mEditRate);
  track->setOrigin(origin);
  klvobj::Sequence *sequence = new klvobj::Sequence(header_metadata);
  track->setSequence(sequence);
  sequence->setDataDefinition(data_def_ul);
  sequence->setDuration(duration);
  return track;
}

void OP1ATrack::AppendSourceClip(klvobj::HeaderMetadata *header_metadata, klvobj::Track *track,
                                 const mxfUL &data_def_ul, int64_t duration, mxfUMID package_uid, uint32_t track_id) {
  klvobj::SourceClip *source_clip = new klvobj::SourceClip(header_metadata);
  // Relies on the sequence that AppendPackageTrack attached to the track. The clip starts at 0
  // because any start offset is carried by the track's origin.
  dynamic_cast<klvobj::Sequence *>(track->getSequence())->appendStructuralComponents(source_clip);
  source_clip->setDataDefinition(data_def_ul);
  source_clip->setDuration(duration);
  source_clip->setStartPosition(0);
  source_clip->setSourcePackageID(package_uid);
  source_clip->setSourceTrackID(track_id);
}

void OP1ATrack::WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_ASSERT(data && size && num_samples);
  // The manager is addressed by track index, not by the track id used in the metadata.
  mCPManager->WriteSamples(mTrackIndex, data, size, num_samples);
}

void OP1ATrack::WriteSampleInt(const CDataBuffer *data_array, uint32_t array_size) {
  KIV_ASSERT(data_array && array_size);
  mCPManager->WriteSample(mTrackIndex, data_array, array_size);
}

}  // namespace kiv
