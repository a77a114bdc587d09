#ifndef KIV_D10_MXF_D10_XML_TRACK_H_
#define KIV_D10_MXF_D10_XML_TRACK_H_

#include "src/writer_helper/EmbeddedXMLTrack.h"

namespace kiv {

class D10File;

// The XML track of a D-10 file: the shared embedded XML track, with the file that owns it.
class D10XMLTrack : public OwnedEmbeddedXMLTrack<D10File> {
 public:
  using OwnedEmbeddedXMLTrack::OwnedEmbeddedXMLTrack;
};

}  // namespace kiv

#endif
