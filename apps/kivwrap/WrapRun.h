#ifndef KIV_APPS_KIVWRAP_WRAP_RUN_H_
#define KIV_APPS_KIVWRAP_WRAP_RUN_H_

#include <vector>

#include "apps/kivwrap/RawInput.h"
#include "apps/kivwrap/WrapSettings.h"
#include "apps/writers/TrackMapper.h"

// The run after the command line: set-up, frame loop and completion. Gives the exit code.
int wrap(const char *cmd, const Settings &settings, std::vector<RawInput> &inputs, kiv::TrackMapper *track_mapper);

#endif
