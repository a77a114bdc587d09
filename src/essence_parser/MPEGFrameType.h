#ifndef KIV_MPEG_FRAME_TYPE_H_
#define KIV_MPEG_FRAME_TYPE_H_

namespace kiv {

// The picture type that the MPEG-2 and AVC parsers report and the writer helpers index.
enum MPEGFrameType {
  UNKNOWN_FRAME_TYPE = 0,
  I_FRAME = 1,
  P_FRAME = 2,
  B_FRAME = 3,
};

}  // namespace kiv

#endif
