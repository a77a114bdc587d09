#ifndef KIV_APPS_KIVWRAP_RAW_INPUT_TRACK_H_
#define KIV_APPS_KIVWRAP_RAW_INPUT_TRACK_H_

#include "apps/kivwrap/RawInput.h"
#include "apps/writers/InputTrack.h"

namespace kiv {

// The input track of one input record of the command line.
class RawInputTrack : public InputTrack {
 public:
  RawInputTrack(RawInput *raw_input, MXFDataDefEnum data_def) : mRawInput(raw_input), mDataDef(data_def) {}

  MXFDataDefEnum GetDataDef() override { return mDataDef; }
  RawInput *GetRawInput() const { return mRawInput; }

 private:
  RawInput *mRawInput;
  MXFDataDefEnum mDataDef;
};

}  // namespace kiv

#endif
