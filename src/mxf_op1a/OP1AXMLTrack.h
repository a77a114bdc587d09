#ifndef KIV_OP1A_XML_TRACK_H_
#define KIV_OP1A_XML_TRACK_H_

#include <cstdint>

#include "src/writer_helper/EmbeddedXMLTrack.h"

namespace kiv {

// The XML track of an OP-1A file: the shared embedded XML track, which knows nothing of the file
// that owns it.
class OP1AXMLTrack : public EmbeddedXMLTrack {
 public:
  OP1AXMLTrack(uint32_t track_index, uint32_t track_id, uint32_t stream_id)
      : EmbeddedXMLTrack(track_index, track_id, stream_id) {}
};

}  // namespace kiv

#endif
