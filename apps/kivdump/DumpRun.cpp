#include "apps/kivdump/DumpRun.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "apps/kivdump/LogCapture.h"
#include "apps/kivdump/OutputFileManager.h"
#include "apps/kivdump/ReportNames.h"
#include "apps/kivdump/ReportSections.h"
#include "apps/kivdump/RunHandler.h"
#include "apps/kivdump/SingleInputSections.h"
#include "apps/kivdump/XMLReportWriter.h"
#include "src/apps/ZurMXFFileFactory.h"
#include "src/apps/ZurTextInfoWriter.h"
#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Timecode.h"
#include "src/common/Utils.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFFileTrackReader.h"
#include "src/mxf_reader/MXFPackageResolver.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"

using namespace kiv;
using namespace std;

namespace {

// What the run owns, released in this order whatever way the run ends.
struct RunState {
  unique_ptr<ZurMXFFileFactory> file_factory;
  unique_ptr<MXFFileReader> file_reader;
  unique_ptr<ZurInfoWriter> info_writer;
  unique_ptr<OutputFileManager> output_manager;

  ~RunState() {
    info_writer.reset();
    file_reader.reset();
    output_manager.reset();
    file_factory.reset();
  }
};

template <class T>
const T &input_value(const map<size_t, T> &values, size_t input, const T &default_value) {
  auto found = values.find(input);
  return found == values.end() ? default_value : found->second;
}

MXFFileReader *open_file_reader(const DumpOptions &options, ZurMXFFileFactory *factory, const string &filename,
                                int open_mode) {
  unique_ptr<MXFFileReader> file_reader(new MXFFileReader());
  file_reader->SetFileFactory(factory, false);
  DefaultMXFPackageResolver *resolver = new DefaultMXFPackageResolver();
  resolver->SetFileFactory(factory, false);
  file_reader->SetPackageResolver(resolver, true);
  file_reader->SetST436ManifestFrameCount(options.st436_manifest_count);
  file_reader->SetEnableIndexFile(options.enable_indexing_file);
  register_single_input_extensions(options, file_reader.get());
  MXFFileReader::OpenResult result = file_reader->Open(filename, open_mode);
  if (result != MXFFileReader::MXF_RESULT_SUCCESS) {
    log_error("Failed to open MXF file '%s': %s\n", filename.empty() ? "stdin:" : filename.c_str(),
              MXFFileReader::ResultToString(result).c_str());
    throw false;
  }
  return file_reader.release();
}

// The ids of the files a reader reads, each with the reader of that file.
map<size_t, MXFFileReader *> get_file_readers(MXFFileReader *reader) {
  map<size_t, MXFFileReader *> file_readers;
  file_readers[reader->GetFileId()] = reader;
  for (size_t i = 0; i < reader->GetNumTrackReaders(); i++) {
    MXFFileTrackReader *track = dynamic_cast<MXFFileTrackReader *>(reader->GetTrackReader(i));
    if (track && track->GetFileReader())
      file_readers.emplace(track->GetFileReader()->GetFileId(), track->GetFileReader());
  }
  return file_readers;
}

void write_report(ZurInfoWriter *writer, const DumpOptions &options, MXFFileReader *reader,
                  const ZurMXFFileFactory *factory, const vector<vector<Checksum>> &track_checksums,
                  const vector<CRC32Data> &crc32_data, bool is_complete, bool last_frame, int crc32_result) {
  writer->StartSection("application");
  write_application_info(writer);
  writer->EndSection();

  map<size_t, MXFFileReader *> file_readers = get_file_readers(reader);
  writer->StartArrayItem("files", file_readers.size());
  size_t index = 0;
  for (const auto &entry : file_readers) {
    writer->StartArrayElement("file", index++);
    write_file_info(writer, entry.second, entry.first, factory);
    writer->EndArrayElement();
  }
  writer->EndArrayItem();

  writer->StartSection("clip");
  write_clip_info(writer, reader, track_checksums, crc32_data, options.mca_detail);
  write_single_input_sections(writer, options, reader);
  writer->EndSection();

  if (options.check_complete || options.check_end || options.check_zel_crc32) {
    writer->StartSection("checks");
    if (options.check_complete) writer->WriteBoolItem("is_complete", is_complete);
    if (options.check_end) writer->WriteBoolItem("last_frame", last_frame);
    if (options.check_zel_crc32) writer->WriteEnumStringItem("zel_crc32", CRC32_CHECK_RESULT_EINFO, crc32_result, "");
    writer->EndSection();
  }

  if (!LOG_DATA.messages.empty()) {
    writer->StartArrayItem("log_messages", LOG_DATA.messages.size());
    write_log_messages(writer);
    writer->EndArrayItem();
  }
  writer->End();
}

int run(const DumpOptions &options, bool do_report, RunState *state) {
  int cmd_result = 0;

  FILE *info_file = stdout;
  if (do_report && !options.info_filename.empty()) {
    info_file = fopen(options.info_filename.c_str(), "wb");
    if (!info_file) {
      log_error("Failed to open info file '%s': %s\n", options.info_filename.c_str(), kiv_strerror(errno).c_str());
      throw false;
    }
  }
  if (do_report) {
    if (options.info_format == XML_INFO_FORMAT)
      state->info_writer.reset(new_xml_report_writer(info_file));
    else
      state->info_writer.reset(new ZurTextInfoWriter(info_file));
  }

  state->file_factory.reset(new ZurMXFFileFactory());
  ZurMXFFileFactory *factory = state->file_factory.get();
  if (!options.file_checksum_types.empty()) factory->SetInputChecksumTypes(options.file_checksum_types);
  factory->SetInputFlags(0);
  factory->SetHTTPMinReadSize(options.http_min_read);
  factory->SetHTTPEnableSeek(options.http_enable_seek);

  int open_mode = (options.do_index && !options.read_essence) ? 1 : 0;

  if (options.inputs.size() > 1) {
    // Group and sequence readers are not part of this build yet.
    log_error("Reading %s of several input files is not supported yet\n",
              options.use_group_reader ? "a group" : "a sequence");
    throw false;
  }

  state->file_reader.reset(open_file_reader(options, factory, options.inputs[0], open_mode));
  MXFFileReader *reader = state->file_reader.get();
  disable_tracks(reader, input_value(options.disable_track_indexes, 0, set<size_t>()),
                 input_value(options.disable_audio, 0, false), input_value(options.disable_video, 0, false),
                 input_value(options.disable_data, 0, false));

  bool is_complete = true;
  bool last_frame = true;
  if (!reader->IsComplete()) {
    is_complete = false;
    if (options.check_complete) {
      log_error("Input file is incomplete\n");
      cmd_result = 1;
    }
    if (options.enable_indexing_file)
      log_warn("Input file is incomplete\n");
    else
      log_debug("Input file is incomplete, probably because the file is not seekable\n");
  }

  mxfRational clip_edit_rate = reader->GetEditRate();

  int64_t read_start = 0, read_duration = -1;
  if (!reader->IsComplete()) {
    if (options.start_set || options.duration >= 0) {
      log_error("The --start and --dur options are not yet supported for incomplete files\n");
      throw false;
    }
    if (options.check_end) {
      log_error("Checking last edit unit is present (--check-end) is not supported for incomplete files\n");
      cmd_result = 1;
      last_frame = false;
    }
  } else {
    int64_t available = reader->GetDuration() - options.start;
    if (available < 0) {
      log_error("Start position %lld is beyond available frames %lld\n", (long long)options.start,
                (long long)reader->GetDuration());
      throw false;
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
    read_start = options.start;
    read_duration = duration;
    reader->SetReadLimits(read_start, read_duration, true);
  }

  if (!options.file_checksum_types.empty()) factory->ForceInputChecksumUpdate();

  ZurInfoWriter *writer = state->info_writer.get();
  if (writer) {
    writer->RegisterCCName("cdci_descriptor", "CDCIDescriptor");
    writer->RegisterCCName("anc_descriptor", "ANCDescriptor");
    writer->RegisterCCName("vbi_descriptor", "VBIDescriptor");
    writer->RegisterCCName("crc32_check", "CRC32Check");
    writer->RegisterCCName("did_type_1", "DIDType1");
    writer->RegisterCCName("did_type_2", "DIDType2");
    writer->SetClipEditRate(clip_edit_rate);
    writer->StartAnnotations();
    writer->WriteTimestampItem("created", generate_timestamp_now());
    writer->EndAnnotations();
    writer->Start("kiv");
  }

  vector<vector<Checksum>> track_checksums;
  vector<CRC32Data> crc32_data;
  int crc32_result = CRC32_CHECK_NOT_CHECKED;
  if (options.read_essence || options.do_index) {
    log_error("Reading essence is not supported yet\n");
    throw false;
  }

  factory->FinalizeInputChecksum();

  if (writer)
    write_report(writer, options, reader, factory, track_checksums, crc32_data, is_complete, last_frame, crc32_result);

  return cmd_result;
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
