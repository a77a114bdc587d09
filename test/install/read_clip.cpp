// Prints the track count and duration of an MXF clip, built against the installed library
// through find_package(kiv) (see CMakeLists.txt beside it).
#include <cinttypes>
#include <cstdio>

#include "src/mxf_reader/MXFFileReader.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <clip.mxf>\n", argv[0]);
    return 1;
  }
  // The reader owns the file it opens and the track readers it makes; Open never throws.
  kiv::MXFFileReader reader;
  kiv::MXFFileReader::OpenResult result = reader.Open(argv[1]);
  if (result != kiv::MXFFileReader::MXF_RESULT_SUCCESS) {
    fprintf(stderr, "%s: %s\n", argv[1], kiv::MXFFileReader::ResultToString(result).c_str());
    return 1;
  }
  mxfRational rate = reader.GetEditRate();
  printf("tracks: %zu\n", reader.GetNumTrackReaders());
  printf("duration: %" PRId64 " edit units at %d/%d Hz\n", reader.GetDuration(), rate.numerator, rate.denominator);
  return 0;
}
