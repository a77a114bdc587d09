/*
 * Drives the main read: it pulls edit units from the reader, hands each frame to the outputs, the
 * index entries and the RDD 6 extraction, and paces itself when asked to. For a growing file an
 * empty read is retried within a limit before the loop gives up. The shared ReadLoop carries the
 * running count and the delivery record, which tells the caller afterwards how much was read
 * whole, which tracks lacked essence and whether a read error ended the loop.
 */
#include "apps/kivdump/ReadLoop.h"

#include <memory>

#include "apps/kivdump/RDD6Extraction.h"
#include "apps/kivdump/ReportOutput.h"
#include "apps/kivdump/RunOutputs.h"
#include "objects/ValueOperators.h"
#include "src/apps/AppUtils.h"
#include "src/common/Logging.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Utils.h"
#include "src/frame/Frame.h"
#include "src/frame/FrameBuffer.h"
#include "src/mxf_reader/MXFReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"

using namespace kiv;
using namespace std;

namespace {

// The index entry takes total_before, the count before this read, as its frame number, so the
// count may be raised only after all frames of the read are handled.
void take_frame(ReadLoop *loop, size_t track_index, MXFTrackReader *track_reader, const Frame *frame,
                int64_t total_before, ReadMarks *marks) {
  const DumpOptions &options = *loop->options;
  if (loop->rdd6 && track_reader->GetTrackInfo()->essence_type == ANC_Data)
    offer_rdd6_frame(loop->rdd6, options, frame);
  collect_frame(loop->outputs, options, loop->reader, loop->clip_edit_rate, track_index, frame, marks);
  if (options.do_index && loop->writer) write_index_entry(loop->writer, total_before, track_index, frame);
  write_frame_output(loop->outputs, options, track_index, track_reader, frame);
}

// Whether the track's duration ends at or before the position, in the reader's edit units: a
// track shorter than the others (sound that ends before the picture) has no essence after it.
bool track_ended(MXFReader *reader, MXFTrackReader *track_reader, int64_t position) {
  // An unknown (negative) duration or an unusable rate counts as not ended. Example: 96000 samples
  // at 48000/1 are 50 edit units at 25/1, so position 49 is still inside the track and 50 is past
  // it.
  const MXFTrackInfo *info = track_reader->GetTrackInfo();
  mxfRational rate = reader->GetEditRate();
  if (info->duration < 0 || info->edit_rate.numerator <= 0 || info->edit_rate.denominator <= 0 || rate.numerator <= 0 ||
      rate.denominator <= 0)
    return false;
  return position >= convert_duration(info->edit_rate, info->duration, rate, ROUNDING_AUTO);
}

// One read of edit units: every track's frames, and whether every enabled track got its essence.
void take_edit_units(ReadLoop *loop, uint32_t num_read, int64_t total_before) {
  MXFReader *reader = loop->reader;
  // The reader already stands after the units just read, so their start lies num_read back.
  int64_t read_position = reader->GetPosition() - num_read;
  ReadMarks marks;
  marks.zel_crc32_values.assign(reader->GetNumTrackReaders(), -1);
  bool whole = true;
  for (size_t i = 0; i < reader->GetNumTrackReaders(); i++) {
    MXFTrackReader *track_reader = reader->GetTrackReader(i);
    FrameBuffer *frame_buffer = track_reader->GetFrameBuffer();
    bool have_essence = false;
    // GetLastFrame(true) hands over the frame, and owned deletes it at the end of each pass, also
    // on the continue for an empty frame.
    while (Frame *frame = frame_buffer->GetLastFrame(true)) {
      unique_ptr<Frame> owned(frame);
      if (frame->read_samples == 0) continue;
      have_essence = true;
      take_frame(loop, i, track_reader, frame, total_before, &marks);
    }
    // A damaged element key makes the reader skip the element as unknown: the track's output would
    // silently lack the edit unit. Timed text is read after the loop.
    if (!have_essence && track_reader->IsEnabled() && track_reader->GetTrackInfo()->essence_type != Timed_Text &&
        !track_ended(reader, track_reader, read_position)) {
      whole = false;
      // The set's insert succeeds once per track, so the error is logged for the first gap only,
      // while whole_read stays back for every incomplete read.
      if (loop->delivery.tracks_missing_essence.insert(i).second) {
        log_error("Track %zu has no essence in the edit units read from position %lld\n", i,
                  (long long)(reader->GetPosition() - num_read));
      }
    }
  }
  if (whole) loop->delivery.whole_read += num_read;
  write_zel_crc32_line(loop->outputs, total_before, marks);
}

}  // namespace

void read_essence(ReadLoop *loop) {
  const DumpOptions &options = *loop->options;
  MXFReader *reader = loop->reader;

  bool picture_output = false;
  if (loop->outputs->output_manager) {
    for (size_t i = 0; i < reader->GetNumTrackReaders(); i++) {
      MXFTrackReader *track_reader = reader->GetTrackReader(i);
      if (track_reader->IsEnabled() && track_reader->GetTrackInfo()->data_def == MXF_PICTURE_DDEF)
        picture_output = true;
    }
  }
  // Without picture output, 48 kHz edit units are single samples; reading 1920 at a time makes 25
  // reads per second of sound instead of 48000.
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
        // With read limits of start 0 and duration 100, position 60 may still grow and position
        // 100 may not. A negative duration sets no end.
        if (reader->ReadError()) return true;
        if (reader->IsComplete()) return false;
        return reader->GetReadDuration() < 0 ||
               reader->GetPosition() < reader->GetReadStartPosition() + reader->GetReadDuration();
      };
      while (may_grow() && loop->gf_retry_count < options.gf_retries) {
        // The check also keeps the division from running with a zero delay. The count passed is
        // about one second of edit units, by integer division: 30000/1001 gives 29. A delay of 2
        // gives the factor 0.5.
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
      // From the first recovery on, pacing is measured from this moment and count, and it takes
      // precedence over the realtime option. The retry count restarts, so the limit applies to
      // each stall and not to the whole run.
      rate_limited = true;
      rate_limit_start = get_tick_count();
      rate_limit_start_count = loop->total_read;
      loop->gf_retry_count = 0;
    }

    int64_t total_before = loop->total_read;
    take_edit_units(loop, num_read, total_before);

    int64_t total_after = total_before + num_read;
    if (rate_limited)
      rt_sleep(options.gf_rate_after_fail, rate_limit_start, loop->clip_edit_rate,
               total_after - rate_limit_start_count);
    else if (options.realtime)
      rt_sleep(options.rt_factor, rt_start, loop->clip_edit_rate, total_after);
    loop->total_read = total_after;
  }
  loop->delivery.read_error = reader->ReadError();
  loop->delivery.local_failure = reader->ReadErrorIsLocal();
}
