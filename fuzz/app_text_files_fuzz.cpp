// kivwrap's text inputs over arbitrary bytes: MCA label files, AS-11, UK DPP and AS-10 framework
// files, segmentation files, CHNA text files and timed text manifests. Each parser reads files, so
// the bytes go to a file of this process first; a failure is a logged refusal or a KIVException.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "src/apps/AS10Helper.h"
#include "src/apps/AS11Helper.h"
#include "src/apps/CHNATextFile.h"
#include "src/apps/TimedTextManifestParser.h"
#include "src/apps/ZurMCALabelHelper.h"
#include "src/common/KIVException.h"
#include "src/common/Timecode.h"

namespace {

const std::string &InputPath() {
  static std::string path = [] {
    const char *tmp = getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/kiv_app_text_fuzz.XXXXXX";
    int fd = mkstemp(&name[0]);
    if (fd < 0) abort();
    close(fd);
    return name;
  }();
  return path;
}

template <class F>
void refused_or_read(F parse) {
  try {
    parse();
  } catch (const kiv::KIVException &) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  kiv_fuzz::QuietLogging();
  const std::string &path = InputPath();
  FILE *file = fopen(path.c_str(), "wb");
  if (!file) abort();
  if (size > 0 && fwrite(data, 1, size, file) != size) abort();
  fclose(file);

  const mxfRational frame_rate = {25, 1};
  refused_or_read([&] {
    kiv::ZurMCALabelHelper labels(true);
    labels.ParseTrackLabels(path);
  });
  refused_or_read([&] {
    kiv::AS11Helper as11;
    as11.ParseFrameworkFile("as11", path.c_str());
    as11.ParseFrameworkFile("dpp", path.c_str());
    as11.ParseSegmentationFile(path.c_str(), frame_rate);
  });
  refused_or_read([&] {
    kiv::AS10Helper as10;
    as10.ParseFrameworkFile("as10", path.c_str());
  });
  refused_or_read([&] { std::unique_ptr<kiv::WaveCHNA> chna(kiv::parse_chna_text_file(path)); });
  refused_or_read([&] {
    kiv::TimedTextManifestParser manifest;
    manifest.Parse(path, kiv::Timecode(frame_rate, false), frame_rate);
  });
  return 0;
}
