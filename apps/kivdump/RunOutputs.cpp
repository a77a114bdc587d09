/*
 * Writes what a dump run extracts beside its report: essence, checksums, timecode and CRC-32
 * lines, text objects, wave chunks and timed text. prepare_read_outputs comes first, as it opens
 * the files and sizes the per-track vectors that collect_frame indexes; ReadOutputs then carries
 * that state through the read to finish_track_checksums, close_side_files and write_objects. An
 * input that cannot seek takes another path: walk_side_streams hands the output files to the
 * generic stream walk, which fills them as the data passes, and write_objects then finishes the
 * walk and closes them instead of reading each object.
 */
#include "apps/kivdump/RunOutputs.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include "apps/kivdump/OutputFileManager.h"
#include "apps/kivdump/ZELInfoOutput.h"
#include "src/apps/AppUtils.h"
#include "src/apps/CHNATextFile.h"
#include "src/common/CRC32.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/MXFCoding.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Timecode.h"
#include "src/common/Utils.h"
#include "src/frame/Frame.h"
#include "src/mxf_helper/TimedTextManifest.h"
#include "src/mxf_reader/FrameMetadataReader.h"
#include "src/mxf_reader/GenericStreamWalk.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFFileTrackReader.h"
#include "src/mxf_reader/MXFReader.h"
#include "src/mxf_reader/MXFTextObject.h"
#include "src/mxf_reader/MXFTimedTextTrackReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "src/mxf_reader/MXFWaveChunk.h"

using namespace kiv;
using namespace std;

namespace {

// Takes the result of an fprintf, which is negative on failure, and has to run straight after it
// while errno still holds the cause. LoggedFailure ends the run without a second message.
void check_printf(int result, const SideFile &side_file) {
  if (result < 0) {
    log_error("Failed to write to '%s': %s\n", side_file.name.c_str(), kiv_strerror_words(errno).c_str());
    throw LoggedFailure();
  }
}

// Finds the first item of the given type in the list stored under one id, which can mix several
// types. Gives null when the frame has no such list or no item matches; T has to be the class that
// belongs to the type, or the cast gives null as well.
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

// Writes one line of 15 columns: the position, 3 start timecodes, 5 auxiliary, 2 from the system
// metadata and 4 from the timecode array. The count and order have to match the heading that
// prepare_read_outputs writes, so a missing timecode gets a placeholder and is not left out.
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
    // The offset goes onto a copy, because the reader's start timecode is needed unchanged for the
    // next frame. A start of 10:00:00:00 at position 50 becomes 10:00:02:00 at 25 frames per
    // second.
    Timecode timecode = *start;
    timecode.AddOffset(frame->position, frame->edit_rate);
    write_tc(&timecode);
  };
  fprintf(file, "%s", get_duration_string(frame->position, frame->edit_rate).c_str());
  header_tc(reader->GetMaterialStartTimecode());
  header_tc(reader->GetFileSourceStartTimecode());
  header_tc(reader->GetPhysicalSourceStartTimecode());
  // Runs five times whatever the reader holds: with two auxiliary timecodes the last three columns
  // are placeholders, and a sixth timecode would not be written.
  for (size_t i = 0; i < 5; i++)
    header_tc(i < reader->GetAvidAuxTimecodes().size() ? reader->GetAvidAuxTimecodes()[i] : nullptr);

  const SDTICPSystemMetadata *sdti = nullptr;
  const FrameMetadataList *sdti_list = frame->GetMetadata(SDTI_CP_SYSTEM_METADATA_FMETA_ID);
  // Only the first item of the list is looked at; if it is of another class the cast gives null
  // and both columns become placeholders.
  if (sdti_list && !sdti_list->empty()) sdti = dynamic_cast<const SDTICPSystemMetadata *>(sdti_list->front());
  for (int i = 0; i < 2; i++) {
    bool have = sdti && (i == 0 ? sdti->mHaveUserTimecode : sdti->mHaveCreationTimecode);
    if (have) {
      // These bytes are decoded at the rate the system metadata itself states, while the timecode
      // array below has none of its own used and takes the frame's edit rate.
      Timecode timecode =
          decode_smpte_timecode(sdti->mRate, i == 0 ? sdti->mUserTimecode.bytes : sdti->mCreationTimecode.bytes, 8);
      write_tc(&timecode);
    } else {
      write_tc(nullptr);
    }
  }

  const SS1TimecodeArray *array =
      first_metadata<SS1TimecodeArray>(frame, SYSTEM_SCHEME_1_FMETA_ID, SystemScheme1Metadata::TIMECODE_ARRAY);
  // Four columns are filled from the array in order; entries past the fourth are not written.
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

// The output files of an enabled timed text track: the document's, and each ancillary resource's by
// stream id.
struct TimedTextFiles {
  MXFTimedTextTrackReader *track;
  FILE *file;
  vector<pair<uint32_t, FILE *>> resources;
  // The first name is the document's and the others follow the order of resources, so there is one
  // name more than there are resources.
  vector<string> names;
};

// Every file is opened with the essence outputs, before the read: a stream that cannot seek is read
// once for all of them.
vector<TimedTextFiles> get_timed_text_files(MXFReader *reader, OutputFileManager *output_manager) {
  vector<TimedTextFiles> tracks;
  for (size_t i = 0; i < reader->GetNumTrackReaders(); i++) {
    MXFTrackReader *track_reader = reader->GetTrackReader(i);
    if (!track_reader->IsEnabled() || track_reader->GetTrackInfo()->essence_type != Timed_Text) continue;
    MXFTimedTextTrackReader *timed_text = dynamic_cast<MXFTimedTextTrackReader *>(track_reader);
    // A timed text track whose reader is of another class, as in a sequence, cannot be extracted
    // and is passed over with a warning, while the other tracks go on.
    if (!timed_text) {
      log_warn("Extracting timed text from a sequence is not supported\n");
      continue;
    }
    TimedTextFiles files = {timed_text, nullptr, {}, vector<string>(1)};
    output_manager->GetTrackFile(i, &files.file, &files.names[0]);
    TimedTextManifest *manifest = timed_text->GetManifest();
    if (manifest) {
      // Keeps each stream to one output per track. Resources with stream ids 3, 3 and 4 give two
      // files, and an id equal to the main file's key is skipped because it would ask for the
      // document's own file.
      set<uint32_t> written_streams;
      for (const TimedTextAncillaryResource &resource : manifest->ancillary_resources) {
        if (resource.stream_id == OutputFileManager::MAIN_FILE_KEY ||
            !written_streams.insert(resource.stream_id).second)
          continue;
        FILE *resource_file;
        string resource_name;
        output_manager->GetTrackFile(i, resource.stream_id, &resource_file, &resource_name);
        files.resources.emplace_back(resource.stream_id, resource_file);
        files.names.push_back(resource_name);
      }
    }
    tracks.push_back(files);
  }
  return tracks;
}

// The single input when it cannot seek, whose generic streams are walked; null otherwise.
MXFFileReader *get_walked_file_reader(MXFReader *reader) {
  // The cast gives null for a reader that is not itself a file reader, such as one that joins
  // several inputs.
  MXFFileReader *file_reader = dynamic_cast<MXFFileReader *>(reader);
  return file_reader && file_reader->GetGenericStreamWalk() ? file_reader : nullptr;
}

const char TEXT_OPEN_FAILURE[] = "Failed to open text output file '%s': %s\n";

string text_object_file_name(const DumpOptions &options, size_t index, const MXFTextObject *text_object) {
  char suffix[32];
  snprintf(suffix, sizeof(suffix), "_%zu%s", index, text_object->IsXML() ? ".xml" : ".txt");
  return options.text_out_prefix + suffix;
}

// The chunks the options ask for, of every track (the walked input's alone when walked is not
// null), each stream once: tracks that share a generic stream share its one file.
vector<MXFWaveChunk *> get_wave_chunks(const DumpOptions &options, MXFReader *reader, MXFFileReader *walked) {
  vector<MXFWaveChunk *> result;
  set<uint32_t> streams;
  for (size_t i = 0; i < reader->GetNumTrackReaders(); i++) {
    MXFTrackReader *track_reader = reader->GetTrackReader(i);
    if (walked) {
      MXFFileTrackReader *file_track = dynamic_cast<MXFFileTrackReader *>(track_reader);
      // A track that is no file track, or that belongs to another file reader, cannot be filled by
      // this walk.
      if (!file_track || file_track->GetFileReader() != walked) continue;
    }
    vector<WaveChunk *> chunks;
    if (options.wave_chunk_filter.empty()) {
      for (size_t c = 0; c < track_reader->GetNumWaveChunks(); c++) chunks.push_back(track_reader->GetWaveChunk(c));
    } else {
      // A filter entry that a track does not have may yield null, which the cast below turns into
      // null again and the test then drops.
      for (const mxfRIFFChunkIDType &id : options.wave_chunk_filter) chunks.push_back(track_reader->GetWaveChunk(id));
    }
    for (WaveChunk *chunk : chunks) {
      MXFWaveChunk *mxf_chunk = dynamic_cast<MXFWaveChunk *>(chunk);
      // The first track that holds a stream supplies its chunk; later tracks with the same stream
      // id add nothing.
      if (mxf_chunk && streams.insert(mxf_chunk->GetStreamId()).second) result.push_back(mxf_chunk);
    }
  }
  return result;
}

// The rest of the walked input's generic streams, after the essence read: a failure leaves the
// files that the walk fills partial, which is said of each.
void finish_walk(MXFReader *reader, ReadOutputs *outputs) {
  MXFFileReader *walked = get_walked_file_reader(reader);
  if (!walked || !walked->GetGenericStreamWalk()->HaveStreams()) return;
  try {
    walked->FinishGenericStreamWalk();
  } catch (...) {
    for (const auto &text_file : outputs->walked.text_files)
      log_warn("Text object output '%s' is partial\n", text_file.second->name.c_str());
    for (const WalkedSideFiles::ChunkFile &chunk_file : outputs->walked.chunk_files)
      log_warn("Wave chunk output '%s' is partial\n", chunk_file.name.c_str());
    // the essence read has said its outputs partial, which may be all of a file
    if (!outputs->partial && outputs->output_manager) {
      for (const TimedTextFiles &files : get_timed_text_files(reader, outputs->output_manager)) {
        for (const string &name : files.names) log_warn("Essence output '%s' is partial\n", name.c_str());
      }
    }
    // Passed on after the warnings, so the run still ends with the original cause.
    throw;
  }
}

void write_timed_text(MXFReader *reader, ReadOutputs *outputs) {
  bool walked = get_walked_file_reader(reader) != nullptr;
  for (const TimedTextFiles &files : get_timed_text_files(reader, outputs->output_manager)) {
    // a walk has copied it already
    try {
      // The file handles go to the reader together, so the document and its resources are filled
      // in one call.
      if (!walked) files.track->ReadTimedText(files.file, files.resources);
    } catch (...) {
      // leave_out_partial has already listed the essence outputs when partial is set, so the names
      // are not repeated.
      if (!outputs->partial) {
        for (const string &name : files.names) log_warn("Essence output '%s' is partial\n", name.c_str());
      }
      throw;
    }
    log_info("Extracted timed text to '%s'\n", files.names[0].c_str());
  }
}

}  // namespace

// The failure text is a format that takes the file name and the reason. Once open, a non-null file
// is also the sign by which the other functions tell that this output was asked for.
void SideFile::Open(const string &filename, const char *failure) {
  name = filename;
  output.Open(filename, failure);
  file = output.File();
}

// Does nothing for a file that was not opened, so callers need not test first. The handle is
// cleared before Finish, which makes a second call harmless, and the done message comes only after
// Finish has returned.
void SideFile::Close(const char *what, const char *done) {
  if (!file) return;
  file = nullptr;
  output.Finish(what);
  log_info(done, name.c_str());
}

void prepare_read_outputs(const DumpOptions &options, MXFReader *reader, bool single_input,
                          unique_ptr<OutputFileManager> *output_manager, ReadOutputs *outputs) {
  size_t num_tracks = reader->GetNumTrackReaders();
  if (!options.track_checksum_types.empty()) {
    // Sized for every track, disabled ones too, so that the reader's track index can be used
    // directly.
    outputs->track_checksums.resize(num_tracks);
    for (vector<Checksum> &checksums : outputs->track_checksums) {
      for (ChecksumType type : options.track_checksum_types) checksums.emplace_back(type);
    }
  }
  if (options.check_zel_crc32) outputs->crc32_data.resize(num_tracks);
  // The archive side files follow one file's frames; over several inputs they are refused aloud.
  if (!options.zel_crc32_filename.empty()) {
    // When refused, the file handle stays null and the later writes and the close skip this
    // output.
    if (single_input)
      outputs->zel_crc32_file.Open(options.zel_crc32_filename, "Failed to open ZEL CRC-32 file '%s': %s\n");
    else
      log_warn("ZEL CRC-32 extraction only supported for a single input file\n");
  }
  if (!options.zel_tc_filename.empty()) {
    if (single_input)
      outputs->zel_tc_file.Open(options.zel_tc_filename, "Failed to open ZEL timecode file '%s': %s\n");
    else
      log_warn("ZEL timecode extraction only supported for a single input file\n");
  }
  if (!options.all_tc_filename.empty()) {
    outputs->all_tc_file.Open(options.all_tc_filename, "Failed to open all timecode file '%s': %s\n");
    // written with the lines, checked when the file is closed
    fprintf(outputs->all_tc_file.file, "# %9s|%11s|%11s|%11s|%11s|%11s|%11s|%11s|%11s|%11s|%11s|%11s|%11s|%11s|%11s|\n",
            "position", "material p", "file src p", "phys src p", "aux 1", "aux 2", "aux 3", "aux 4", "aux 5",
            "sys user", "sys create", "ss1 1", "ss1 2", "ss1 3", "ss1 4");
  }
  if (!options.ess_output_prefix.empty()) {
    // The caller's unique_ptr owns the manager and outputs keeps a bare pointer to it, so the
    // caller has to keep it alive for as long as outputs is used, up to write_objects.
    output_manager->reset(new OutputFileManager());
    outputs->output_manager = output_manager->get();
    outputs->output_manager->SetPrefix(options.ess_output_prefix);
    outputs->output_manager->SetSoundDeinterleave(options.deinterleave);
    for (size_t i = 0; i < num_tracks; i++) {
      MXFTrackReader *track_reader = reader->GetTrackReader(i);
      if (!track_reader->IsEnabled()) continue;
      MXFTrackInfo *info = track_reader->GetTrackInfo();
      outputs->output_manager->AddTrackFile(i, info, options.wrap_klv_kinds.count(info->data_def) > 0);
    }
  }
}

// Takes one frame of one track. The marks are shared by the tracks of one position: their flags
// let one frame supply the timecode lines, and they have to be fresh for the next position or it
// would get no lines.
void collect_frame(ReadOutputs *outputs, const DumpOptions &options, MXFReader *reader, mxfRational clip_edit_rate,
                   size_t track_index, const Frame *frame, ReadMarks *marks) {
  if (!outputs->track_checksums.empty()) {
    for (Checksum &checksum : outputs->track_checksums[track_index])
      checksum.Update(frame->GetBytes(), frame->GetSize());
  }

  if (outputs->zel_crc32_file.file || options.check_zel_crc32) {
    const SS1ZELChecksum *zel_checksum =
        first_metadata<SS1ZELChecksum>(frame, SYSTEM_SCHEME_1_FMETA_ID, SystemScheme1Metadata::ZEL_CHECKSUM);
    // Counted before looking for a stored checksum, so that evaluate_crc32_check can find the gap
    // as total_read less check_count.
    if (options.check_zel_crc32) outputs->crc32_data[track_index].total_read++;
    if (zel_checksum) {
      // Kept even when nothing is verified, since write_zel_crc32_line prints the stored value and
      // not the computed one.
      marks->zel_crc32_values[track_index] = zel_checksum->mCRC32;
      if (options.check_zel_crc32) {
        uint32_t crc32;
        crc32_init(&crc32);
        crc32_update(&crc32, frame->GetBytes(), frame->GetSize());
        crc32_final(&crc32);
        // A mismatch counts as checked too: after 10 frames with checksums, 2 of them wrong,
        // error_count is 2 and check_count is 10.
        if (crc32 != zel_checksum->mCRC32) outputs->crc32_data[track_index].error_count++;
        outputs->crc32_data[track_index].check_count++;
      }
    }
  }

  if ((outputs->zel_events || outputs->zel_tc_file.file) && !marks->have_zel_tc) {
    const SS1TimecodeArray *array =
        first_metadata<SS1TimecodeArray>(frame, SYSTEM_SCHEME_1_FMETA_ID, SystemScheme1Metadata::TIMECODE_ARRAY);
    if (array) {
      // Another maker's timecode array holds no VITC and LTC pair to give the events.
      if (outputs->zel_events && array->IsKestaZELTimecodeArray())
        outputs->zel_events->AddEventTimecodes(frame->position, array->GetVITC(), array->GetLTC());
      if (outputs->zel_tc_file.file) {
        // The C value is the frame position as a timecode at the clip's edit rate: position 30 at
        // 25 frames per second is 00:00:01:05.
        Timecode position_tc(clip_edit_rate, false, frame->position);
        check_printf(
            fprintf(outputs->zel_tc_file.file, "C%s V%s L%s\n", get_timecode_string(position_tc).c_str(),
                    get_timecode_string(array->GetVITC()).c_str(), get_timecode_string(array->GetLTC()).c_str()),
            outputs->zel_tc_file);
      }
      // Set by the first array found, even when it gave the events nothing, so the arrays of the
      // other tracks at this position are not looked at.
      marks->have_zel_tc = true;
    }
  }

  // Unlike the lines above, this takes the first frame offered whether or not it has a timecode
  // array, so each set of marks yields one line.
  if (outputs->all_tc_file.file && !marks->have_all_tc) {
    write_all_tc_line(outputs->all_tc_file.file, reader, frame);
    marks->have_all_tc = true;
  }
}

void write_frame_output(ReadOutputs *outputs, const DumpOptions &options, size_t track_index,
                        MXFTrackReader *track_reader, const Frame *frame) {
  if (!outputs->output_manager) return;
  MXFTrackInfo *info = track_reader->GetTrackInfo();
  // The wrapping choice is worked out by the same test as for AddTrackFile in
  // prepare_read_outputs, and the two have to agree.
  outputs->output_manager->WriteFrame(track_index, info, frame, options.wrap_klv_kinds.count(info->data_def) > 0);
}

void write_zel_crc32_line(ReadOutputs *outputs, int64_t position, const ReadMarks &marks) {
  if (!outputs->zel_crc32_file.file) return;
  FILE *file = outputs->zel_crc32_file.file;
  check_printf(fprintf(file, "%lld", (long long)position), outputs->zel_crc32_file);
  for (int64_t value : marks.zel_crc32_values) {
    if (value < 0)
      check_printf(fprintf(file, " ????"), outputs->zel_crc32_file);
    else
      check_printf(fprintf(file, " %04x", (uint32_t)value), outputs->zel_crc32_file);
  }
  check_printf(fprintf(file, "\n"), outputs->zel_crc32_file);
}

void walk_side_streams(const DumpOptions &options, MXFReader *reader, ReadOutputs *outputs) {
  MXFFileReader *walked = get_walked_file_reader(reader);
  // write_objects calls this again for runs that read no essence; the flag keeps a second call
  // from opening the same files and adding the same streams twice.
  if (!walked || outputs->walked.added) return;
  outputs->walked.added = true;
  GenericStreamWalk *walk = walked->GetGenericStreamWalk();
  if (!options.text_out_prefix.empty()) {
    for (size_t i = 0; i < reader->GetNumTextObjects(); i++) {
      MXFTextObject *text_object = reader->GetTextObject(i);
      // Text objects held outside the generic streams are not filled by the walk and are left for
      // write_objects to read.
      if (text_object->GetFileReader() != walked || !text_object->IsInGenericStream()) continue;
      unique_ptr<SideFile> text_file(new SideFile());
      text_file->Open(text_object_file_name(options, i, text_object), TEXT_OPEN_FAILURE);
      text_object->AddToWalk(walk, text_file->file);
      // Stored under the object's index, by which write_objects finds it again and closes it
      // without reading the object.
      outputs->walked.text_files[i] = move(text_file);
    }
  }
  if (!options.wave_chunks_prefix.empty()) {
    for (MXFWaveChunk *chunk : get_wave_chunks(options, reader, walked)) {
      string name = wave_chunk_file_name(chunk, options.wave_chunks_prefix);
      unique_ptr<KIVFileIO> output(KIVFileIO::OpenNew(name));
      chunk->AddToWalk(walk, output.get());
      // The walk holds the bare pointer taken above. Moving the unique_ptr leaves the file object
      // where it is, and the list has to keep it until the walk is finished.
      outputs->walked.chunk_files.push_back({chunk, move(output), name});
    }
  }
  if (outputs->output_manager) {
    for (const TimedTextFiles &files : get_timed_text_files(reader, outputs->output_manager))
      files.track->AddTimedTextStreams(walk, files.file, files.resources);
  }
}

// Has to run before write_objects, because the partial flag keeps finish_walk and write_timed_text
// from repeating the warnings given here.
void leave_out_partial(ReadOutputs *outputs) {
  outputs->partial = true;
  if (!outputs->track_checksums.empty()) {
    log_warn("Track checksums left out: the essence read is partial\n");
    // A checksum over part of the essence could be taken for that of the whole. With the list
    // empty, finish_track_checksums has nothing left to do.
    outputs->track_checksums.clear();
  }
  if (outputs->output_manager) {
    for (const string &name : outputs->output_manager->GetFileNames())
      log_warn("Essence output '%s' is partial\n", name.c_str());
  }
}

// Clearing a track's list rather than removing it keeps the later tracks at their own index; only
// the checksums that remain are finalised.
void finish_track_checksums(ReadOutputs *outputs, MXFReader *reader) {
  // A track the loop does not read (disabled, or timed text) has no checksum of its data.
  for (size_t i = 0; i < outputs->track_checksums.size(); i++) {
    MXFTrackReader *track_reader = reader->GetTrackReader(i);
    if (!track_reader->IsEnabled() || track_reader->GetTrackInfo()->essence_type == Timed_Text)
      outputs->track_checksums[i].clear();
  }
  for (vector<Checksum> &checksums : outputs->track_checksums) {
    for (Checksum &checksum : checksums) checksum.Final();
  }
}

void close_side_files(ReadOutputs *outputs) {
  outputs->zel_crc32_file.Close("CRC-32 codes", "Extracted CRC-32 codes to '%s'\n");
  outputs->zel_tc_file.Close("ZEL timecodes", "Extracted ZEL timecodes to '%s'\n");
  outputs->all_tc_file.Close("all timecodes", "Extracted all timecodes to '%s'\n");
}

void write_objects(const DumpOptions &options, MXFReader *reader, ReadOutputs *outputs) {
  // a run that reads no essence walks the streams here, after the first frames that the report
  // takes its track information from
  walk_side_streams(options, reader, outputs);
  if (MXFFileReader *walked = get_walked_file_reader(reader)) walked->ReadPendingFrameInfo();
  // The walk has to be finished before the loops below, which close the files it fills.
  finish_walk(reader, outputs);

  if (!options.text_out_prefix.empty()) {
    for (size_t i = 0; i < reader->GetNumTextObjects(); i++) {
      auto walked = outputs->walked.text_files.find(i);
      if (walked != outputs->walked.text_files.end()) {
        walked->second->Close("text object", "Extracted text object to '%s'\n");
        continue;
      }
      MXFTextObject *text_object = reader->GetTextObject(i);
      // The file belongs to this pass of the loop, so text objects are opened, read and closed one
      // at a time.
      SideFile text_file;
      text_file.Open(text_object_file_name(options, i, text_object), TEXT_OPEN_FAILURE);
      try {
        text_object->Read(text_file.file);
      } catch (...) {
        log_warn("Text object output '%s' is partial\n", text_file.name.c_str());
        throw;
      }
      text_file.Close("text object", "Extracted text object to '%s'\n");
    }
  }

  if (!options.wave_chunks_prefix.empty()) {
    // Null asks for the chunks of all tracks, walked or not; those the walk has filled are then
    // recognised by their pointer and only finished, and the others are read and written here.
    for (MXFWaveChunk *chunk : get_wave_chunks(options, reader, nullptr)) {
      auto walked = find_if(outputs->walked.chunk_files.begin(), outputs->walked.chunk_files.end(),
                            [&](const WalkedSideFiles::ChunkFile &file) { return file.chunk == chunk; });
      if (walked != outputs->walked.chunk_files.end())
        finish_wave_chunk(walked->output.get(), walked->name);
      else
        write_wave_chunk(chunk, options.wave_chunks_prefix);
    }
  }

  if (!options.chna_text_prefix.empty()) {
    for (size_t i = 0; i < reader->GetNumTrackReaders(); i++) {
      MXFTrackReader *track_reader = reader->GetTrackReader(i);
      if (!track_reader->GetWaveCHNA()) continue;
      char suffix[32];
      // The number is the track's own index as the reader states it, not the loop counter.
      snprintf(suffix, sizeof(suffix), "_%zu.txt", track_reader->GetTrackIndex());
      string name = options.chna_text_prefix + suffix;
      write_chna_text_file(name, track_reader->GetWaveCHNA());
      log_info("Extracted ADM chna as text to '%s'\n", name.c_str());
    }
  }

  // Needs the walk finished above: for a walked input write_timed_text copies nothing and just
  // reports the files.
  if (outputs->output_manager) write_timed_text(reader, outputs);
}
