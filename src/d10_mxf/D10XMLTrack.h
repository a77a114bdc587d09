#ifndef KIV_D10_MXF_D10_XML_TRACK_H_
#define KIV_D10_MXF_D10_XML_TRACK_H_

#include <cstdint>

#include "src/writer_helper/EmbeddedXMLTrack.h"

namespace kiv {

class D10File;

// The XML track of a D-10 file: the shared embedded XML track, with the file that owns it.
class D10XMLTrack : public EmbeddedXMLTrack {
 public:
  D10XMLTrack(D10File *file, uint32_t track_index, uint32_t track_id, uint32_t stream_id)
      : EmbeddedXMLTrack(track_index, track_id, stream_id), mD10File(file) {}

  D10File *GetFile() const { return mD10File; }

 private:
  D10File *mD10File;
};

}  // namespace kiv

#endif
