/*
 * Judges a dump run: whether the input is complete, how many edit units the read owes, whether
 * they arrived, and whether the archive info and checksums hold. check_incomplete_reader and
 * set_read_limits work on the opened reader, while judge_read, check_walked_file and
 * warn_walk_ended_incomplete work on the outcome of the read. Findings gather in one RunChecks,
 * where a failure once set is not undone by a later check that passes. Options that cannot be met
 * throw LoggedFailure after logging; the other failures are recorded and the function returns
 * normally.
 */
#include "apps/kivdump/RunChecks.h"

#include <set>
#include <utility>

#include "apps/kivdump/ZELInfoOutput.h"
#include "objects/File.h"
#include "objects/ValueOperators.h"
#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/frame/FrameBuffer.h"
#include "src/mxf_reader/MXFFileIndex.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"

using namespace kiv;
using namespace std;

namespace {

// Whether an enabled track has essence per edit unit: timed text is read after the loop, so a
// reader of timed text alone has no edit unit to read.
bool reads_edit_units(MXFReader *reader) {
  for (size_t i = 0; i < reader->GetNumTrackReaders(); i++) {
    MXFTrackReader *track_reader = reader->GetTrackReader(i);
    if (track_reader->IsEnabled() && track_reader->GetTrackInfo()->essence_type != Timed_Text) return true;
  }
  return false;
}

// Whether the last edit unit of the read limits can be read; the position is restored.
bool check_read_last_frame(MXFReader *reader) {
  int64_t start = reader->GetReadStartPosition();
  int64_t duration = reader->GetReadDuration();
  // An empty range, or a read of timed text alone, has no last edit unit to test and so counts as
  // passed.
  if (duration <= 0 || !reads_edit_units(reader)) return true;
  // Limits that start at 8 with a duration of 8 cover 8 to 15, so the seek goes to 8 + 8 - 1 = 15.
  reader->Seek(start + duration - 1);
  uint32_t num_read = reader->Read(1, true);
  // The frames of this trial read are dropped from every track's buffer, so that the real read
  // does not begin with the last edit unit's data.
  for (size_t i = 0; i < reader->GetNumTrackReaders(); i++) reader->GetTrackReader(i)->GetFrameBuffer()->Clear(true);
  reader->Seek(start);
  return num_read == 1;
}

// The inputs as the messages name them.
string input_names(const DumpOptions &options) {
  string names;
  for (const string &input : options.inputs) {
    if (!names.empty()) names += ", ";
    names += "'" + (input.empty() ? string("stdin:") : input) + "'";
  }
  return names;
}

}  // namespace

bool delivered_all(const ReadDelivery &delivery) {
  // Without a claim (-1) there is no count to compare, so the read error and the missing tracks
  // alone decide. With 100 claimed and 98 read whole, the delivery is partial even when no error
  // was reported.
  return !delivery.read_error && delivery.tracks_missing_essence.empty() &&
         (delivery.claimed < 0 || delivery.whole_read >= delivery.claimed);
}

int64_t claimed_edit_units(MXFReader *reader) {
  if (!reads_edit_units(reader)) return -1;
  if (reader->IsComplete()) return reader->GetReadDuration();
  for (size_t file_id : reader->GetFileIds(false)) {
    MXFFileReader *file_reader = reader->GetFileReader(file_id);
    if (!file_reader || !file_reader->HaveFinalHeaderMetadata()) return -1;
  }
  if (reader->GetDuration() < 0) return -1;
  // The read limits go first because they can differ from the full duration, which serves only
  // when the read duration is negative.
  return reader->GetReadDuration() >= 0 ? reader->GetReadDuration() : reader->GetDuration();
}

bool walk_reached_end(MXFReader *reader) {
  if (reader->IsComplete()) return true;
  for (size_t file_id : reader->GetFileIds(false)) {
    MXFFileReader *file_reader = reader->GetFileReader(file_id);
    if (!file_reader || !file_reader->IsEssenceComplete()) return false;
  }
  return true;
}

void check_incomplete_reader(const DumpOptions &options, MXFReader *reader, bool check_after_read, RunChecks *checks) {
  if (reader->IsComplete()) return;
  // Recorded whatever the options ask; it becomes a failure here only with check_complete set and
  // the check not left until after the read.
  checks->is_complete = false;
  if (options.check_complete && !check_after_read) {
    log_error("Input file is incomplete\n");
    checks->Fail();
  }
  if (reader->IsSeekable() && options.enable_indexing_file)
    log_warn("Input file is incomplete\n");
  else
    log_debug("Input file is incomplete, probably because the file is not seekable\n");
}

void set_read_limits(const DumpOptions &options, MXFReader *reader, bool check_after_read, RunChecks *checks) {
  if (!reader->IsComplete()) {
    if (options.start_set || options.duration >= 0) {
      log_error("The --start and --dur options are not yet supported for incomplete files\n");
      throw LoggedFailure();
    }
    if (options.check_end && !check_after_read) {
      log_error("Checking last edit unit is present (--check-end) is not supported for incomplete files\n");
      checks->Fail();
      checks->last_frame = false;
    }
  } else {
    // With 100 edit units, a start of 100 leaves 0 available and is accepted; a start of 101 gives
    // -1 and stops the run.
    int64_t available = reader->GetDuration() - options.start;
    if (available < 0) {
      log_error("Start position %lld is beyond available frames %lld\n", (long long)options.start,
                (long long)reader->GetDuration());
      throw LoggedFailure();
    }
    int64_t duration = available;
    if (options.duration >= 0) {
      duration = options.duration;
      if (duration > available) {
        log_warn("Output duration %lld not possible. Set to %lld instead\n", (long long)options.duration,
                 (long long)available);
        duration = available;
      }
    }
    int64_t precharge = options.no_precharge ? 0 : reader->GetMaxPrecharge(options.start, false);
    int64_t rollout = options.no_rollout ? 0 : reader->GetMaxRollout(options.start + duration - 1, false);
    // The precharge moves the start, and subtracting it from the length keeps the end in place.
    // Start 10, duration 5, precharge -2 and rollout 1 give a start of 8 and a length of 5 + 2 + 1
    // = 8, that is 8 to 15.
    reader->SetReadLimits(options.start + precharge, duration - precharge + rollout, true);
    // The trial read has to follow SetReadLimits, since it takes the last edit unit from the
    // limits now in force.
    if (options.check_end && !check_read_last_frame(reader)) {
      log_error("Check for last frame failed\n");
      checks->Fail();
      checks->last_frame = false;
    }
  }
}

bool report_open_damage(MXFReader *reader) {
  bool damaged = false;
  for (size_t file_id : reader->GetFileIds(false)) {
    MXFFileReader *file_reader = reader->GetFileReader(file_id);
    if (!file_reader) continue;
    string name = reader->GetFileIndex()->GetFilename(file_id);
    for (const string &damage : file_reader->GetDamage()) {
      log_error("'%s' is damaged: %s\n", name.empty() ? "stdin:" : name.c_str(), damage.c_str());
      damaged = true;
    }
  }
  return damaged;
}

void warn_tracks_in_unread_files(MXFReader *reader) {
  vector<MXFFileReader *> file_readers;
  // The packages of all files are gathered before any track is judged, since a track may name a
  // package held by a file later in the list.
  set<mxfUMID> read_packages;
  for (size_t file_id : reader->GetFileIds(false)) {
    MXFFileReader *file_reader = reader->GetFileReader(file_id);
    if (!file_reader) continue;
    file_readers.push_back(file_reader);
    for (size_t i = 0; i < file_reader->GetNumInternalTrackReaders(); i++)
      read_packages.insert(file_reader->GetInternalTrackReader(i)->GetTrackInfo()->file_package_uid);
  }
  set<pair<mxfUMID, uint32_t>> warned;
  for (MXFFileReader *file_reader : file_readers) {
    for (const pair<uint32_t, mxfUMID> &track : file_reader->GetTracksInOtherFiles()) {
      // The insert runs only for a package that no file read holds. Its false result marks a
      // material package and track number already warned of, as when several files of one clip
      // repeat the same reference.
      if (read_packages.count(track.second) ||
          !warned.insert(make_pair(file_reader->GetMaterialPackageUID(), track.first)).second)
        continue;
      log_warn(
          "Skipping material package track %u, whose SourceClip names package %s, which none of the files "
          "read holds\n",
          track.first, get_umid_string(track.second).c_str());
    }
  }
}

bool judge_read(const DumpOptions &options, MXFReader *reader, const ReadDelivery &delivery, bool gf_retries_used_up,
                RunChecks *checks) {
  if (delivery.read_error) log_error("A read error occurred: %s\n", reader->ReadErrorMessage().c_str());
  if (gf_retries_used_up) log_warn("Reached maximum growing file retries, %u\n", options.gf_retries);
  bool partial = !delivered_all(delivery);
  // Called before the early return, so damage found at the open fails the run even when every edit
  // unit was delivered.
  bool damaged = report_open_damage(reader);
  if (!partial && !damaged) return true;

  checks->Fail();
  // the reason told above is the whole story: the file was not read to its end
  if (delivery.local_failure) return false;
  // When damage alone led here, neither branch logs: report_open_damage has already named the file
  // and the cause.
  if (partial && delivery.claimed >= 0) {
    log_error("Read %lld of the %lld edit units that %s claims\n", (long long)delivery.whole_read,
              (long long)delivery.claimed, input_names(options).c_str());
  } else if (partial) {
    log_error("Read %lld whole edit units of %s before the read failed\n", (long long)delivery.whole_read,
              input_names(options).c_str());
  }
  return false;
}

void check_walked_file(const DumpOptions &options, bool partial, RunChecks *checks) {
  checks->is_complete = !partial;
  if (options.check_complete && !checks->is_complete) {
    log_error("Input file is incomplete\n");
    checks->Fail();
  }
  checks->last_frame = !partial;
  if (options.check_end && !checks->last_frame) {
    log_error("Check for last frame failed\n");
    checks->Fail();
  }
}

void warn_walk_ended_incomplete(const DumpOptions &options, MXFReader *reader, int64_t claimed, bool partial) {
  // the indexed read's open has warned already
  if (options.enable_indexing_file && reader->IsSeekable()) return;
  if (claimed >= 0 ? !partial : walk_reached_end(reader)) return;
  log_warn("Input file is incomplete\n");
}

void check_zel_info(const DumpOptions &options, ZELInfoOutput *zel_output, RunChecks *checks) {
  if (options.do_zel) zel_output->ExtractInfo(options.zel_events_mask);
  if (options.check_zel_issues && !zel_output->CheckIssues()) {
    log_error("ZEL file has issues\n");
    checks->Fail();
    checks->no_zel_issues = false;
  }
}

void check_zel_crc32(const vector<CRC32Data> &crc32_data, RunChecks *checks) {
  // Starts at 0 because evaluate_crc32_check sets the code to 1 on errors and otherwise leaves it
  // untouched.
  int exit_code = 0;
  checks->crc32_result = evaluate_crc32_check(crc32_data, &exit_code);
  if (exit_code != 0) checks->Fail();
}

int evaluate_crc32_check(const vector<CRC32Data> &crc32_data, int *exit_code) {
  int result = CRC32_CHECK_MISSING;
  bool any_checked = false;
  // Without a single checked frame on any track the result is Missing with no message per track,
  // so input that carries no CRC-32 data stays quiet.
  for (const CRC32Data &data : crc32_data) any_checked = any_checked || data.check_count > 0;
  if (!any_checked) return result;
  result = CRC32_CHECK_PASSED;
  for (size_t i = 0; i < crc32_data.size(); i++) {
    const CRC32Data &data = crc32_data[i];
    if (data.error_count > 0) {
      log_error("Track %zu has %lld CRC-32 errors\n", i, (long long)data.error_count);
      result = CRC32_CHECK_FAILED;
      *exit_code = 1;
    }
    // With 100 frames read and 90 checked, 10 are reported as missing. A gap turns Passed into
    // Missing but leaves the exit code alone.
    if (data.total_read - data.check_count > 0) {
      if (data.check_count == 0)
        log_warn("Track %zu does not contain CRC-32 data\n", i);
      else
        log_warn("Track %zu is missing CRC-32 data in %lld frames\n", i,
                 (long long)(data.total_read - data.check_count));
      // Failed has to survive gaps found in this track or a later one.
      if (result != CRC32_CHECK_FAILED) result = CRC32_CHECK_MISSING;
    }
  }
  return result;
}
