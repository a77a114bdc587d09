// The generic streams of arbitrary bytes that kivdump copies out (each timed text track's
// document and resources, text objects held in generic streams, WAVE chunks), taken two ways:
// through the file's index (every partition read), and from a forward-only stream of the bytes,
// as standard input is read, where the essence read hands the generic stream partitions it passes
// to the walk of those streams and the walk takes the rest after it. Where both succeed, the
// streams must hold the same bytes: a read may fail, but never hand out other bytes than the
// indexed read finds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "mxf/mxf_file.h"
#include "objects/File.h"
#include "src/frame/Frame.h"
#include "src/frame/FrameBuffer.h"
#include "src/mxf_helper/TimedTextManifest.h"
#include "src/common/KIVIO.h"
#include "src/mxf_reader/GenericStreamWalk.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTextObject.h"
#include "src/mxf_reader/MXFTimedTextTrackReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFWaveChunk.h"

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

// A byte stream that keeps what is written to it.
struct MemoryIO : public kiv::KIVIO {
  std::vector<uint8_t> bytes;
  uint32_t Write(const uint8_t *data, uint32_t size) override {
    bytes.insert(bytes.end(), data, data + size);
    return size;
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

// Per timed text track, the bytes of each stream, then those of each text object in a generic
// stream and of each WAVE chunk; false when the open or a read failed.
typedef std::vector<std::vector<std::vector<uint8_t>>> Streams;

bool read_streams(const uint8_t *data, size_t size, bool streamed, Streams *streams) {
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
  std::vector<kiv::MXFWaveChunk *> chunks;
  std::set<uint32_t> chunk_streams;
  for (size_t t = 0; t < reader.GetNumTrackReaders(); t++) {
    kiv::MXFTrackReader *track = reader.GetTrackReader(t);
    kiv::MXFTimedTextTrackReader *timed_text = dynamic_cast<kiv::MXFTimedTextTrackReader *>(track);
    if (timed_text && track->GetTrackInfo()->essence_type == kiv::Timed_Text) tracks.push_back(timed_text);
    // tracks that share a chunk's stream share its one copy, as kivdump's do
    for (size_t c = 0; c < track->GetNumWaveChunks(); c++) {
      kiv::MXFWaveChunk *chunk = dynamic_cast<kiv::MXFWaveChunk *>(track->GetWaveChunk(c));
      if (chunk && chunk_streams.insert(chunk->GetStreamId()).second) chunks.push_back(chunk);
    }
  }
  std::vector<kiv::MXFTextObject *> texts;
  for (size_t i = 0; i < reader.GetNumTextObjects(); i++) {
    if (reader.GetTextObject(i)->IsInGenericStream()) texts.push_back(reader.GetTextObject(i));
  }
  if (tracks.empty() && texts.empty() && chunks.empty()) return false;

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
  std::vector<std::unique_ptr<MemoryOutput>> text_outputs;
  for (size_t i = 0; i < texts.size(); i++) {
    text_outputs.emplace_back(new MemoryOutput());
    if (!text_outputs.back()->file) return false;
  }
  std::vector<MemoryIO> chunk_outputs(chunks.size());
  try {
    if (!streamed) {
      for (size_t t = 0; t < tracks.size(); t++) tracks[t]->ReadTimedText(outputs[t][0]->file, resources[t]);
      for (size_t i = 0; i < texts.size(); i++) texts[i]->Read(text_outputs[i]->file);
      for (size_t i = 0; i < chunks.size(); i++) chunks[i]->Read(&chunk_outputs[i]);
    } else {
      kiv::GenericStreamWalk *walk = reader.GetGenericStreamWalk();
      if (!walk) return false;
      for (size_t t = 0; t < tracks.size(); t++)
        tracks[t]->AddTimedTextStreams(walk, outputs[t][0]->file, resources[t]);
      for (size_t i = 0; i < texts.size(); i++) texts[i]->AddToWalk(walk, text_outputs[i]->file);
      for (size_t i = 0; i < chunks.size(); i++) chunks[i]->AddToWalk(walk, &chunk_outputs[i]);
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
  streams->assign(tracks.size(), {});
  for (size_t t = 0; t < tracks.size(); t++) {
    for (std::unique_ptr<MemoryOutput> &output : outputs[t]) (*streams)[t].push_back(output->Take());
  }
  streams->emplace_back();
  for (std::unique_ptr<MemoryOutput> &output : text_outputs) streams->back().push_back(output->Take());
  streams->emplace_back();
  for (MemoryIO &output : chunk_outputs) streams->back().push_back(output.bytes);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  kiv_fuzz::QuietLogging();
  Streams streamed;
  if (!read_streams(data, size, true, &streamed)) return 0;
  Streams indexed;
  if (!read_streams(data, size, false, &indexed)) return 0;
  if (streamed != indexed) {
    fprintf(stderr, "the generic streams read from a stream differ from the indexed read's, neither failed\n");
    abort();
  }
  return 0;
}
