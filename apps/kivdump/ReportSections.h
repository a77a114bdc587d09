#ifndef KIVDUMP_REPORT_SECTIONS_H_
#define KIVDUMP_REPORT_SECTIONS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/apps/ZurInfoWriter.h"
#include "src/common/Checksum.h"

namespace klvobj {
class GenericPackage;
class MCALabelSubDescriptor;
}  // namespace klvobj

namespace kiv {
class MXFFileReader;
class MXFMCALabelIndex;
class MXFSoundTrackInfo;
class MXFReader;
class MXFTrackReader;
class ZurMXFFileFactory;
}  // namespace kiv

// The archive CRC-32 check counters of one track.
struct CRC32Data {
  int64_t total_read = 0;
  int64_t check_count = 0;
  int64_t error_count = 0;
};

void write_application_info(kiv::ZurInfoWriter *writer);
// The "op_label" item with its annotations.
void write_op_label(kiv::ZurInfoWriter *writer, const mxfUL &label);
// The items of one "file" element; the factory supplies the input checksums (may be null).
void write_file_info(kiv::ZurInfoWriter *writer, kiv::MXFFileReader *file_reader, size_t file_id,
                     const kiv::ZurMXFFileFactory *factory);
void write_primary_package_property(kiv::ZurInfoWriter *writer, kiv::MXFFileReader *file_reader);
void write_package_info(kiv::ZurInfoWriter *writer, klvobj::GenericPackage *package);
// Inside the "clip" section. Per-track checksums and counters are shown only when there is
// exactly one entry per track reader.
void write_clip_info(kiv::ZurInfoWriter *writer, kiv::MXFReader *reader,
                     const std::vector<std::vector<kiv::Checksum>> &track_checksums,
                     const std::vector<CRC32Data> &crc32_data, bool mca_detail);
// The content of one "track" element; checksums and counters may be null.
void write_track_info(kiv::ZurInfoWriter *writer, kiv::MXFReader *reader, kiv::MXFTrackReader *track_reader,
                      const std::vector<kiv::Checksum> *checksums, const CRC32Data *crc32_data, bool mca_detail);
// index is the element index in an open "packages" array, or SIZE_MAX for an array of its own.
void write_track_package_info(kiv::ZurInfoWriter *writer, kiv::MXFTrackReader *track_reader, size_t index);
// The "mca_labels" section of a sound track; malformed label links stop it with a check failure.
void write_mca_labels(kiv::ZurInfoWriter *writer, const kiv::MXFSoundTrackInfo *info,
                      const kiv::MXFMCALabelIndex *index, bool mca_detail);
void write_mca_label_info(kiv::ZurInfoWriter *writer, klvobj::MCALabelSubDescriptor *label);
// The "text_objects" array, when the reader has text objects.
void write_text_objects(kiv::ZurInfoWriter *writer, kiv::MXFReader *reader);
// The stored log messages inside the "log_messages" array.
void write_log_messages(kiv::ZurInfoWriter *writer);

#endif
