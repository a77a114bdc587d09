#ifndef KIV_HEADER_METADATA_HELPER_H_
#define KIV_HEADER_METADATA_HELPER_H_

#include <string>

#include "mxf/mxf_types.h"
#include "objects/FillerWriter.h"
#include "src/common/Timecode.h"

namespace klvobj {
class ContentStorage;
class GenericDescriptor;
class GenericPackage;
class HeaderMetadata;
class MaterialPackage;
class Preface;
class SourcePackage;
}  // namespace klvobj

namespace kiv {

// Header metadata pieces that every writer builds the same way.

// The writer's Identification, appended to the Preface; the product version only when any part
// of it is non-zero.
void add_identification(klvobj::HeaderMetadata *header_metadata, klvobj::Preface *preface,
                        const std::string &company_name, const std::string &product_name,
                        const std::string &version_string, mxfUUID product_uid, mxfProductVersion product_version,
                        mxfTimestamp modification_date, mxfUUID generation_uid);

// The Preface's ContentStorage with one EssenceContainerData for the file source package.
klvobj::ContentStorage *add_content_storage(klvobj::HeaderMetadata *header_metadata, klvobj::Preface *preface,
                                            mxfUMID file_source_package_uid, uint32_t index_sid, uint32_t body_sid);

// A package of the content storage, created and modified at the date; the material package is
// named when the name is not empty.
klvobj::MaterialPackage *add_material_package(klvobj::HeaderMetadata *header_metadata,
                                              klvobj::ContentStorage *content_storage, mxfUMID package_uid,
                                              mxfTimestamp creation_date, const std::string &name);
klvobj::SourcePackage *add_source_package(klvobj::HeaderMetadata *header_metadata,
                                          klvobj::ContentStorage *content_storage, mxfUMID package_uid,
                                          mxfTimestamp creation_date);

// A timecode track of one TimecodeComponent starting at start_timecode.
void add_timecode_track(klvobj::HeaderMetadata *header_metadata, klvobj::GenericPackage *package,
                        const std::string &name, uint32_t track_id, mxfRational edit_rate, int64_t origin,
                        int64_t duration, Timecode start_timecode);

// A timeline track of one SourceClip that references the source package's track (the zero UMID
// and track 0 for none).
void add_source_clip_track(klvobj::HeaderMetadata *header_metadata, klvobj::GenericPackage *package,
                           const std::string &name, uint32_t track_id, uint32_t track_number, mxfRational edit_rate,
                           int64_t origin, int64_t duration, mxfUL data_def, mxfUMID source_package_uid,
                           uint32_t source_track_id);

// The timeline tracks of a package after writing: Origin, the durations still unknown, and the
// start of a timecode track moved back by the origin from the clip's start timecode. Static
// tracks stay as they are.
void update_timeline_tracks(klvobj::GenericPackage *package, int64_t origin, int64_t duration, Timecode start_timecode,
                            mxfRational edit_rate);

// The ContainerDuration of a file descriptor and of every file sub-descriptor of a multiple one.
void set_container_duration(klvobj::GenericDescriptor *descriptor, int64_t duration);

// Fills up to the end of the space the first header metadata write took, after checking that the
// rewritten metadata leaves room for a fill; otherwise it refuses before anything reaches the
// file, so that the next partition is never overwritten.
class ReservedSpaceFillerWriter : public klvobj::FillerWriter {
 public:
  explicit ReservedSpaceFillerWriter(int64_t end_position) : mEndPosition(end_position) {}

  void write(klvobj::File *file) override;

 private:
  int64_t mEndPosition;
};

}  // namespace kiv

#endif
