#ifndef KIV_AS10_AS10_WRITER_HELPER_H_
#define KIV_AS10_AS10_WRITER_HELPER_H_

#include <string>

#include "src/as10/AS10DMS.h"

namespace kiv {

class ClipWriter;

enum AS10Shim {
  AS10_UNKNOWN_SHIM = 0,
#define KIV_AS10_SHIM(value_name, value, name) value_name = value,
#include "src/as10/as10_shims.def"
};

// The shim whose name is exactly the text (case included); the unknown shim for any other.
AS10Shim get_as10_shim(const std::string &name);
// The empty text for the unknown shim and values outside the table.
std::string get_as10_shim_name(AS10Shim shim);
// Every name in table order, joined by ", ".
std::string get_as10_shim_names();

// Puts an AS-10 core framework on a static descriptive metadata track of a clip's material
// package; everything it makes belongs to the header metadata. Failures throw KIVException.
class AS10WriterHelper {
 public:
  static const char *const CORE_TRACK_NAME;  // "AS_10_Core", track id 6001

 public:
  // After the clip's header metadata is prepared: registers the extension and reserves the
  // track id.
  explicit AS10WriterHelper(ClipWriter *clip);
  ~AS10WriterHelper();

  void InsertAS10CoreFramework(AS10CoreFramework *framework);

 private:
  ClipWriter *mClip;
};

}  // namespace kiv

#endif
