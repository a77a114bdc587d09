#ifndef KIV_AS02_AS02_DV_TRACK_H_
#define KIV_AS02_AS02_DV_TRACK_H_

#include "src/as02/AS02PictureTrack.h"

namespace kiv {

class DVMXFDescriptorHelper;

// DV (IEC and DV-based 25, 50, 100), 8-bit by default; frames of a constant size.
class AS02DVTrack : public AS02PictureTrack {
 public:
  static const mxfKey VIDEO_ELEMENT_KEY;

 public:
  AS02DVTrack(AS02Clip *clip, uint32_t track_index, EssenceType essence_type, klvobj::File *file,
              const std::string &rel_uri);
  ~AS02DVTrack() override;

  void SetComponentDepth(uint32_t depth) override;

 private:
  DVMXFDescriptorHelper *mDVDescriptorHelper;
};

}  // namespace kiv

#endif
