// The MXF file reader over arbitrary bytes in both open modes (essence bytes read, and skipped),
// reading every frame of every track to the end of what the file gives.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "objects/File.h"
#include "src/frame/FrameBuffer.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackReader.h"

namespace {

// Enough to walk a small input's content packages; keeps each run short.
const int64_t MAX_READS = 256;

void read_all(const uint8_t *data, size_t size, int mode) {
  MXFFile *cFile = kiv_fuzz::OpenMemoryFile(data, size);
  if (!cFile) return;
  kiv::MXFFileReader reader;
  // A failed open leaves the file with the caller.
  klvobj::File *file = new klvobj::File(cFile);
  if (reader.Open(file, "fuzz.mxf", mode) != kiv::MXFFileReader::MXF_RESULT_SUCCESS) {
    delete file;
    return;
  }
  for (int64_t i = 0; i < MAX_READS; i++) {
    uint32_t count = reader.Read(1);
    for (size_t t = 0; t < reader.GetNumTrackReaders(); t++) reader.GetTrackReader(t)->GetFrameBuffer()->Clear(true);
    if (count == 0) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  kiv_fuzz::QuietLogging();
  read_all(data, size, 0);
  read_all(data, size, 1);
  return 0;
}
