#ifndef KIV_APPS_KIVWRAP_CLIP_CAPACITY_H_
#define KIV_APPS_KIVWRAP_CLIP_CAPACITY_H_

#include <vector>

#include "apps/kivwrap/InputDetection.h"
#include "apps/kivwrap/RawInput.h"
#include "apps/kivwrap/WrapSettings.h"
#include "apps/writers/TrackMapper.h"
#include "mxf/mxf_types.h"

// Runs before any output is made, so that a run the clip cannot take ends without a file.

// The output tracks must fit what the clip kind's keys and descriptors number and count: the
// tracks of a package, the sound tracks of an OP-1A or RDD 9 content package, the bytes of a
// sound sample (a block align) and the channels of a WAVE file.
void check_clip_capacity(const Settings &settings, const std::vector<kiv::TrackMapper::OutputTrackMap> &maps);

// A sound input whose size is known must hold the samples of the clip's first edit unit (one
// sample where blocks of samples are read): without them the clip would have no edit unit.
void check_sound_inputs_hold_an_edit_unit(const Settings &settings, const std::vector<RawInput> &inputs,
                                          mxfRational frame_rate, const InputSummary &summary, bool clip_wrap);

#endif
