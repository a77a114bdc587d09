#ifndef KIV_CLIP_WRITER_CLIP_WRITER_TYPE_H_
#define KIV_CLIP_WRITER_CLIP_WRITER_TYPE_H_

namespace kiv {

// The output kinds of the clip writer facade; the values are shared with the programs' options.
enum ClipWriterType : int {
  UNKNOWN_CLIP_TYPE = 0,
  AS02_CLIP_TYPE = 1,
  OP1A_CLIP_TYPE = 2,
  AVID_CLIP_TYPE = 3,
  D10_CLIP_TYPE = 4,
  RDD9_CLIP_TYPE = 5,
  WAVE_CLIP_TYPE = 6,
};

// The kind's name in messages: "AS-02", "OP-1A", "Avid", "D-10", "RDD 9", "WAVE"; "unknown" else.
const char *clip_writer_type_name(ClipWriterType type);

}  // namespace kiv

#endif
