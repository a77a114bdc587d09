#ifndef KIV_APPS_KIVWRAP_INPUT_OPTIONS_H_
#define KIV_APPS_KIVWRAP_INPUT_OPTIONS_H_

#include <string>
#include <vector>

#include "apps/kivwrap/RawInput.h"

// Phase 2: groups of input options, each closed by an input type option, up to the first
// argument that is none of them. Gives -1 to go on, or the exit code; the input options after
// the last input type option, which apply to no input, as typed with their values.
int read_inputs(int argc, char **argv, int *index, std::vector<RawInput> *inputs,
                std::vector<std::string> *dropped_options);

// The usage text of the input options and input types, with the notes that end the usage.
void print_input_usage();

#endif
