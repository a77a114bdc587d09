#ifndef KIV_D10_MXF_D10_XML_TRACK_H_
#define KIV_D10_MXF_D10_XML_TRACK_H_

#include <cstdint>

#include "src/mxf_op1a/OP1AXMLTrack.h"

namespace kiv {

class D10File;

// The XML track of a D-10 file: the same text-based metadata track as OP-1A's, which knows
// nothing of the file that owns it.
class D10XMLTrack : public OP1AXMLTrack {
 public:
  D10XMLTrack(D10File *file, uint32_t track_index, uint32_t track_id, uint32_t stream_id)
      : OP1AXMLTrack(track_index, track_id, stream_id), mD10File(file) {}

  D10File *GetFile() const { return mD10File; }

 private:
  D10File *mD10File;
};

}  // namespace kiv

#endif
