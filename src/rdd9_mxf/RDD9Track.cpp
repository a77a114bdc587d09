/*
 * Chooses the track class for an essence type and holds what the RDD 9 tracks share: access to the
 * file's content package manager and index table, completion of element keys, and header metadata.
 * Samples go straight to the manager unless a subclass overrides WriteSamplesInt. A subclass sets
 * a template key and track number in its constructor and completes them in PrepareWrite.
 * AddHeaderMetadata uses that track number and creates the descriptor which the subclasses later
 * fetch from the helper.
 */
#include "src/rdd9_mxf/RDD9Track.h"

#include "mxf/mxf_essence_helper.h"
#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/KIVException.h"
#include "src/common/MXFCoding.h"
#include "src/common/SampleRateSupport.h"
#include "src/common/Utils.h"
#include "src/mxf_helper/HeaderMetadataHelper.h"
#include "src/rdd9_mxf/RDD9ANCDataTrack.h"
#include "src/rdd9_mxf/RDD9ContentPackage.h"
#include "src/rdd9_mxf/RDD9File.h"
#include "src/rdd9_mxf/RDD9IndexTable.h"
#include "src/rdd9_mxf/RDD9MPEG2LGTrack.h"
#include "src/rdd9_mxf/RDD9PCMTrack.h"
#include "src/rdd9_mxf/RDD9VBIDataTrack.h"

namespace kiv {

namespace {

// Each row of the included list expands to one table entry, an essence type with its sample rates,
// so support for a rate is changed in the list and not here.
#define KIV_RDD9_SAMPLE_RATES(essence_type, ...) {essence_type, {__VA_ARGS__}},
constexpr SampleRateSupport RDD9_SAMPLE_RATE_SUPPORT[] = {
#include "src/rdd9_mxf/rdd9_sample_rate_support.def"
};

// Exactly one of the two SMPTE 377 flavours is set. The profile bits are copied without
// translation, so their values in RDD9File and MXFDescriptorHelper have to stay equal.
int descriptor_flavour(int file_flavour) {
  int flavour = MXFDescriptorHelper::MXFDESC_RDD9_FLAVOUR;
  flavour |= (file_flavour & RDD9File::RDD9_SMPTE_377_2004_FLAVOUR)
                 ? MXFDescriptorHelper::MXFDESC_SMPTE_377_2004_FLAVOUR
                 : MXFDescriptorHelper::MXFDESC_SMPTE_377_1_FLAVOUR;
  // the file's ARD ZDF HDF and AS-10 bits are the helper's
  flavour |= file_flavour & (RDD9File::RDD9_ARD_ZDF_HDF_PROFILE_FLAVOUR | RDD9File::RDD9_AS10_FLAVOUR);
  return flavour;
}

}  // namespace

bool RDD9Track::IsSupported(EssenceType essence_type, mxfRational rate) {
  return is_sample_rate_supported(RDD9_SAMPLE_RATE_SUPPORT, KIV_ARRAY_SIZE(RDD9_SAMPLE_RATE_SUPPORT), essence_type,
                                  rate);
}

RDD9Track *RDD9Track::Create(RDD9File *file, uint32_t track_index, uint32_t track_id, uint8_t element_number,
                             mxfRational frame_rate, EssenceType essence_type) {
  // The range test relies on the order of the enum: a type placed between these two values becomes
  // an MPEG-2 long GOP track.
  if (essence_type >= MPEG_2_Long_GOP_422P_HL_1080i && essence_type <= MPEG_2_Long_GOP_MP_H14_1080p)
    return new RDD9MPEG2LGTrack(file, track_index, track_id, element_number, frame_rate, essence_type);
  if (essence_type == WAVE_PCM)
    return new RDD9PCMTrack(file, track_index, track_id, element_number, frame_rate, essence_type);
  if (essence_type == ANC_Data)
    return new RDD9ANCDataTrack(file, track_index, track_id, element_number, frame_rate, essence_type);
  if (essence_type == VBI_Data)
    return new RDD9VBIDataTrack(file, track_index, track_id, element_number, frame_rate, essence_type);
  // Types without a track class end here, so callers should have asked IsSupported first.
  KIV_ASSERT(false);
}

// The manager and index table are borrowed from the file, so the file must have made them before
// it creates tracks and must keep them while the tracks are in use.
RDD9Track::RDD9Track(RDD9File *file, uint32_t track_index, uint32_t track_id, uint8_t element_number,
                     mxfRational frame_rate, EssenceType essence_type)
    : EssenceTrackBase(file, track_index, track_id, frame_rate, essence_type, descriptor_flavour(file->GetFlavour()),
                       true),
      mRDD9File(file),
      mCPManager(file->GetContentPackageManager()),
      mIndexTable(file->GetIndexTable()),
      mElementNumber(element_number) {}

void RDD9Track::WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_ASSERT(data && size && num_samples);
  mCPManager->WriteSamples(mTrackIndex, data, size, num_samples);
}

// The element type is read from the track number, so the subclass must have set its template. The
// number matches the last four bytes of the key: 0x16010300 with two tracks and element number 1
// becomes 0x16020301.
void RDD9Track::CompleteEssenceKeyAndTrackNum(uint8_t track_count) {
  mxf_complete_essence_element_key(&mEssenceElementKey, track_count, mxf_get_essence_element_type(mTrackNumber),
                                   mElementNumber);
  mxf_complete_essence_element_track_num(&mTrackNumber, track_count, mxf_get_essence_element_type(mTrackNumber),
                                         mElementNumber);
}

void RDD9Track::AddHeaderMetadata(klvobj::HeaderMetadata *header_metadata, klvobj::MaterialPackage *material_package,
                                  klvobj::SourcePackage *file_source_package) {
  mxfUL data_def_ul;
  // A data definition without a label stops here, before either package has been given a track.
  KIV_CHECK(mxf_get_ddef_label(mDataDef, &data_def_ul));

  std::string track_name = get_track_name(mDataDef, mOutputTrackNumber);
  // The material package's clip refers to the file source package by its UID and the same track
  // ID. Its track number is 0, as it has no essence element of its own, and the duration of -1
  // stands for a length not yet known.
  add_source_clip_track(header_metadata, material_package, track_name, mTrackId, 0, mEditRate, 0, -1, data_def_ul,
                        file_source_package->getPackageUID(), mTrackId);
  // This track carries the real track number, which links it to the element key, so PrepareWrite
  // must have completed it. The null UMID and track ID 0 end the reference chain here.
  add_source_clip_track(header_metadata, file_source_package, track_name, mTrackId, mTrackNumber, mEditRate, 0, -1,
                        data_def_ul, g_Null_UMID, 0);

  klvobj::FileDescriptor *descriptor = mDescriptorHelper->CreateFileDescriptor(header_metadata);
  // The file source package must already have its multiple descriptor, because each track only
  // adds its own descriptor beneath it.
  KIV_ASSERT(file_source_package->haveDescriptor());
  klvobj::MultipleDescriptor *mult_descriptor =
      dynamic_cast<klvobj::MultipleDescriptor *>(file_source_package->getDescriptor());
  KIV_ASSERT(mult_descriptor);
  mult_descriptor->appendSubDescriptorUIDs(descriptor);
  // Tells a reader which track this descriptor describes among those in the multiple descriptor.
  descriptor->setLinkedTrackID(mTrackId);
}

}  // namespace kiv
