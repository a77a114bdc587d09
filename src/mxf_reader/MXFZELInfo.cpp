/*
 * Reads the archive metadata of an MXF file through the mxf_zel C functions and keeps the results
 * as owned members. The info block becomes a string, two optional heap records and four counts,
 * while each event list stays in the C array it arrives in. Each read first frees what an earlier
 * one allocated, so one object can serve several reads. ReadAll chains the reads, and the
 * destructor frees whatever is left.
 */
#include "src/mxf_reader/MXFZELInfo.h"

#include <cstdlib>

#include "objects/DataModel.h"
#include "objects/HeaderMetadata.h"
#include "src/common/KIVException.h"

namespace kiv {

namespace {

// Frees an event array and fills it from the core reader; the array stays empty on failure.
template <typename T>
bool read_events(klvobj::HeaderMetadata *header_metadata, int (*read)(MXFHeaderMetadata *, T **, size_t *), T **events,
                 size_t *size) {
  // The arrays are filled by C functions, hence free and not delete[]; free accepts null, so a
  // first read needs no test.
  free(*events);
  *events = nullptr;
  *size = 0;
  return read(header_metadata->getCHeaderMetadata(), events, size) != 0;
}

template <typename T>
void reset_events(T **events, size_t *size) {
  free(*events);
  *events = nullptr;
  *size = 0;
}

}  // namespace

void MXFZELInfo::RegisterExtensions(klvobj::HeaderMetadata *header_metadata) {
  // The extension is loaded before finalise so that the finalised model includes it.
  KIV_CHECK(mxf_zel_load_extensions(header_metadata->getDataModel()->getCDataModel()));
  header_metadata->getDataModel()->finalise();
}

bool MXFZELInfo::IsZEL(klvobj::HeaderMetadata *header_metadata) {
  return mxf_zel_is_zel_mxf(header_metadata->getCHeaderMetadata()) != 0;
}

MXFZELInfo::~MXFZELInfo() { ResetAll(); }

bool MXFZELInfo::CheckIssues(klvobj::HeaderMetadata *header_metadata) {
  return mxf_zel_check_issues(header_metadata->getCHeaderMetadata()) != 0;
}

bool MXFZELInfo::ReadInfo(klvobj::HeaderMetadata *header_metadata) {
  ResetInfo();
  ArchiveMXFInfo info;
  if (!mxf_zel_get_info(header_metadata->getCHeaderMetadata(), &info)) return false;

  original_filename = info.filename;
  // Each record is copied to the heap because the local info ends with this call; a null pointer
  // then tells that the file has no such record.
  if (info.haveSourceLorcatData) source_lorcat_data = new LorcatData(info.sourceLorcatData);
  if (info.haveLTOLorcatData) lto_lorcat_data = new LorcatData(info.ltoLorcatData);
  vtr_error_count = info.vtrErrorCount;
  pse_failure_count = info.pseFailureCount;
  digibeta_dropout_count = info.digibetaDropoutCount;
  timecode_break_count = info.timecodeBreakCount;
  return true;
}

bool MXFZELInfo::ReadPSEFailures(klvobj::HeaderMetadata *header_metadata) {
  return read_events(header_metadata, mxf_zel_get_pse_failures, &pse_failures, &pse_failures_size);
}

bool MXFZELInfo::ReadVTRErrors(klvobj::HeaderMetadata *header_metadata) {
  return read_events(header_metadata, mxf_zel_get_vtr_errors, &vtr_errors, &vtr_errors_size);
}

bool MXFZELInfo::ReadDigiBetaDropouts(klvobj::HeaderMetadata *header_metadata) {
  return read_events(header_metadata, mxf_zel_get_digibeta_dropouts, &digibeta_dropouts, &digibeta_dropouts_size);
}

bool MXFZELInfo::ReadTimecodeBreaks(klvobj::HeaderMetadata *header_metadata) {
  return read_events(header_metadata, mxf_zel_get_timecode_breaks, &timecode_breaks, &timecode_breaks_size);
}

// The full reset comes first because ReadInfo clears only its own part: if it fails, no event
// array of an earlier read stays behind.
bool MXFZELInfo::ReadAll(klvobj::HeaderMetadata *header_metadata) {
  ResetAll();
  if (!ReadInfo(header_metadata)) return false;
  ReadPSEFailures(header_metadata);
  ReadVTRErrors(header_metadata);
  ReadDigiBetaDropouts(header_metadata);
  ReadTimecodeBreaks(header_metadata);
  return true;
}

// The four counts keep their values here, so go by the result of ReadInfo before using them.
void MXFZELInfo::ResetInfo() {
  original_filename.clear();
  delete source_lorcat_data;
  source_lorcat_data = nullptr;
  delete lto_lorcat_data;
  lto_lorcat_data = nullptr;
}

void MXFZELInfo::ResetPSEFailures() { reset_events(&pse_failures, &pse_failures_size); }

void MXFZELInfo::ResetVTRErrors() { reset_events(&vtr_errors, &vtr_errors_size); }

void MXFZELInfo::ResetDigiBetaDropouts() { reset_events(&digibeta_dropouts, &digibeta_dropouts_size); }

void MXFZELInfo::ResetTimecodeBreaks() { reset_events(&timecode_breaks, &timecode_breaks_size); }

void MXFZELInfo::ResetAll() {
  ResetInfo();
  ResetPSEFailures();
  ResetVTRErrors();
  ResetDigiBetaDropouts();
  ResetTimecodeBreaks();
}

}  // namespace kiv
