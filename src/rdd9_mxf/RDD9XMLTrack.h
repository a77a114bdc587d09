#ifndef KIV_RDD9_MXF_RDD9_XML_TRACK_H_
#define KIV_RDD9_MXF_RDD9_XML_TRACK_H_

#include "src/writer_helper/EmbeddedXMLTrack.h"

namespace kiv {

class RDD9File;

// The XML track of an RDD 9 file: the shared embedded XML track, with the file that owns it.
class RDD9XMLTrack : public OwnedEmbeddedXMLTrack<RDD9File> {
 public:
  using OwnedEmbeddedXMLTrack::OwnedEmbeddedXMLTrack;
};

}  // namespace kiv

#endif
