#ifndef KIV_AVID_MXF_AVID_COLOR_H_
#define KIV_AVID_MXF_AVID_COLOR_H_

namespace kiv {

// The colours of an Avid locator.
enum Color : int {
  COLOR_WHITE = 0,
  COLOR_RED = 1,
  COLOR_YELLOW = 2,
  COLOR_GREEN = 3,
  COLOR_CYAN = 4,
  COLOR_BLUE = 5,
  COLOR_MAGENTA = 6,
  COLOR_BLACK = 7,
};

}  // namespace kiv

#endif
