#ifndef KIV_APPS_KIVWRAP_RUN_COMPLETION_H_
#define KIV_APPS_KIVWRAP_RUN_COMPLETION_H_

#include "apps/kivwrap/FrameLoop.h"
#include "apps/kivwrap/OutputFiles.h"
#include "apps/kivwrap/WrapSettings.h"
#include "src/clip_writer/ClipWriter.h"

// Completes the clip unless a regression run stopped it, and gives the run's exit code: the clip
// is complete and valid either way, but a failed read or an input without a single edit unit is
// not a successful wrap.
int complete_run(const Settings &settings, const FrameLoopEnd &end, kiv::ClipWriter *clip, kiv::OutputFiles *outputs);

#endif
