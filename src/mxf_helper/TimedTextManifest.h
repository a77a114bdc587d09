#ifndef KIV_MXF_HELPER_TIMED_TEXT_MANIFEST_H_
#define KIV_MXF_HELPER_TIMED_TEXT_MANIFEST_H_

#include <cstdint>
#include <string>
#include <vector>

#include "mxf/mxf_types.h"

namespace kiv {

enum TimedTextProfile {
#define KIV_IMSC_PROFILE(profile, designator) profile,
#include "src/mxf_helper/imsc_profiles.def"
};

// One ancillary resource (a font or an image) of a timed text track.
struct TimedTextAncillaryResource {
  std::string filename;  // empty when read from a descriptor
  mxfUUID resource_id = {};
  std::string mime_type;
  uint32_t stream_id = 0;  // of the generic stream partition that holds it
};

// What describes one timed text track: its document, profile, encoding, resource id, languages,
// ancillary resources and start offset in edit units.
class TimedTextManifest {
 public:
  TimedTextManifest();
  virtual ~TimedTextManifest();

  void Reset();

  std::string GetProfileDesignator() const;
  // Only the designators of the IMSC profiles, compared exactly.
  void SetProfileDesignator(const std::string &designator);
  bool HaveResourceId() const;
  // The languages joined by commas.
  std::string GetLanguagesString() const;
  // Comma-separated tags; spaces round them and empty parts are dropped.
  void SetLanguagesString(const std::string &text);

 public:
  std::string filename;
  TimedTextProfile profile;
  std::string encoding;
  mxfUUID resource_id;
  std::vector<std::string> languages;
  std::vector<TimedTextAncillaryResource> ancillary_resources;
  int64_t start;
};

}  // namespace kiv

#endif
