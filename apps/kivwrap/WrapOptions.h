#ifndef KIV_APPS_KIVWRAP_WRAP_OPTIONS_H_
#define KIV_APPS_KIVWRAP_WRAP_OPTIONS_H_

#include <vector>

#include "apps/kivwrap/InputOptions.h"
#include "apps/kivwrap/RawInput.h"
#include "apps/kivwrap/WrapSettings.h"
#include "apps/writers/TrackMapper.h"

// The short reference printed before a command-line error, and the full usage text.
void usage_ref(const char *cmd);
void usage(const char *cmd);

// Phase 1: the general options, up to the first argument that is none. Gives -1 to go on, or
// the exit code.
int read_general_options(int argc, char **argv, int *index, Settings *settings_out, kiv::TrackMapper *track_mapper);

// The checks that need no input, in order. Gives -1 to go on, or the exit code.
int check_settings(int argc, char **argv, int index, const std::vector<RawInput> &inputs, Settings *settings);

#endif
