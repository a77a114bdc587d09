#ifndef KIVDUMP_RUN_CHECKS_H_
#define KIVDUMP_RUN_CHECKS_H_

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "apps/kivdump/CommandLine.h"
#include "apps/kivdump/ReportNames.h"
#include "apps/kivdump/ReportSections.h"

namespace kiv {
class MXFReader;
}
class ZELInfoOutput;

// What the checks found, as the report's "checks" section shows it, and whether the run fails:
// every check and every output that fails sets the one exit code here.
struct RunChecks {
  bool is_complete = true;
  bool last_frame = true;
  bool no_zel_issues = true;
  int crc32_result = CRC32_CHECK_NOT_CHECKED;
  bool failed = false;

  void Fail() { failed = true; }
  int ExitCode() const { return failed ? 1 : 0; }
};

// What a read owes and what it delivered.
struct ReadDelivery {
  // The edit units owed (claimed_edit_units), -1 when no duration is stated.
  int64_t claimed = -1;
  // The edit units of the reads in which every enabled track got its essence.
  int64_t whole_read = 0;
  // Enabled tracks that came without essence in a read that delivered edit units.
  std::set<size_t> tracks_missing_essence;
  bool read_error = false;
  // the read failed for a cause of this machine, which says nothing of the file
  bool local_failure = false;
};

// Whether the read delivered, whole, every edit unit it owes.
bool delivered_all(const ReadDelivery &delivery);

// The edit units that the read loop owes: the read limits of a complete reader, or, when every
// file's header partition is closed or complete (its header metadata states the duration), the
// limits the reader set from that duration. -1 for a file still being written, whose reading ends
// at its last whole edit unit, and for a read of timed text alone.
int64_t claimed_edit_units(kiv::MXFReader *reader);

// Whether every file of a reader is complete, or its walk reached the file's footer.
bool walk_reached_end(kiv::MXFReader *reader);

// The checks of a reader that is not complete, made at the open unless the read makes them.
void check_incomplete_reader(const DumpOptions &options, kiv::MXFReader *reader, bool check_after_read,
                             RunChecks *checks);

// The read limits of a complete reader from the start, duration, precharge and rollout options;
// the last-frame check where it can be made before the read.
void set_read_limits(const DumpOptions &options, kiv::MXFReader *reader, bool check_after_read, RunChecks *checks);

// Warns of each material package track that names a package in none of the files read (an
// OP-Atom clip read without some of its track files, or a damaged reference).
void warn_tracks_in_unread_files(kiv::MXFReader *reader);

// What the opens of the inputs found damaged and went past (a reference that names no set, an
// edit rate that does not map): the essence read need not be the file's. Logs each with its file;
// whether there was any.
bool report_open_damage(kiv::MXFReader *reader);

// After the loop: whether the read delivered every edit unit it owes without damage, from files
// whose opens found none; a partial read, or one from a damaged file, is logged with its file
// named and the run failed. The reader ends a file still being written at its last whole edit unit
// without a read error: every read error is damage.
bool judge_read(const DumpOptions &options, kiv::MXFReader *reader, const ReadDelivery &delivery,
                bool gf_retries_used_up, RunChecks *checks);

// The walk stops at the read limits, short of the footer: a walked file is complete when it
// delivered every edit unit its header claims, or, claiming none, when the walk reached its footer
// (partial otherwise).
void check_walked_file(const DumpOptions &options, bool partial, RunChecks *checks);

// A walked read (or one from a pipe) that ended short of the file's footer, or short of the edit
// units its header claims, says that the input is incomplete, as the open of an indexed read does.
void warn_walk_ended_incomplete(const DumpOptions &options, kiv::MXFReader *reader, int64_t claimed, bool partial);

// The archive info of a single input, extracted and checked as asked.
void check_zel_info(const DumpOptions &options, ZELInfoOutput *zel_output, RunChecks *checks);

// The archive CRC-32 check of the read, into the checks.
void check_zel_crc32(const std::vector<CRC32Data> &crc32_data, RunChecks *checks);

// The archive CRC-32 result over the tracks, logging each track's errors and gaps; the worst
// result wins (Failed over Missing over Passed) and errors set the exit code to 1.
int evaluate_crc32_check(const std::vector<CRC32Data> &crc32_data, int *exit_code);

#endif
