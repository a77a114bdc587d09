// The MXF file reader over arbitrary bytes: opening (partitions, header metadata, package
// resolution, track information) of a file held in memory, then its track readers.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "objects/File.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  kiv_fuzz::QuietLogging();
  MXFFile *cFile = kiv_fuzz::OpenMemoryFile(data, size);
  if (!cFile) return 0;
  kiv::MXFFileReader reader;
  // A failed open leaves the file with the caller.
  klvobj::File *file = new klvobj::File(cFile);
  if (reader.Open(file, "fuzz.mxf") != kiv::MXFFileReader::MXF_RESULT_SUCCESS) {
    delete file;
    return 0;
  }
  for (size_t i = 0; i < reader.GetNumTrackReaders(); i++) reader.GetTrackReader(i);
  reader.GetDuration();
  return 0;
}
