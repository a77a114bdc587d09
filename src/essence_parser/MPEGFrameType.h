#ifndef KIV_MPEG_FRAME_TYPE_H_
#define KIV_MPEG_FRAME_TYPE_H_

namespace kiv {

// The picture type of an MPEG-2 or AVC frame, passed on with each index entry.
enum MPEGFrameType {
  UNKNOWN_FRAME_TYPE = 0,
  I_FRAME = 1,
  P_FRAME = 2,
  B_FRAME = 3,
};

}  // namespace kiv

#endif
