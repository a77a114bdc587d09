/*
 * Turns a clip kind into its display name, a string literal the caller must not free; a value
 * outside the enumerators also gives "unknown".
 */
#include "src/clip_writer/ClipWriterType.h"

namespace kiv {

const char *clip_writer_type_name(ClipWriterType type) {
  switch (type) {
    case AS02_CLIP_TYPE:
      return "AS-02";
    case OP1A_CLIP_TYPE:
      return "OP-1A";
    case AVID_CLIP_TYPE:
      return "Avid";
    case D10_CLIP_TYPE:
      return "D-10";
    case RDD9_CLIP_TYPE:
      return "RDD 9";
    case WAVE_CLIP_TYPE:
      return "WAVE";
    case UNKNOWN_CLIP_TYPE:
      break;
  }
  return "unknown";
}

}  // namespace kiv
