#ifndef KIV_APPS_KIVWRAP_FIRST_FRAME_CHECK_H_
#define KIV_APPS_KIVWRAP_FIRST_FRAME_CHECK_H_

#include <cstddef>

#include "apps/kivwrap/RawInput.h"
#include "apps/kivwrap/WrapSettings.h"

// The first frame of a picture input must pass its kind's own header test, and where the option
// names the exact type, be of that type: a frame of another kind would be cut and labelled as
// the option says. A D-10 input's frame must have the form D-10 carries, and "--width" and
// "--height" must give the size where the frame's header fixes one. An input without a byte
// keeps the defaults of the detection.
void check_first_frame(size_t index, const Settings &settings, const RawInput &input);

#endif
