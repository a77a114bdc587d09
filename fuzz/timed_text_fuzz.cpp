// The timed text of arbitrary bytes, taken two ways: through the file's index (every partition
// read), and from a forward-only stream of the bytes, as standard input is read, where the essence
// read hands the generic stream partitions it passes to the walk of the timed text streams and
// the walk takes the rest after it. Where both succeed, the streams must hold the same bytes: a
// read may fail, but never hand out other timed text than the indexed read finds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "mxf/mxf_file.h"
#include "objects/File.h"
#include "src/frame/Frame.h"
#include "src/frame/FrameBuffer.h"
#include "src/mxf_helper/TimedTextManifest.h"
#include "src/mxf_reader/GenericStreamWalk.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTimedTextTrackReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"

namespace {

// Enough to walk a small input's content packages; keeps each run short.
const int64_t MAX_READS = 256;

// A stdio file in memory, whose bytes are read back once it is closed.
struct MemoryOutput {
  char *bytes = nullptr;
  size_t size = 0;
  FILE *file = nullptr;

  MemoryOutput() { file = open_memstream(&bytes, &size); }
  ~MemoryOutput() {
    if (file) fclose(file);
    free(bytes);
  }
  std::vector<uint8_t> Take() {
    fclose(file);
    file = nullptr;
    return std::vector<uint8_t>(bytes, bytes + size);
  }
};

// The stream ids of a track's document and resources, the document's first.
std::vector<uint32_t> stream_ids(kiv::MXFTimedTextTrackReader *track, uint32_t document_id) {
  std::vector<uint32_t> ids(1, document_id);
  kiv::TimedTextManifest *manifest = track->GetManifest();
  if (!manifest) return ids;
  for (const kiv::TimedTextAncillaryResource &resource : manifest->ancillary_resources) {
    bool known = false;
    for (uint32_t id : ids) known = known || id == resource.stream_id;
    if (!known) ids.push_back(resource.stream_id);
  }
  return ids;
}

// Per timed text track, the bytes of each stream; false when the open or a read failed.
typedef std::vector<std::vector<std::vector<uint8_t>>> TimedText;

bool read_timed_text(const uint8_t *data, size_t size, bool streamed, TimedText *text) {
  MXFFile *cFile = kiv_fuzz::OpenMemoryFile(data, size);
  if (!cFile) return false;
  if (streamed) {
    MXFFile *stream;
    if (!mxf_stream_file_wrap(cFile, 1, &stream)) {
      mxf_file_close(&cFile);
      return false;
    }
    cFile = stream;
  }
  kiv::MXFFileReader reader;
  reader.SetEnableIndexFile(!streamed);
  reader.SetWalkGenericStreams(streamed);
  // A failed open leaves the file with the caller.
  klvobj::File *file = new klvobj::File(cFile);
  if (reader.Open(file, "fuzz.mxf", 0) != kiv::MXFFileReader::MXF_RESULT_SUCCESS) {
    delete file;
    return false;
  }
  std::vector<kiv::MXFTimedTextTrackReader *> tracks;
  for (size_t t = 0; t < reader.GetNumTrackReaders(); t++) {
    kiv::MXFTrackReader *track = reader.GetTrackReader(t);
    if (track->GetTrackInfo()->essence_type != kiv::Timed_Text) continue;
    kiv::MXFTimedTextTrackReader *timed_text = dynamic_cast<kiv::MXFTimedTextTrackReader *>(track);
    if (timed_text) tracks.push_back(timed_text);
  }
  if (tracks.empty()) return false;

  std::vector<std::vector<std::unique_ptr<MemoryOutput>>> outputs(tracks.size());
  std::vector<std::vector<std::pair<uint32_t, FILE *>>> resources(tracks.size());
  for (size_t t = 0; t < tracks.size(); t++) {
    std::vector<uint32_t> ids = stream_ids(tracks[t], 0);
    for (size_t i = 0; i < ids.size(); i++) {
      outputs[t].emplace_back(new MemoryOutput());
      if (!outputs[t].back()->file) return false;
      if (i > 0) resources[t].emplace_back(ids[i], outputs[t].back()->file);
    }
  }
  try {
    if (!streamed) {
      for (size_t t = 0; t < tracks.size(); t++) tracks[t]->ReadTimedText(outputs[t][0]->file, resources[t]);
    } else {
      kiv::GenericStreamWalk *walk = reader.GetGenericStreamWalk();
      if (!walk) return false;
      for (size_t t = 0; t < tracks.size(); t++)
        tracks[t]->AddTimedTextStreams(walk, outputs[t][0]->file, resources[t]);
      for (int64_t i = 0; i < MAX_READS; i++) {
        uint32_t count = reader.Read(1);
        if (reader.ReadError()) return false;
        if (count == 0) break;
        for (size_t t = 0; t < reader.GetNumTrackReaders(); t++) {
          kiv::FrameBuffer *buffer = reader.GetTrackReader(t)->GetFrameBuffer();
          while (kiv::Frame *frame = buffer->GetLastFrame(true)) delete frame;
        }
      }
      reader.FinishGenericStreamWalk();
    }
  } catch (...) {
    return false;
  }
  if (!reader.GetDamage().empty()) return false;
  text->assign(tracks.size(), {});
  for (size_t t = 0; t < tracks.size(); t++) {
    for (std::unique_ptr<MemoryOutput> &output : outputs[t]) (*text)[t].push_back(output->Take());
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  kiv_fuzz::QuietLogging();
  TimedText streamed;
  if (!read_timed_text(data, size, true, &streamed)) return 0;
  TimedText indexed;
  if (!read_timed_text(data, size, false, &indexed)) return 0;
  if (streamed != indexed) {
    fprintf(stderr, "the timed text read from a stream differs from the indexed read's, neither failed\n");
    abort();
  }
  return 0;
}
