#ifndef KIV_MXF_ZEL_INFO_H_
#define KIV_MXF_ZEL_INFO_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "mxf/mxf_zel.h"

namespace klvobj {
class HeaderMetadata;
}

namespace kiv {

// The archive project's metadata of one file: the original file name, the source and LTO
// catalogue records, the four event counts and the events themselves. Only RegisterExtensions
// throws; the reads return the core result.
class MXFZELInfo {
 public:
  // Registers the extension in the header metadata's data model and finalises it; before the
  // header metadata is read.
  static void RegisterExtensions(klvobj::HeaderMetadata *header_metadata);
  static bool IsZEL(klvobj::HeaderMetadata *header_metadata);

 public:
  MXFZELInfo() = default;
  ~MXFZELInfo();
  MXFZELInfo(const MXFZELInfo &) = delete;
  MXFZELInfo &operator=(const MXFZELInfo &) = delete;

  bool CheckIssues(klvobj::HeaderMetadata *header_metadata);

  // False without a source catalogue record: nothing of the read is kept then (the file name and
  // records cleared, the counts as they were).
  bool ReadInfo(klvobj::HeaderMetadata *header_metadata);
  bool ReadPSEFailures(klvobj::HeaderMetadata *header_metadata);
  bool ReadVTRErrors(klvobj::HeaderMetadata *header_metadata);
  bool ReadDigiBetaDropouts(klvobj::HeaderMetadata *header_metadata);
  bool ReadTimecodeBreaks(klvobj::HeaderMetadata *header_metadata);
  // ReadInfo after ResetAll, then, when it succeeds, the four event reads (their results
  // ignored). Returns the ReadInfo result.
  bool ReadAll(klvobj::HeaderMetadata *header_metadata);

  void ResetInfo();
  void ResetPSEFailures();
  void ResetVTRErrors();
  void ResetDigiBetaDropouts();
  void ResetTimecodeBreaks();
  void ResetAll();

 public:
  std::string original_filename;
  LorcatData *source_lorcat_data = nullptr;
  LorcatData *lto_lorcat_data = nullptr;
  uint32_t vtr_error_count = 0;
  uint32_t pse_failure_count = 0;
  uint32_t digibeta_dropout_count = 0;
  uint32_t timecode_break_count = 0;
  PSEFailure *pse_failures = nullptr;
  size_t pse_failures_size = 0;
  VTRErrorAtPos *vtr_errors = nullptr;
  size_t vtr_errors_size = 0;
  DigiBetaDropout *digibeta_dropouts = nullptr;
  size_t digibeta_dropouts_size = 0;
  TimecodeBreak *timecode_breaks = nullptr;
  size_t timecode_breaks_size = 0;
};

}  // namespace kiv

#endif
