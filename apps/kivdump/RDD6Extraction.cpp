/*
 * Gathers RDD 6 metadata from ST 436 ANC frames and writes it as one XML file. Frames come in two
 * ways: the main read loop offers them one at a time, and the finishing step then seeks on and
 * reads what is still wanted. Both feed the same update step, which fills the two sub-frames and
 * appends description text in the shared RDD6State. Its last_position marks the last frame used,
 * so the second way resumes where the first stopped. A failed update ends the gathering, but
 * sub-frames already held are still written.
 */
#include "apps/kivdump/RDD6Extraction.h"

#include <memory>

#include "apps/kivdump/CheckedOutput.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/XMLWriter.h"
#include "src/frame/Frame.h"
#include "src/frame/FrameBuffer.h"
#include "src/mxf_reader/MXFReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "src/st436/ST436Element.h"

using namespace kiv;
using namespace std;

namespace {

// Takes one ANC frame; false when it could not be used.
bool update_rdd6_xml(const Frame *frame, RDD6MetadataFrame *accumulated, vector<string> *texts, vector<bool> *started,
                     vector<bool> *ended, bool *complete) {
  ST436Element element(false);
  element.Parse(frame->GetBytes(), frame->GetSize());
  // The pointers refer to entries of element.lines, so they are valid just as long as element is.
  vector<const ST436Line *> rdd6_lines;
  for (const ST436Line &line : element.lines) {
    ANCManifestElement manifest;
    manifest.Parse(&line);
    if (manifest.sample_coding == 4 && manifest.did == 0x45 && manifest.sdid >= 1 && manifest.sdid <= 9)
      rdd6_lines.push_back(&line);
  }
  // A frame without RDD 6 lines counts as used: the caller still moves last_position on to it.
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
    // The accumulated sub-frames outlive this frame, so their payloads are buffered; the local
    // later is dropped on return and needs none.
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

  // One character per program comes from each frame. The first frame with text sizes the three
  // vectors; a different count afterwards returns false, which ends the extraction.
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
  // Zero characters are skipped. Codes 2 and 3 mark the start and end of a text and are stored
  // with it: 2, 'H', 'i', 3 over four frames gives four stored characters and sets ended, so a
  // fifth is ignored. A 3 before any 2 is stored but ends nothing.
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
  // With no programs at all the loop does not run and complete stays true.
  for (bool program_ended : *ended) *complete = *complete && program_ended;
  return true;
}

}  // namespace

// Frames must come without gaps. With rdd6_first 10 and rdd6_last 12, frame 10 is taken first,
// then 11, then 12; if 11 is not offered, 12 is refused and both are left for
// finish_rdd6_extraction.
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

namespace {

// Reads on from where the read loop left the extraction, one edit unit at a time.
void read_rdd6_frames(RDD6State *rdd6, const DumpOptions &options, MXFReader *reader) {
  // Frames left over from the read loop would otherwise be taken for the result of the first read
  // after the seek.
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
        // All tracks are drained, but at most one non-empty ANC frame is used per edit unit; owned
        // frees the rest.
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
  // Having nothing to write is a warning and still returns true, since false is kept for output
  // errors.
  if (!rdd6->frame.first_sub_frame && !rdd6->frame.second_sub_frame) {
    log_warn("Failed to extract RDD-6 frame data to XML file\n");
    return true;
  }
  // The joined text is set only when frames after the first were used. The warning needs a range
  // of more than three frames: first 0 and last 3 gives it, last 2 does not.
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

}  // namespace

// Reads on only if an ANC track exists and the read loop ended early without a failure or a
// complete text. The XML step runs in every case.
bool finish_rdd6_extraction(RDD6State *rdd6, const DumpOptions &options, MXFReader *reader, bool have_anc) {
  if (have_anc && !rdd6->failed && rdd6->last_position != options.rdd6_last && !rdd6->complete)
    read_rdd6_frames(rdd6, options, reader);
  return write_rdd6_xml(rdd6, options);
}

bool find_anc_track(const DumpOptions &options, MXFReader *reader) {
  bool have_anc = false;
  if (!options.rdd6_filename.empty()) {
    for (size_t i = 0; i < reader->GetNumTrackReaders(); i++)
      have_anc = have_anc || reader->GetTrackReader(i)->GetTrackInfo()->essence_type == ANC_Data;
    if (!have_anc) log_warn("No ANC data track present\n");
  }
  return have_anc;
}
