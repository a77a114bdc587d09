#ifndef KIV_APPS_KIVWRAP_INPUT_DETECTION_H_
#define KIV_APPS_KIVWRAP_INPUT_DETECTION_H_

#include <vector>

#include "apps/kivwrap/RawInput.h"
#include "apps/kivwrap/WrapSettings.h"
#include "mxf/mxf_types.h"

// Opens the readers of the inputs and settles each input's essence type from its first frame
// where the input option leaves it open; the rates parsed replace the clip's frame rate unless
// "-f" fixed it.
void open_and_detect_inputs(const Settings &settings, std::vector<RawInput> &inputs, mxfRational *frame_rate);

// What the inputs hold as a whole: whether any holds essence rather than timed text, and whether
// all of those are PCM sound.
struct InputSummary {
  bool all_pcm;
  bool have_essence_input;
};

InputSummary summarize_inputs(const std::vector<RawInput> &inputs);

#endif
