/*
 * Appends one channel route; the output channel index comes before the input one, the reverse of
 * OutputTrack::AddInput.
 */
#include "apps/writers/InputTrack.h"

using namespace kiv;

void InputTrack::AddOutput(OutputTrack *output_track, uint32_t output_channel_index, uint32_t input_channel_index) {
  OutputMap output_map;
  output_map.output_track = output_track;
  output_map.output_channel_index = output_channel_index;
  output_map.input_channel_index = input_channel_index;
  mOutputMaps.push_back(output_map);
}
