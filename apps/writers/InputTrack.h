#ifndef KIV_APPS_WRITERS_INPUT_TRACK_H_
#define KIV_APPS_WRITERS_INPUT_TRACK_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mxf/mxf_types.h"

namespace kiv {

class OutputTrack;

// One input of the wrapping program and the places its channels go to: each entry sends one
// input channel to one channel of an output track.
class InputTrack {
 public:
  class OutputMap {
   public:
    OutputTrack *output_track = nullptr;
    uint32_t output_channel_index = 0;
    uint32_t input_channel_index = 0;
  };

 public:
  virtual ~InputTrack() {}

  virtual MXFDataDefEnum GetDataDef() = 0;

  void AddOutput(OutputTrack *output_track, uint32_t output_channel_index, uint32_t input_channel_index);

  size_t GetOutputTrackCount() const { return mOutputMaps.size(); }
  OutputTrack *GetOutputTrack(size_t index) const { return mOutputMaps[index].output_track; }
  uint32_t GetOutputChannelIndex(size_t index) const { return mOutputMaps[index].output_channel_index; }
  uint32_t GetInputChannelIndex(size_t index) const { return mOutputMaps[index].input_channel_index; }

 private:
  std::vector<OutputMap> mOutputMaps;
};

}  // namespace kiv

#endif
