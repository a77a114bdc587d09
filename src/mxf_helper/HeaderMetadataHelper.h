#ifndef KIV_HEADER_METADATA_HELPER_H_
#define KIV_HEADER_METADATA_HELPER_H_

#include <string>

#include "mxf/mxf_types.h"
#include "src/common/Timecode.h"

namespace klvobj {
class ContentStorage;
class GenericDescriptor;
class GenericPackage;
class HeaderMetadata;
class Preface;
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

// A timecode track of one TimecodeComponent starting at start_timecode.
void add_timecode_track(klvobj::HeaderMetadata *header_metadata, klvobj::GenericPackage *package,
                        const std::string &name, uint32_t track_id, mxfRational edit_rate, int64_t origin,
                        int64_t duration, Timecode start_timecode);

// The ContainerDuration of a file descriptor and of every file sub-descriptor of a multiple one.
void set_container_duration(klvobj::GenericDescriptor *descriptor, int64_t duration);

}  // namespace kiv

#endif
