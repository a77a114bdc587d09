#ifndef KIV_AS10_AS10_INFO_H_
#define KIV_AS10_AS10_INFO_H_

#include <vector>

#include "src/as10/AS10DMS.h"

namespace klvobj {
class GenericTrack;
class HeaderMetadata;
}  // namespace klvobj

namespace kiv {

// The names and messages of the AS-10 report section, which prints what the reader and the item
// table give.
extern const char *const AS10_REPORT_SECTION;     // "as10"
extern const char *const AS10_REPORT_CC_NAME;     // "AS10", its name in the text form
extern const char *const AS10_CORE_SECTION;       // "core"
extern const char *const AS10_NOT_FOUND_WARNING;  // "No AS-10 info present in file\n"

// The AS-10 descriptive metadata of a header metadata that was read; it points into the header
// metadata, which owns everything.
class AS10Info {
 public:
  // Once per header metadata, before it is read or written.
  static void RegisterExtensions(klvobj::HeaderMetadata *header_metadata);

 public:
  AS10Info();
  ~AS10Info();

  void Reset();

  // True when a core framework was found; false with a warning when there is no material
  // package. Missing or malformed metadata is not found.
  bool Read(klvobj::HeaderMetadata *header_metadata);

  // The last static DM track whose one DM segment refers to an AS-10 core framework sets it.
  void GetStaticFrameworks(const std::vector<klvobj::GenericTrack *> &tracks);

  AS10CoreFramework *core;
};

}  // namespace kiv

#endif
