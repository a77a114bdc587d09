#ifndef KIVDUMP_RDD6_EXTRACTION_H_
#define KIVDUMP_RDD6_EXTRACTION_H_

#include <cstdint>
#include <string>
#include <vector>

#include "apps/kivdump/CommandLine.h"
#include "src/st436/RDD6MetadataFrame.h"

namespace kiv {
class Frame;
class MXFReader;
}  // namespace kiv

// What the RDD 6 extraction has gathered so far.
struct RDD6State {
  kiv::RDD6MetadataFrame frame;
  std::vector<std::string> texts;
  std::vector<bool> started;
  std::vector<bool> ended;
  bool complete = false;
  int64_t last_position = -1;
  bool failed = false;
};

// An ANC data track, looked for only when RDD 6 metadata is to be extracted.
bool find_anc_track(const DumpOptions &options, kiv::MXFReader *reader);

// Uses an ANC frame of the read loop when it is the next one the extraction wants.
void offer_rdd6_frame(RDD6State *rdd6, const DumpOptions &options, const kiv::Frame *frame);

// After the read loop: reads on to the end of the asked-for frames where the loop did not, and
// writes the XML file. Returns false when the file could not be written.
bool finish_rdd6_extraction(RDD6State *rdd6, const DumpOptions &options, kiv::MXFReader *reader, bool have_anc);

#endif
