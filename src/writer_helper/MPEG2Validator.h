#ifndef KIV_MPEG2_VALIDATOR_H_
#define KIV_MPEG2_VALIDATOR_H_

#include "src/writer_helper/EssenceValidator.h"

namespace kiv {

class MPEG2LGMXFDescriptorHelper;
class MPEG2LGWriterHelper;

// The MPEG-2 long GOP form of the frame check: it reads the state of the track's descriptor and
// writer helpers, which it does not own and which the track sets before the first frame.
class MPEG2Validator : public EssenceValidator {
 public:
  MPEG2Validator() : mDescriptorHelper(nullptr), mWriterHelper(nullptr) {}
  virtual ~MPEG2Validator() {}

  void SetDescriptorHelper(MPEG2LGMXFDescriptorHelper *descriptor_helper) { mDescriptorHelper = descriptor_helper; }
  void SetWriterHelper(MPEG2LGWriterHelper *writer_helper) { mWriterHelper = writer_helper; }

 protected:
  MPEG2LGMXFDescriptorHelper *mDescriptorHelper;
  MPEG2LGWriterHelper *mWriterHelper;
};

}  // namespace kiv

#endif
