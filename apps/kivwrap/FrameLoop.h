#ifndef KIV_APPS_KIVWRAP_FRAME_LOOP_H_
#define KIV_APPS_KIVWRAP_FRAME_LOOP_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "apps/kivwrap/InputDetection.h"
#include "apps/kivwrap/RawInput.h"
#include "apps/kivwrap/RunObjects.h"
#include "apps/kivwrap/WrapSettings.h"
#include "mxf/mxf_types.h"

// Each reader gets what splits its bytes into samples, and each input the number of samples
// it reads per edit unit.
void configure_readers(const Settings &settings, bool all_pcm, bool clip_wrap, RunObjects *run);

// How the frame loop ended: the input whose read ended it, and whether that read failed rather
// than ended; the edit units (or, in PCM block mode, the samples) written.
struct FrameLoopEnd {
  const RawInput *ending_input = nullptr;
  size_t ending_input_index = 0;
  bool read_failed = false;
  bool stopped_for_regtest = false;
  int64_t total = 0;
};

// Prepares the clip for writing and runs the frame loop: an edit unit per iteration, or blocks
// of samples when every input is PCM read one sample per edit unit.
FrameLoopEnd run_frame_loop(const Settings &settings, mxfRational frame_rate, const InputSummary &summary,
                            std::vector<RawInput> &inputs, RunObjects *run);

#endif
