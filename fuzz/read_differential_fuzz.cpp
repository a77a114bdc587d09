// The MXF file reader over arbitrary bytes, opened three times: through the file's index (every
// partition read), walking the essence with file indexing off, and walking a forward-only stream
// of the bytes, as standard input is read. Where both opens succeed and both reads end without a
// read error or damage that the reader reports, the indexed and the walked read must deliver the
// same edit units, as many, of the same tracks, with the same frame bytes per track; the streamed
// read, which cannot look ahead past a last package, may deliver fewer, but only edit units that
// the walked read delivers: a read may fail, but never hand out other data than another way of
// reading finds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "mxf/mxf_file.h"
#include "objects/File.h"
#include "src/frame/Frame.h"
#include "src/frame/FrameBuffer.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"

namespace {

// Enough to walk a small input's content packages; keeps each run short.
const int64_t MAX_READS = 256;

struct ReadOut {
  bool opened = false;
  bool read_error = false;
  std::vector<uint32_t> track_numbers;
  // per edit unit, the bytes of each track's frame (empty for a track without essence)
  std::vector<std::vector<std::vector<uint8_t>>> edit_units;
};

enum ReadWay { INDEXED, WALKED, STREAMED };

ReadOut read_all(const uint8_t *data, size_t size, ReadWay way) {
  ReadOut out;
  MXFFile *cFile = kiv_fuzz::OpenMemoryFile(data, size);
  if (!cFile) return out;
  if (way == STREAMED) {
    MXFFile *stream;
    if (!mxf_stream_file_wrap(cFile, 1, &stream)) {
      mxf_file_close(&cFile);
      return out;
    }
    cFile = stream;
  }
  kiv::MXFFileReader reader;
  reader.SetEnableIndexFile(way == INDEXED);
  // A failed open leaves the file with the caller.
  klvobj::File *file = new klvobj::File(cFile);
  if (reader.Open(file, "fuzz.mxf", 0) != kiv::MXFFileReader::MXF_RESULT_SUCCESS) {
    delete file;
    return out;
  }
  out.opened = true;
  for (size_t t = 0; t < reader.GetNumTrackReaders(); t++)
    out.track_numbers.push_back(reader.GetTrackReader(t)->GetTrackInfo()->file_track_number);
  // the same edit units both ways: the tracks' duration from their origin, without precharge
  // and rollout, which only the indexed read knows
  try {
    if (reader.IsComplete() && reader.GetDuration() >= 0) reader.SetReadLimits(0, reader.GetDuration(), true);
    reader.Seek(0);
  } catch (...) {
    out.read_error = true;
    return out;
  }
  for (int64_t i = 0; i < MAX_READS; i++) {
    uint32_t count = reader.Read(1);
    if (reader.ReadError()) {
      out.read_error = true;
      break;
    }
    if (count == 0) break;
    std::vector<std::vector<uint8_t>> frames(reader.GetNumTrackReaders());
    for (size_t t = 0; t < reader.GetNumTrackReaders(); t++) {
      kiv::FrameBuffer *buffer = reader.GetTrackReader(t)->GetFrameBuffer();
      while (kiv::Frame *frame = buffer->GetLastFrame(true)) {
        std::unique_ptr<kiv::Frame> owned(frame);
        if (frame->read_samples > 0)
          frames[t].insert(frames[t].end(), frame->GetBytes(), frame->GetBytes() + frame->GetSize());
      }
    }
    out.edit_units.push_back(std::move(frames));
  }
  // damage the reader found, at the open or on the way, fails the read as a program's run fails
  if (!reader.GetDamage().empty()) out.read_error = true;
  // so does a complete file's read that ends short of the edit units it claims
  if (reader.IsComplete() && (int64_t)out.edit_units.size() < MAX_READS &&
      (int64_t)out.edit_units.size() < reader.GetReadDuration())
    out.read_error = true;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  kiv_fuzz::QuietLogging();
  ReadOut walked = read_all(data, size, WALKED);
  if (!walked.opened || walked.read_error) return 0;
  ReadOut indexed = read_all(data, size, INDEXED);
  ReadOut streamed = read_all(data, size, STREAMED);
  if (indexed.opened && !indexed.read_error) {
    // tracks that only one way of reading finds differ as soon as either delivers an edit unit
    if (indexed.track_numbers != walked.track_numbers && (!indexed.edit_units.empty() || !walked.edit_units.empty())) {
      fprintf(stderr, "indexed read delivered %zu edit units of %zu tracks, walked read %zu of %zu, neither failed\n",
              indexed.edit_units.size(), indexed.track_numbers.size(), walked.edit_units.size(),
              walked.track_numbers.size());
      abort();
    }
    // a read that stopped at MAX_READS is compared as far as it went
    size_t compared = indexed.edit_units.size();
    if (compared > walked.edit_units.size()) compared = walked.edit_units.size();
    bool capped = (int64_t)compared == MAX_READS;
    if (!capped && indexed.edit_units.size() != walked.edit_units.size()) {
      fprintf(stderr, "indexed read delivered %zu edit units, walked read %zu, neither failed\n",
              indexed.edit_units.size(), walked.edit_units.size());
      abort();
    }
    for (size_t i = 0; i < compared; i++) {
      if (indexed.edit_units[i] != walked.edit_units[i]) {
        fprintf(stderr, "edit unit %zu differs between the indexed and the walked read\n", i);
        abort();
      }
    }
  }
  if (streamed.opened && !streamed.read_error && !streamed.edit_units.empty()) {
    if (streamed.track_numbers != walked.track_numbers || streamed.edit_units.size() > walked.edit_units.size()) {
      fprintf(stderr, "streamed read delivered %zu edit units of %zu tracks, walked read %zu of %zu, neither failed\n",
              streamed.edit_units.size(), streamed.track_numbers.size(), walked.edit_units.size(),
              walked.track_numbers.size());
      abort();
    }
    for (size_t i = 0; i < streamed.edit_units.size(); i++) {
      if (streamed.edit_units[i] != walked.edit_units[i]) {
        fprintf(stderr, "edit unit %zu differs between the streamed and the walked read\n", i);
        abort();
      }
    }
  }
  return 0;
}
