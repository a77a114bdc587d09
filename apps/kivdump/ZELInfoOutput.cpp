/*
 * Reads the archive metadata of an input's header, finds the VITC and LTC of each event's frame
 * and writes both as a report section. RegisterExtensions comes first, since it stores the reader
 * that the later steps use; ExtractInfo then loads the events and gives each an unknown timecode
 * pair. AddEventTimecodes fills the pairs from frames as they pass, and CompleteEventTimecodes
 * seeks to the events still unknown. WriteInfo comes last and leaves out what stayed unknown. The
 * timecode lists run parallel to the event arrays in info, and next_indexes holds the next event
 * to fill in each.
 */
#include "apps/kivdump/ZELInfoOutput.h"

#include <cstdio>
#include <memory>

#include "apps/kivdump/ValueIndent.h"
#include "objects/AvidHeaderMetadata.h"
#include "src/common/KIVException.h"
#include "src/frame/Frame.h"
#include "src/frame/FrameBuffer.h"
#include "src/common/Logging.h"
#include "src/mxf_reader/FrameMetadataReader.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackReader.h"

using namespace kiv;
using namespace std;

namespace {

// Indexed by a three-bit status: 5 to 7 also have names, so each value from 0 to 7 finds an entry.
// The null name ends the table.
const EnumInfo VTR_STATUS_EINFO[] = {{0, "Good"},          {1, "Almost_Good"}, {2, "State_Cannot_Be_Determined"},
                                     {3, "State_Unclear"}, {4, "No_Good"},     {5, "Good"},
                                     {6, "Good"},          {7, "Good"},        {0, nullptr}};

// Only the hour marks a timecode as unknown; the zeros beside it mean nothing.
const ArchiveTimecode UNKNOWN_TIMECODE = {INVALID_TIMECODE_HOUR, 0, 0, 0, false};

ArchiveTimecode archive_timecode(const Timecode &timecode) {
  ArchiveTimecode result;
  result.hour = (uint8_t)timecode.GetHour();
  result.min = (uint8_t)timecode.GetMinute();
  result.sec = (uint8_t)timecode.GetSecond();
  result.frame = (uint8_t)timecode.GetFrame();
  result.drop_frame = timecode.IsDropFrame();
  return result;
}

// A date counts as present when one of its parts is not zero; the time of day is not looked at.
bool have_date(const mxfTimestamp &date) { return date.year != 0 || date.month != 0 || date.day != 0; }

void write_lorcat_data(ZurInfoWriter *writer, const LorcatData *data) {
  ValueIndent indent(writer, 18);
  // Empty texts get no item. The first character is read unchecked, so the value must not be null.
  auto text = [&](const char *name, const char *value) {
    if (value[0]) writer->WriteStringItem(name, value);
  };
  text("format", data->format);
  text("programme_title", data->progTitle);
  text("episode_title", data->epTitle);
  if (have_date(data->txDate)) writer->WriteDateOnlyItem("transmission_date", data->txDate);
  text("magazine_prefix", data->magPrefix);
  text("programme_number", data->progNo);
  text("production_code", data->prodCode);
  text("spool_status", data->spoolStatus);
  if (have_date(data->stockDate)) writer->WriteDateOnlyItem("stock_date", data->stockDate);
  text("spool_descriptor", data->spoolDesc);
  text("memo", data->memo);
  // The rate of 1/1 makes the duration a count of seconds; zero is taken as not given.
  if (data->duration != 0) writer->WriteDurationItem("duration", data->duration, {1, 1});
  text("spoolNumber", data->spoolNo);
  text("accession_number", data->accNo);
  text("catalogue_detail", data->catDetail);
  // Written even when zero, unlike the duration.
  writer->WriteIntegerItem("item_number", data->itemNo);
}

}  // namespace

// Drop-frame timecodes get a semicolon before the frames, as in 10:02:03;04. Four fields of at
// most three digits, three separators and the terminator take 16 bytes, so the buffer cannot cut
// the text short.
string get_archive_tc_string(const ArchiveTimecode &timecode) {
  KIV_ASSERT(timecode.hour != INVALID_TIMECODE_HOUR);
  char buffer[32];
  snprintf(buffer, sizeof(buffer), "%02u:%02u:%02u%c%02u", timecode.hour, timecode.min, timecode.sec,
           timecode.drop_frame ? ';' : ':', timecode.frame);
  return buffer;
}

// The rate of 0/1 is a placeholder: a user that prints events without a file reader must set a
// real one first. WriteInfo writes nothing until ExtractInfo has set have_info.
ZELInfoOutput::ZELInfoOutput() : file_reader(nullptr), event_edit_rate({0, 1}), have_info(false) {
  for (size_t &index : next_indexes) index = 0;
}

// The reader is kept, not owned, and must outlive the later calls that use it.
void ZELInfoOutput::RegisterExtensions(MXFFileReader *reader) {
  file_reader = reader;
  MXFZELInfo::RegisterExtensions(file_reader->GetHeaderMetadata());
}

bool ZELInfoOutput::CheckIssues() { return info.CheckIssues(file_reader->GetHeaderMetadata()); }

// Without the basic info nothing is extracted and WriteInfo stays silent. An event list that fails
// to load only logs a warning, and the other lists still go on.
void ZELInfoOutput::ExtractInfo(int event_mask) {
  klvobj::HeaderMetadata *header_metadata = file_reader->GetHeaderMetadata();
  if (!info.ReadInfo(header_metadata)) {
    log_warn("No ZEL info present in file\n");
    have_info = false;
    return;
  }
  have_info = true;
  // The mask is tested first, so a list that was not asked for is neither read nor warned about.
  if ((event_mask & DIGIBETA_DROPOUT_MASK) && !info.ReadDigiBetaDropouts(header_metadata))
    log_warn("Failed to read ZEL Digibeta dropout events\n");
  if ((event_mask & PSE_FAILURE_MASK) && !info.ReadPSEFailures(header_metadata))
    log_warn("Failed to read ZEL PSE failure events\n");
  if ((event_mask & TIMECODE_BREAK_MASK) && !info.ReadTimecodeBreaks(header_metadata))
    log_warn("Failed to read ZEL timecode break events\n");
  if ((event_mask & VTR_ERROR_MASK) && !info.ReadVTRErrors(header_metadata))
    log_warn("Failed to read ZEL VTR error events\n");

  const ZELTimecodeInfo unknown = {UNKNOWN_TIMECODE, UNKNOWN_TIMECODE};
  // Sized from the loaded arrays so that index i means the same event in both; PrintEvents relies
  // on this without checking.
  event_timecodes[PSE_TCS].assign(info.pse_failures_size, unknown);
  event_timecodes[VTR_TCS].assign(info.vtr_errors_size, unknown);
  event_timecodes[DROPOUT_TCS].assign(info.digibeta_dropouts_size, unknown);
  event_timecodes[TC_BREAK_TCS].assign(info.timecode_breaks_size, unknown);
}

// Lets the timecode code treat the four event arrays alike. The index must be below the list's
// size, which the callers test first; the default case is the timecode breaks.
int64_t ZELInfoOutput::EventPosition(int list, size_t index) const {
  switch (list) {
    case PSE_TCS:
      return info.pse_failures[index].position;
    case VTR_TCS:
      return info.vtr_errors[index].position;
    case DROPOUT_TCS:
      return info.digibeta_dropouts[index].position;
    default:
      return info.timecode_breaks[index].position;
  }
}

// Each list moves forward only, so events and frames must both come in rising position order. With
// events at 10, 10 and 40, frame 10 fills the first two and the list then waits for 40. If frame
// 40 never comes, the events behind it wait as well, until CompleteEventTimecodes goes over the
// list again.
void ZELInfoOutput::AddEventTimecodes(int64_t position, Timecode vitc, Timecode ltc) {
  for (int list = 0; list < NUM_TC_LISTS; list++) {
    while (next_indexes[list] < event_timecodes[list].size() && EventPosition(list, next_indexes[list]) == position) {
      event_timecodes[list][next_indexes[list]].vitc = archive_timecode(vitc);
      event_timecodes[list][next_indexes[list]].ltc = archive_timecode(ltc);
      next_indexes[list]++;
    }
  }
}

void ZELInfoOutput::CompleteEventTimecodes() {
  MXFTrackReader *track_reader = nullptr;
  size_t track_index = 0;
  // One enabled track is enough: the timecodes are looked up in the metadata of its frame.
  for (size_t i = 0; i < file_reader->GetNumTrackReaders(); i++) {
    if (file_reader->GetTrackReader(i)->IsEnabled()) {
      track_reader = file_reader->GetTrackReader(i);
      track_index = i;
      break;
    }
  }
  if (!track_reader) {
    log_warn("No supported tracks to allow event timecodes to be filled in\n");
    return;
  }

  // The read loop may have left the indexes anywhere, so the search for unknown events starts
  // over.
  for (size_t &index : next_indexes) index = 0;
  while (true) {
    bool have_next = false;
    int64_t position = 0;
    for (int list = 0; list < NUM_TC_LISTS; list++) {
      // Events whose timecodes are already known are passed over, so their frames are not read a
      // second time.
      while (next_indexes[list] < event_timecodes[list].size() &&
             event_timecodes[list][next_indexes[list]].vitc.hour != INVALID_TIMECODE_HOUR)
        next_indexes[list]++;
      if (next_indexes[list] < event_timecodes[list].size()) {
        int64_t event_position = EventPosition(list, next_indexes[list]);
        // The lowest position over all lists goes first. With PSE failures at 10 and 50 and a VTR
        // error at 10, one read at 10 fills two events and the next goes to 50.
        if (!have_next || event_position < position) position = event_position;
        have_next = true;
      }
    }
    if (!have_next) break;

    file_reader->Seek(position);
    // A failure here or below ends the whole search, not just this event; events not yet reached
    // stay unknown and print without timecodes.
    if (file_reader->Read(1, true) != 1) {
      log_warn("Failed to read frame at position %lld\n", (long long)position);
      break;
    }
    // The frame is taken out before the buffers are cleared, and is deleted at the end of this
    // pass. Clearing every track keeps the frames of the others from piling up over the passes.
    unique_ptr<Frame> frame(track_reader->GetFrameBuffer()->GetLastFrame(true));
    for (size_t i = 0; i < file_reader->GetNumTrackReaders(); i++)
      file_reader->GetTrackReader(i)->GetFrameBuffer()->Clear(true);
    if (!frame || frame->read_samples == 0) {
      log_warn("Failed to read frame from track %zu at position %lld\n", track_index, (long long)position);
      break;
    }
    const FrameMetadataList *metadata = frame->GetMetadata(SYSTEM_SCHEME_1_FMETA_ID);
    if (!metadata) {
      log_warn("System Scheme 1 metadata not present in frame\n");
      break;
    }
    const SS1TimecodeArray *timecodes = nullptr;
    for (const FrameMetadata *item : *metadata) {
      const SystemScheme1Metadata *ss1 = dynamic_cast<const SystemScheme1Metadata *>(item);
      if (ss1 && ss1->mType == SystemScheme1Metadata::TIMECODE_ARRAY) {
        timecodes = dynamic_cast<const SS1TimecodeArray *>(ss1);
        break;
      }
    }
    // Without both timecodes of the archive's array nothing can be filled in.
    if (!timecodes || !timecodes->IsKestaZELTimecodeArray()) {
      log_warn("System Scheme 1 timecode array metadata not present in frame\n");
      break;
    }
    // The list that gave this position still points at its event, so each pass fills at least one
    // and the loop must end.
    AddEventTimecodes(position, timecodes->GetVITC(), timecodes->GetLTC());
  }
}

void ZELInfoOutput::WriteInfo(ZurInfoWriter *writer, bool print_events) {
  if (!have_info) return;
  // The spellings are registered before the first section starts, so that they are known when the
  // names are written.
  writer->RegisterCCName("kesta_archive", "KestaArchive");
  writer->RegisterCCName("lto_lorcat", "LTOLorcat");
  writer->RegisterCCName("pse_failures", "PSEFailures");
  writer->RegisterCCName("pse_failure", "PSEFailure");
  writer->RegisterCCName("vtr_error", "VTRError");
  writer->RegisterCCName("vtr_errors", "VTRErrors");

  writer->StartSection("kesta_archive");
  writer->WriteStringItem("original_filename", info.original_filename);
  writer->StartSection("event_counts");
  {
    // The inner block ends the indent before the section is closed.
    ValueIndent indent(writer, 18);
    writer->WriteIntegerItem("vtr_errors", info.vtr_error_count);
    writer->WriteIntegerItem("pse_failures", info.pse_failure_count);
    writer->WriteIntegerItem("digibeta_dropouts", info.digibeta_dropout_count);
    writer->WriteIntegerItem("timecode_breaks", info.timecode_break_count);
  }
  writer->EndSection();
  if (info.source_lorcat_data) {
    writer->StartSection("source_lorcat");
    write_lorcat_data(writer, info.source_lorcat_data);
    writer->EndSection();
  }
  if (info.lto_lorcat_data) {
    writer->StartSection("lto_lorcat");
    write_lorcat_data(writer, info.lto_lorcat_data);
    writer->EndSection();
  }
  if (print_events) {
    writer->StartSection("events");
    PrintEvents(writer);
    writer->EndSection();
  }
  writer->EndSection();
}

void ZELInfoOutput::PrintEvents(ZurInfoWriter *writer) {
  mxfRational edit_rate = file_reader ? file_reader->GetEditRate() : event_edit_rate;
  // Leaves the array element open: the caller adds the items of its event type and then ends it.
  // Skipping unknown timecodes also keeps the assertion in get_archive_tc_string from failing.
  auto event_start = [&](const char *element, size_t index, int64_t position, const ZELTimecodeInfo &tcs) {
    writer->StartArrayElement(element, index);
    writer->WritePositionItem("position", position, edit_rate);
    if (tcs.vitc.hour != INVALID_TIMECODE_HOUR) writer->WriteStringItem("vitc", get_archive_tc_string(tcs.vitc));
    if (tcs.ltc.hour != INVALID_TIMECODE_HOUR) writer->WriteStringItem("ltc", get_archive_tc_string(tcs.ltc));
  };

  if (info.digibeta_dropouts_size > 0) {
    ValueIndent indent(writer, 9);
    writer->StartArrayItem("digibeta_dropouts", info.digibeta_dropouts_size);
    for (size_t i = 0; i < info.digibeta_dropouts_size; i++) {
      event_start("digibeta_dropout", i, info.digibeta_dropouts[i].position, event_timecodes[DROPOUT_TCS][i]);
      writer->WriteIntegerItem("strength", info.digibeta_dropouts[i].strength);
      writer->EndArrayElement();
    }
    writer->EndArrayItem();
  }
  if (info.pse_failures_size > 0) {
    ValueIndent indent(writer, 17);
    writer->StartArrayItem("pse_failures", info.pse_failures_size);
    for (size_t i = 0; i < info.pse_failures_size; i++) {
      const PSEFailure &failure = info.pse_failures[i];
      event_start("pse_failure", i, failure.position, event_timecodes[PSE_TCS][i]);
      // The stored values are thousandths, so 1500 is written as 1.500000; a zero gets no item.
      if (failure.redFlash > 0) writer->WriteFormatItem("red_flash", "%f", failure.redFlash / 1000.0);
      if (failure.spatialPattern > 0) writer->WriteFormatItem("spatial_pattern", "%f", failure.spatialPattern / 1000.0);
      if (failure.luminanceFlash > 0) writer->WriteFormatItem("luminance_flash", "%f", failure.luminanceFlash / 1000.0);
      if (failure.extendedFailure) writer->WriteBoolItem("extended_failure", true);
      writer->EndArrayElement();
    }
    writer->EndArrayItem();
  }
  if (info.timecode_breaks_size > 0) {
    ValueIndent indent(writer, 9);
    size_t count = 0;
    // A break of both timecodes is written as two elements, so the array size counts set bits, not
    // breaks: types 1, 3 and 2 give four elements.
    for (size_t i = 0; i < info.timecode_breaks_size; i++)
      count +=
          (info.timecode_breaks[i].timecodeType & 0x1 ? 1 : 0) + (info.timecode_breaks[i].timecodeType & 0x2 ? 1 : 0);
    writer->StartArrayItem("timecode_breaks", count);
    size_t index = 0;
    for (size_t i = 0; i < info.timecode_breaks_size; i++) {
      for (uint16_t bit : {(uint16_t)0x1, (uint16_t)0x2}) {
        if (!(info.timecode_breaks[i].timecodeType & bit)) continue;
        // The element number runs on its own, while i still picks the event and its timecodes;
        // both elements of a double break share them.
        event_start("timecode_break", index++, info.timecode_breaks[i].position, event_timecodes[TC_BREAK_TCS][i]);
        writer->WriteStringItem("type", bit == 0x1 ? "VITC" : "LTC");
        writer->EndArrayElement();
      }
    }
    writer->EndArrayItem();
  }
  if (info.vtr_errors_size > 0) {
    ValueIndent indent(writer, 13);
    writer->StartArrayItem("vtr_errors", info.vtr_errors_size);
    for (size_t i = 0; i < info.vtr_errors_size; i++) {
      uint8_t code = info.vtr_errors[i].errorCode;
      event_start("vtr_error", i, info.vtr_errors[i].position, event_timecodes[VTR_TCS][i]);
      writer->WriteIntegerItem("error_code", code, true);
      // The low three bits are the video status and bits 4 to 6 the audio status; bits 3 and 7 are
      // ignored. Code 0x42 gives video 2, State_Cannot_Be_Determined, and audio 4, No_Good.
      writer->WriteEnumItem("video_status", VTR_STATUS_EINFO, code & 0x07, "");
      writer->WriteEnumItem("audio_status", VTR_STATUS_EINFO, (code >> 4) & 0x07, "");
      writer->EndArrayElement();
    }
    writer->EndArrayItem();
  }
}
