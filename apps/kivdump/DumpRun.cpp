#include "apps/kivdump/DumpRun.h"

#include <cerrno>
#include <memory>
#include <set>
#include <string>

#include "apps/kivdump/CheckedOutput.h"
#include "apps/kivdump/OutputFileManager.h"
#include "apps/kivdump/RDD6Extraction.h"
#include "apps/kivdump/ReadLoop.h"
#include "apps/kivdump/ReportOutput.h"
#include "apps/kivdump/RunChecks.h"
#include "apps/kivdump/RunHandler.h"
#include "apps/kivdump/RunOutputs.h"
#include "apps/kivdump/SingleInputSections.h"
#include "apps/kivdump/ZELInfoOutput.h"
#include "src/apps/AppUtils.h"
#include "src/apps/ZurMXFFileFactory.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFGroupReader.h"
#include "src/mxf_reader/MXFPackageResolver.h"
#include "src/mxf_reader/MXFSequenceReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"

using namespace kiv;
using namespace std;

namespace {

// What the run owns, released in this order whatever way the run ends. The essence outputs, opened
// after the reader, are closed before it: a run that ran out of file descriptors opening them has
// them back before the reader is torn down.
struct RunState {
  CheckedOutput report;
  unique_ptr<ZurMXFFileFactory> file_factory;
  unique_ptr<MXFReader> reader;
  unique_ptr<ZurInfoWriter> info_writer;
  unique_ptr<OutputFileManager> output_manager;
  unique_ptr<ZELInfoOutput> zel_output;

  ~RunState() {
    info_writer.reset();
    output_manager.reset();
    reader.reset();
    file_factory.reset();
  }
};

template <class T>
const T &input_value(const map<size_t, T> &values, size_t input, const T &default_value) {
  auto found = values.find(input);
  return found == values.end() ? default_value : found->second;
}

// Only the single input gets the metadata extensions (zel_output is null for the members of a
// group or sequence).
MXFFileReader *open_file_reader(const DumpOptions &options, ZurMXFFileFactory *factory, const string &filename,
                                int open_mode, ZELInfoOutput *zel_output) {
  unique_ptr<MXFFileReader> file_reader(new MXFFileReader());
  file_reader->SetFileFactory(factory, false);
  DefaultMXFPackageResolver *resolver = new DefaultMXFPackageResolver();
  resolver->SetFileFactory(factory, false);
  file_reader->SetPackageResolver(resolver, true);
  file_reader->SetST436ManifestFrameCount(options.st436_manifest_count);
  file_reader->SetEnableIndexFile(options.enable_indexing_file);
  if (zel_output) register_single_input_extensions(options, file_reader.get(), zel_output);
  // the timed text, text objects and WAVE chunks of an input that cannot seek are copied as the
  // essence read passes them
  if (zel_output &&
      (!options.ess_output_prefix.empty() || !options.text_out_prefix.empty() || !options.wave_chunks_prefix.empty()))
    file_reader->SetWalkGenericStreams(true);
  // a directory opens as a stream whose first read fails, which would call it no MXF file
  if (!filename.empty() && check_is_dir(filename)) {
    log_error("Failed to open MXF file '%s': %s\n", filename.c_str(), kiv_strerror_words(EISDIR).c_str());
    throw LoggedFailure();
  }
  MXFFileReader::OpenResult result = file_reader->Open(filename, open_mode);
  if (result != MXFFileReader::MXF_RESULT_SUCCESS) {
    log_error("Failed to open MXF file '%s': %s\n", filename.empty() ? "stdin:" : filename.c_str(),
              MXFFileReader::ResultToString(result).c_str());
    throw LoggedFailure();
  }
  return file_reader.release();
}

void disable_input_tracks(const DumpOptions &options, MXFReader *reader, size_t input) {
  disable_tracks(reader, input_value(options.disable_track_indexes, input, set<size_t>()),
                 input_value(options.disable_audio, input, false), input_value(options.disable_video, input, false),
                 input_value(options.disable_data, input, false));
}

// One file reader per input, in command-line order, joined as a group or as a sequence.
MXFReader *open_multi_reader(const DumpOptions &options, ZurMXFFileFactory *factory, int open_mode) {
  if (options.use_group_reader) {
    unique_ptr<MXFGroupReader> group_reader(new MXFGroupReader());
    for (size_t i = 0; i < options.inputs.size(); i++) {
      unique_ptr<MXFFileReader> file_reader(open_file_reader(options, factory, options.inputs[i], open_mode, nullptr));
      disable_input_tracks(options, file_reader.get(), i);
      group_reader->AddReader(file_reader.release());
    }
    if (!group_reader->Finalize()) throw LoggedFailure();
    return group_reader.release();
  }

  unique_ptr<MXFSequenceReader> sequence_reader(new MXFSequenceReader());
  for (size_t i = 0; i < options.inputs.size(); i++) {
    unique_ptr<MXFFileReader> file_reader(open_file_reader(options, factory, options.inputs[i], open_mode, nullptr));
    disable_input_tracks(options, file_reader.get(), i);
    // Refuses an incomplete file by throwing; the reader is ours until it is taken.
    sequence_reader->AddReader(file_reader.get());
    file_reader.release();
  }
  if (!sequence_reader->Finalize(false, options.keep_input_order)) throw LoggedFailure();
  return sequence_reader.release();
}

// The event timecodes that the read loop did not see, read back over the whole file through one
// track; the tracks are enabled again afterwards for the outputs that follow.
void complete_event_timecodes(MXFFileReader *file_reader, ZELInfoOutput *zel_output) {
  if (file_reader->IsComplete()) file_reader->SetReadLimits();
  size_t num_tracks = file_reader->GetNumTrackReaders();
  vector<bool> enabled(num_tracks);
  size_t last_enabled = num_tracks;
  for (size_t i = 0; i < num_tracks; i++) {
    enabled[i] = file_reader->GetTrackReader(i)->IsEnabled();
    if (enabled[i]) last_enabled = i;
  }
  for (size_t i = 0; i < num_tracks; i++) {
    if (i != last_enabled) file_reader->GetTrackReader(i)->SetEnable(false);
  }
  zel_output->CompleteEventTimecodes();
  for (size_t i = 0; i < num_tracks; i++) file_reader->GetTrackReader(i)->SetEnable(enabled[i]);
}

ZurMXFFileFactory *create_file_factory(const DumpOptions &options, RunState *state) {
  state->file_factory.reset(new ZurMXFFileFactory());
  ZurMXFFileFactory *factory = state->file_factory.get();
  if (!options.file_checksum_types.empty()) factory->SetInputChecksumTypes(options.file_checksum_types);
  factory->SetInputFlags(0);
  factory->SetHTTPMinReadSize(options.http_min_read);
  factory->SetHTTPEnableSeek(options.http_enable_seek);
  return factory;
}

// The inputs opened as one reader, with the tracks the options leave out disabled. The single
// reader is null for a group or a sequence.
MXFReader *open_inputs(const DumpOptions &options, ZurMXFFileFactory *factory, RunState *state,
                       MXFFileReader **single_reader) {
  // The RDD 6 extraction parses the essence bytes, which the index-only mode does not read.
  int open_mode = (options.do_index && !options.read_essence && options.rdd6_filename.empty()) ? 1 : 0;
  *single_reader = nullptr;
  if (options.inputs.size() > 1) {
    state->reader.reset(open_multi_reader(options, factory, open_mode));
  } else {
    *single_reader = open_file_reader(options, factory, options.inputs[0], open_mode, state->zel_output.get());
    state->reader.reset(*single_reader);
    disable_input_tracks(options, *single_reader, 0);
  }
  return state->reader.get();
}

// The read of the essence with what it fills, judged against what it owes.
void read_and_judge(const DumpOptions &options, bool single_input, bool check_after_read, RunState *state,
                    ReadLoop *loop, ReadOutputs *outputs, RunChecks *checks) {
  MXFReader *reader = loop->reader;
  ZurInfoWriter *writer = loop->writer;
  if (options.do_index && writer) writer->StartSection("index_tables");
  prepare_read_outputs(options, reader, single_input, &state->output_manager, outputs);
  walk_side_streams(options, reader, outputs);

  loop->delivery.claimed = claimed_edit_units(reader);
  read_essence(loop);

  bool partial = !judge_read(options, reader, loop->delivery, loop->gf_retries_used_up, checks);
  if (partial) leave_out_partial(outputs);
  if (check_after_read && !loop->delivery.local_failure)
    check_walked_file(options, partial || (loop->delivery.claimed < 0 && !walk_reached_end(reader)), checks);
  if (!loop->delivery.local_failure) warn_walk_ended_incomplete(options, reader, loop->delivery.claimed, partial);

  finish_track_checksums(outputs, reader);
  if (options.check_zel_crc32) check_zel_crc32(outputs->crc32_data, checks);

  log_info("Read %lld samples (%s)\n", (long long)loop->total_read,
           get_generic_duration_string_2(loop->total_read, loop->clip_edit_rate).c_str());
  close_side_files(outputs);
  if (options.do_index && writer) writer->EndSection();
}

int run(const DumpOptions &options, bool do_report, RunState *state) {
  RunChecks checks;

  start_report_writer(options, do_report, &state->report, &state->info_writer);

  ZurMXFFileFactory *factory = create_file_factory(options, state);
  state->zel_output.reset(new ZELInfoOutput());

  MXFFileReader *single_reader;
  MXFReader *reader = open_inputs(options, factory, state, &single_reader);
  warn_tracks_in_unread_files(reader);

  // A walked file (its partitions not read at the open) is checked by the read, which finds its
  // end, so that the completeness and last edit unit checks alone read it too: it is complete when
  // it delivers the duration its header metadata states or, stating none, reaches its footer.
  bool walked = !reader->IsComplete() && (!options.enable_indexing_file || !reader->IsSeekable());
  bool reads_essence =
      options.read_essence || options.do_index || (walked && (options.check_end || options.check_complete));
  bool check_after_read = walked && reads_essence;
  check_incomplete_reader(options, reader, check_after_read, &checks);

  mxfRational clip_edit_rate = reader->GetEditRate();

  bool have_anc = find_anc_track(options, reader);

  set_read_limits(options, reader, check_after_read, &checks);
  // The checks vouch for the essence without reading it all; the read judges damage itself.
  if (!reads_essence && (options.check_end || options.check_complete) && report_open_damage(reader)) checks.Fail();

  if (single_reader) check_zel_info(options, state->zel_output.get(), &checks);
  bool zel_event_timecodes = single_reader && options.zel_events_mask != 0 && options.zel_events_tc;

  if (!options.file_checksum_types.empty()) factory->ForceInputChecksumUpdate();

  ZurInfoWriter *writer = state->info_writer.get();
  if (writer) start_report(writer, clip_edit_rate);

  ReadOutputs outputs;
  if (zel_event_timecodes) outputs.zel_events = state->zel_output.get();
  RDD6State rdd6;
  ReadLoop loop;
  loop.options = &options;
  loop.reader = reader;
  loop.writer = writer;
  loop.outputs = &outputs;
  loop.clip_edit_rate = clip_edit_rate;
  if (have_anc) loop.rdd6 = &rdd6;
  if (reads_essence)
    read_and_judge(options, single_reader != nullptr, check_after_read, state, &loop, &outputs, &checks);

  if (!options.rdd6_filename.empty() && !finish_rdd6_extraction(&rdd6, options, reader, have_anc)) checks.Fail();

  if (zel_event_timecodes) complete_event_timecodes(single_reader, state->zel_output.get());

  write_objects(options, reader, &outputs);

  factory->FinalizeInputChecksum();

  if (writer) {
    write_report(writer, options, reader, single_reader != nullptr, factory, state->zel_output.get(),
                 outputs.track_checksums, outputs.crc32_data, checks);
    state->report.Finish("report");
  }
  if (state->output_manager) state->output_manager->CloseFiles();

  return checks.ExitCode();
}

}  // namespace

void disable_tracks(MXFReader *reader, const set<size_t> &track_indexes, bool disable_audio, bool disable_video,
                    bool disable_data) {
  for (size_t i = 0; i < reader->GetNumTrackReaders(); i++) {
    MXFTrackReader *track_reader = reader->GetTrackReader(i);
    MXFDataDefEnum data_def = track_reader->GetTrackInfo()->data_def;
    if (track_indexes.count(i) || (disable_audio && data_def == MXF_SOUND_DDEF) ||
        (disable_video && data_def == MXF_PICTURE_DDEF) || (disable_data && data_def == MXF_DATA_DDEF))
      track_reader->SetEnable(false);
  }
}

int run_dump(const DumpOptions &options, bool do_report) {
  RunState state;
  return run_with_handler([&] { return run(options, do_report, &state); }, true);
}
