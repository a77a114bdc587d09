#ifndef KIV_RDD9_MXF_RDD9_XML_TRACK_H_
#define KIV_RDD9_MXF_RDD9_XML_TRACK_H_

#include <cstdint>

#include "src/writer_helper/EmbeddedXMLTrack.h"

namespace kiv {

class RDD9File;

// The XML track of an RDD 9 file: the shared embedded XML track, with the file that owns it.
class RDD9XMLTrack : public EmbeddedXMLTrack {
 public:
  RDD9XMLTrack(RDD9File *file, uint32_t track_index, uint32_t track_id, uint32_t stream_id)
      : EmbeddedXMLTrack(track_index, track_id, stream_id), mRDD9File(file) {}

  RDD9File *GetFile() const { return mRDD9File; }

 private:
  RDD9File *mRDD9File;
};

}  // namespace kiv

#endif
