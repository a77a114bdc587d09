#ifndef KIVDUMP_ZEL_INFO_OUTPUT_H_
#define KIVDUMP_ZEL_INFO_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "src/apps/ZurInfoWriter.h"
#include "src/common/Timecode.h"
#include "src/mxf_reader/MXFZELInfo.h"

namespace kiv {
class MXFFileReader;
}

// A timecode of an archive event; an hour of INVALID_TIMECODE_HOUR is not known yet.
struct ArchiveTimecode {
  uint8_t hour;
  uint8_t min;
  uint8_t sec;
  uint8_t frame;
  bool drop_frame;
};

const uint8_t INVALID_TIMECODE_HOUR = 255;

struct ZELTimecodeInfo {
  ArchiveTimecode vitc;
  ArchiveTimecode ltc;
};

// Asserts the timecode is known.
std::string get_archive_tc_string(const ArchiveTimecode &timecode);

// The archive project's metadata of a single input, its events with the timecodes of their
// frames, and the "kesta_archive" report section.
class ZELInfoOutput {
 public:
  static const int DIGIBETA_DROPOUT_MASK = 0x1;
  static const int PSE_FAILURE_MASK = 0x2;
  static const int TIMECODE_BREAK_MASK = 0x4;
  static const int VTR_ERROR_MASK = 0x8;

 public:
  ZELInfoOutput();

  // Before the reader opens the file.
  void RegisterExtensions(kiv::MXFFileReader *file_reader);
  bool CheckIssues();
  void ExtractInfo(int event_mask);
  // For every frame of the read loop that carries the archive's timecode array.
  void AddEventTimecodes(int64_t position, kiv::Timecode vitc, kiv::Timecode ltc);
  // Seeks and reads the reader again: only once its own reading is done.
  void CompleteEventTimecodes();
  void WriteInfo(kiv::ZurInfoWriter *writer, bool print_events);

 public:
  kiv::MXFFileReader *file_reader;
  // The rate of event positions without a file reader.
  mxfRational event_edit_rate;
  bool have_info;
  kiv::MXFZELInfo info;
  // PSE failures, VTR errors, DigiBeta dropouts, timecode breaks.
  enum { PSE_TCS, VTR_TCS, DROPOUT_TCS, TC_BREAK_TCS, NUM_TC_LISTS };
  std::vector<ZELTimecodeInfo> event_timecodes[NUM_TC_LISTS];
  size_t next_indexes[NUM_TC_LISTS];

 private:
  int64_t EventPosition(int list, size_t index) const;
  void PrintEvents(kiv::ZurInfoWriter *writer);
};

#endif
