#ifndef KIV_APPS_TIMED_TEXT_MANIFEST_PARSER_H_
#define KIV_APPS_TIMED_TEXT_MANIFEST_PARSER_H_

#include <string>

#include "mxf/mxf_types.h"
#include "src/common/Timecode.h"
#include "src/mxf_helper/TimedTextManifest.h"

namespace kiv {

// Reads a timed text manifest: a property file naming the document, its encoding, profile, start,
// languages and resource id, then one section per ancillary resource, each opened by
// "resource_file". Relative file names are taken relative to the manifest's directory.
class TimedTextManifestParser : public TimedTextManifest {
 public:
  TimedTextManifestParser();

  // False, with the reason logged, unless the whole manifest is valid; the manifest then holds
  // whatever was read.
  bool Parse(const std::string &filename, Timecode start_timecode, mxfRational frame_rate);

  bool CheckCanReadTTFile() const;
};

}  // namespace kiv

#endif
