#ifndef KIV_AS10_AS10_WRITER_HELPER_H_
#define KIV_AS10_AS10_WRITER_HELPER_H_

#include <string>

#include "src/as10/AS10DMS.h"
#include "src/as10/AS10Shims.h"

namespace kiv {

class ClipWriter;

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
