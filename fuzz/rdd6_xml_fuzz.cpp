// The RDD 6 XML reader over arbitrary documents: the bytes are written to a file of this process
// (the reader parses files), and a document that parses is written as XML again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "src/common/KIVException.h"
#include "src/st436/RDD6MetadataFrame.h"

namespace {

const std::string &DocumentPath() {
  static std::string path = [] {
    const char *tmp = getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/kiv_rdd6_xml_fuzz.XXXXXX";
    int fd = mkstemp(&name[0]);
    if (fd < 0) abort();
    close(fd);
    return name;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  kiv_fuzz::QuietLogging();
  FILE *file = fopen(DocumentPath().c_str(), "wb");
  if (!file) abort();
  if (size > 0 && fwrite(data, 1, size, file) != size) abort();
  fclose(file);

  kiv::RDD6MetadataFrame frame;
  try {
    if (frame.ParseXML(DocumentPath())) frame.UnparseXML("/dev/null");
  } catch (const kiv::KIVException &) {
  }
  return 0;
}
