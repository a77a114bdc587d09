#include "apps/kivdump/DumpRun.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "apps/kivdump/CheckedOutput.h"
#include "apps/kivdump/LogCapture.h"
#include "apps/kivdump/OutputFileManager.h"
#include "apps/kivdump/ReportNames.h"
#include "apps/kivdump/ReportSections.h"
#include "apps/kivdump/RunHandler.h"
#include "objects/File.h"
#include "objects/Partition.h"
#include "objects/ValueOperators.h"
#include "apps/kivdump/SingleInputSections.h"
#include "apps/kivdump/XMLReportWriter.h"
#include "apps/kivdump/ZELInfoOutput.h"
#include "src/apps/ZurMXFFileFactory.h"
#include "src/apps/ZurTextInfoWriter.h"
#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/MXFCoding.h"
#include "src/common/CRC32.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Timecode.h"
#include "src/apps/AppUtils.h"
#include "src/apps/CHNATextFile.h"
#include "src/common/Utils.h"
#include "src/common/XMLWriter.h"
#include "src/frame/Frame.h"
#include "src/frame/FrameBuffer.h"
#include "src/mxf_reader/FrameMetadataReader.h"
#include "src/mxf_helper/TimedTextManifest.h"
#include "src/mxf_reader/MXFTextObject.h"
#include "src/mxf_reader/MXFWaveChunk.h"
#include "src/mxf_reader/MXFTimedTextTrackReader.h"
#include "src/mxf_reader/MXFFileIndex.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFFileTrackReader.h"
#include "src/mxf_reader/MXFGroupReader.h"
#include "src/mxf_reader/MXFPackageResolver.h"
#include "src/mxf_reader/MXFSequenceReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "src/st436/RDD6MetadataFrame.h"
#include "src/st436/ST436Element.h"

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
  if (duration <= 0 || !reads_edit_units(reader)) return true;
  reader->Seek(start + duration - 1);
  uint32_t num_read = reader->Read(1, true);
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

// The edit units that the read loop owes: the read limits of a complete reader, or, when every
// file's header partition is closed or complete (its header metadata states the duration), the
// limits the reader set from that duration. -1 for a file still being written, whose reading ends
// at its last whole edit unit, and for a read of timed text alone.
int64_t claimed_edit_units(MXFReader *reader) {
  if (!reads_edit_units(reader)) return -1;
  if (reader->IsComplete()) return reader->GetReadDuration();
  for (size_t file_id : reader->GetFileIds(false)) {
    MXFFileReader *file_reader = reader->GetFileReader(file_id);
    if (!file_reader || !file_reader->GetFile() || file_reader->GetFile()->getPartitions().empty()) return -1;
    const klvobj::Partition *header = file_reader->GetFile()->getPartitions()[0];
    if (!header->isClosed() && !header->isComplete()) return -1;
  }
  if (reader->GetDuration() < 0) return -1;
  return reader->GetReadDuration() >= 0 ? reader->GetReadDuration() : reader->GetDuration();
}

// The side files of the read loop, closed however the run ends.
struct SideFile {
  string name;
  FILE *file = nullptr;
  CheckedOutput output;
  void Open(const string &filename, const char *failure) {
    name = filename;
    output.Open(filename, failure);
    file = output.File();
  }
  // what names the content in a failure text.
  void Close(const char *what, const char *done) {
    if (!file) return;
    file = nullptr;
    output.Finish(what);
    log_info(done, name.c_str());
  }
};

void check_printf(int result, const SideFile &side_file) {
  if (result < 0) {
    log_error("Failed to write to '%s': %s\n", side_file.name.c_str(), kiv_strerror_words(errno).c_str());
    throw LoggedFailure();
  }
}

template <class T>
const T *first_metadata(const Frame *frame, const char *id, SystemScheme1Metadata::Type type) {
  const FrameMetadataList *list = frame->GetMetadata(id);
  if (!list) return nullptr;
  for (const FrameMetadata *metadata : *list) {
    const SystemScheme1Metadata *ss1 = dynamic_cast<const SystemScheme1Metadata *>(metadata);
    if (ss1 && ss1->mType == type) return dynamic_cast<const T *>(metadata);
  }
  return nullptr;
}

void write_all_tc_line(FILE *file, MXFReader *reader, const Frame *frame) {
  auto write_tc = [&](const Timecode *timecode) {
    if (timecode)
      fprintf(file, " %s", get_timecode_string(*timecode).c_str());
    else
      fprintf(file, " __:__:__:__");
  };
  auto header_tc = [&](const Timecode *start) {
    if (!start) {
      write_tc(nullptr);
      return;
    }
    Timecode timecode = *start;
    timecode.AddOffset(frame->position, frame->edit_rate);
    write_tc(&timecode);
  };
  fprintf(file, "%s", get_duration_string(frame->position, frame->edit_rate).c_str());
  header_tc(reader->GetMaterialStartTimecode());
  header_tc(reader->GetFileSourceStartTimecode());
  header_tc(reader->GetPhysicalSourceStartTimecode());
  for (size_t i = 0; i < 5; i++)
    header_tc(i < reader->GetAvidAuxTimecodes().size() ? reader->GetAvidAuxTimecodes()[i] : nullptr);

  const SDTICPSystemMetadata *sdti = nullptr;
  const FrameMetadataList *sdti_list = frame->GetMetadata(SDTI_CP_SYSTEM_METADATA_FMETA_ID);
  if (sdti_list && !sdti_list->empty()) sdti = dynamic_cast<const SDTICPSystemMetadata *>(sdti_list->front());
  for (int i = 0; i < 2; i++) {
    bool have = sdti && (i == 0 ? sdti->mHaveUserTimecode : sdti->mHaveCreationTimecode);
    if (have) {
      Timecode timecode =
          decode_smpte_timecode(sdti->mRate, i == 0 ? sdti->mUserTimecode.bytes : sdti->mCreationTimecode.bytes, 8);
      write_tc(&timecode);
    } else {
      write_tc(nullptr);
    }
  }

  const SS1TimecodeArray *array =
      first_metadata<SS1TimecodeArray>(frame, SYSTEM_SCHEME_1_FMETA_ID, SystemScheme1Metadata::TIMECODE_ARRAY);
  for (size_t i = 0; i < 4; i++) {
    if (array && i < array->mTimecodes.size()) {
      Timecode timecode = decode_smpte_timecode(frame->edit_rate, array->mTimecodes[i].bytes, 8);
      write_tc(&timecode);
    } else {
      write_tc(nullptr);
    }
  }
  fprintf(file, "\n");
}

// The per-read state of the loop and what it collects for the report.
struct RDD6State;

struct ReadLoop {
  const DumpOptions *options;
  MXFReader *reader;
  ZurInfoWriter *writer;
  OutputFileManager *output_manager;
  mxfRational clip_edit_rate;
  vector<vector<Checksum>> track_checksums;
  vector<CRC32Data> crc32_data;
  SideFile zel_crc32_file;
  SideFile zel_tc_file;
  SideFile all_tc_file;
  int64_t total_read = 0;
  // the edit units of the reads in which every enabled track got its essence
  int64_t whole_read = 0;
  uint32_t gf_retry_count = 0;
  bool gf_retries_used_up = false;
  RDD6State *rdd6 = nullptr;
  // enabled tracks that came without essence in a read that delivered edit units
  set<size_t> tracks_missing_essence;
  // Set when the archive events take their timecodes from the frames read.
  ZELInfoOutput *zel_events = nullptr;
};

void process_frame(ReadLoop *loop, size_t track_index, MXFTrackReader *track_reader, const Frame *frame,
                   int64_t total_before, vector<int64_t> *zel_crc32_values, bool *have_zel_tc, bool *have_all_tc) {
  const DumpOptions &options = *loop->options;

  if (!loop->track_checksums.empty()) {
    for (Checksum &checksum : loop->track_checksums[track_index]) checksum.Update(frame->GetBytes(), frame->GetSize());
  }

  if (loop->zel_crc32_file.file || options.check_zel_crc32) {
    const SS1ZELChecksum *zel_checksum =
        first_metadata<SS1ZELChecksum>(frame, SYSTEM_SCHEME_1_FMETA_ID, SystemScheme1Metadata::ZEL_CHECKSUM);
    if (options.check_zel_crc32) loop->crc32_data[track_index].total_read++;
    if (zel_checksum) {
      (*zel_crc32_values)[track_index] = zel_checksum->mCRC32;
      if (options.check_zel_crc32) {
        uint32_t crc32;
        crc32_init(&crc32);
        crc32_update(&crc32, frame->GetBytes(), frame->GetSize());
        crc32_final(&crc32);
        if (crc32 != zel_checksum->mCRC32) loop->crc32_data[track_index].error_count++;
        loop->crc32_data[track_index].check_count++;
      }
    }
  }

  if ((loop->zel_events || loop->zel_tc_file.file) && !*have_zel_tc) {
    const SS1TimecodeArray *array =
        first_metadata<SS1TimecodeArray>(frame, SYSTEM_SCHEME_1_FMETA_ID, SystemScheme1Metadata::TIMECODE_ARRAY);
    if (array) {
      // Another maker's timecode array holds no VITC and LTC pair to give the events.
      if (loop->zel_events && array->IsKestaZELTimecodeArray())
        loop->zel_events->AddEventTimecodes(frame->position, array->GetVITC(), array->GetLTC());
      if (loop->zel_tc_file.file) {
        Timecode position_tc(loop->clip_edit_rate, false, frame->position);
        check_printf(
            fprintf(loop->zel_tc_file.file, "C%s V%s L%s\n", get_timecode_string(position_tc).c_str(),
                    get_timecode_string(array->GetVITC()).c_str(), get_timecode_string(array->GetLTC()).c_str()),
            loop->zel_tc_file);
      }
      *have_zel_tc = true;
    }
  }

  if (loop->all_tc_file.file && !*have_all_tc) {
    write_all_tc_line(loop->all_tc_file.file, loop->reader, frame);
    *have_all_tc = true;
  }

  if (options.do_index && loop->writer) {
    ZurInfoWriter *writer = loop->writer;
    writer->StartAnnotations();
    writer->WriteIntegerItem("frame", total_before);
    writer->WriteSizeItem("track", track_index);
    writer->WriteIntegerItem("position", (int64_t)(frame->file_position + frame->kl_size));
    writer->WriteIntegerItem("size", frame->GetSize(), false);
    if (frame->temporal_reordering) {
      writer->WriteIntegerItem("flags", frame->flags, true);
      writer->WriteIntegerItem("key", frame->key_frame_offset);
      writer->WriteIntegerItem("temporal", frame->temporal_offset);
    }
    writer->EndAnnotations();
    writer->StartSection("index");
    writer->EndSection();
  }

  if (loop->output_manager) {
    MXFTrackInfo *info = track_reader->GetTrackInfo();
    loop->output_manager->WriteFrame(track_index, info, frame, options.wrap_klv_kinds.count(info->data_def) > 0);
  }
}

// What the RDD 6 extraction has gathered so far.
struct RDD6State {
  RDD6MetadataFrame frame;
  vector<string> texts;
  vector<bool> started;
  vector<bool> ended;
  bool complete = false;
  int64_t last_position = -1;
  bool failed = false;
};

// Takes one ANC frame; false when it could not be used.
bool update_rdd6_xml(const Frame *frame, RDD6MetadataFrame *accumulated, vector<string> *texts, vector<bool> *started,
                     vector<bool> *ended, bool *complete) {
  ST436Element element(false);
  element.Parse(frame->GetBytes(), frame->GetSize());
  vector<const ST436Line *> rdd6_lines;
  for (const ST436Line &line : element.lines) {
    ANCManifestElement manifest;
    manifest.Parse(&line);
    if (manifest.sample_coding == 4 && manifest.did == 0x45 && manifest.sdid >= 1 && manifest.sdid <= 9)
      rdd6_lines.push_back(&line);
  }
  if (rdd6_lines.empty()) return true;

  // Once both subframes are held, later frames only give description text.
  bool into_accumulated = !accumulated->first_sub_frame || !accumulated->second_sub_frame;
  RDD6MetadataFrame later;
  RDD6MetadataFrame *target = into_accumulated ? accumulated : &later;
  if (rdd6_lines.size() == 1) {
    const ST436Line *line = rdd6_lines[0];
    bool first;
    if (into_accumulated &&
        !RDD6MetadataFrame::GetST2020SubFrameIndex(line->payload_data, line->payload_size, &first)) {
      log_warn("ST-436 ANC data contains 1 RDD-6 line but could not parse a sub-frame\n");
      return false;
    }
    target->ParseST2020(line->payload_data, line->payload_size, nullptr, 0);
    if (into_accumulated) target->BufferPayloads();
    if (target->second_sub_frame) return true;
  } else {
    if (rdd6_lines.size() > 2)
      log_warn("ST-436 ANC data contains %zu RDD-6 lines; only using the first 2\n", rdd6_lines.size());
    target->ParseST2020(rdd6_lines[0]->payload_data, rdd6_lines[0]->payload_size, rdd6_lines[1]->payload_data,
                        rdd6_lines[1]->payload_size);
    if (into_accumulated) target->BufferPayloads();
    if (!target->first_sub_frame || !target->second_sub_frame) {
      log_warn("RDD-6 frame data is incomplete\n");
      return false;
    }
  }

  vector<uint8_t> chars;
  target->GetDescriptionTextChars(&chars);
  if (chars.size() != texts->size()) {
    if (!texts->empty()) {
      log_warn("Cannot extract description text chars because RDD-6 program config has changed");
      return false;
    }
    texts->assign(chars.size(), string());
    started->assign(chars.size(), false);
    ended->assign(chars.size(), false);
  }
  for (size_t i = 0; i < chars.size(); i++) {
    uint8_t c = chars[i];
    if (c != 0 && !(*ended)[i]) {
      (*texts)[i].push_back((char)c);
      if ((*started)[i]) {
        if (c == 3) (*ended)[i] = true;
      } else if (c == 2) {
        (*started)[i] = true;
      }
    }
  }
  *complete = true;
  for (bool program_ended : *ended) *complete = *complete && program_ended;
  return true;
}

// Uses the frame when it is the next one the extraction wants.
void offer_rdd6_frame(RDD6State *rdd6, const DumpOptions &options, const Frame *frame) {
  if (rdd6->failed || rdd6->complete) return;
  if (rdd6->last_position < 0 ? frame->position != options.rdd6_first
                              : (frame->position != rdd6->last_position + 1 || frame->position > options.rdd6_last))
    return;
  if (update_rdd6_xml(frame, &rdd6->frame, &rdd6->texts, &rdd6->started, &rdd6->ended, &rdd6->complete))
    rdd6->last_position = frame->position;
  else
    rdd6->failed = true;
}

// Reads on from where the read loop left the extraction, one edit unit at a time.
void read_rdd6_frames(RDD6State *rdd6, const DumpOptions &options, MXFReader *reader) {
  for (size_t i = 0; i < reader->GetNumTrackReaders(); i++) reader->GetTrackReader(i)->GetFrameBuffer()->Clear(true);
  if (reader->IsComplete()) reader->SetReadLimits();
  reader->Seek(rdd6->last_position < 0 ? options.rdd6_first : rdd6->last_position + 1);
  while (rdd6->last_position < options.rdd6_last && !rdd6->failed && !rdd6->complete) {
    if (reader->GetPosition() > options.rdd6_last) break;
    if (reader->Read(1, true) == 0) break;
    bool used = false;
    for (size_t i = 0; i < reader->GetNumTrackReaders(); i++) {
      MXFTrackReader *track_reader = reader->GetTrackReader(i);
      bool is_anc = track_reader->GetTrackInfo()->essence_type == ANC_Data;
      while (Frame *frame = track_reader->GetFrameBuffer()->GetLastFrame(true)) {
        unique_ptr<Frame> owned(frame);
        if (used || !is_anc || frame->read_samples == 0) continue;
        used = true;
        if (update_rdd6_xml(frame, &rdd6->frame, &rdd6->texts, &rdd6->started, &rdd6->ended, &rdd6->complete))
          rdd6->last_position = frame->position;
        else
          rdd6->failed = true;
      }
    }
  }
}

// Returns false when the file could not be written.
bool write_rdd6_xml(RDD6State *rdd6, const DumpOptions &options) {
  if (!rdd6->frame.first_sub_frame && !rdd6->frame.second_sub_frame) {
    log_warn("Failed to extract RDD-6 frame data to XML file\n");
    return true;
  }
  if (!rdd6->failed && rdd6->last_position > options.rdd6_first) {
    rdd6->frame.SetCumulativeDescriptionTextChars(rdd6->texts);
    if (!rdd6->complete && options.rdd6_last > options.rdd6_first + 2)
      log_warn("RDD-6 program description text is incomplete\n");
  }
  try {
    CheckedOutput output;
    output.Open(options.rdd6_filename, "Failed to open XML file '%s' for writing: %s\n");
    XMLWriter writer(output.File(), false);
    if (!rdd6->frame.UnparseXML(&writer)) throw LoggedFailure();
    output.Finish("RDD-6 XML");
  } catch (const LoggedFailure &) {
    log_error("Failed to write RDD-6 XML file '%s'\n", options.rdd6_filename.c_str());
    return false;
  }
  log_info("Extracted RDD-6 frame data to '%s'\n", options.rdd6_filename.c_str());
  return true;
}

// Reads to the end of the limits (or of a growing file); returns whether a read error ended it.
void read_essence(ReadLoop *loop) {
  const DumpOptions &options = *loop->options;
  MXFReader *reader = loop->reader;

  bool picture_output = false;
  if (loop->output_manager) {
    for (size_t i = 0; i < reader->GetNumTrackReaders(); i++) {
      MXFTrackReader *track_reader = reader->GetTrackReader(i);
      if (track_reader->IsEnabled() && track_reader->GetTrackInfo()->data_def == MXF_PICTURE_DDEF)
        picture_output = true;
    }
  }
  uint32_t read_size = 1;
  if (!picture_output && loop->clip_edit_rate == SAMPLING_RATE_48K) read_size = 1920;

  uint64_t rt_start = options.realtime ? get_tick_count() : 0;
  bool rate_limited = false;
  uint64_t rate_limit_start = 0;
  int64_t rate_limit_start_count = 0;

  while (true) {
    uint32_t num_read = reader->Read(read_size, true);
    if (num_read == 0) {
      if (!options.growing_file) break;
      // Short of its read limits, a file still being written may grow; a read error too may be a
      // write in progress.
      auto may_grow = [&] {
        if (reader->ReadError()) return true;
        if (reader->IsComplete()) return false;
        return reader->GetReadDuration() < 0 ||
               reader->GetPosition() < reader->GetReadStartPosition() + reader->GetReadDuration();
      };
      while (may_grow() && loop->gf_retry_count < options.gf_retries) {
        if (options.gf_retry_delay > 0) {
          rt_sleep(1.0f / options.gf_retry_delay, get_tick_count(), loop->clip_edit_rate,
                   loop->clip_edit_rate.numerator / loop->clip_edit_rate.denominator);
        }
        loop->gf_retry_count++;
        num_read = reader->Read(read_size, true);
        if (num_read > 0) break;
      }
      if (num_read == 0) {
        loop->gf_retries_used_up = options.gf_retries > 0 && loop->gf_retry_count >= options.gf_retries;
        break;
      }
      rate_limited = true;
      rate_limit_start = get_tick_count();
      rate_limit_start_count = loop->total_read;
      loop->gf_retry_count = 0;
    }

    int64_t total_before = loop->total_read;
    vector<int64_t> zel_crc32_values(reader->GetNumTrackReaders(), -1);
    bool have_zel_tc = false;
    bool have_all_tc = false;
    bool whole = true;
    for (size_t i = 0; i < reader->GetNumTrackReaders(); i++) {
      MXFTrackReader *track_reader = reader->GetTrackReader(i);
      FrameBuffer *frame_buffer = track_reader->GetFrameBuffer();
      bool have_essence = false;
      while (Frame *frame = frame_buffer->GetLastFrame(true)) {
        unique_ptr<Frame> owned(frame);
        if (frame->read_samples == 0) continue;
        have_essence = true;
        if (loop->rdd6 && track_reader->GetTrackInfo()->essence_type == ANC_Data)
          offer_rdd6_frame(loop->rdd6, options, frame);
        process_frame(loop, i, track_reader, frame, total_before, &zel_crc32_values, &have_zel_tc, &have_all_tc);
      }
      // A damaged element key makes the reader skip the element as unknown: the track's output would
      // silently lack the edit unit. Timed text is read after the loop.
      if (!have_essence && track_reader->IsEnabled() && track_reader->GetTrackInfo()->essence_type != Timed_Text) {
        whole = false;
        if (loop->tracks_missing_essence.insert(i).second) {
          log_error("Track %zu has no essence in the edit units read from position %lld\n", i,
                    (long long)(reader->GetPosition() - num_read));
        }
      }
    }
    if (whole) loop->whole_read += num_read;

    if (loop->zel_crc32_file.file) {
      FILE *file = loop->zel_crc32_file.file;
      check_printf(fprintf(file, "%lld", (long long)total_before), loop->zel_crc32_file);
      for (int64_t value : zel_crc32_values) {
        if (value < 0)
          check_printf(fprintf(file, " ????"), loop->zel_crc32_file);
        else
          check_printf(fprintf(file, " %04x", (uint32_t)value), loop->zel_crc32_file);
      }
      check_printf(fprintf(file, "\n"), loop->zel_crc32_file);
    }

    int64_t total_after = total_before + num_read;
    if (rate_limited)
      rt_sleep(options.gf_rate_after_fail, rate_limit_start, loop->clip_edit_rate,
               total_after - rate_limit_start_count);
    else if (options.realtime)
      rt_sleep(options.rt_factor, rt_start, loop->clip_edit_rate, total_after);
    loop->total_read = total_after;
  }
}

// What the opens of the inputs found damaged and went past (a reference that names no set, an
// edit rate that does not map): the essence read need not be the file's. Logs each with its file;
// whether there was any.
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

// After the loop: whether the read delivered every edit unit it owes (claimed, -1 for a file
// still being written) without damage, from files whose opens found none. A partial read, or one
// from a damaged file, fails the run with its file named, leaves the track checksums out and says
// which outputs are partial. The reader ends a file still being written at its last whole edit
// unit without a read error: every read error is damage.
bool judge_read(const DumpOptions &options, ReadLoop *loop, int64_t claimed) {
  MXFReader *reader = loop->reader;
  bool partial = false;
  if (reader->ReadError()) {
    log_error("A read error occurred: %s\n", reader->ReadErrorMessage().c_str());
    partial = true;
  }
  if (loop->gf_retries_used_up) log_warn("Reached maximum growing file retries, %u\n", options.gf_retries);
  if (!loop->tracks_missing_essence.empty() || (claimed >= 0 && loop->whole_read < claimed)) partial = true;
  bool damaged = report_open_damage(reader);
  if (!partial && !damaged) return true;

  if (partial && claimed >= 0) {
    log_error("Read %lld of the %lld edit units that %s claims\n", (long long)loop->whole_read, (long long)claimed,
              input_names(options).c_str());
  } else if (partial) {
    log_error("Read %lld whole edit units of %s before the read failed\n", (long long)loop->whole_read,
              input_names(options).c_str());
  }
  if (!loop->track_checksums.empty()) {
    log_warn("Track checksums left out: the essence read is partial\n");
    loop->track_checksums.clear();
  }
  if (loop->output_manager) {
    for (const string &name : loop->output_manager->GetFileNames())
      log_warn("Essence output '%s' is partial\n", name.c_str());
  }
  return false;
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

// Text objects, WAVE chunks, CHNA texts and timed text, after reading.
void write_objects(const DumpOptions &options, MXFReader *reader, OutputFileManager *output_manager) {
  if (!options.text_out_prefix.empty()) {
    for (size_t i = 0; i < reader->GetNumTextObjects(); i++) {
      MXFTextObject *text_object = reader->GetTextObject(i);
      char suffix[32];
      snprintf(suffix, sizeof(suffix), "_%zu%s", i, text_object->IsXML() ? ".xml" : ".txt");
      SideFile text_file;
      text_file.Open(options.text_out_prefix + suffix, "Failed to open text output file '%s': %s\n");
      text_object->Read(text_file.file);
      text_file.Close("text object", "Extracted text object to '%s'\n");
    }
  }

  if (!options.wave_chunks_prefix.empty()) {
    // Tracks that share a generic stream share its one file.
    set<uint32_t> written_streams;
    for (size_t i = 0; i < reader->GetNumTrackReaders(); i++) {
      MXFTrackReader *track_reader = reader->GetTrackReader(i);
      vector<WaveChunk *> chunks;
      if (options.wave_chunk_filter.empty()) {
        for (size_t c = 0; c < track_reader->GetNumWaveChunks(); c++) chunks.push_back(track_reader->GetWaveChunk(c));
      } else {
        for (const mxfRIFFChunkIDType &id : options.wave_chunk_filter) chunks.push_back(track_reader->GetWaveChunk(id));
      }
      for (WaveChunk *chunk : chunks) {
        MXFWaveChunk *mxf_chunk = dynamic_cast<MXFWaveChunk *>(chunk);
        if (!mxf_chunk || !written_streams.insert(mxf_chunk->GetStreamId()).second) continue;
        write_wave_chunk(mxf_chunk, options.wave_chunks_prefix);
      }
    }
  }

  if (!options.chna_text_prefix.empty()) {
    for (size_t i = 0; i < reader->GetNumTrackReaders(); i++) {
      MXFTrackReader *track_reader = reader->GetTrackReader(i);
      if (!track_reader->GetWaveCHNA()) continue;
      char suffix[32];
      snprintf(suffix, sizeof(suffix), "_%zu.txt", track_reader->GetTrackIndex());
      string name = options.chna_text_prefix + suffix;
      write_chna_text_file(name, track_reader->GetWaveCHNA());
      log_info("Extracted ADM chna as text to '%s'\n", name.c_str());
    }
  }

  if (output_manager) {
    for (size_t i = 0; i < reader->GetNumTrackReaders(); i++) {
      MXFTrackReader *track_reader = reader->GetTrackReader(i);
      if (!track_reader->IsEnabled() || track_reader->GetTrackInfo()->essence_type != Timed_Text) continue;
      MXFTimedTextTrackReader *timed_text = dynamic_cast<MXFTimedTextTrackReader *>(track_reader);
      if (!timed_text) {
        log_warn("Extracting timed text from a sequence is not supported\n");
        continue;
      }
      FILE *file;
      string name;
      output_manager->GetTrackFile(i, &file, &name);
      timed_text->ReadTimedText(file, nullptr, nullptr);
      TimedTextManifest *manifest = timed_text->GetManifest();
      if (manifest) {
        set<uint32_t> written_streams;
        for (const TimedTextAncillaryResource &resource : manifest->ancillary_resources) {
          if (resource.stream_id == OutputFileManager::MAIN_FILE_KEY ||
              !written_streams.insert(resource.stream_id).second)
            continue;
          FILE *resource_file;
          string resource_name;
          output_manager->GetTrackFile(i, resource.stream_id, &resource_file, &resource_name);
          timed_text->ReadAncillaryResourceByStreamId(resource.stream_id, resource_file, nullptr, nullptr);
        }
      }
      log_info("Extracted timed text to '%s'\n", name.c_str());
    }
  }
}

void write_report(ZurInfoWriter *writer, const DumpOptions &options, MXFReader *reader, bool single_reader,
                  const ZurMXFFileFactory *factory, ZELInfoOutput *zel_output,
                  const vector<vector<Checksum>> &track_checksums, const vector<CRC32Data> &crc32_data,
                  bool is_complete, bool last_frame, bool no_zel_issues, int crc32_result) {
  writer->StartSection("application");
  write_application_info(writer);
  writer->EndSection();

  vector<size_t> file_ids = reader->GetFileIds(false);
  writer->StartArrayItem("files", file_ids.size());
  for (size_t i = 0; i < file_ids.size(); i++) {
    writer->StartArrayElement("file", i);
    write_file_info(writer, reader->GetFileReader(file_ids[i]), file_ids[i], factory);
    writer->EndArrayElement();
  }
  writer->EndArrayItem();

  writer->StartSection("clip");
  write_clip_info(writer, reader, track_checksums, crc32_data, options.mca_detail);
  write_text_objects(writer, reader);
  if (single_reader) {
    write_single_input_sections(writer, options, dynamic_cast<MXFFileReader *>(reader), zel_output);
  } else {
    if (options.do_as11) log_warn("AS-11 info only supported for a single input file\n");
    if (options.do_as10) log_warn("AS-10 info only supported for a single input file\n");
    if (options.do_avid) log_warn("Avid info only supported for a single input file\n");
    if (options.do_zel) log_warn("ZEL info only supported for a single input file\n");
  }
  writer->EndSection();

  bool check_zel_issues = options.check_zel_issues && single_reader;
  if (options.check_complete || options.check_end || options.check_zel_crc32 || check_zel_issues) {
    writer->StartSection("checks");
    if (options.check_complete) writer->WriteBoolItem("is_complete", is_complete);
    if (options.check_end) writer->WriteBoolItem("last_frame", last_frame);
    if (check_zel_issues) writer->WriteBoolItem("no_zel_issues", no_zel_issues);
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

// The info file and the report writer, when a report is asked for.
void start_report_writer(const DumpOptions &options, bool do_report, RunState *state) {
  if (!do_report) return;
  if (options.info_filename.empty())
    state->report.AttachStdout();
  else
    state->report.Open(options.info_filename, "Failed to open info file '%s': %s\n");
  FILE *info_file = state->report.File();
  if (options.info_format == XML_INFO_FORMAT)
    state->info_writer.reset(new_xml_report_writer(info_file));
  else
    state->info_writer.reset(new ZurTextInfoWriter(info_file, false));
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

// An ANC data track, looked for only when RDD 6 metadata is to be extracted.
bool find_anc_track(const DumpOptions &options, MXFReader *reader) {
  bool have_anc = false;
  if (!options.rdd6_filename.empty()) {
    for (size_t i = 0; i < reader->GetNumTrackReaders(); i++)
      have_anc = have_anc || reader->GetTrackReader(i)->GetTrackInfo()->essence_type == ANC_Data;
    if (!have_anc) log_warn("No ANC data track present\n");
  }
  return have_anc;
}

// The read limits of a complete reader from the start, duration, precharge and rollout options;
// the last-frame check where it can be made before the read.
void set_read_limits(const DumpOptions &options, MXFReader *reader, bool check_after_read, bool *last_frame,
                     int *cmd_result) {
  if (!reader->IsComplete()) {
    if (options.start_set || options.duration >= 0) {
      log_error("The --start and --dur options are not yet supported for incomplete files\n");
      throw LoggedFailure();
    }
    if (options.check_end && !check_after_read) {
      log_error("Checking last edit unit is present (--check-end) is not supported for incomplete files\n");
      *cmd_result = 1;
      *last_frame = false;
    }
  } else {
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
    reader->SetReadLimits(options.start + precharge, duration - precharge + rollout, true);
    if (options.check_end && !check_read_last_frame(reader)) {
      log_error("Check for last frame failed\n");
      *cmd_result = 1;
      *last_frame = false;
    }
  }
}

void start_report(ZurInfoWriter *writer, mxfRational clip_edit_rate) {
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

// The checksums, CRC-32 records, side files and essence outputs that the read fills.
void prepare_read_outputs(const DumpOptions &options, bool single_input, RunState *state, ReadLoop *loop) {
  size_t num_tracks = loop->reader->GetNumTrackReaders();
  if (!options.track_checksum_types.empty()) {
    loop->track_checksums.resize(num_tracks);
    for (vector<Checksum> &checksums : loop->track_checksums) {
      for (ChecksumType type : options.track_checksum_types) checksums.emplace_back(type);
    }
  }
  if (options.check_zel_crc32) loop->crc32_data.resize(num_tracks);
  // The archive side files follow one file's frames; over several inputs they are refused aloud.
  if (!options.zel_crc32_filename.empty()) {
    if (single_input)
      loop->zel_crc32_file.Open(options.zel_crc32_filename, "Failed to open ZEL CRC-32 file '%s': %s\n");
    else
      log_warn("ZEL CRC-32 extraction only supported for a single input file\n");
  }
  if (!options.zel_tc_filename.empty()) {
    if (single_input)
      loop->zel_tc_file.Open(options.zel_tc_filename, "Failed to open ZEL timecode file '%s': %s\n");
    else
      log_warn("ZEL timecode extraction only supported for a single input file\n");
  }
  if (!options.all_tc_filename.empty()) {
    loop->all_tc_file.Open(options.all_tc_filename, "Failed to open all timecode file '%s': %s\n");
    // written with the lines, checked when the file is closed
    fprintf(loop->all_tc_file.file, "# %9s|%11s|%11s|%11s|%11s|%11s|%11s|%11s|%11s|%11s|%11s|%11s|%11s|%11s|%11s|\n",
            "position", "material p", "file src p", "phys src p", "aux 1", "aux 2", "aux 3", "aux 4", "aux 5",
            "sys user", "sys create", "ss1 1", "ss1 2", "ss1 3", "ss1 4");
  }
  if (!options.ess_output_prefix.empty()) {
    state->output_manager.reset(new OutputFileManager());
    loop->output_manager = state->output_manager.get();
    loop->output_manager->SetPrefix(options.ess_output_prefix);
    loop->output_manager->SetSoundDeinterleave(options.deinterleave);
    for (size_t i = 0; i < num_tracks; i++) {
      MXFTrackReader *track_reader = loop->reader->GetTrackReader(i);
      if (!track_reader->IsEnabled()) continue;
      MXFTrackInfo *info = track_reader->GetTrackInfo();
      loop->output_manager->AddTrackFile(i, info, options.wrap_klv_kinds.count(info->data_def) > 0);
    }
  }
}

void finish_track_checksums(ReadLoop *loop) {
  // A track the loop does not read (disabled, or timed text) has no checksum of its data.
  for (size_t i = 0; i < loop->track_checksums.size(); i++) {
    MXFTrackReader *track_reader = loop->reader->GetTrackReader(i);
    if (!track_reader->IsEnabled() || track_reader->GetTrackInfo()->essence_type == Timed_Text)
      loop->track_checksums[i].clear();
  }
  for (vector<Checksum> &checksums : loop->track_checksums) {
    for (Checksum &checksum : checksums) checksum.Final();
  }
}

// The archive info of a single input, extracted and checked as asked; false when it has issues.
bool check_zel_info(const DumpOptions &options, ZELInfoOutput *zel_output, int *cmd_result) {
  if (options.do_zel) zel_output->ExtractInfo(options.zel_events_mask);
  if (options.check_zel_issues && !zel_output->CheckIssues()) {
    log_error("ZEL file has issues\n");
    *cmd_result = 1;
    return false;
  }
  return true;
}

// The walk stops at the read limits, short of the footer: a walked file is complete when it
// delivered every edit unit its header claims.
void check_walked_file(const DumpOptions &options, bool partial, bool *is_complete, bool *last_frame, int *cmd_result) {
  *is_complete = !partial;
  if (options.check_complete && !*is_complete) {
    log_error("Input file is incomplete\n");
    *cmd_result = 1;
  }
  *last_frame = !partial;
  if (options.check_end && !*last_frame) {
    log_error("Check for last frame failed\n");
    *cmd_result = 1;
  }
}

int run(const DumpOptions &options, bool do_report, RunState *state) {
  int cmd_result = 0;

  start_report_writer(options, do_report, state);

  ZurMXFFileFactory *factory = create_file_factory(options, state);
  state->zel_output.reset(new ZELInfoOutput());

  // The RDD 6 extraction parses the essence bytes, which the index-only mode does not read.
  int open_mode = (options.do_index && !options.read_essence && options.rdd6_filename.empty()) ? 1 : 0;

  // The single reader is absent for a group or a sequence.
  MXFFileReader *single_reader = nullptr;
  if (options.inputs.size() > 1) {
    state->reader.reset(open_multi_reader(options, factory, open_mode));
  } else {
    single_reader = open_file_reader(options, factory, options.inputs[0], open_mode, state->zel_output.get());
    state->reader.reset(single_reader);
    disable_input_tracks(options, single_reader, 0);
  }
  MXFReader *reader = state->reader.get();

  // A walked file (its partitions not read at the open) whose header metadata states its duration
  // is checked by the read, which finds its end.
  bool reads_essence = options.read_essence || options.do_index;
  bool check_after_read = !reader->IsComplete() && reads_essence &&
                          (!options.enable_indexing_file || !reader->IsSeekable()) && claimed_edit_units(reader) >= 0;
  bool is_complete = true;
  bool last_frame = true;
  if (!reader->IsComplete()) {
    is_complete = false;
    if (options.check_complete && !check_after_read) {
      log_error("Input file is incomplete\n");
      cmd_result = 1;
    }
    if (reader->IsSeekable() && options.enable_indexing_file)
      log_warn("Input file is incomplete\n");
    else
      log_debug("Input file is incomplete, probably because the file is not seekable\n");
  }

  mxfRational clip_edit_rate = reader->GetEditRate();

  bool have_anc = find_anc_track(options, reader);

  set_read_limits(options, reader, check_after_read, &last_frame, &cmd_result);
  // The checks vouch for the essence without reading it all; the read judges damage itself.
  if (!reads_essence && (options.check_end || options.check_complete) && report_open_damage(reader)) cmd_result = 1;

  bool no_zel_issues = !single_reader || check_zel_info(options, state->zel_output.get(), &cmd_result);
  bool zel_event_timecodes = single_reader && options.zel_events_mask != 0 && options.zel_events_tc;

  if (!options.file_checksum_types.empty()) factory->ForceInputChecksumUpdate();

  ZurInfoWriter *writer = state->info_writer.get();
  if (writer) start_report(writer, clip_edit_rate);

  ReadLoop loop;
  loop.options = &options;
  loop.reader = reader;
  loop.writer = writer;
  loop.output_manager = nullptr;
  loop.clip_edit_rate = clip_edit_rate;
  RDD6State rdd6;
  if (have_anc) loop.rdd6 = &rdd6;
  if (zel_event_timecodes) loop.zel_events = state->zel_output.get();
  int crc32_result = CRC32_CHECK_NOT_CHECKED;
  if (reads_essence) {
    if (options.do_index && writer) writer->StartSection("index_tables");
    prepare_read_outputs(options, single_reader != nullptr, state, &loop);

    int64_t claimed = claimed_edit_units(reader);
    read_essence(&loop);

    bool partial = !judge_read(options, &loop, claimed);
    if (partial) cmd_result = 1;
    if (check_after_read) check_walked_file(options, partial, &is_complete, &last_frame, &cmd_result);

    finish_track_checksums(&loop);
    if (options.check_zel_crc32) crc32_result = evaluate_crc32_check(loop.crc32_data, &cmd_result);

    log_info("Read %lld samples (%s)\n", (long long)loop.total_read,
             get_generic_duration_string_2(loop.total_read, clip_edit_rate).c_str());
    loop.zel_crc32_file.Close("CRC-32 codes", "Extracted CRC-32 codes to '%s'\n");
    loop.zel_tc_file.Close("ZEL timecodes", "Extracted ZEL timecodes to '%s'\n");
    loop.all_tc_file.Close("all timecodes", "Extracted all timecodes to '%s'\n");
    if (options.do_index && writer) writer->EndSection();
  }

  if (!options.rdd6_filename.empty()) {
    if (have_anc && !rdd6.failed && rdd6.last_position != options.rdd6_last && !rdd6.complete)
      read_rdd6_frames(&rdd6, options, reader);
    if (!write_rdd6_xml(&rdd6, options)) cmd_result = 1;
  }

  if (zel_event_timecodes) complete_event_timecodes(single_reader, state->zel_output.get());

  write_objects(options, reader, state->output_manager.get());

  factory->FinalizeInputChecksum();

  if (writer) {
    write_report(writer, options, reader, single_reader != nullptr, factory, state->zel_output.get(),
                 loop.track_checksums, loop.crc32_data, is_complete, last_frame, no_zel_issues, crc32_result);
    state->report.Finish("report");
  }
  if (state->output_manager) state->output_manager->CloseFiles();

  return cmd_result;
}

}  // namespace

int evaluate_crc32_check(const vector<CRC32Data> &crc32_data, int *cmd_result) {
  int result = CRC32_CHECK_MISSING;
  bool any_checked = false;
  for (const CRC32Data &data : crc32_data) any_checked = any_checked || data.check_count > 0;
  if (!any_checked) return result;
  result = CRC32_CHECK_PASSED;
  for (size_t i = 0; i < crc32_data.size(); i++) {
    const CRC32Data &data = crc32_data[i];
    if (data.error_count > 0) {
      log_error("Track %zu has %lld CRC-32 errors\n", i, (long long)data.error_count);
      result = CRC32_CHECK_FAILED;
      *cmd_result = 1;
    }
    if (data.total_read - data.check_count > 0) {
      if (data.check_count == 0)
        log_warn("Track %zu does not contain CRC-32 data\n", i);
      else
        log_warn("Track %zu is missing CRC-32 data in %lld frames\n", i,
                 (long long)(data.total_read - data.check_count));
      if (result != CRC32_CHECK_FAILED) result = CRC32_CHECK_MISSING;
    }
  }
  return result;
}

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
