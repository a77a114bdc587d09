/*
 * Carries the settings of one run in a plain struct, which the argument scan fills and the rest of
 * the program only reads. Settings that apply to a single input sit in maps keyed by the input's
 * position in the inputs list, so an input without an entry gets the default at lookup. The small
 * parse functions each turn one argument string into typed values through output pointers.
 */
#ifndef KIVDUMP_COMMAND_LINE_H_
#define KIVDUMP_COMMAND_LINE_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_types.h"
#include "src/common/Checksum.h"
#include "src/common/Logging.h"
#include "src/wave/WaveChunkIDs.h"

enum InfoFormat {
  TEXT_INFO_FORMAT = 0,
  XML_INFO_FORMAT = 1,
};

// Everything the command line sets; names of absent files are empty.
struct DumpOptions {
  std::string log_filename;
  kiv::LogLevel log_level = kiv::INFO_LOG_LEVEL;
  std::set<kiv::ChecksumType> file_checksum_only_types;
  bool use_group_reader = false;
  bool keep_input_order = false;
  bool check_end = false;
  bool check_complete = false;
  bool check_zel_issues = false;
  bool check_zel_crc32 = false;
  bool do_report = false;
  bool do_action = false;
  // The essence is also read without this flag, for do_index, and for check_end or check_complete
  // on a walked file.
  bool read_essence = false;
  InfoFormat info_format = TEXT_INFO_FORMAT;
  std::string info_filename;
  std::set<kiv::ChecksumType> track_checksum_types;
  std::set<kiv::ChecksumType> file_checksum_types;
  bool do_as11 = false;
  bool do_as10 = false;
  bool do_zel = false;
  bool do_index = false;
  bool do_avid = false;
  bool mca_detail = false;
  // Event timecodes are completed only when this is nonzero, zel_events_tc is set and there is a
  // single input.
  int zel_events_mask = 0;
  bool zel_events_tc = true;
  std::string zel_crc32_filename;
  std::string zel_tc_filename;
  std::string all_tc_filename;
  uint32_t st436_manifest_count = 2;
  int64_t rdd6_first = 0;
  int64_t rdd6_last = 0;
  std::string rdd6_filename;
  std::string ess_output_prefix;
  std::set<MXFDataDefEnum> wrap_klv_kinds;
  bool deinterleave = false;
  int64_t start = 0;
  bool start_set = false;
  int64_t duration = -1;
  bool no_precharge = false;
  bool no_rollout = false;
  bool realtime = false;
  float rt_factor = 1.0f;
  bool growing_file = false;
  uint32_t gf_retries = 10;
  float gf_retry_delay = 1.0f;
  float gf_rate_after_fail = 1.5f;
  bool enable_indexing_file = true;
  std::string text_out_prefix;
  std::string wave_chunks_prefix;
  std::set<mxfRIFFChunkIDType> wave_chunk_filter;
  std::string chna_text_prefix;
  uint32_t http_min_read = 0x100000;
  bool http_enable_seek = true;

  std::vector<std::string> inputs;  // standard input is the empty name
  // Maps an input's index to the track reader indexes to disable in it: {1: {0, 2}} turns off the
  // first and third track readers of the second input.
  std::map<size_t, std::set<size_t>> disable_track_indexes;
  std::map<size_t, bool> disable_audio;
  std::map<size_t, bool> disable_video;
  std::map<size_t, bool> disable_data;
};

void usage(const char *cmd);
void usage_ref(const char *cmd);

bool parse_info_format(const char *str, InfoFormat *format);
bool parse_zel_events_mask(const char *str, int *mask);
bool parse_rdd6_frames(const char *str, int64_t *first, int64_t *last);
bool parse_wrap_klv_mask(const char *str, std::set<MXFDataDefEnum> *kinds);

// Scans the arguments into the options. Returns -1 when the run goes on, otherwise the exit
// code after the usage text, the version line or a command-line error has been printed.
int parse_command_line(int argc, const char **argv, DumpOptions *options);

#endif
