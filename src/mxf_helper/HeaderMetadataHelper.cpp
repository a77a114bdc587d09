#include "src/mxf_helper/HeaderMetadataHelper.h"

#include <vector>

#include "objects/File.h"
#include "objects/HeaderMetadata.h"
#include "mxf/mxf_label_helper.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/KIVException.h"

namespace kiv {

void add_identification(klvobj::HeaderMetadata *header_metadata, klvobj::Preface *preface,
                        const std::string &company_name, const std::string &product_name,
                        const std::string &version_string, mxfUUID product_uid, mxfProductVersion product_version,
                        mxfTimestamp modification_date, mxfUUID generation_uid) {
  klvobj::Identification *ident = new klvobj::Identification(header_metadata);
  preface->appendIdentifications(ident);
  ident->initialise(company_name, product_name, version_string, product_uid);
  if (product_version.major || product_version.minor || product_version.patch || product_version.build ||
      product_version.release) {
    ident->setProductVersion(product_version);
  }
  ident->setModificationDate(modification_date);
  ident->setThisGenerationUID(generation_uid);
}

klvobj::ContentStorage *add_content_storage(klvobj::HeaderMetadata *header_metadata, klvobj::Preface *preface,
                                            mxfUMID file_source_package_uid, uint32_t index_sid, uint32_t body_sid) {
  klvobj::ContentStorage *content_storage = new klvobj::ContentStorage(header_metadata);
  preface->setContentStorage(content_storage);
  klvobj::EssenceContainerData *ess_container_data = new klvobj::EssenceContainerData(header_metadata);
  content_storage->appendEssenceContainerData(ess_container_data);
  ess_container_data->setLinkedPackageUID(file_source_package_uid);
  ess_container_data->setIndexSID(index_sid);
  ess_container_data->setBodySID(body_sid);
  return content_storage;
}

klvobj::MaterialPackage *add_material_package(klvobj::HeaderMetadata *header_metadata,
                                              klvobj::ContentStorage *content_storage, mxfUMID package_uid,
                                              mxfTimestamp creation_date, const std::string &name) {
  klvobj::MaterialPackage *package = new klvobj::MaterialPackage(header_metadata);
  content_storage->appendPackages(package);
  package->setPackageUID(package_uid);
  package->setPackageCreationDate(creation_date);
  package->setPackageModifiedDate(creation_date);
  if (!name.empty()) package->setName(name);
  return package;
}

klvobj::SourcePackage *add_source_package(klvobj::HeaderMetadata *header_metadata,
                                          klvobj::ContentStorage *content_storage, mxfUMID package_uid,
                                          mxfTimestamp creation_date) {
  klvobj::SourcePackage *package = new klvobj::SourcePackage(header_metadata);
  content_storage->appendPackages(package);
  package->setPackageUID(package_uid);
  package->setPackageCreationDate(creation_date);
  package->setPackageModifiedDate(creation_date);
  return package;
}

void add_timecode_track(klvobj::HeaderMetadata *header_metadata, klvobj::GenericPackage *package,
                        const std::string &name, uint32_t track_id, mxfRational edit_rate, int64_t origin,
                        int64_t duration, Timecode start_timecode) {
  mxfUL timecode_ddef;
  KIV_CHECK(mxf_get_ddef_label(MXF_TIMECODE_DDEF, &timecode_ddef));
  klvobj::Track *track = new klvobj::Track(header_metadata);
  package->appendTracks(track);
  track->setTrackName(name);
  track->setTrackID(track_id);
  track->setTrackNumber(0);
  track->setEditRate(edit_rate);
  track->setOrigin(origin);
  klvobj::Sequence *sequence = new klvobj::Sequence(header_metadata);
  track->setSequence(sequence);
  sequence->setDataDefinition(timecode_ddef);
  sequence->setDuration(duration);
  klvobj::TimecodeComponent *component = new klvobj::TimecodeComponent(header_metadata);
  sequence->appendStructuralComponents(component);
  component->setDataDefinition(timecode_ddef);
  component->setDuration(duration);
  component->setRoundedTimecodeBase(start_timecode.GetRoundedTCBase());
  component->setDropFrame(start_timecode.IsDropFrame());
  component->setStartTimecode(start_timecode.GetOffset());
}

void add_source_clip_track(klvobj::HeaderMetadata *header_metadata, klvobj::GenericPackage *package,
                           const std::string &name, uint32_t track_id, uint32_t track_number, mxfRational edit_rate,
                           int64_t origin, int64_t duration, mxfUL data_def, mxfUMID source_package_uid,
                           uint32_t source_track_id) {
  klvobj::Track *track = new klvobj::Track(header_metadata);
  package->appendTracks(track);
  track->setTrackName(name);
  track->setTrackID(track_id);
  track->setTrackNumber(track_number);
  track->setEditRate(edit_rate);
  track->setOrigin(origin);
  klvobj::Sequence *sequence = new klvobj::Sequence(header_metadata);
  track->setSequence(sequence);
  sequence->setDataDefinition(data_def);
  sequence->setDuration(duration);
  klvobj::SourceClip *source_clip = new klvobj::SourceClip(header_metadata);
  sequence->appendStructuralComponents(source_clip);
  source_clip->setDataDefinition(data_def);
  source_clip->setDuration(duration);
  source_clip->setStartPosition(0);
  source_clip->setSourcePackageID(source_package_uid);
  source_clip->setSourceTrackID(source_track_id);
}

void update_timeline_tracks(klvobj::GenericPackage *package, int64_t origin, int64_t duration, Timecode start_timecode,
                            mxfRational edit_rate) {
  start_timecode.AddOffset(-origin, edit_rate);
  for (klvobj::GenericTrack *generic_track : package->getTracks()) {
    klvobj::Track *track = dynamic_cast<klvobj::Track *>(generic_track);
    if (!track) continue;
    track->setOrigin(origin);
    klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(track->getSequence());
    KIV_ASSERT(sequence);
    std::vector<klvobj::StructuralComponent *> components = sequence->getStructuralComponents();
    if (sequence->getDuration() < 0) {
      sequence->setDuration(duration);
      if (components.size() == 1) components[0]->setDuration(duration);
    }
    if (components.size() != 1) continue;
    klvobj::TimecodeComponent *timecode_component = dynamic_cast<klvobj::TimecodeComponent *>(components[0]);
    if (!timecode_component) continue;
    timecode_component->setRoundedTimecodeBase(start_timecode.GetRoundedTCBase());
    timecode_component->setDropFrame(start_timecode.IsDropFrame());
    timecode_component->setStartTimecode(start_timecode.GetOffset());
  }
}

void set_container_duration(klvobj::GenericDescriptor *descriptor, int64_t duration) {
  klvobj::FileDescriptor *file_descriptor = dynamic_cast<klvobj::FileDescriptor *>(descriptor);
  if (file_descriptor) file_descriptor->setContainerDuration(duration);
  klvobj::MultipleDescriptor *mult_descriptor = dynamic_cast<klvobj::MultipleDescriptor *>(descriptor);
  if (!mult_descriptor) return;
  for (klvobj::GenericDescriptor *sub_descriptor : mult_descriptor->getSubDescriptorUIDs()) {
    klvobj::FileDescriptor *sub_file_descriptor = dynamic_cast<klvobj::FileDescriptor *>(sub_descriptor);
    if (sub_file_descriptor) sub_file_descriptor->setContainerDuration(duration);
  }
}

void ReservedSpaceFillerWriter::write(klvobj::File *file) {
  int64_t position = file->tell();
  if (position != mEndPosition && position + mxfKey_extlen + file->getMinLLen() > mEndPosition) {
    KIV_THROW("The final header metadata ends at offset %lld, beyond the space reserved for it up to offset %lld",
              (long long)position, (long long)mEndPosition);
  }
  file->fillToPosition(mEndPosition);
}

}  // namespace kiv
